// What the user types into a report (its name, an element's caption, a
// table, a title block, a name for the element pool) is kept in the report's
// Windows-1252 files: a character they cannot hold is refused, naming it,
// never stored as "?". Folders show as the system names them.
#include "tests/reports/ReportPartFixture.h"

#include "platform/Cp1252.h"
#include "reports/PrintView.h"
#include "tests/support/FocusKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <functional>

namespace {

const QString Turkish = QString::fromUtf8("Boden \xC4\x9F \xC4\xB0");
const QString Czech = QString::fromUtf8("Bericht \xC5\x91 \xC4\x8C");

class TypedNames : public ReportPartTest {
protected:
    void ShowSheet()
    {
        QWidget* window = Part->Edit_ReportName->window();
        window->resize(1200, 900);
        window->show();
    }
    // The texts of the refusals told so far: each names the characters.
    std::vector<std::string> Refusals() const
    {
        std::vector<std::string> told;
        for (const std::string& text : Messages())
            if (text.find("not taken") != std::string::npos)
                told.push_back(text);
        return told;
    }
    static bool Names(const std::string& told, const char* utf8)
    {
        return told.find(QStringToFileName(QString::fromUtf8(utf8))) != std::string::npos;
    }
};

// The name typed into the report's name field goes into root.rpt: the
// characters it cannot hold leave the field at once, each refusal naming
// them, and what is saved is what the field shows.
TEST_F(TypedNames, AReportNameKeepsNoCharacterItsFileCannotHoldAndSavesWhatItShows)
{
    const std::string folder = WriteReport("Report0001_a", {{ElementLine(32, "x")}});
    ASSERT_TRUE(Part->OpenReport(folder));
    ShowSheet();
    FocusOn(Part->Edit_ReportName);
    UserKey(Part->Edit_ReportName, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(Part->Edit_ReportName, Czech);
    EXPECT_EQ(Part->Edit_ReportName->text(), QString::fromUtf8("Bericht  "));
    const std::vector<std::string> told = Refusals();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(Names(told[0], "\xC5\x91")) << told[0];
    EXPECT_TRUE(Names(told[1], "\xC4\x8C")) << told[1];
    UserClick(Part->Button_SaveReport);
    // The report's folder takes the name along.
    const std::string saved = Reports + "/Report0001_Bericht  ";
    EXPECT_EQ(Part->CurrentReport->Folder, saved);
    const std::string root = ReadTestFile(saved + "/root.rpt");
    EXPECT_EQ(root.substr(0, root.find('|', 4) + 1), "100|Bericht  |") << root;
}

// A caption typed into the element table is kept in root.rpt in the same
// way: the characters leave the cell at once, and the element keeps the rest.
TEST_F(TypedNames, ACaptionTypedIntoTheElementTableKeepsNoCharacterItsFileCannotHold)
{
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{ElementLine(32, "x")}})));
    ShowSheet();
    QTableWidget* table = Part->Table_OnPageElements;
    const QRect cell = table->visualItemRect(table->item(1, 1));
    UserClick(table->viewport(), cell.center());
    UserDoubleClick(table->viewport(), cell.center());
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(1, 1)));
    ASSERT_NE(editor, nullptr);
    UserKey(editor, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(editor, Turkish);
    UserKey(editor, Qt::Key_Return);
    EXPECT_EQ(Part->CurrentReport->CurrentPage->Elements[0]->Caption, "Boden  ");
    EXPECT_EQ(table->item(1, 1)->text(), QString::fromUtf8("Boden  "));
    const std::vector<std::string> told = Refusals();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Names(told[0], "\xC4\x9F") && Names(told[0], "\xC4\xB0")) << told[0];
}

// A table's cells, a title block's entries and the name an element takes
// into the pool are answered in the prompt box: typed with characters their
// files cannot hold, the answer is refused with a message naming them and
// the box asks again holding what was typed; the corrected answer is kept.
TEST_F(TypedNames, PromptBoxAnswersRefuseCharactersTheirFilesCannotHoldAndAskAgain)
{
    struct Case {
        const char* what;
        std::string line;
        std::string resource;
        // What the user does to bring up the question: a double click on
        // the element, or taking it off the page into the pool.
        bool fromPage;
        // The button that accepts, and the kept answer read back.
        int accept;
        std::function<std::string()> kept;
    };
    const auto element = [this] { return Part->CurrentReport->CurrentPage->Elements[0].get(); };
    const Case cases[] = {
        {"table", "4|t|resource0001.txt|0|0|600|1000|16777215|3", "alt|x\r\n", true, 1,
         [&] { return element()->Lines()->Text(); }},
        {"title block", "256|s|resource0001.txt|0|0|600|1000|16777215|3|1", "Ort|Halle\r\n", true, 1,
         [&] { return element()->Properties()->front().Text; }},
        {"pool name", ElementLine(32, "Kopf"), "", false, 2,
         [this] {
             EXPECT_NE(ReadIni().find("|Boden g I|"), std::string::npos) << "the pool in the settings file";
             return Part->PoolElements().empty() ? std::string() : Part->PoolElements()[0]->Caption;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = WriteReport("Report0001_a", {{c.line}});
        if (!c.resource.empty())
            WriteTestFile(folder + "/resource0001.txt", c.resource);
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowSheet();
        Part->WaitForPrompt = [] { return ControlBox->WaitForResult(); };
        Dialogs.Clear();
        int showings = 0;
        QString shownAgain;
        WhenShown user(ControlBox, [&](QWidget* shown) {
            TControlBox& box = *static_cast<TControlBox*>(shown);
            QWidget* input = box.StringInput;
            if (c.fromPage) {
                box.TableInput->setCurrentCell(0, 0);
                input = box.TableInput;
            }
            if (++showings > 2) {
                UserClick(box.Button_Right);
                return;
            }
            if (showings == 2)
                shownAgain = c.fromPage ? box.TableInput->item(0, 0)->text() : box.StringInput->text();
            // A key typed on a cell starts its editor anew with that key; a
            // click on the next cell ends the edit.
            input->setFocus();
            if (!c.fromPage)
                UserKey(input, Qt::Key_A, Qt::ControlModifier);
            UserTypeText(input, showings == 1 ? Turkish : QStringLiteral("Boden g I"));
            if (c.fromPage) {
                QTableWidget* table = box.TableInput;
                UserClick(table->viewport(), table->visualRect(table->model()->index(0, 1)).center());
            }
            QPushButton* buttons[] = {box.Button_Left, box.Button_Middle, box.Button_Right};
            UserClick(buttons[c.accept - 1]);
        });
        if (c.fromPage) {
            // The element's own menu on the print view, and its editing item.
            CPrintView& view = *Part->PrintView;
            view.LayoutPrintView();
            const QPoint on(view.PrintPageImage->width() / 3, view.PrintPageImage->height() / 4);
            UserClick(view.PrintPageImage, on);
            UserClick(view.PrintPageImage, on, Qt::RightButton);
            ASSERT_TRUE(view.Menu_PrintElements->isVisible());
            UserClick(view.Menu_PrintElements, view.Menu_PrintElements->actionGeometry(view.Menu_PrintElements_Props).center());
            ASSERT_TRUE(view.Menu_ElementProperties->isVisible());
            QAction* edit = element()->MenuItems.back();
            UserClick(view.Menu_ElementProperties, view.Menu_ElementProperties->actionGeometry(edit).center());
        } else {
            UserClick(Part->Table_OnPageElements->viewport(),
                      Part->Table_OnPageElements->visualItemRect(Part->Table_OnPageElements->item(1, 1)).center());
            Part->Menu_ReportElementTable_Remove->trigger();
        }
        EXPECT_EQ(showings, 2);
        EXPECT_EQ(shownAgain, Turkish) << "asked again with what was typed";
        const std::vector<std::string> told = Refusals();
        EXPECT_EQ(told.size(), 1u);
        if (!told.empty()) {
            EXPECT_TRUE(Names(told[0], "\xC4\x9F") && Names(told[0], "\xC4\xB0")) << told[0];
        }
        const std::string kept = c.kept();
        EXPECT_EQ(kept.substr(0, kept.find('|')), "Boden g I");
        Part->CurrentReport->Modified = false;
        Part->Button_CloseReportClick(nullptr);
        std::filesystem::remove_all(folder);
    }
}

// Text inserted from the clipboard becomes a text block kept as
// Windows-1252: text with characters it cannot hold is refused, naming them,
// and no block is made.
TEST_F(TypedNames, PastedTextWithCharactersItsFileCannotHoldMakesNoTextBlock)
{
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{ElementLine(32, "x")}})));
    QApplication::clipboard()->setText(QString::fromUtf8("Notiz \xC5\x91"));
    Part->Menu_ReportElementTable_TextFromClipboard->trigger();
    const std::vector<std::string> told = Refusals();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Names(told[0], "\xC5\x91")) << told[0];
    EXPECT_EQ(Part->CurrentReport->CurrentPage->Elements.size(), 1u);
}

// A report folder named with characters beyond Windows-1252 shows as the
// system names it at the root of the reports tree and in the question that
// changes the report folder.
TEST_F(TypedNames, TheReportFolderShowsAsTheSystemNamesIt)
{
    const std::string utf8 = Tmp / "Projekte Pr\xC3\xBC" "fung \xC5\x91";
    ForceDirectories(FileNameToAnsi(utf8));
    Optionen->ReportFolder = FileNameToAnsi(utf8);
    Part->FillReportsTree();
    ASSERT_NE(Part->Reports_TreeView->topLevelItem(0), nullptr);
    EXPECT_EQ(Part->Reports_TreeView->topLevelItem(0)->text(0), QString::fromUtf8(utf8.c_str()));
    QString offered;
    Answer(3, [&] { offered = ControlBox->StringInput->text(); });
    Part->ReportFolderClick();
    EXPECT_EQ(offered, QString::fromUtf8(utf8.c_str()));
}

} // namespace
