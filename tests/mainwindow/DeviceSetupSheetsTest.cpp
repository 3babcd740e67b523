// The device-setup page in the main window at its default size, in both
// languages: every control inside its parent (nothing to find by dragging a
// splitter), the view tabs named, and the info memo in the language shown.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/SimulatedCom.h"
#include "tools/SensorProfiles.h"
#include "devicesetup/Para.h"
#include "views/InputValue.h"
#include "modules/CControlBoxForm.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "devicesetup/SweepSimulation.h"
#include "mainwindow/PageControls.h"
#include "platform/Cp1252.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QLabel>
#include "tests/devicesetup/CurveTestSupport.h"
#include "tests/support/ControlReach.h"
#include "tests/support/TextFit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QSplitter>
#include <QScrollBar>
#include <QScrollArea>

#include <string>
#include <vector>

namespace {

constexpr int kSheetsEnglish = 1;
constexpr int kSheetsGerman = 2;

class DeviceSetupSheets : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CreateAndShow();
        part = MainForm->DeviceSetup.get();
        ASSERT_NE(part, nullptr);
    }
    void Switch(int language)
    {
        MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
    }
    // A parameter file with a calibration set of two curves, opened as the
    // user opens it, in device-setup mode.
    CParaSet& OpenFile(const std::string& name = "beton")
    {
        EXPECT_TRUE(SaveDistinctCurves(tmp_ / (name + ".hex"), 2));
        const std::string path = tmp_ / (name + ".mkp");
        WriteTestFile(path, "HQT720 1.4.0 2.1 1.4.0\r\nPara_CAL_SET_NAME=" + name
                                + "\r\nPara_CAL_SET_COUNT=2\r\nPara_STOFF=1\r\nPara_TEMP_KR=100\r\n");
        Optionen->LastConnectedDevice = path;
        part->ResetDeviceSetupPage();
        part->Button_DeviceSetupConnectClick(nullptr);
        Application->ProcessMessages();
        EXPECT_NE(part->CurrentParaSet, nullptr);
        return *part->CurrentParaSet;
    }
    void Click(QTreeWidgetItem* node)
    {
        part->DeviceSetup_TreeView->setCurrentItem(node);
        part->DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
        Application->ProcessMessages();
    }
    // The user types a digit at the end of parameter 12 on the conditions
    // node and ends the entry: an edit that is written nowhere yet.
    void TypeIntoTheConditions(CParaSet& set)
    {
        Click(set.ConditionsNode);
        CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
        ASSERT_NE(kr, nullptr);
        ASSERT_NE(kr->Editor, nullptr);
        QLineEdit* line = kr->Editor->Combo->lineEdit();
        ASSERT_NE(line, nullptr);
        UserClick(line);
        UserKey(line, Qt::Key_End);
        UserKey(line, Qt::Key_5);
        UserKey(line, Qt::Key_Return);
        Application->ProcessMessages();
        ASSERT_FALSE(set.ChangedAddresses.empty()) << "the typed value is an edit";
    }
    // The user closes the window and answers No to what is asked: the
    // questions' texts.
    std::vector<std::string> CloseAnsweringNo()
    {
        std::vector<std::string> asked;
        WhenShown user(ControlBox, [&](QWidget* window) {
            auto* box = static_cast<TControlBox*>(window);
            asked.push_back(GetText(box->Message));
            UserClick(box->Button_Left); // No
        });
        UserCloseWindow(MainForm);
        Application->ProcessMessages();
        return asked;
    }
    // The three sheets in front, each checked; what is outside its parent.
    std::vector<std::string> Outside(const std::string& state)
    {
        std::vector<std::string> found;
        for (QWidget* sheet : {part->PageDeviceSetupChoose, part->PageDevSetupControl, part->PageDeviceSetupVisualisation}) {
            SetActiveSheet(sheet);
            Application->ProcessMessages();
            EXPECT_TRUE(sheet->isVisible()) << sheet->objectName().toStdString();
            for (const std::string& line : ControlsOutside(sheet))
                found.push_back(state + ": " + line);
            for (const std::string& line : CutTexts(sheet))
                found.push_back(state + ": " + line);
        }
        return found;
    }

    CDeviceSetupPart* part = nullptr;
};

TEST_F(DeviceSetupSheets, EveryControlLiesInsideItsParentAtTheDefaultSize)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    for (int language : {kSheetsGerman, kSheetsEnglish}) {
        Switch(language);
        const std::string in = language == kSheetsGerman ? "German" : "English";
        part->ResetDeviceSetupPage();
        for (const std::string& line : Outside("resting, " + in))
            ADD_FAILURE() << line;
        // The four buttons stand in the control sheet, in sight.
        for (QPushButton* button : {part->DeviceSetupButton_ReadNew, part->DeviceSetupButton_Delete,
                                    part->DEviceSetupButton_Write2Device, part->DeviceSetupButton_Write2File}) {
            SetActiveSheet(part->PageDevSetupControl);
            Application->ProcessMessages();
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            EXPECT_FALSE(GetCaption(button).empty()) << button->objectName().toStdString();
        }

        CParaSet& set = OpenFile();
        MainForm->SetMode(4);
        Click(set.ConditionsNode);
        for (const std::string& line : Outside("parameters, " + in))
            ADD_FAILURE() << line;
        Click(set.CalibrationNode->child(set.SetParaNodeCount + 2));
        part->DeviceSetupViewPages->setCurrentWidget(part->DeviceSetupCurveViewPage);
        for (const std::string& line : Outside("curve view, " + in))
            ADD_FAILURE() << line;
        part->DeviceSetupButton_DeleteClick(nullptr);
    }
    MainForm->SetMode(0);
}

// What the labels name stays named after a language switch: the stored
// parameter file as the destination (which "read" then opens without
// asking for a file), and the curve the curve page shows.
// The tree walked by the keys alone: each node reached shows its branch as a
// click does, yet the arrows go on walking the tree and never step through
// the list of the parameter's editor (which would change its value); Enter
// on a parameter goes into its editor.
TEST_F(DeviceSetupSheets, TheArrowKeysWalkTheParametersWithoutChangingThem)
{
    MainForm->SetMode(4);
    CParaSet& set = OpenFile();
    QTreeWidget* tree = part->DeviceSetup_TreeView;
    QTreeWidgetItem* conditions = set.ConditionsNode;
    ASSERT_GE(conditions->childCount(), 2);
    MainForm->activateWindow();
    Application->ProcessMessages();
    tree->scrollToItem(conditions);
    UserClick(tree->viewport(), tree->visualItemRect(conditions).intersected(tree->viewport()->rect()).center());
    UserKey(tree, Qt::Key_Right);
    ASSERT_TRUE(conditions->isExpanded());
    const std::string before = set.ParaLines.Text();
    for (int i = 0; i < conditions->childCount(); ++i) {
        QTreeWidgetItem* node = conditions->child(i);
        SCOPED_TRACE(GetNodeText(node));
        UserKey(tree, Qt::Key_Down);
        ASSERT_EQ(tree->currentItem(), node);
        EXPECT_EQ(QApplication::focusWidget(), tree) << "the keys stay with the tree";
        CPara* para = NodePara(node);
        ASSERT_NE(para, nullptr);
        ASSERT_NE(para->Editor, nullptr) << "the parameter's editor shows as after a click";
        EXPECT_TRUE(set.ChangedAddresses.empty());
        EXPECT_EQ(set.ParaLines.Text(), before) << "no parameter changed on the way";
    }
    UserKey(tree, Qt::Key_Up);
    CPara* para = NodePara(tree->currentItem());
    ASSERT_NE(para, nullptr);
    ASSERT_NE(para->Editor, nullptr);
    UserKey(tree, Qt::Key_Return);
    QWidget* focus = QApplication::focusWidget();
    QComboBox* combo = para->Editor->Combo;
    EXPECT_TRUE(focus == combo || combo->isAncestorOf(focus)) << "Enter goes into the parameter's editor";
    EXPECT_TRUE(set.ChangedAddresses.empty());
    EXPECT_EQ(set.ParaLines.Text(), before);
}

TEST_F(DeviceSetupSheets, TheDestinationFileAndTheShownCurveOutliveASwitch)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    const std::string path = tmp_ / "beton.mkp";
    part->DeviceSetupButton_DeleteClick(nullptr);
    part->ResetDeviceSetupPage();
    ASSERT_EQ(GetCaption(part->Label_lastDeviceSetupDestination), path);
    (void)set;
    for (int language : {kSheetsEnglish, kSheetsGerman}) {
        Switch(language);
        EXPECT_EQ(GetCaption(part->Label_lastDeviceSetupDestination), path) << language;
    }
    part->Button_DeviceSetupConnectClick(nullptr);
    Application->ProcessMessages();
    ASSERT_NE(part->CurrentParaSet, nullptr);
    EXPECT_TRUE(dialogs_.Asked().empty()) << "asked for a file";

    CParaSet& opened = *part->CurrentParaSet;
    Click(opened.CalibrationNode->child(opened.SetParaNodeCount + 2));
    part->DeviceSetupViewPages->setCurrentWidget(part->DeviceSetupCurveViewPage);
    Application->ProcessMessages();
    const std::string name = GetCaption(part->CurvePage->Label_CurveName);
    ASSERT_NE(name, Optionen->GetText(5849));
    for (int language : {kSheetsEnglish, kSheetsGerman}) {
        Switch(language);
        EXPECT_EQ(GetCaption(part->CurvePage->Label_CurveName), name) << language;
    }
    part->DeviceSetupButton_DeleteClick(nullptr);
    MainForm->SetMode(0);
}

// A curve's divisor is the number its values are divided by (1, 10, 100,
// 1000): the curve's editor shows the divisor 10 as "1:10", the next choice
// stores 100 into the curve, and the saved calibration-set file holds 100.
TEST_F(DeviceSetupSheets, ACurveDivisorIsShownAndChosenAsTheNumberItDividesBy)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    QTreeWidgetItem* node = set.CalibrationNode->child(set.SetParaNodeCount + 2);
    Click(node);
    ASSERT_GE(set.CurveInFocus, 1);
    CCalibrationCurve* curve = set.CalibrationSet->Curve(set.CurveInFocus - 1);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->Divisor, 10);
    CPara* divisor = set.FindParaByAddress(-35, node);
    ASSERT_NE(divisor, nullptr);
    ASSERT_NE(divisor->Editor, nullptr);
    QComboBox* combo = divisor->Editor->Combo;
    EXPECT_EQ(QStringToAnsi(combo->currentText()), "1:10");
    EXPECT_FALSE(divisor->Editor->IsRed());

    UserClick(combo);
    UserKey(combo, Qt::Key_Down);
    Application->ProcessMessages();
    EXPECT_EQ(QStringToAnsi(combo->currentText()), "1:100");
    EXPECT_EQ(curve->Divisor, 100);

    UserClick(part->DeviceSetupButton_Write2File);
    Application->ProcessMessages();
    TStringList lines;
    ASSERT_TRUE(lines.LoadFromFile(tmp_ / "beton.hex"));
    CCalibrationSet saved;
    ASSERT_TRUE(saved.ReadFromLines(lines, false, nullptr));
    ASSERT_NE(saved.Curve(set.CurveInFocus - 1), nullptr);
    EXPECT_EQ(saved.Curve(set.CurveInFocus - 1)->Divisor, 100);
    MainForm->SetMode(0);
}

// The border between the file chooser and the right side dragged far to
// the right on the curve generator: the probe buttons go on in further rows
// and the reset button below them; none lies over another, and a row the
// control sheet has no room for is reached by scrolling, not cut off.
TEST_F(DeviceSetupSheets, TheResetStaysClearOfTheProbeButtonsOnANarrowSheet)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    Click(set.CalibrationNode);
    ASSERT_EQ(part->DeviceSetupViewPages->currentWidget(), part->DeviceSetupCurveGeneratorPage);
    QWidget* sheet = part->PageDevSetupControl;
    QWidget* panel = part->DeviceSetup_ProbeButtonsPanel;
    QPushButton* reset = part->Button_SensorReset;
    QSplitterHandle* handle = MainForm->SplitterMainVert->handle(1);
    for (int width : {320, 240, kSplitterMinSize}) {
        const QPoint from = handle->rect().center();
        UserDragAlong(handle, {from, from + QPoint(sheet->width() - width, 0)});
        Application->ProcessMessages();
        SCOPED_TRACE("control sheet " + std::to_string(sheet->width()) + " wide");
        ASSERT_TRUE(panel->isVisible());
        ASSERT_TRUE(reset->isVisible());
        std::vector<QWidget*> controls {reset};
        for (QObject* child : panel->children())
            if (auto* control = qobject_cast<QWidget*>(child); control && control->isVisible())
                controls.push_back(control);
        ASSERT_EQ(controls.size(), 7u);
        const auto onSheet = [sheet](QWidget* control) {
            return QRect(control->mapTo(sheet, QPoint(0, 0)), control->size());
        };
        // The rows settle as the user sees them: once the wrapped rows'
        // height has reached the layouts, nothing moves any more.
        const auto places = [&] {
            std::vector<QRect> rects;
            for (QWidget* control : controls)
                rects.push_back(onSheet(control));
            return rects;
        };
        auto last = places();
        for (int pass = 0; pass < 100; ++pass) {
            Application->ProcessMessages();
            const auto now = places();
            if (now == last)
                break;
            last = now;
        }
        for (QWidget* control : controls) {
            const std::string name = control->objectName().toStdString();
            for (QWidget* other : controls)
                if (other != control) {
                    EXPECT_FALSE(onSheet(control).intersects(onSheet(other)))
                        << name << " over " << other->objectName().toStdString();
                }
            // Whole in sight, or below a scroll bar that brings it there.
            if (control->visibleRegion().boundingRect() != control->rect()) {
                QScrollArea* scroll = nullptr;
                for (QWidget* w = control->parentWidget(); w && !scroll; w = w->parentWidget())
                    scroll = qobject_cast<QScrollArea*>(w);
                ASSERT_NE(scroll, nullptr) << name << " is cut off";
                EXPECT_TRUE(scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible())
                    << name << " is cut off";
            }
        }
    }
}

// In a window smaller than the curve generator's controls need, the page
// scrolls: its chart and rows stay within reach instead of being cut off.
TEST_F(DeviceSetupSheets, TheCurveGeneratorScrollsInASmallWindow)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    Click(set.CalibrationNode);
    ASSERT_EQ(part->DeviceSetupViewPages->currentWidget(), part->DeviceSetupCurveGeneratorPage);
    MainForm->resize(800, 600);
    Application->ProcessMessages();
    ASSERT_TRUE(part->DeviceSetupCurveGeneratorPage->isVisible());
    EXPECT_LT(part->DeviceSetupCurveGeneratorPage->height(), 520) << "the window is small enough to cut the page";
    EXPECT_EQ(ControlsOutside(part->DeviceSetupCurveGeneratorPage), std::vector<std::string>{});
    MainForm->SetMode(0);
}

// The curve page on the screen of a small laptop (the runs named
// ..._screen1024x768 and, drawn at a scale of 1.5, ..._scale1.5_screen1366x768)
// and with the border above the views dragged as far down as it goes: with
// a change chosen for a row, the keys reach every control of the change box
// and the undo button, each in sight when it takes the keys, and the tree is
// free again once OK has taken the change.
TEST_F(DeviceSetupSheets, EveryControlOfACurveChangeIsInSightOnTheScreen)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    Click(set.CalibrationNode->child(set.SetParaNodeCount + 2));
    part->DeviceSetupViewPages->setCurrentWidget(part->DeviceSetupCurveViewPage);
    Application->ProcessMessages();
    CCurvePage* page = part->CurvePage;
    TStringGrid* table = page->Table_Curve_Values;
    QMenu* menu = page->DeviceSetupCalibCurveChange_PopupMenu;
    QTreeWidget* tree = part->DeviceSetup_TreeView;
    const auto inSight = [&](QWidget* control) {
        const QRect onPage(control->mapTo(page, QPoint(0, 0)), control->size());
        return control->visibleRegion().boundingRect() == control->rect() && page->rect().contains(onPage);
    };
    // Tab from the table on until control has the keys.
    const auto tabTo = [&](QWidget* control) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != control; ++i)
            UserKey(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == control;
    };
    for (const bool dragged : {false, true}) {
        if (dragged) {
            QSplitterHandle* handle = MainForm->SplitterRightHoriz->handle(1);
            const QPoint from = handle->rect().center();
            UserDragAlong(handle, {from, from + QPoint(0, MainForm->height())});
            Application->ProcessMessages();
        }
        SCOPED_TRACE((dragged ? "views at their least height, page " : "page ") + std::to_string(page->width())
                     + "x" + std::to_string(page->height()));
        // A row clicked, and the raising of its point chosen in the menu.
        const QRect row = table->CellRect(1, 2);
        ASSERT_FALSE(row.isEmpty());
        UserClick(table->viewport(), row.center());
        ASSERT_TRUE(menu->isVisible());
        for (int i = 0; i < 30 && menu->activeAction() != page->CurveChange_move_y; ++i)
            UserKey(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), page->CurveChange_move_y);
        UserKey(menu, Qt::Key_Return);
        EXPECT_FALSE(tree->isEnabled()) << "the tree waits for the change";

        FocusOn(table);
        for (QWidget* control : std::initializer_list<QWidget*> {
                 page->Label_DeviceSetupStepRangeSmaler, page->Label_DeviceSetupStepRangeBigger,
                 page->DeviceSetup_StepTrackBar, page->Button_DeviceSetupUp, page->Button_DeviceSetupDown,
                 page->Button_DeviceSetupOK}) {
            ASSERT_TRUE(tabTo(control)) << control->objectName().toStdString();
            EXPECT_TRUE(inSight(control)) << control->objectName().toStdString();
            if (control == page->Button_DeviceSetupUp)
                UserKey(control, Qt::Key_Space);
        }
        EXPECT_TRUE(page->Button_DeviceSetupRollBack->isEnabled()) << "a step was made";
        UserKey(page->Button_DeviceSetupOK, Qt::Key_Space);
        EXPECT_TRUE(tree->isEnabled());
        EXPECT_EQ(set.CalibrationSet->State, 2);
        ASSERT_TRUE(tabTo(page->Button_DeviceSetupRollBack));
        EXPECT_TRUE(inSight(page->Button_DeviceSetupRollBack));
        UserKey(page->Button_DeviceSetupRollBack, Qt::Key_Space);
        EXPECT_FALSE(page->Button_DeviceSetupRollBack->isEnabled());
    }
    MainForm->SetMode(0);
}

TEST_F(DeviceSetupSheets, ViewTabsAndInfoMemoFollowTheLanguage)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    for (int language : {kSheetsEnglish, kSheetsGerman, kSheetsEnglish}) {
        Switch(language);
        QTabWidget* tabs = part->DeviceSetupViewPages;
        const struct {
            QWidget* page;
            int textId;
        } pages[] = {{part->DeviceSetupParaViewPageSheet, 5825},
                     {part->DeviceSetupCurveViewPage, 5830},
                     {part->DeviceSetupCurveGeneratorPage, 5900}};
        for (const auto& page : pages) {
            const std::string shown = QStringToAnsi(tabs->tabText(tabs->indexOf(page.page)));
            EXPECT_FALSE(shown.empty()) << page.textId;
            EXPECT_EQ(shown, Optionen->GetText(page.textId)) << language;
        }
        EXPECT_EQ(GetLines(part->DeviceSetup_InfoMemo).Text(),
                  Optionen->GetText(5860) + "\r\n" + Optionen->GetText(5861) + "\r\n")
            << "language " << language;
    }
    MainForm->SetMode(0);
}

// "Suche von ..." in device-setup mode, stopped by the user after its first
// probe: the search reads no set, and the window stays in device-setup mode
// with its own sheets; the start screen does not come back beside the
// device-setup chooser.
TEST_F(DeviceSetupSheets, ASearchKeepsTheWindowInDeviceSetupModeWithItsOwnSheets)
{
    SimulatedCom com(11);
    UserClick(MainForm->ModeButton_Setup);
    Application->ProcessMessages();
    ASSERT_EQ(MainForm->Mode, 4);
    ASSERT_EQ(GetCaption(part->Button_DeviceSetupConnect), Optionen->GetText(5805));

    std::vector<std::string> asked;
    WhenShown user(ControlBox, [&](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        const std::string title = QStringToAnsi(box->windowTitle());
        asked.push_back(title);
        if (title == Optionen->GetText(5814)) {
            for (int i = 0; i < box->AuswahlInput->count(); ++i)
                if (box->AuswahlInput->itemText(i).endsWith("COM11"))
                    box->AuswahlInput->setCurrentIndex(i);
        }
        // Select the search, the port; stop the search at its first probe.
        for (QPushButton* button : {box->Button_Left, box->Button_Middle, box->Button_Right})
            if (button->isVisible()) {
                button->click();
                break;
            }
    });
    UserClick(part->Button_DeviceSetupConnect);
    Application->ProcessMessages();
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[2], Optionen->GetText(5818)) << "the search ran";
    EXPECT_EQ(part->CurrentParaSet, nullptr);
    EXPECT_EQ(MainForm->Mode, 4);
    EXPECT_FALSE(MainForm->ModeButton_Setup->isVisible()) << "the start screen shows";
    EXPECT_TRUE(part->PageDeviceSetupChoose->isVisible());
    EXPECT_TRUE(part->PageDevSetupControl->isVisible());
}

// The measurement simulation runs on a PQT720 read from COM11 when the user
// leaves device-setup mode from its menu, or closes the window: either way
// the device gets its measuring curve back (setting 12) before the port
// closes, as the simulation's stop button gives it, and no call for a manual
// reset comes.
TEST_F(DeviceSetupSheets, LeavingDuringTheMeasurementSimulationRestoresTheDevicesCurve)
{
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "window closed" : "mode left");
        SimulatedCom com(11);
        devsim::SensorProfile profile;
        ASSERT_TRUE(devsim::FindSensorProfile("pqt720", profile));
        devsim::InstallSensorProfile(com.sim, 0x10, profile);
        Optionen->UserLevel = 3;
        UserClick(MainForm->ModeButton_Setup);
        Application->ProcessMessages();
        ASSERT_EQ(MainForm->Mode, 4);
        SetCaption(part->Label_lastDeviceSetupDestination, "PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
        SetTag(part->Label_lastDeviceSetupDestination, 0);
        // The port is closed: the user chooses COM11.
        WhenShown user(ControlBox, [](QWidget* window) {
            auto* box = static_cast<TControlBox*>(window);
            for (int i = 0; i < box->AuswahlInput->count(); ++i)
                if (box->AuswahlInput->itemText(i).endsWith("COM11"))
                    box->AuswahlInput->setCurrentIndex(i);
            box->Button_Left->click();
        });
        UserClick(part->Button_DeviceSetupConnect);
        Application->ProcessMessages();
        ASSERT_NE(part->CurrentParaSet, nullptr);
        SetActiveSheet(part->PageDevSetupControl);
        QTabBar* tabs = part->DeviceSetupViewPages->tabBar();
        SetActiveSheet(part->PageDeviceSetupVisualisation);
        UserClick(tabs, tabs->tabRect(part->DeviceSetupViewPages->indexOf(part->DeviceSetupCurveViewPage)).center());
        SetActiveSheet(part->PageDevSetupControl);
        Application->ProcessMessages();
        ASSERT_TRUE(part->DeviceSetup_SimulationButton->isVisible());
        UserClick(part->DeviceSetup_SimulationButton);
        ASSERT_TRUE(part->Simulation->Running());
        com.sim.ClearRecord();
        dialogs_.Clear();
        if (byClose)
            UserCloseWindow(MainForm);
        else
            MainForm->DeviceSetup_Submenu_ModusBeenden->trigger();
        Application->ProcessMessages();
        EXPECT_FALSE(part->Simulation->Running());
        bool restored = false;
        for (const devsim::Frame& frame : com.sim.Requests())
            restored = restored || (frame.payload.size() == 4 && frame.payload[0] == 'M' && frame.payload[1] == 12);
        EXPECT_TRUE(restored) << "setting 12 written";
        for (const auto& asked : dialogs_.Asked())
            EXPECT_NE(asked.Text, Optionen->GetText(5898));
        EXPECT_FALSE(MainForm->MainPort->Connected);
        if (byClose) {
            EXPECT_FALSE(MainForm->isVisible());
        } else {
            EXPECT_EQ(MainForm->Mode, 0);
        }
    }
}

// A parameter typed in device-setup mode and not written anywhere: closing
// the window asks as removing the set does; No keeps the window and the set.
TEST_F(DeviceSetupSheets, ClosingTheWindowAsksBeforeUnsavedSetupWorkIsDropped)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    const std::string file = ReadTestFile(tmp_ / "beton.mkp");
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheConditions(set));

    std::vector<std::string> asked;
    QPushButton* TControlBox::*answer = &TControlBox::Button_Left; // No
    WhenShown user(ControlBox, [&](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        asked.push_back(GetText(box->Message));
        UserClick(box->*answer);
    });
    UserCloseWindow(MainForm);
    Application->ProcessMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Optionen->GetText(5874) + "\r\n\r\nbeton.mkp: ge\xE4nderte Parameter");
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_EQ(part->CurrentParaSet, &set);
    EXPECT_EQ(ReadTestFile(tmp_ / "beton.mkp"), file);

    answer = &TControlBox::Button_Right; // Yes
    UserCloseWindow(MainForm);
    Application->ProcessMessages();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(MainForm->isVisible());
}

// The same edit after the user left device-setup mode from its menu: the set
// stays in the device-setup tree, and closing the window in the start mode
// asks before it goes.
TEST_F(DeviceSetupSheets, ClosingAfterLeavingDeviceSetupStillAsksForItsUnsavedWork)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheConditions(set));
    MainForm->DeviceSetup_Submenu_ModusBeenden->trigger();
    Application->ProcessMessages();
    ASSERT_EQ(MainForm->Mode, 0);

    const std::vector<std::string> asked = CloseAnsweringNo();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Optionen->GetText(5874) + "\r\n\r\nbeton.mkp: ge\xE4nderte Parameter");
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(set.ChangedAddresses.empty());
}

// Two sets changed and a third not: closing the window asks one question,
// which names the two whose changes would go, and not the third. No keeps
// both changes.
TEST_F(DeviceSetupSheets, ClosingNamesEverySetWhoseChangesWouldGo)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& beton = OpenFile("beton");
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheConditions(beton));
    OpenFile("ziegel");
    CParaSet& kalk = OpenFile("kalk");
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheConditions(kalk));

    const std::vector<std::string> asked = CloseAnsweringNo();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Optionen->GetText(5874) + "\r\n\r\nbeton.mkp: ge\xE4nderte Parameter\r\nkalk.mkp: ge\xE4nderte Parameter");
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(beton.ChangedAddresses.empty());
    EXPECT_FALSE(kalk.ChangedAddresses.empty());
}

// An edit the user has saved into the set's file is no longer unsaved:
// closing asks nothing. An edit after that save is, until the next save.
TEST_F(DeviceSetupSheets, ClosingAsksOnlyForSetupWorkNotSavedToItsFile)
{
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CParaSet& set = OpenFile();
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheConditions(set));

    std::vector<std::string> asked;
    WhenShown user(ControlBox, [&](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        asked.push_back(GetText(box->Message));
        UserClick(box->Button_Left); // No
    });
    auto saveToFile = [&] {
        ASSERT_TRUE(part->DeviceSetupButton_Write2File->isEnabled());
        UserClick(part->DeviceSetupButton_Write2File);
        Application->ProcessMessages();
        const std::string memo = GetLines(part->DeviceSetup_InfoMemo).Text();
        ASSERT_NE(memo.find(Optionen->GetText(5881)), std::string::npos) << "the save went through:\n" << memo;
    };
    ASSERT_NO_FATAL_FAILURE(saveToFile());
    const std::string saved = ReadTestFile(tmp_ / "beton.mkp");
    EXPECT_NE(saved.find("Para_TEMP_KR=1005"), std::string::npos) << saved;

    // A second edit after the save: closing asks, and No keeps it.
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheConditions(set));
    UserCloseWindow(MainForm);
    Application->ProcessMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Optionen->GetText(5874) + "\r\n\r\nbeton.mkp: ge\xE4nderte Parameter");
    ASSERT_TRUE(MainForm->isVisible());

    // Saved again, the window closes without a question, and the file holds
    // both edits.
    ASSERT_NO_FATAL_FAILURE(saveToFile());
    UserCloseWindow(MainForm);
    Application->ProcessMessages();
    EXPECT_EQ(asked.size(), 1u) << (asked.size() > 1 ? asked.back() : std::string());
    EXPECT_FALSE(MainForm->isVisible());
    const std::string again = ReadTestFile(tmp_ / "beton.mkp");
    EXPECT_NE(again.find("Para_TEMP_KR=10055"), std::string::npos) << again;
}

} // namespace
