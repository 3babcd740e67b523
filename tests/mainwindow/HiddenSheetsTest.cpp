// No key, click or wheel brings up a sheet that the mode hides: in each
// mode the user steps every page control of the window with Ctrl+Tab and
// back, with the tab bar's arrow keys, Home and End, and with the wheel over
// the tab bar; only the sheets the mode offers come up, and the memory of
// the last active sheets stored in the settings keeps one sheet per group.
#include "tests/mainwindow/MainWindowFixture.h"

#include "mainwindow/PageControls.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Stroke {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

// Typed on a control of the active sheet.
const Stroke kSheetStrokes[] = {
    {Qt::Key_Tab, Qt::ControlModifier},
    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
};
// Typed on the tab bar.
const Stroke kBarStrokes[] = {
    {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Up, Qt::NoModifier},    {Qt::Key_End, Qt::NoModifier},  {Qt::Key_Home, Qt::NoModifier},
};

// The groups of the stored bits (control, view, chooser sheets) and the
// values of each group that name one sheet (0: none); the report bit 0x200
// stands in the control and in the chooser group.
struct Group {
    int Mask;
    std::set<int> OneSheet;
};
const Group kGroups[] = {
    {0x4283, {0, 0x1, 0x2, 0x80, 0x200, 0x4000}},
    {0x5C4C, {0, 0x4, 0x8, 0x40, 0x400, 0x800, 0x1000, 0x4000}},
    {0x4230, {0, 0x10, 0x210, 0x20, 0x220, 0x200, 0x4000}},
};

class HiddenSheets : public MainWindowTest {
protected:
    // The page controls the user sees whose active sheet's tab is hidden.
    std::vector<std::string> HiddenSheetsShown() const
    {
        std::vector<std::string> out;
        for (QTabWidget* pages : MainForm->findChildren<QTabWidget*>()) {
            const int active = pages->currentIndex();
            if (pages->isVisible() && active >= 0 && !pages->isTabVisible(active))
                out.push_back(pages->objectName().toStdString() + " shows "
                              + pages->widget(active)->objectName().toStdString());
        }
        return out;
    }

    // Every stroke, a few times over, on every page control in view.
    void StepEveryPageControl()
    {
        for (QTabWidget* pages : MainForm->findChildren<QTabWidget*>()) {
            if (!pages->isVisible())
                continue;
            SCOPED_TRACE(pages->objectName().toStdString());
            for (int round = 0; round < 3; ++round) {
                for (const Stroke& stroke : kSheetStrokes) {
                    QWidget* sheet = pages->currentWidget();
                    ASSERT_NE(sheet, nullptr);
                    FocusOn(sheet);
                    UserKey(sheet, stroke.Key, stroke.Modifiers);
                    ASSERT_EQ(HiddenSheetsShown(), std::vector<std::string>{}) << "key " << stroke.Key;
                }
                for (const Stroke& stroke : kBarStrokes) {
                    FocusOn(pages->tabBar());
                    UserKey(pages->tabBar(), stroke.Key, stroke.Modifiers);
                    ASSERT_EQ(HiddenSheetsShown(), std::vector<std::string>{}) << "key " << stroke.Key;
                }
                for (int steps : {-1, 1}) {
                    UserWheel(pages->tabBar(), steps);
                    ASSERT_EQ(HiddenSheetsShown(), std::vector<std::string>{}) << "wheel " << steps;
                }
            }
        }
    }

    // The stored value of the last active sheets, read back from the file.
    int StoredFeatures() const
    {
        std::smatch found;
        const std::string settings = ReadSettings();
        if (!std::regex_search(settings, found, std::regex("lastaktivfeatures=(\\d+)")))
            return -1;
        return std::stoi(found[1]);
    }
};

TEST_F(HiddenSheets, KeysAndTheWheelStepOnlyBetweenTheSheetsTheModeOffers)
{
    TMainForm* form = CreateAndShow();
    QToolButton* const modeButtons[] = {form->ModeButton_Monitor, form->ModeButton_Analyse, form->ModeButton_Report,
                                        form->ModeButton_Setup};
    for (QToolButton* button : modeButtons) {
        form->SetMode(0);
        SCOPED_TRACE(button->objectName().toStdString());
        button->click();
        ASSERT_NE(form->Mode, 0);
        StepEveryPageControl();
        const int stored = StoredFeatures();
        for (const Group& group : kGroups)
            EXPECT_EQ(group.OneSheet.count(stored & group.Mask), 1u)
                << "two sheets of one group in 0x" << std::hex << stored;
    }
}

} // namespace
