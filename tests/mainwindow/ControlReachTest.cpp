// Every control of every page can be reached at the window's size: in each
// mode, with each tab of each page control brought up in turn, and in the
// recording settings and general options dialogs, no visible control lies
// outside its parent, in either language. Tab leaves every table for the
// next control.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "modules/CControlBoxForm.h"
#include "recording/MonitorOptionForm.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "tests/support/ControlReach.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"
#include "platform/WidgetText.h"
#include "views/FormatMessfeldForm.h"

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <set>
#include <string>

namespace control_reach {
namespace {

constexpr int kEnglish = 1;
constexpr int kGerman = 2;

// The page controls within area that no other page control within area
// holds.
std::vector<QTabWidget*> OuterTabs(QWidget* area)
{
    std::vector<QTabWidget*> outer;
    for (QTabWidget* tabs : area->findChildren<QTabWidget*>()) {
        bool nested = false;
        for (QWidget* up = tabs->parentWidget(); up && up != area; up = up->parentWidget())
            nested = nested || qobject_cast<QTabWidget*>(up);
        if (!nested)
            outer.push_back(tabs);
    }
    return outer;
}

// Calls check with each page of each visible page control within area
// brought up in turn, as a user clicks through the tabs, and leaves each
// control on the page it showed.
void EachPage(QWidget* area, const std::function<void(const std::string&)>& check, const std::string& path)
{
    check(path);
    for (QTabWidget* tabs : OuterTabs(area)) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i) || i == shown)
                continue;
            tabs->setCurrentIndex(i);
            Application->ProcessMessages();
            EachPage(tabs->widget(i), check, path + "/" + tabs->tabText(i).toStdString());
        }
        tabs->setCurrentIndex(shown);
        Application->ProcessMessages();
        if (shown >= 0)
            EachPage(tabs->widget(shown), [](const std::string&) {}, path);
    }
}

class ControlReach : public MainWindowTest {
protected:
    void Switch(int language)
    {
        MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
    }

    // The controls outside their parents below window, on each of its pages.
    void Expect(QWidget* window, const std::string& where)
    {
        std::set<std::string> found;
        EachPage(window, [&](const std::string& page) {
            for (const std::string& outside : ControlsOutside(window))
                found.insert(page + ": " + outside);
        }, where);
        for (const std::string& outside : found)
            ADD_FAILURE() << outside;
    }

    void TearDown() override
    {
        CloseFormatMessfeldForm();
        MainWindowTest::TearDown();
    }

    // The main window shown, and the format dialog on a new field of type.
    void ShowWithFormatDialog(CMessfeld& field, int type)
    {
        Create();
        Show();
        field.Init(type, 3, 2, type == MF_TYPE_2D ? 1 : 2, nullptr, false);
        field.Name = "Wand";
        field.Version = 322;
        OpenFormatMessfeldForm(nullptr, &field, [](int) { return true; }, 1);
        ASSERT_NE(FormatMessfeldForm, nullptr);
    }

    // Shows control where the user finds it: the start screen's mode button
    // (if any) clicked, its window shown and the tabs of the pages that hold
    // it clicked.
    static void BringUp(QWidget* control, QToolButton* mode)
    {
        // The rebuild of the views that a resize asked for 50 ms before runs
        // in the mode it was asked in (in the report mode without a report it
        // would leave the mode): the user acts in a window that has settled.
        RunDueRebuild();
        if (mode) {
            MainForm->SetMode(0);
            mode->click();
        }
        QWidget* window = control->window();
        window->show();
        for (QWidget* page = control; page && page != window; page = page->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
                stack->setCurrentWidget(page);
        RunDueRebuild();
    }
    // The deferred rebuild of the views, when a resize armed it, comes due.
    static void RunDueRebuild()
    {
        Application->ProcessMessages();
        if (!MainForm->LateRefeshTimer->isActive())
            return;
        MainForm->LateRefeshTimer->stop();
        MainForm->LateRefeshTimerTimer();
        Application->ProcessMessages();
    }
};

TEST_F(ControlReach, EveryControlOfEveryPageLiesInsideItsParentInBothLanguages)
{
    Create();
    Application->CreateForm(MonitorOptionForm);
    Show();
    for (int language : {kGerman, kEnglish}) {
        Switch(language);
        const std::string tongue = language == kEnglish ? "English" : "German";
        for (int mode = 0; mode <= 4; ++mode) {
            MainForm->SetMode(mode);
            Application->ProcessMessages();
            Expect(MainForm, tongue + " mode " + std::to_string(mode));
        }
        MainForm->SetMode(0);
        for (QWidget* dialog : std::initializer_list<QWidget*>{GeneralOptionForm, MonitorOptionForm}) {
            dialog->show();
            Application->ProcessMessages();
            Expect(dialog, tongue + " " + dialog->objectName().toStdString());
            dialog->hide();
        }
    }
}

// Tab and Shift+Tab pass from a table of several cells on to the controls
// around it, as in every other dialog, and the arrow keys move between its
// cells: in the format dialog's layer table, the recording page's status
// list, the report pool, the recording settings' a/b/c table and the
// prompt box's table input.
TEST_F(ControlReach, TabLeavesEveryTableAndTheArrowsMoveBetweenItsCells)
{
    CMessfeld field;
    ShowWithFormatDialog(field, MF_TYPE_2D_LAYERS);
    Application->CreateForm(MonitorOptionForm);

    TStringList rows;
    rows.Add("1;2");
    rows.Add("3;4");
    ControlBox->ShowTwoButtons("ok", "cancel");
    ControlBox->AskTable("", rows, ';');

    struct Case {
        QToolButton* mode; // the start screen's button that shows the table, if any
        QTableWidget* table;
        int row; // the first row whose cells the user can choose
    };
    const Case cases[] = {
        {nullptr, FormatMessfeldForm->LayerTable, 0},
        {MainForm->ModeButton_Monitor, MainForm->Monitor->Table_MonitorSensorStatus, 0},
        {MainForm->ModeButton_Report, MainForm->Reports->Table_ElementPool, 1},
        {nullptr, MonitorOptionForm->Table_Abgleich, 1},
        {nullptr, ControlBox->TableInput, 0},
    };
    for (const Case& c : cases) {
        QTableWidget* table = c.table;
        SCOPED_TRACE(table->objectName().toStdString());
        BringUp(table, c.mode);
        ASSERT_TRUE(table->isVisible());
        ASSERT_GE(table->columnCount(), 2);
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            FocusOn(table);
            table->setCurrentCell(c.row, 0);
            // (The report pool lets no cell be chosen while it lists nothing.)
            if (table->currentColumn() == 0) {
                UserKey(table, Qt::Key_Right);
                ASSERT_EQ(QApplication::focusWidget(), table);
                EXPECT_EQ(table->currentColumn(), 1) << "the arrow moves to the next cell";
            }
            UserKey(table, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_NE(QApplication::focusWidget(), table) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        }
        if (table->window() != MainForm)
            table->window()->hide();
    }
    MainForm->SetMode(0);
}

// The grids that only show: a key, Enter or F2 opens no editor and changes
// no cell, and Tab after them leaves the grid.
TEST_F(ControlReach, DisplayTablesTakeNoTypedText)
{
    CMessfeld field;
    ShowWithFormatDialog(field, MF_TYPE_2D_LAYERS);
    const struct {
        QToolButton* mode;
        QTableWidget* table;
        int row;
    } cases[] = {
        {nullptr, FormatMessfeldForm->LayerTable, 0},
        {MainForm->ModeButton_Monitor, MainForm->Monitor->Table_MonitorSensorStatus, 1},
        {MainForm->ModeButton_Report, MainForm->Reports->Table_ElementPool, 1},
    };
    for (const auto& c : cases) {
        QTableWidget* table = c.table;
        SCOPED_TRACE(table->objectName().toStdString());
        BringUp(table, c.mode);
        ASSERT_TRUE(table->isVisible());
        SetCell(table, 1, c.row, " in Ordnung / kein Fehler");
        FocusOn(table);
        table->setCurrentCell(c.row, 1);
        ASSERT_EQ(QApplication::focusWidget(), table) << "the grid has the keys";
        UserType(table, "XYZ");
        UserKey(table, Qt::Key_F2);
        UserKey(table, Qt::Key_Return);
        EXPECT_EQ(GetCell(table, 1, c.row), " in Ordnung / kein Fehler");
        EXPECT_EQ(QApplication::focusWidget(), table) << "no editor over a cell";
        UserKey(table, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), table);
        EXPECT_FALSE(table->isAncestorOf(QApplication::focusWidget())) << "Tab leaves the grid";
        if (table->window() != MainForm)
            table->window()->hide();
    }
    MainForm->SetMode(0);
}

// Tab leaves every memo for the next control; no tab character is typed.
TEST_F(ControlReach, TabLeavesEveryMemo)
{
    CMessfeld field;
    ShowWithFormatDialog(field, MF_TYPE_2D);
    ControlBox->ShowTwoButtons("ok", "cancel");
    ControlBox->AskTextLines("", TStringList());

    const struct {
        QToolButton* mode; // the start screen's button that shows the memo, if any
        QPlainTextEdit* memo;
    } cases[] = {
        {nullptr, FormatMessfeldForm->Edit_Memo},
        {MainForm->ModeButton_Monitor, MainForm->Memo},
        {nullptr, ControlBox->TextInput},
    };
    for (const auto& c : cases) {
        QPlainTextEdit* memo = c.memo;
        SCOPED_TRACE(memo->objectName().toStdString());
        BringUp(memo, c.mode);
        QWidget* window = memo->window();
        ASSERT_TRUE(memo->isVisible());
        ASSERT_TRUE(memo->isEnabled());
        FocusOn(memo);
        memo->clear();
        UserType(memo, "neu");
        UserKey(memo, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), memo);
        FocusOn(memo);
        UserKey(memo, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), memo);
        // (The recording's memo numbers its lines itself.)
        EXPECT_TRUE(memo->toPlainText().endsWith("neu")) << memo->toPlainText().toStdString();
        EXPECT_FALSE(memo->toPlainText().contains('\t'));
        if (window != MainForm)
            window->hide();
    }
    MainForm->SetMode(0);
}

} // namespace
} // namespace control_reach
