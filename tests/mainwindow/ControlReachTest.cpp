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
#include "views/FormatMessfeldForm.h"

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
    Create();
    Application->CreateForm(MonitorOptionForm);
    Show();
    CMessfeld field;
    field.Init(MF_TYPE_2D_LAYERS, 3, 2, 2, nullptr, false);
    field.Name = "Wand";
    struct CloseDialog {
        ~CloseDialog() { CloseFormatMessfeldForm(); }
    } closeDialog;
    OpenFormatMessfeldForm(nullptr, &field, [](int) { return true; }, 1);
    ASSERT_NE(FormatMessfeldForm, nullptr);

    TStringList rows;
    rows.Add("1;2");
    rows.Add("3;4");
    ControlBox->ShowTwoButtons("ok", "cancel");
    ControlBox->AskTable("", rows, ';');

    struct Case {
        QToolButton* mode; // the start screen's button that shows the table, if any
        QWidget* window;
        QTableWidget* table;
        int row; // the first row whose cells the user can choose
    };
    const Case cases[] = {
        {nullptr, FormatMessfeldForm, FormatMessfeldForm->LayerTable, 0},
        {MainForm->ModeButton_Monitor, MainForm, MainForm->Monitor->Table_MonitorSensorStatus, 0},
        {MainForm->ModeButton_Report, MainForm, MainForm->Reports->Table_ElementPool, 1},
        {nullptr, MonitorOptionForm, MonitorOptionForm->Table_Abgleich, 1},
        {nullptr, ControlBox, ControlBox->TableInput, 0},
    };
    for (const Case& c : cases) {
        QTableWidget* table = c.table;
        SCOPED_TRACE(table->objectName().toStdString());
        if (c.mode) {
            MainForm->SetMode(0);
            c.mode->click();
        }
        c.window->show();
        // The tabs of the pages that hold the table, as the user clicks them.
        for (QWidget* page = table; page && page != c.window; page = page->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
                stack->setCurrentWidget(page);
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
        if (c.window != MainForm)
            c.window->hide();
    }
    MainForm->SetMode(0);
}

} // namespace
} // namespace control_reach
