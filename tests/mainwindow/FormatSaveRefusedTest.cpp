// The format dialog's save refused because the project file may not be
// written: the field keeps what the file holds while the dialog keeps the
// user's edits for another try, and a cancel then throws the edits away for
// good, so that no later save writes them.
#include "tests/analysis/PromptAnswers.h"
#include "tests/mainwindow/TreeFixture.h"
#include "tests/support/UserInput.h"
#include "views/FormatMessfeldForm.h"

#include "platform/StringGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <sys/stat.h>

namespace {

class FormatSaveRefused : public TreeFixture {
protected:
    // "Eigensch./Formatieren" on node; the user acts in the dialog, which
    // is closed afterwards should the user have left it open.
    void Format(QTreeWidgetItem* node, const std::function<void(TFormatMessfeldForm&)>& act)
    {
        ASSERT_TRUE(Prepare(node));
        QTimer::singleShot(0, [&] {
            TFormatMessfeldForm* form = FormatMessfeldForm;
            ASSERT_NE(form, nullptr);
            act(*form);
            if (FormatMessfeldForm == form && form->isVisible())
                form->done(QDialog::Rejected);
        });
        Part->MMFD_Formatieren->trigger();
        CloseFormatMessfeldForm();
    }
    // The value cell of field column 1, row 1 of the dialog's table.
    static std::string Cell(TFormatMessfeldForm& form) { return form.TablePreview->Grid->Cell(3, 3); }
    static void TypeIntoCell(TFormatMessfeldForm& form, const std::string& text)
    {
        TStringGrid* grid = form.TablePreview->Grid;
        UserDoubleClick(grid->viewport(), grid->CellRect(3, 3).center());
        UserKey(&form, Qt::Key_A, Qt::ControlModifier);
        UserType(&form, text);
        UserKey(&form, Qt::Key_Return);
    }
    static void ShowPropertyPage(TFormatMessfeldForm& form)
    {
        QTabBar* tabs = form.FormatPages->tabBar();
        UserClick(tabs, tabs->tabRect(form.FormatPages->indexOf(form.PropertyPage)).center());
    }
    static void TypePlace(TFormatMessfeldForm& form, const std::string& place)
    {
        UserClick(form.Edit_ort);
        UserKey(form.Edit_ort, Qt::Key_A, Qt::ControlModifier);
        UserType(form.Edit_ort, place);
    }
    static double SavedValue(const std::string& path, int field)
    {
        CQelDatei reread(path);
        EXPECT_GT(static_cast<int>(reread.Fields.size()), field);
        if (static_cast<int>(reread.Fields.size()) <= field)
            return 0;
        reread.Fields[field]->SelectLayer(0);
        return reread.Fields[field]->Values[1][1];
    }
};

// "Zwei": 100 → 88 and a new place for all fields, the file read-only,
// "Save changes": refused with the system's reason; the dialog still shows
// 88 with Save offered. "Cancel", "Continue". Writable again: "Zwei" opens
// with 100 and nothing to save, and a new place saved for "Drei" leaves
// Zwei's 100 and the other fields' places in the file as they were.
TEST_F(FormatSaveRefused, AnEditThrownAwayAfterARefusedSaveIsNeitherKeptNorWrittenLater)
{
    const std::string path = MakeProject(ProjectDir + "/p.qel", {"Eins", "Zwei", "Drei"});
    Link(path);
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* project = Level1(0);
    ASSERT_TRUE(Prepare(project));
    project->setExpanded(true);
    ASSERT_EQ(project->childCount(), 3);
    // The prompt box itself asks, and the user answers on it.
    Part->WaitForPrompt = [] { return ControlBox->WaitForResult(); };
    const std::string before = ReadTestFile(path);

    std::string shownAfterRefusal;
    bool offeredAfterRefusal = false;
    int cancelQuestions = 0;
    Format(project->child(1), [&](TFormatMessfeldForm& form) {
        ASSERT_NE(form.TablePreview, nullptr);
        ASSERT_EQ(Cell(form), "100");
        TypeIntoCell(form, "88");
        // A new place, for all fields of the project.
        ShowPropertyPage(form);
        TypePlace(form, "Keller");
        UserClick(form.CheckBox_eintraege_uebernehmen);
        ASSERT_TRUE(form.CheckBox_eintraege_uebernehmen->isChecked());
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        Dialogs.Clear();
        UserClick(form.Button_Save);
        QCoreApplication::processEvents();
        shownAfterRefusal = Cell(form);
        offeredAfterRefusal = form.Button_Save->isEnabled();
        PromptAnswers answers({{2, ""}});
        UserClick(form.Button_Cancel);
        cancelQuestions = 1 - answers.Pending();
    });
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find("Permission denied"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(shownAfterRefusal, "88") << "the edit stays in the dialog for another try";
    EXPECT_TRUE(offeredAfterRefusal);
    EXPECT_EQ(cancelQuestions, 1) << "the cancel asked whether to drop the changes";
    EXPECT_EQ(ReadTestFile(path), before);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    std::string shownReopened;
    bool offeredReopened = true;
    Format(project->child(1), [&](TFormatMessfeldForm& form) {
        shownReopened = Cell(form);
        offeredReopened = form.Button_Save->isEnabled();
        UserClick(form.Button_Cancel);
    });
    EXPECT_EQ(shownReopened, "100") << "the field as its file holds it";
    EXPECT_FALSE(offeredReopened);
    EXPECT_FALSE(NodeProject(project)->Fields[1]->Modified);

    Format(project->child(2), [&](TFormatMessfeldForm& form) {
        ShowPropertyPage(form);
        TypePlace(form, "Halle");
        UserClick(form.Button_Save);
        UserClick(form.Button_Cancel);
    });
    const CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[2]->Location, "Halle");
    EXPECT_EQ(reread.Fields[1]->Location, "") << "the thrown-away place reaches no file";
    EXPECT_EQ(reread.Fields[0]->Location, "") << "nor the fields it was to go to";
    EXPECT_DOUBLE_EQ(SavedValue(path, 1), 100) << "the thrown-away 88 reaches no file";
}

} // namespace
