// The device-setup page against simulated devices behind a COM name:
// searching and connecting, parameter files, the tree's clicks and edits,
// and writing sets into devices and files.
#include "app/Texts.h"
#include "data/Messfeld.h"
#include "device/ComPortQEL2.h"
#include "device/ServiceAccess.h"
#include "devicesetup/CalibrationFit.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/CurveOrder.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "devicesetup/SweepSimulation.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/CControlBoxForm.h"
#include "platform/FileStamp.h"
#include "platform/QuotedPiece.h"
#include "platform/SerialPortList.h"
#include "platform/SystemReason.h"
#include "platform/ChartSeries.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/Undeletable.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OutsideChange.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/device/PortTestClock.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "tests/devicesetup/DeviceSetupPageFixture.h"
#include "tests/support/LocaleGuard.h"
#include "tools/SensorProfiles.h"
#include "tools/StockDevices.h"
#include "views/InputValue.h"

#include <optional>
#include <QCoreApplication>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QCursor>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The system's reason for a full disk as the German interface words it.
constexpr const char* kFullDiskReason = "Auf dem Datentr\xE4ger ist kein Speicherplatz mehr frei";

TEST_F(DeviceSetupPageTest, SearchProbesIdsInOrderAndFindsEachDeviceOnce)
{
    sim_.RemoveDevice(16);
    Install(0x12, "pqt720");
    Install(0x03, "kscan");
    sim_.Configure(0x03, [](devsim::SimDevice& d) { d.version = "KScann_V1.0, 3 Rev.1.2.5B"; });
    part_->ResetDeviceSetupPage();
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), Optionen->GetText(5806));
    EXPECT_EQ(GetCaption(part_->Button_DeviceSetupConnect), Optionen->GetText(5805));

    answers_ = {{5815, PressLeft}, ChoosePort()};
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_TRUE(answers_.empty());
    std::vector<uint8_t> expected;
    for (int id = 0x10; id <= 0x1E; ++id)
        expected.push_back(static_cast<uint8_t>(id));
    for (int id = 0x01; id <= 0x0E; ++id)
        expected.push_back(static_cast<uint8_t>(id));
    EXPECT_EQ(ProbedIds('n', expected.size() + 1), expected);
    EXPECT_EQ(port_.BaudRate(), 9600);

    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(GetNodeText(tree->topLevelItem(0)), Optionen->GetText(5807) + " @ COM11/9600baud");
    EXPECT_EQ(GetNodeText(tree->topLevelItem(1)), "PQT720 @ 9600 baud ID(hex): 12 S-Nr.: 74565");
    EXPECT_EQ(NodePicture(tree->topLevelItem(1)), 5);
    EXPECT_EQ(GetNodeText(tree->topLevelItem(2)), "KScan @ 9600 baud ID(hex): 03 S-Nr.: 74565");
    EXPECT_EQ(NodePicture(tree->topLevelItem(2)), 4);
    EXPECT_EQ(NodeParaSet(tree->topLevelItem(1)), nullptr) << "a search reads no set";
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(mode_, 4) << "the window shows the search's results in device-setup mode";

    // Again: the same two nodes, no port question (the port is open).
    sim_.ClearRecord();
    answers_ = {{5815, PressLeft}};
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_EQ(ProbedIds('n', 30).size(), 29u);
    EXPECT_EQ(tree->topLevelItemCount(), 3);

    // A search without a baud rate probes nothing.
    sim_.ClearRecord();
    answers_ = {{5815, [](TControlBox& box) {
                     box.CheckBox4->setChecked(false);
                     box.Button_Left->click();
                 }}};
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_TRUE(ProbedIds('n').empty());
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), Optionen->GetText(5806));
}

// A loaded machine passes the devices' answers on slowly: the search still
// finds each device, since only an unanswered probe ends by its time-out.
TEST_F(DeviceSetupPageTest, ASearchOnASlowMachineFindsEveryDevice)
{
    sim_.RemoveDevice(16);
    Install(0x12, "pqt720");
    Install(0x03, "kscan");
    devsim::Reaction slow;
    slow.delayMs = 300; // longer than a probe's time-out
    sim_.ReactTo({static_cast<uint8_t>('n')}, slow, 2);
    part_->ResetDeviceSetupPage();
    answers_ = {{5815, PressLeft}, ChoosePort()};
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_TRUE(answers_.empty());
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(GetNodeText(tree->topLevelItem(1)), "PQT720 @ 9600 baud ID(hex): 12 S-Nr.: 74565");
    EXPECT_EQ(GetNodeText(tree->topLevelItem(2)), "KScann @ 9600 baud ID(hex): 03 S-Nr.: 74565");
}

// Escape answers the search's questions as their cancel button does: the
// search criteria, and the progress box, which stops the search after the
// probe under way.
TEST_F(DeviceSetupPageTest, EscapeCancelsTheSearchAsItsCancelButtonDoes)
{
    part_->ResetDeviceSetupPage();
    const auto escape = [](TControlBox& box) { UserKey(&box, Qt::Key_Escape); };
    answers_ = {{5815, escape}};
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_TRUE(answers_.empty());
    EXPECT_FALSE(box_->isVisible());
    EXPECT_TRUE(ProbedIds('n').empty());
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), Optionen->GetText(5806));

    answers_ = {{5815, PressLeft}, ChoosePort(), {5818, escape}};
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_TRUE(answers_.empty());
    EXPECT_FALSE(box_->isVisible());
    EXPECT_LT(ProbedIds('n').size(), 5u) << "the search stopped";
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), Optionen->GetText(5806));
    EXPECT_TRUE(part_->Button_DeviceSetupConnect->isEnabled());
}

// A fresh installation has no destination list: the ">>" menu offers the
// search for devices and a parameter file, whose choice opens the file
// dialog at once. (A stored list, even an empty one, is kept as it is.)
TEST_F(DeviceSetupPageTest, DestinationsMenuOfAFreshInstallation)
{
    part_->ResetDeviceSetupPage();
    const QList<QAction*> items = part_->DeviceSetupDestinationsMenu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(GetCaption(items[0]), Optionen->GetText(5806));
    EXPECT_EQ(GetCaption(items[1]), Optionen->GetText(5810));
    EXPECT_TRUE(part_->Button_DeviceSetupClose->isEnabled());

    dialogs_.AnswerCancel();
    items[1]->trigger();
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Asked().front().Kind, DialogKind::OpenFile) << "no missing-file prompt first";
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), Optionen->GetText(5810));
    EXPECT_EQ(GetTag(part_->Label_lastDeviceSetupDestination), 5810);
    EXPECT_EQ(Optionen->LastConnectedDevice, "5810");
    EXPECT_NE(ReadIni().find("connecteddevicelist=5806#5810\r\n"), std::string::npos);
}

// The ">>" button pressed by the keyboard opens its menu at the button, not
// wherever the mouse pointer happens to rest.
TEST_F(DeviceSetupPageTest, DestinationsMenuOpensAtItsButtonByTheKeyboard)
{
    part_->ResetDeviceSetupPage();
    QPushButton* button = part_->Button_DeviceSetupClose;
    QWidget* window = button->window();
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() - 2, 2)));
    button->setFocus(Qt::TabFocusReason);
    UserKey(button, Qt::Key_Space);
    QCoreApplication::processEvents();
    QMenu* menu = part_->DeviceSetupDestinationsMenu;
    ASSERT_TRUE(menu->isVisible());
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect shown = menu->geometry();
    EXPECT_TRUE(shown.adjusted(-2, -2, 2, 2).intersects(at))
        << "menu at " << shown.x() << "," << shown.y() << ", button at " << at.x() << "," << at.y();
    menu->hide();
}

TEST_F(DeviceSetupPageTest, ConnectReadsTheSetAndEndsOnItsCurrentMeasurement)
{
    Install(0x10, "pqt720");
    answers_ = {ChoosePort()};
    ConnectTo("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    CParaSet* set = part_->CurrentParaSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(mode_, 4);
    EXPECT_EQ(set->DeviceType, "PQT720");
    EXPECT_EQ(set->Identification, "PQT720 1.2.4 2.1 1.2.4 74565");
    EXPECT_EQ(set->SerialNumber, 74565u);
    ASSERT_NE(set->CurrentCurveNode, nullptr);
    EXPECT_EQ(part_->DeviceSetup_TreeView->currentItem(), set->CurrentCurveNode);
    EXPECT_EQ(part_->ShownDeviceSetupNode, set->CurrentCurveNode);
    EXPECT_TRUE(set->CurrentCurveNode->isExpanded());
    EXPECT_NE(set->FindParaByAddress(-7, set->CurrentCurveNode)->Editor, nullptr) << "its editors are shown";

    // The measurement simulation: offered from user level 2 in device-setup
    // mode, on the control sheet while the curve page shows the device's set.
    QGroupBox* box = part_->DeviceSetup_GroupBoxSimulation;
    EXPECT_EQ(box->parentWidget(), part_->PageDevSetupControl);
    for (int level : {1, 3}) {
        Optionen->UserLevel = level;
        part_->ModeEntered(4);
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupCurveViewPage);
        part_->DeviceSetupViewPagesChange(nullptr);
        EXPECT_EQ(box->isHidden(), level == 1) << level;
        EXPECT_EQ(part_->DeviceSetup_SimulationButton->isEnabled(), level == 3) << level;
    }
    // While it runs the parameter tab, the write buttons and the sensor
    // reset are locked: the port is the sweeps'.
    ASSERT_TRUE(part_->Button_SensorReset->isEnabled());
    part_->Simulation->DeviceSetup_SimulationButtonClick();
    ASSERT_TRUE(part_->Simulation->Running());
    EXPECT_FALSE(part_->DeviceSetup_ButtonPanel->isEnabled());
    EXPECT_FALSE(part_->Button_SensorReset->isEnabled());
    EXPECT_FALSE(part_->DeviceSetupViewPages->isTabVisible(0));
    dialogs_.Clear();
    part_->Simulation->DeviceSetup_SimulationButtonClick();
    EXPECT_FALSE(part_->Simulation->Running());
    EXPECT_TRUE(part_->DeviceSetup_ButtonPanel->isEnabled());
    EXPECT_TRUE(part_->Button_SensorReset->isEnabled());
    EXPECT_TRUE(part_->DeviceSetupViewPages->isTabVisible(0));
    EXPECT_EQ(part_->DeviceSetup_TreeView->currentItem(), set->CurrentCurveNode);
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    part_->DeviceSetupViewPagesChange(nullptr);
    EXPECT_TRUE(box->isHidden());

    // The same device again selects its set; 57600 baud reopens the port.
    ConnectTo("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    EXPECT_EQ(part_->CurrentParaSet, set);
    EXPECT_EQ(part_->DeviceSetup_TreeView->topLevelItemCount(), 2);
    ConnectTo("PQT720 @ 57600 baud ID(hex): 10 S-Nr.: 74565");
    EXPECT_TRUE(port_.Connected);
    EXPECT_EQ(port_.BaudRate(), 57600);
    EXPECT_EQ(port_.PortNumber(), 11);
    EXPECT_EQ(GetNodeText(part_->DeviceSetup_TreeView->topLevelItem(0)),
              Optionen->GetText(5807) + " @ COM11/57600baud");
    EXPECT_TRUE(answers_.empty());
    EXPECT_EQ(asked_, std::vector<int>{5814}) << "the port is chosen once";

    // A device that now answers with another identification gets a new set
    // in place of the old branch.
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.version = "1.2.4 2.1 1.2.4U"; });
    ConnectTo("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_TRUE(part_->CurrentParaSet->VersionSuffixU);
    QTreeWidgetItem* node = part_->DeviceSetup_TreeView->topLevelItem(1);
    EXPECT_EQ(NodeParaSet(node), part_->CurrentParaSet);
    EXPECT_EQ(node->child(0), part_->CurrentParaSet->IdentificationNode) << "no old branch beside it";
    EXPECT_EQ(node->childCount(), part_->CurrentParaSet->RootNode->childCount());
}

// A language switch while the port is open names the computer in the new
// language and keeps the port and the destination.
TEST_F(DeviceSetupPageTest, TheComputerNodeFollowsALanguageSwitchWhileConnected)
{
    Install(0x10, "pqt720");
    answers_ = {ChoosePort()};
    const std::string device = "PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565";
    ConnectTo(device);
    ASSERT_TRUE(port_.Connected);
    for (int language : {CTexts::English, CTexts::German}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        Optionen->LocaliseControls(part_->DeviceSetup_TreeView->window());
        part_->LanguageChanged();
        EXPECT_EQ(GetNodeText(part_->DeviceSetup_TreeView->topLevelItem(0)),
                  Optionen->GetText(5807) + " @ COM11/9600baud")
            << language;
        EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), device);
    }
}

TEST_F(DeviceSetupPageTest, ARefusedPortIsReportedAndClosed)
{
    WriteTestFile(Tmp / "notaport", "");
    ::setenv("KELMO_COM_MAP", ("COM11=" + sim_.SlavePath() + ";COM12=" + Tmp / "notaport").c_str(), 1);
    answers_ = {ChoosePort(12)};
    ConnectTo("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    EXPECT_FALSE(port_.Connected);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1213));
    EXPECT_EQ(GetNodeText(part_->DeviceSetup_TreeView->topLevelItem(0)),
              Optionen->GetText(5807) + Optionen->GetText(5808));
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(mode_, 0);
}

// A COM name the map puts on a path that is gone is not offered when the
// connect asks for the port: the question names it with the path it
// pointed at, and the device behind the port chosen is read as ever.
TEST_F(DeviceSetupPageTest, AMappedPortWhosePathIsGoneIsNamedWhenThePortIsAsked)
{
    const std::string gone = Tmp / "pts-gone";
    ::setenv("KELMO_COM_MAP", ("COM11=" + sim_.SlavePath() + ";COM13=" + gone).c_str(), 1);
    std::string question;
    QStringList offered;
    const PromptAnswer choose = ChoosePort(11);
    answers_ = {{5814, [&](TControlBox& box) {
                     question = box.Message->toPlainText().toStdString();
                     for (int i = 0; i < box.AuswahlInput->count(); ++i)
                         offered << box.AuswahlInput->itemText(i);
                     choose.act(box);
                 }}};
    ConnectTo("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    EXPECT_TRUE(port_.Connected);
    EXPECT_NE(question.find(MissingMappedPortText({"COM13", gone})), std::string::npos) << question;
    EXPECT_TRUE(offered.filter("COM13").isEmpty()) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.filter("COM11").isEmpty());
}

// The port went away under its open handle (the line's far end is gone): a
// read closes it and opens it again; the refused open is said, and node 0
// shows the computer unconnected.
TEST_F(DeviceSetupPageTest, AReadAfterThePortVanishedSaysThePortIsRefused)
{
    Install(0x10, "pqt720");
    Install(0x20, "pqt720");
    answers_ = {ChoosePort()};
    ConnectTo("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 0");
    ASSERT_TRUE(port_.Connected);
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    sim_.HangUp();
    dialogs_.Clear();
    SetCaption(part_->Label_lastDeviceSetupDestination, "PQT720 @ 9600 baud ID(hex): 20 S-Nr.: 0");
    SetTag(part_->Label_lastDeviceSetupDestination, 0);
    part_->Button_DeviceSetupConnect->window()->show();
    UserClick(part_->Button_DeviceSetupConnect);
    EXPECT_FALSE(port_.Connected);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1213));
    EXPECT_EQ(GetNodeText(part_->DeviceSetup_TreeView->topLevelItem(0)),
              Optionen->GetText(5807) + Optionen->GetText(5808));
    EXPECT_TRUE(part_->Button_DeviceSetupConnect->isEnabled());
}

TEST_F(DeviceSetupPageTest, ParameterFileDestinations)
{
    const std::string path = Tmp / "sensor.mkp";
    WriteTestFile(path, "HQT720 1.4.0 2.1 1.4.0\r\nPara_SNR=12\r\nPara_STOFF=0\r\nPara_TEMP_KR=1\r\n");
    struct Case {
        const char* what;
        std::string destination;
        int tag;
    };
    const Case cases[] = {
        {"a stored file", path, 5810},
        {"a file that was deleted", Tmp / "gone/old.mkp", 5810},
        {"the kind", "5810", 5810},
        {"a device", "PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 1", 0},
    };
    for (const Case& c : cases) {
        Optionen->LastConnectedDevice = c.destination;
        part_->ResetDeviceSetupPage();
        EXPECT_EQ(GetTag(part_->Label_lastDeviceSetupDestination), c.tag) << c.what;
    }
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), "PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 1");

    // The stored file opens at once, a second time it is only selected.
    Optionen->LastConnectedDevice = path;
    part_->ResetDeviceSetupPage();
    part_->Button_DeviceSetupConnectClick(nullptr);
    CParaSet* set = part_->CurrentParaSet;
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->FromFile);
    EXPECT_EQ(mode_, 4);
    QTreeWidgetItem* computer = part_->DeviceSetup_TreeView->topLevelItem(0);
    ASSERT_EQ(computer->childCount(), 1);
    EXPECT_EQ(GetNodeText(computer->child(0)), "sensor.mkp");
    EXPECT_EQ(NodePicture(computer->child(0)), 6);
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_EQ(computer->childCount(), 1);
    EXPECT_TRUE(dialogs_.Asked().empty());

    // A deleted file: asked where it went, the dialog opens in its folder
    // when that still exists.
    const std::string moved = Tmp / "moved.mkp";
    WriteTestFile(moved, "HQT720 1.4.0 2.1 1.4.0\r\nPara_SNR=13\r\n");
    Optionen->LastConnectedDevice = Tmp / "old.mkp";
    mode_ = 0;
    part_->ResetDeviceSetupPage();
    answers_ = {{5804, PressRight}};
    dialogs_.AnswerFile(moved);
    part_->Button_DeviceSetupConnectClick(nullptr);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Last().Kind, DialogKind::OpenFile);
    EXPECT_EQ(dialogs_.Last().File.InitialDir, Tmp.Path() + "/");
    EXPECT_EQ(Optionen->LastConnectedDevice, moved);
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(part_->CurrentParaSet->SerialNumber, 13u);

    // The kind "5810" goes straight to the dialog; cancelled, nothing changes.
    Optionen->LastConnectedDevice = "5810";
    mode_ = 4;
    part_->ResetDeviceSetupPage();
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), Optionen->GetText(5810));
    dialogs_.Clear();
    dialogs_.AnswerCancel();
    part_->Button_DeviceSetupConnectClick(nullptr);
    EXPECT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_TRUE(asked_.size() == 1u) << "no question before the dialog";
    EXPECT_TRUE(part_->DeviceSetup_TreeView->isVisibleTo(part_->PageDeviceSetupChoose));
    EXPECT_TRUE(part_->Button_DeviceSetupConnect->isEnabled());
}

// A parameter file that is empty, cannot be read or whose first line is no
// device identification: the message names the file and what is wrong, in
// the interface's language, with the system's reason for a failed read.
TEST_F(DeviceSetupPageTest, AParameterFileThatDoesNotReadIsToldInTheInterfacesLanguage)
{
    // A named pipe is no file the program reads.
    ASSERT_EQ(::mkfifo((Tmp / "pipe.mkp").c_str(), 0644), 0);
    WriteTestFile(Tmp / "empty.mkp", "");
    WriteTestFile(Tmp / "garbled.mkp", "HQT720 1.4.0 x.1 1.4.0\r\nPara_SNR=12\r\n");
    // A first line of megabytes is quoted by a piece of it: the box stays
    // small and is laid out at once.
    const std::string longLine = "HQT720 1.4.0 x.1 " + std::string(5 << 20, '7');
    WriteTestFile(Tmp / "long.mkp", longLine + "\r\nPara_SNR=12\r\n");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {Tmp / "empty.mkp", Optionen->GetText(6250) + Tmp / "empty.mkp"},
        {Tmp / "pipe.mkp", Optionen->GetText(6251) + Tmp / "pipe.mkp" + "\r\n" + SystemErrorText(EINVAL)},
        {Tmp / "garbled.mkp", Optionen->GetText(6252) + Tmp / "garbled.mkp" + "\r\nHQT720 1.4.0 x.1 1.4.0"},
        {Tmp / "long.mkp", Optionen->GetText(6252) + Tmp / "long.mkp" + "\r\n" + QuotedPiece(longLine)},
    };
    EXPECT_NE(Optionen->GetText(6250).find("Parameterdatei"), std::string::npos) << "the German interface";
    for (const Case& c : cases) {
        dialogs_.Clear();
        OpenStored(c.path);
        EXPECT_EQ(part_->CurrentParaSet, nullptr) << c.path;
        ASSERT_FALSE(dialogs_.Asked().empty()) << c.path;
        EXPECT_EQ(dialogs_.Last().Text, c.message);
        EXPECT_LT(dialogs_.Last().Text.size(), c.path.size() + 400u);
    }
}

// The program's own file dialog, shown while the connect holds the user's
// input: the name is typed key by key, its completion list opens after the
// first letter and takes the keys that follow, and Enter opens the file.
TEST_F(DeviceSetupPageTest, TheParameterFileDialogTakesATypedNameWhileTheConnectHoldsInput)
{
    WriteTestFile(Tmp / "beton.mkp", "HQT720 1.4.0 2.1 1.4.0\r\nPara_SNR=14\r\nPara_TEMP_KR=1\r\n");
    Optionen->LastConnectedDevice = Tmp / "old.mkp";
    part_->ResetDeviceSetupPage();
    answers_ = {{5804, PressRight}};
    DialogProvider* script = SetDialogProvider(nullptr);
    part_->Button_DeviceSetupConnect->window()->show();

    // The user types the first letter once the dialog has listed its
    // folder, and again (after a backspace) until the completion list shows,
    // as the dialog fills its list on a thread of its own.
    bool popupShown = false;
    bool stuck = false;
    int tries = 0;
    QTimer user;
    user.setInterval(2);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!model || !name || model->rowCount(model->index(AnsiToQString(Tmp.Path()))) == 0)
            return;
        if (!name->text().isEmpty())
            UserKey(name, Qt::Key_Backspace);
        UserKey(name, Qt::Key_B);
        QCompleter* completer = name->completer();
        popupShown = completer && completer->popup()->isVisible();
        if (!popupShown && ++tries < 1000)
            return;
        user.stop();
        for (Qt::Key key : {Qt::Key_E, Qt::Key_T, Qt::Key_O, Qt::Key_N, Qt::Key_Period, Qt::Key_M, Qt::Key_K,
                            Qt::Key_P, Qt::Key_Return})
            UserKey(name, key);
        // A dialog that did not take the keys is closed here, so that the
        // test ends.
        if (dialog->isVisible()) {
            stuck = true;
            dialog->reject();
        }
    });
    user.start();
    UserClick(part_->Button_DeviceSetupConnect);
    SetDialogProvider(script);
    EXPECT_TRUE(popupShown);
    EXPECT_FALSE(stuck);
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(part_->CurrentParaSet->FilePath, Tmp / "beton.mkp");
    EXPECT_EQ(part_->CurrentParaSet->SerialNumber, 14u);
}

// A parameter file with a calibration set of three curves, curve 2 measured.
class DeviceSetupEditTest : public DeviceSetupPageTest {
protected:
    // The set of a parameter file and its ".hex" written into folder (the
    // test's own folder when empty), opened.
    CParaSet& OpenFile(const std::string& name, const std::vector<std::string>& curves, int active,
                       const std::string& folder = {})
    {
        const std::string base = (folder.empty() ? std::string(Tmp.Path()) : folder) + "/" + name;
        CCalibrationSet calibration;
        for (size_t k = 0; k < curves.size(); ++k) {
            CCalibrationCurve* curve = DistinctCurve(static_cast<int>(k) + 1, "%", 3);
            curve->Name = curves[k];
            calibration.AddCurve(curve);
        }
        TStringList hex;
        calibration.WriteToLines(hex, 0x0400);
        EXPECT_TRUE(hex.SaveToFile(base + ".hex"));
        const std::string path = base + ".mkp";
        WriteTestFile(path, "HQT720 1.4.0 2.1 1.4.0\r\nPara_CAL_SET_NAME=" + name + "\r\nPara_CAL_SET_COUNT="
                                + std::to_string(curves.size()) + "\r\nPara_STOFF=" + std::to_string(active)
                                + "\r\nPara_TEMP_KR=100\r\nPara_CH_OFF=0\r\nPara_DAC_MUL=1000\r\n");
        Optionen->LastConnectedDevice = path;
        part_->ResetDeviceSetupPage();
        part_->Button_DeviceSetupConnectClick(nullptr);
        EXPECT_NE(part_->CurrentParaSet, nullptr);
        return *part_->CurrentParaSet;
    }
    // The set "beton" on a small disk with one of its two curves deleted,
    // "Para_TEMP_KR" set to 120 and a long note, and the disk filled up to
    // two pages: room for the new ".hex", none for the new parameter file.
    // hex and mkp: the files as they were before.
    void EditOnAFullDisk(FullDisk& disk, std::string& hex, std::string& mkp)
    {
        CParaSet& set = OpenFile("beton", {"Beton", "Estrich"}, 1, disk.Path());
        hex = ReadTestFile(disk / "beton.hex");
        mkp = ReadTestFile(disk / "beton.mkp");
        Click(set.CalibrationNode->child(set.SetParaNodeCount + 1));
        part_->CurvePage->Prompt = [](const std::string&, const std::string&, const std::string&,
                                      const std::string&) { return 2; };
        part_->CurvePage->CalibCurveClear->trigger();
        ASSERT_EQ(set.CalibrationSet->Curves.Count(), 1);
        set.SetFileValue("Para_TEMP_KR", "120");
        set.SetFileValue("Para_NOTE", std::string(12000, 'n'));
        struct statvfs room {};
        ASSERT_EQ(::statvfs(disk.Path().c_str(), &room), 0);
        const size_t free = static_cast<size_t>(room.f_bavail) * room.f_bsize;
        ASSERT_GT(free, size_t(8192));
        WriteTestFile(disk / "other", std::string(free - 8192, 'x'));
    }
    // The parameter file stored on disk holds the edit of EditOnAFullDisk.
    void ExpectTheEditStored(FullDisk& disk)
    {
        CParaSet* reopened = OpenStored(disk / "beton.mkp");
        ASSERT_NE(reopened, nullptr);
        ASSERT_NE(reopened->CalibrationSet, nullptr);
        EXPECT_EQ(reopened->CalibrationSet->Curves.Count(), 1);
        std::string kr;
        EXPECT_TRUE(reopened->FileValue("Para_TEMP_KR", kr));
        EXPECT_EQ(kr, "120");
    }
    // The set of OpenFile(name) with its "Para_TEMP_KR" typed as 120 and
    // saved into its files; that parameter (null where the set lacks it).
    CPara* OpenEditAndSave(const std::string& name)
    {
        CParaSet& set = OpenFile(name, {"Beton", "Estrich"}, 1);
        part_->DeviceSetup_TreeView->window()->show();
        Click(set.ConditionsNode);
        CPara* kr = set.FindParaByAddress(12, set.ConditionsNode); // Para_TEMP_KR
        if (kr) {
            KeyIn(*kr, "120");
            UserClick(part_->DeviceSetupButton_Write2File);
        }
        return kr;
    }
};

// Every node shows the picture of its kind, so that the user sees which
// parameters are editable, which curve the device measures with and what
// the computer and a parameter file are; different kinds look different.
TEST_F(DeviceSetupEditTest, NodesShowThePicturesOfTheirKinds)
{
    OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    std::map<int, QImage> seen;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        const int picture = NodePicture(node);
        if (picture >= 0) {
            const QIcon icon = node->icon(0);
            EXPECT_FALSE(icon.isNull()) << GetNodeText(node) << " picture " << picture;
            const QImage image = icon.pixmap(16, 16).toImage();
            if (seen.count(picture) == 0)
                seen[picture] = image;
            else
                EXPECT_EQ(seen[picture], image) << "one picture per kind";
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    for (int picture : {0, 6, 10, 11, 13, 14, 15})
        EXPECT_EQ(seen.count(picture), 1u) << "picture " << picture;
    for (auto a = seen.begin(); a != seen.end(); ++a)
        for (auto b = std::next(a); b != seen.end(); ++b)
            EXPECT_NE(a->second, b->second) << "pictures " << a->first << " and " << b->first;
}

TEST_F(DeviceSetupEditTest, ClicksByNodeKind)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    struct Case {
        const char* what;
        QTreeWidgetItem* node;
        QTreeWidgetItem* shown;
        int focus;
        int info;
    };
    QTreeWidgetItem* calibration = set.CalibrationNode;
    const int count = set.SetParaNodeCount;
    const Case cases[] = {
        {"identification", set.IdentificationNode, set.IdentificationNode, -1, 5865},
        {"ports", set.PortsNode, set.PortsNode, -1, 5866},
        {"conditions", set.ConditionsNode, set.ConditionsNode, -1, 5867},
        {"current measurement", set.CurrentCurveNode, set.CurrentCurveNode, 2, 5863},
        {"curve 1", calibration->child(count + 1), calibration->child(count + 1), 1, 5862},
        {"the measured curve", calibration->child(count + 2), set.CurrentCurveNode, 2, 5863},
        {"a parameter of curve 3", calibration->child(count + 3)->child(0), calibration->child(count + 3), 3, -1},
    };
    for (const Case& c : cases) {
        Click(c.node);
        EXPECT_EQ(part_->CurrentParaSet, &set) << c.what;
        EXPECT_EQ(part_->ShownDeviceSetupNode, c.shown) << c.what;
        EXPECT_EQ(set.CurveInFocus, c.focus) << c.what;
        if (c.info > 0) {
            EXPECT_EQ(Memo(), Optionen->GetText(c.info)) << c.what;
        }
    }
    // The clicked parameter's editor, caption and hint.
    CPara* clicked = NodePara(calibration->child(count + 3)->child(0));
    ASSERT_NE(clicked->Editor, nullptr);
    EXPECT_EQ(Memo(), clicked->GetCaption() + "\n" + clicked->GetHint());

    // The file node, the computer node and empty space.
    Click(set.RootNode);
    EXPECT_EQ(Memo(), Optionen->GetText(5869));
    EXPECT_TRUE(part_->DeviceSetupButton_Delete->isEnabled());
    EXPECT_TRUE(part_->DeviceSetupButton_Write2File->isEnabled()) << "a file set can always be saved";
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());
    Click(part_->DeviceSetup_TreeView->topLevelItem(0));
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
    // A right click on it offers only the closing of the port, enabled
    // while the port is open.
    part_->DeviceSetup_TreeViewMouseDown(nullptr, Qt::RightButton, 0, 0);
    EXPECT_FALSE(part_->CalibCurveUp->isVisible());
    EXPECT_TRUE(part_->DeviceSetupCloseCOMPort->isVisible());
    EXPECT_FALSE(part_->DeviceSetupCloseCOMPort->isEnabled());
    EXPECT_EQ(Memo(), Optionen->GetText(5860) + "\n" + Optionen->GetText(5861));
    part_->DeviceSetup_TreeView->topLevelItem(0)->setExpanded(false);
    part_->DeviceSetup_TreeViewMouseDown(part_->DeviceSetup_TreeView, Qt::LeftButton, 5, 300);
    EXPECT_EQ(part_->DeviceSetup_TreeView->currentItem(), nullptr);
    EXPECT_FALSE(part_->DeviceSetupButton_ReadNew->isEnabled());
}

TEST_F(DeviceSetupEditTest, EditsAreCheckedStoredAndShown)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode); // Para_TEMP_KR, decimal
    ASSERT_NE(kr, nullptr);
    const std::string before = GetNodeText(kr->Node);
    // A refused value shows as refused and marks nothing changed: not a
    // number, and a number the word's unsigned bits cannot hold (typed key
    // by key, each key an edit).
    for (const char* refused : {"x", "-5"}) {
        SCOPED_TRACE(refused);
        KeyIn(*kr, refused);
        EXPECT_EQ(GetCaption(kr->Editor->Label), kr->GetCaption() + " " + Optionen->GetText(5887));
        EXPECT_EQ(GetNodeText(kr->Node), before);
        EXPECT_EQ(GetKeyValue("Para_TEMP_KR", set.ParaLines), "100");
        EXPECT_TRUE(set.ChangedAddresses.empty());
    }
    Type(*kr, "150");
    EXPECT_EQ(GetNodeText(kr->Node), kr->GetCaption() + "150");
    EXPECT_EQ(GetKeyValue("Para_TEMP_KR", set.ParaLines), "150");
    EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{12});

    // The name of curve 1: a '#' is refused, a plain name renames the node.
    QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    Click(curve1);
    CPara* name = set.FindParaByAddress(-7, curve1);
    ASSERT_NE(name, nullptr);
    Type(*name, "Be#ton");
    EXPECT_EQ(GetCaption(name->Editor->Label), name->GetCaption() + " " + Optionen->GetText(5886));
    EXPECT_EQ(set.CalibrationSet->Curves[0], "Beton");
    Type(*name, "Estrich");
    EXPECT_EQ(GetNodeText(curve1), "Estrich");
    EXPECT_EQ(set.CalibrationSet->Curves[0], "Estrich");
    EXPECT_TRUE(set.Modified);

    // A decimal value outside its catalogue range is stored, with the
    // editor's warning naming the end it passed; one that does not fit the
    // parameter's 16 bits is refused, never cut, and marked not valid:
    // the earlier value stays. Typed key by key as a user types, the value
    // is taken when the entry ends.
    CPara* setPoint = set.FindParaByAddress(-33, curve1);
    ASSERT_NE(setPoint, nullptr);
    const std::string notValid = Optionen->GetText(5887);
    const struct {
        const char* typed;
        int stored;
        const char* warning;
    } setPoints[] = {{"900", 900, "700"}, {"65535", 65535, "700"}, {"70000", 65535, notValid.c_str()},
                     {"250", 250, nullptr}, {"-1", 250, notValid.c_str()}};
    for (const auto& c : setPoints) {
        SCOPED_TRACE(c.typed);
        KeyIn(*setPoint, c.typed);
        EXPECT_EQ(set.CalibrationSet->Curve(0)->TempSetPoint, c.stored);
        const std::string label = GetCaption(setPoint->Editor->Label);
        if (c.warning)
            EXPECT_NE(label.find(c.warning, setPoint->GetCaption().size()), std::string::npos) << label;
        else
            EXPECT_EQ(label, setPoint->GetCaption());
    }
    EXPECT_EQ(GetNodeText(setPoint->Node), setPoint->GetCaption() + "250");

    // Measuring mode: its dependent list rebuilds the branch.
    CPara* mode = nullptr;
    for (int i = 0; i < curve1->childCount(); ++i)
        if (CPara* p = NodePara(curve1->child(i)); p && p->Name == "Para_FI_MESSMODE")
            mode = p;
    ASSERT_NE(mode, nullptr);
    ASSERT_FALSE(mode->DependentLists.empty());
    QComboBox* edited = mode->Editor->Combo;
    Choose(*mode, 1);
    EXPECT_EQ(part_->PendingParaEditor != nullptr, true);
    EXPECT_FALSE(edited->isVisible());
    QTreeWidgetItem* rebuilt = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    EXPECT_EQ(part_->ShownDeviceSetupNode, rebuilt);
    CPara* newMode = nullptr;
    for (int i = 0; i < rebuilt->childCount(); ++i)
        if (CPara* p = NodePara(rebuilt->child(i)); p && p->Name == "Para_FI_MESSMODE")
            newMode = p;
    ASSERT_NE(newMode, nullptr);
    ASSERT_NE(newMode->Editor, nullptr);
    ASSERT_EQ(newMode->Node->childCount(), 1);
    EXPECT_EQ(NodePara(newMode->Node->child(0))->OptionListId, 13206) << "the multi-value modes";
}

// A curve's name goes into the set's ".hex" and the device as Windows-1252:
// typed with characters it cannot hold, it is refused with a message naming
// them, the editor keeps what was typed and neither the curve nor its node
// changes; a corrected name is taken.
TEST_F(DeviceSetupEditTest, ACurveNameBeyondWindows1252IsRefusedNotChanged)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    Click(curve1);
    CPara* name = set.FindParaByAddress(-7, curve1);
    ASSERT_NE(name, nullptr);
    dialogs_.Clear();
    UserEnters(*name, "", Qt::Key_unknown);
    const QString typed = QString::fromUtf8("Beto\xC5\x88 \xC5\x91");
    UserTypeText(name->Editor->Combo, typed);
    UserKey(name->Editor->Combo, Qt::Key_Return);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_NE(dialogs_.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC5\x88\xC5\x91"))), std::string::npos)
        << dialogs_.Last().Text;
    EXPECT_EQ(name->Editor->Combo->currentText(), typed);
    EXPECT_EQ(set.CalibrationSet->Curves[0], "Beton");
    EXPECT_EQ(GetNodeText(curve1), "Beton");
    UserEnters(*name, "Estrich");
    EXPECT_EQ(set.CalibrationSet->Curves[0], "Estrich");
    EXPECT_EQ(GetNodeText(curve1), "Estrich");
}

TEST_F(DeviceSetupEditTest, ADroppedCurveTakesTheFirstFreeName)
{
    CParaSet& target = OpenFile("target", {"Beton", "Beton2"}, 0);
    CParaSet& source = OpenFile("source", {"Beton"}, 0);
    QTreeWidgetItem* dragged = source.CalibrationNode->child(source.SetParaNodeCount + 1);
    part_->DeviceSetup_TreeView->setCurrentItem(dragged);
    EXPECT_TRUE(part_->DeviceSetup_TreeViewDragOver(part_->DeviceSetup_TreeView, target.CalibrationNode));
    EXPECT_FALSE(part_->DeviceSetup_TreeViewDragOver(part_->DeviceSetup_TreeView, source.CalibrationNode));
    part_->DeviceSetup_TreeViewDragDrop(part_->DeviceSetup_TreeView, target.CalibrationNode, dragged);
    ASSERT_EQ(target.CalibrationSet->Curves.Count(), 3);
    EXPECT_EQ(target.CalibrationSet->Curves[2], "Beton3");
    EXPECT_EQ(target.CalibrationSet->State, 2);
    EXPECT_TRUE(target.Modified);
    EXPECT_EQ(GetNodeText(target.CalibrationNode->child(target.SetParaNodeCount + 3)), "Beton3");
    EXPECT_EQ(source.CalibrationSet->Curves.Count(), 1);
}

// A dry/wet conversion rebuilds the curve's branch so that its node shows
// the new quantity; Undo still goes back to the curve as it was shown, with
// its quantity, across that commit and a later one.
TEST_F(DeviceSetupEditTest, UndoAfterADryWetConversionGoesBackToTheCurveAsShown)
{
    CParaSet& set = OpenFile("beton", {"Beton"}, 1);
    CCalibrationCurve& curve = *set.CalibrationSet->Curve(0);
    const std::vector<int> shownX = {0, 10, 25, 50};
    const std::vector<int> shownY = {0, 1000, 2000, 4095};
    curve.SecondaryValues = shownX;
    curve.PrimaryValues = shownY;
    curve.PointCount = 4;
    curve.LanguageWord = 2 << 2 | 2; // mass moisture [%] on dry base
    part_->DeviceSetup_TreeView->window()->resize(1000, 700);
    part_->DeviceSetup_TreeView->window()->show();
    Click(set.CalibrationNode->child(set.SetParaNodeCount + 1));
    CCurvePage& page = *part_->CurvePage;
    QTabWidget* pages = part_->DeviceSetupViewPages;
    pages->window()->resize(1000, 700);
    pages->window()->show();
    const int curveTab = pages->indexOf(part_->DeviceSetupCurveViewPage);
    ASSERT_GE(curveTab, 0);
    UserClick(pages->tabBar(), pages->tabBar()->tabRect(curveTab).center());
    ASSERT_TRUE(page.isVisible());
    TStringGrid* table = page.Table_Curve_Values;
    auto selectAll = [&] { UserClick(table->viewport(), table->CellRect(0, 0).center()); };

    selectAll();
    page.CurveChange_wet_togle_dry->trigger();
    EXPECT_EQ(curve.SecondaryValues, (std::vector<int> {0, 9, 20, 50}));
    EXPECT_EQ((curve.LanguageWord >> 2) & 0xFF, 3);
    EXPECT_TRUE(page.Button_DeviceSetupRollBack->isEnabled());
    selectAll();
    page.CurveChange_12togle16->trigger();
    EXPECT_EQ(curve.PrimaryValues.back(), 65535);

    ASSERT_TRUE(page.Button_DeviceSetupRollBack->isEnabled());
    UserClick(page.Button_DeviceSetupRollBack);
    EXPECT_EQ(curve.SecondaryValues, shownX);
    EXPECT_EQ(curve.PrimaryValues, shownY);
    EXPECT_EQ((curve.LanguageWord >> 2) & 0xFF, 2);
    EXPECT_FALSE(page.Button_DeviceSetupRollBack->isEnabled());
}

// The parameter file and the ".hex" written together name the same curve
// count, after curves were deleted from or added to a set from files; the
// set opens again from them with its curves.
TEST_F(DeviceSetupEditTest, FilesWrittenTogetherNameTheSameCurveCount)
{
    CParaSet& source = OpenFile("source", {"Kalk", "Gips"}, 0);
    CParaSet& set = OpenFile("beton", {"Beton", "Estrich"}, 1);
    const std::string path = set.FilePath;
    part_->DeviceSetup_TreeView->window()->show();
    auto saveAndRead = [&] {
        UserClick(part_->DeviceSetupButton_Write2File);
        TStringList hex, mkp;
        EXPECT_TRUE(hex.LoadFromFile(Tmp / "beton.hex"));
        EXPECT_TRUE(mkp.LoadFromFile(path));
        EXPECT_EQ(GetKeyValue("Para_CAL_SET_COUNT", mkp), std::to_string(set.CalibrationSet->Curves.Count()));
    };

    Click(set.CalibrationNode->child(set.SetParaNodeCount + 1));
    part_->CurvePage->Prompt = [](const std::string&, const std::string&, const std::string&, const std::string&) {
        return 2;
    };
    part_->CurvePage->CalibCurveClear->trigger();
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 1);
    saveAndRead();

    for (int k = 0; k < 2; ++k) {
        QTreeWidgetItem* dragged = source.CalibrationNode->child(source.SetParaNodeCount + 1 + k);
        part_->DeviceSetup_TreeView->setCurrentItem(dragged);
        part_->DeviceSetup_TreeViewDragDrop(part_->DeviceSetup_TreeView, set.CalibrationNode, dragged);
    }
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 3);
    saveAndRead();

    CParaSet* reopened = OpenStored(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->CalibrationSet, nullptr);
    std::vector<std::string> names;
    for (int k = 0; k < reopened->CalibrationSet->Curves.Count(); ++k)
        names.push_back(reopened->CalibrationSet->Curves[k]);
    EXPECT_EQ(names, (std::vector<std::string> {"Estrich", "Kalk", "Gips"}));
}

// The same drop with the user's mouse: Qt's own drag, which begins over the
// pressed curve and ends over the other set's calibration node.
class DeviceSetupUserDrag : public DeviceSetupEditTest {
protected:
    // The tree tall enough for both branches, as in a window enlarged by
    // the user.
    QTreeWidget* ShowTallTree()
    {
        QTreeWidget* tree = part_->DeviceSetup_TreeView;
        tree->window()->setGeometry(20, 20, 400, 960);
        tree->resize(380, 940);
        tree->window()->show();
        return tree;
    }
};

TEST_F(DeviceSetupUserDrag, ACurveDraggedOntoAnotherSetsCalibrationIsCopiedThere)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    CParaSet& target = OpenFile("target", {"Beton", "Beton2"}, 0);
    CParaSet& source = OpenFile("source", {"Kalk"}, 0);
    QTreeWidget* tree = ShowTallTree();
    QTreeWidgetItem* dragged = source.CalibrationNode->child(source.SetParaNodeCount + 1);
    for (QTreeWidgetItem* node : {dragged, target.CalibrationNode})
        for (QTreeWidgetItem* above = node->parent(); above; above = above->parent())
            above->setExpanded(true);
    tree->scrollToItem(dragged);
    QCoreApplication::processEvents();
    const QRect to = tree->visualItemRect(target.CalibrationNode);
    ASSERT_TRUE(tree->viewport()->rect().contains(to)) << "both nodes in view";
    Qt::CursorShape shape = Qt::ArrowCursor;
    UserDrag(tree->viewport(), tree->visualItemRect(dragged).center(), tree->viewport(), to.center(),
             [&shape] { shape = UserDragCursor(); });
    EXPECT_NE(shape, Qt::ForbiddenCursor);
    ASSERT_EQ(target.CalibrationSet->Curves.Count(), 3);
    EXPECT_EQ(target.CalibrationSet->Curves[2], "Kalk");
    EXPECT_EQ(source.CalibrationSet->Curves.Count(), 1);
}

// An HQT720's curve: a point raised by the curve page's menu and its up
// button, "Übernehmen", "ins Gerät schreiben", then "Rückgängig": the table
// shows the point as it was, and since the device holds the raised one,
// "ins Gerät schreiben" is lit; a click on it puts the curve the page shows
// into the device.
TEST_F(DeviceSetupWriteTest, AnUndoAfterAWriteIsMarkedAsNotYetInTheDevice)
{
    CParaSet& set = Connect("hqt720");
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    ASSERT_NE(set.CalibrationSet, nullptr);
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    UserClicksNode(set.CalibrationNode->child(set.SetParaNodeCount + 1));
    CCurvePage& page = *part_->CurvePage;
    QTabWidget* pages = part_->DeviceSetupViewPages;
    const int curveTab = pages->indexOf(part_->DeviceSetupCurveViewPage);
    ASSERT_GE(curveTab, 0);
    UserClick(pages->tabBar(), pages->tabBar()->tabRect(curveTab).center());
    ASSERT_TRUE(page.isVisible());
    CCalibrationCurve& curve = *set.CalibrationSet->Curve(0);
    ASSERT_GE(curve.PointCount, 3);
    const std::vector<int> shown = curve.PrimaryValues;

    // The second row chosen, the menu's "move up" and two presses of up.
    TStringGrid* table = page.Table_Curve_Values;
    UserClick(table->viewport(), table->CellRect(1, 2).center());
    const std::string rowShown = table->Cell(1, 2);
    UserKey(table, Qt::Key_Menu);
    QMenu* menu = page.DeviceSetupCalibCurveChange_PopupMenu;
    ASSERT_TRUE(menu->isVisible());
    UserClick(menu, menu->actionGeometry(page.CurveChange_move_y).center());
    ASSERT_TRUE(page.Button_DeviceSetupUp->isEnabled());
    UserClick(page.Button_DeviceSetupUp);
    UserClick(page.Button_DeviceSetupUp);
    UserClick(page.Button_DeviceSetupOK);
    ASSERT_NE(curve.PrimaryValues, shown);
    const std::vector<int> raised = curve.PrimaryValues;
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isVisible());
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    UserClick(part_->DEviceSetupButton_Write2Device);
    ASSERT_FALSE(set.Modified) << Memo();
    auto deviceCurve = [this] {
        CCalibrationCurve read(1);
        int error = 0;
        EXPECT_TRUE(port_.ReadCalibrationCurve(read, error)) << error;
        return read.PrimaryValues;
    };
    ASSERT_EQ(deviceCurve(), raised);

    ASSERT_TRUE(page.Button_DeviceSetupRollBack->isEnabled());
    UserClick(page.Button_DeviceSetupRollBack);
    EXPECT_EQ(curve.PrimaryValues, shown);
    EXPECT_EQ(table->Cell(1, 2), rowShown);
    EXPECT_TRUE(set.Modified);
    EXPECT_EQ(set.CalibrationSet->State, 2);
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled()) << "the page shows what the device does not hold";
    UserClick(part_->DEviceSetupButton_Write2Device);
    EXPECT_FALSE(set.Modified) << Memo();
    EXPECT_EQ(deviceCurve(), shown);
}

// A curve dragged by the user while its own set's branch is shown, onto
// another set's calibrations: the target unfolds with the copy selected and
// shown (its parameters on the page, its curve in the curve view), the
// memo says where it went under which name, and the dragged curve is no
// longer the one selected.
TEST_F(DeviceSetupUserDrag, ADroppedCurveIsShownInItsNewSetWithAMemoLine)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    CParaSet& target = OpenFile("target", {"Beton", "Beton2"}, 0);
    CParaSet& source = OpenFile("source", {"Beton"}, 0);
    QTreeWidget* tree = ShowTallTree();
    // The page beside it.
    QWidget* page = part_->DeviceSetupParaViewPage->window();
    if (page != tree->window()) {
        page->setGeometry(440, 20, 600, 700);
        page->show();
    }
    QCoreApplication::processEvents();
    QTreeWidgetItem* dragged = source.CalibrationNode->child(source.SetParaNodeCount + 1);
    target.CalibrationNode->setExpanded(false);
    UserClicksNode(dragged);
    ASSERT_EQ(part_->CurrentParaSet, &source);
    tree->scrollToItem(dragged);
    QCoreApplication::processEvents();
    const QRect to = tree->visualItemRect(target.CalibrationNode);
    ASSERT_TRUE(tree->viewport()->rect().contains(to)) << "both nodes in view";
    UserDrag(tree->viewport(), tree->visualItemRect(dragged).center(), tree->viewport(), to.center());
    QCoreApplication::processEvents();
    ASSERT_EQ(target.CalibrationSet->Curves.Count(), 3);
    EXPECT_EQ(target.CalibrationSet->Curves[2], "Beton3");
    QTreeWidgetItem* copied = target.CalibrationNode->child(target.SetParaNodeCount + 3);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(target.CalibrationNode->isExpanded());
    EXPECT_EQ(tree->currentItem(), copied);
    EXPECT_EQ(part_->CurrentParaSet, &target);
    EXPECT_EQ(part_->ShownDeviceSetupNode, copied);
    EXPECT_EQ(target.CurveInFocus, 3);
    int editors = 0;
    for (QComboBox* box : part_->DeviceSetupParaViewPage->findChildren<QComboBox*>())
        editors += box->isVisible() ? 1 : 0;
    EXPECT_GT(editors, 0) << "the page shows the copy's parameters";
    const std::string memo = Memo();
    EXPECT_NE(memo.find("Beton3 " + Optionen->GetText(5881)), std::string::npos) << memo;
    EXPECT_NE(memo.find(GetNodeText(target.RootNode)), std::string::npos) << memo;
}

// A line cut before the write: the memo names the line's failure, not a
// refusal by the device, which never heard the request.
TEST_F(DeviceSetupWriteTest, AWriteOverACutLineSaysTheLineFailed)
{
    CParaSet& set = Connect("pqt720");
    Click(set.IdentificationNode);
    CPara* serial = set.FindParaByAddress(0, set.IdentificationNode);
    ASSERT_NE(serial, nullptr);
    Type(*serial, "991299999");
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2Device->window()->show();
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    sim_.HangUp();
    UserClick(part_->DEviceSetupButton_Write2Device);
    const std::string memo = Memo();
    EXPECT_EQ(memo.find(GetText(6209)), std::string::npos) << memo;
    EXPECT_EQ(memo.find("...."), std::string::npos) << memo;
    EXPECT_NE(memo.find(ErrorTextOf(ErrorCode::NotExecuted)), std::string::npos) << memo;
    EXPECT_NE(memo.find(GetText(5883) + std::to_string(ErrorCode::NotExecuted)), std::string::npos) << memo;
    EXPECT_EQ(set.ChangedAddresses.size(), 1u);
}

TEST_F(DeviceSetupWriteTest, OnlyTheRightAccessCodeWritesAndOnlyTheChangedWords)
{
    CParaSet& set = Connect("pqt720");
    Click(set.IdentificationNode);
    CPara* serial = set.FindParaByAddress(0, set.IdentificationNode);
    ASSERT_NE(serial, nullptr);
    Type(*serial, "991299999");
    Click(set.CurrentCurveNode);
    CPara* language = set.FindParaByAddress(-25, set.CurrentCurveNode);
    ASSERT_NE(language, nullptr);
    Choose(*language, 1);
    ASSERT_EQ(set.ChangedAddresses, (std::vector<uint32_t>{0, static_cast<uint32_t>(-25)}));
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());

    // Without the code, or with a wrong one, the memo says what is to be
    // mended: the code, not the device.
    part_->DEviceSetupButton_Write2Device->window()->show();
    for (const char* code : {"", "12345"}) {
        UseAccessCode(code);
        sim_.ClearRecord();
        UserClick(part_->DEviceSetupButton_Write2Device);
        for (const auto& write : Writes(0x10))
            EXPECT_FALSE(write.inService);
        EXPECT_TRUE(Writes(0x10).empty()) << "code '" << code << "'";
        EXPECT_EQ(Memo(), Optionen->GetText(1043));
        EXPECT_EQ(set.ChangedAddresses.size(), 2u);
    }

    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    const auto writes = Writes(0x10);
    const int end = set.BlockEnd;
    const int start = set.BlockStart;
    struct Expected {
        int address;
        uint16_t value;
    };
    const Expected expected[] = {
        {start, 0x3B16},     // 991299999 = 0x3B16'099F, high word first
        {start + 2, 0x099F},
        {end - 7, 0x494D},   // "MI" before an English language word
        {end - 25, static_cast<uint16_t>(set.Words[set.Words.size() - 13] & 0xFFFF)},
    };
    ASSERT_EQ(writes.size(), std::size(expected));
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_TRUE(writes[i].inService) << i;
        EXPECT_EQ(writes[i].address, expected[i].address) << i;
        EXPECT_EQ(writes[i].bytes[0] | writes[i].bytes[1] << 8, expected[i].value) << i;
        EXPECT_EQ(DeviceWord(0x10, expected[i].address), expected[i].value) << "read back " << i;
    }
    EXPECT_EQ(set.Words[set.Words.size() - 13] & 3, 1);
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_TRUE(set.ChangedAddresses.empty());
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());
    EXPECT_NE(Memo().find("@0x" + Long2HexString(start, 4) + Optionen->GetText(5885) + "3B16099F (991299999)"),
              std::string::npos);
    EXPECT_NE(Memo().find("Para_FI_NAME@0x" + Long2HexString(end - 7, 4) + " to 'MI'"), std::string::npos);
}

// The short name's write before a new language brings no answer: the memo
// says so instead of telling that the name was written.
TEST_F(DeviceSetupWriteTest, AnUnansweredShortNameWriteIsNotToldAsWritten)
{
    CParaSet& set = Connect("pqt720");
    const int end = set.BlockEnd;
    sim_.Configure(0x10, [end](devsim::SimDevice& d) {
        d.unansweredRequests = {{0xF4, static_cast<uint8_t>((end - 7) >> 8), static_cast<uint8_t>((end - 7) & 0xFF)}};
    });
    Click(set.CurrentCurveNode);
    CPara* language = set.FindParaByAddress(-25, set.CurrentCurveNode);
    ASSERT_NE(language, nullptr);
    Choose(*language, 1);
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2Device->window()->show();
    UserClick(part_->DEviceSetupButton_Write2Device);
    const std::string name = "Para_FI_NAME@0x" + Long2HexString(end - 7, 4);
    EXPECT_EQ(Memo().find(name + " to 'MI'"), std::string::npos) << Memo();
    EXPECT_NE(Memo().find(name + Optionen->GetText(5883) + std::to_string(ErrorCode::Timeout)), std::string::npos)
        << Memo();
    EXPECT_EQ(DeviceWord(0x10, end - 25) & 3, 1) << "the language word is written as before";
}

// The 1:1 curve's name lives in the block-end header, whose word at block
// end - 7 holds its first two characters: a new name reaches the device
// there, read back from its memory.
TEST_F(DeviceSetupWriteTest, ARenamedOneToOneCurveReachesTheDevice)
{
    CParaSet& set = Connect("hqt720", [](devsim::SimDevice& d) {
        d.sensor.memory[0x0100 + 18] = 1; // curve 1 measures
        d.sensor.memory[0x0100 + 19] = 0;
    });
    QTreeWidgetItem* oneToOne = set.CalibrationNode->child(set.SetParaNodeCount);
    Click(oneToOne);
    ASSERT_EQ(set.CurveInFocus, 0);
    CPara* name = set.FindParaByAddress(-7, oneToOne);
    ASSERT_NE(name, nullptr);
    Type(*name, "XYZ");
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    const int at = set.BlockEnd - 7;
    EXPECT_EQ(DeviceWord(0x10, at), 'X' | 'Y' << 8) << Memo();
    EXPECT_NE(Memo().find("Para_FI_NAME@0x" + Long2HexString(at, 4) + Optionen->GetText(5885) + "5958"),
              std::string::npos)
        << Memo();
    EXPECT_EQ(LastCommand(), 'Q');
}

// The 1:1 curve's word at block end - 25 (material, secondary quantity,
// language) is the device's: every profile shows what its device holds
// there, and a new language chosen with the keys changes those two bits
// alone, read back from the device's memory.
TEST_F(DeviceSetupWriteTest, TheOneToOneCurvesMaterialWordIsReadAndWrittenBackAsShown)
{
    const uint16_t held = 5 << 10 | 3 << 2 | 2; // sandstone, quantity 3, German
    // Every profile whose device keeps a 1:1 curve (kscan and kelmo640 have none).
    for (const char* profile : {"pqt720", "hqt720", "klab", "derivate", "rev"}) {
        SCOPED_TRACE(profile);
        int at = 0;
        CParaSet& set = Connect(profile, [&at, held](devsim::SimDevice& d) {
            at = d.sensor.tableAddresses[3] - 25;
            d.sensor.memory[static_cast<size_t>(at)] = static_cast<uint8_t>(held);
            d.sensor.memory[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(held >> 8);
        });
        ASSERT_EQ(at, set.BlockEnd - 25);
        ASSERT_NE(set.CurrentCurveNode, nullptr);
        CPara* language = nullptr;
        int shown = 0;
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            for (int i = 0; i < node->childCount(); ++i) {
                CPara* para = NodePara(node->child(i));
                if (para && para->Address == -25) {
                    ++shown;
                    int index = -1;
                    const uint32_t bits = (held & para->Mask) >> para->FirstBit;
                    EXPECT_EQ(GetNodeText(para->Node),
                              para->GetCaption() + para->GetValueText(std::to_string(bits), index))
                        << para->GetCaption();
                    if (para->Mask == 3)
                        language = para;
                }
                walk(node->child(i));
            }
        };
        walk(set.CurrentCurveNode);
        EXPECT_GE(shown, 1); // the older versions offer the language alone
        ASSERT_NE(language, nullptr);
        ASSERT_NE(language->Editor, nullptr);
        EXPECT_EQ(language->Editor->Combo->currentIndex(), 2);
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
        language->Editor->Combo->window()->show();
        UserStepComboTo(language->Editor->Combo, 3); // self-defined
        UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
        UserClick(part_->DEviceSetupButton_Write2Device);
        EXPECT_EQ(DeviceWord(0x10, at), (held & ~3) | 3) << Memo();
        EXPECT_EQ(DeviceWord(0x10, set.BlockEnd - 7), 0x494D) << "the short name follows the language";
        part_->DeviceSetupButton_DeleteClick(nullptr);
    }
}

// A curve's name and unit have room for 31 characters in the curve block:
// a longer entry is refused in the editor with the limit, and the curve, its
// node and the device keep their name.
TEST_F(DeviceSetupWriteTest, CurveNamesOfMoreThan31CharactersAreRefused)
{
    CParaSet& set = Connect("hqt720");
    QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    Click(curve1);
    const std::string before = set.CalibrationSet->Curve(0)->Name;
    struct Case {
        int address;
        std::string text;
        bool taken;
    };
    const Case cases[] = {{-7, std::string(31, 'N'), true}, {-7, std::string(41, 'L'), false},
                          {-5, std::string(32, 'u'), false}, {-5, std::string(31, 'u'), true}};
    for (const Case& c : cases) {
        CPara* para = set.FindParaByAddress(c.address, curve1);
        ASSERT_NE(para, nullptr);
        Type(*para, c.text);
        const CCalibrationCurve& curve = *set.CalibrationSet->Curve(0);
        const std::string& stored = c.address == -7 ? curve.Name : curve.Unit;
        EXPECT_EQ(stored == c.text, c.taken) << c.text.size();
        const std::string label = QStringToAnsi(para->Editor->Label->text());
        EXPECT_EQ(label.find(Optionen->GetText(6248) + "31") != std::string::npos, !c.taken) << label;
    }
    EXPECT_EQ(set.CalibrationSet->Curve(0)->Name, std::string(31, 'N'));
    EXPECT_EQ(GetNodeText(curve1), std::string(31, 'N'));

    // A curve of that name dropped into the set gets its number within the
    // 31 characters.
    CParaSet* source = OpenOneCurveFile("quelle", std::string(31, 'N'));
    ASSERT_NE(source, nullptr);
    DropFirstCurve(*source, set);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 4);
    EXPECT_EQ(set.CalibrationSet->Curve(3)->Name, std::string(30, 'N') + "2");
}

TEST_F(DeviceSetupWriteTest, CalibrationSetTablesImageAndReadBack)
{
    CParaSet& set = Connect("hqt720");
    ASSERT_NE(set.CalibrationSet, nullptr);
    const int base = set.CalibrationSetAddress;
    const int setBytes = set.CalibrationSet->UpdateOffsets();
    // A pattern behind the set that the image's last block must not touch.
    sim_.Configure(0x10, [&](devsim::SimDevice& d) {
        for (int i = setBytes; i < setBytes + 128; ++i)
            d.sensor.memory[static_cast<size_t>(base + i)] = static_cast<uint8_t>(0xA0 + i % 16);
    });
    QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    Click(curve1);
    Type(*set.FindParaByAddress(-7, curve1), "Neu");
    ASSERT_TRUE(set.Modified);

    // A failing image write keeps everything for a repeat.
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.blockStatuses = {3}; });
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_TRUE(set.Modified);
    EXPECT_NE(Memo().find(Optionen->GetText(6211)), std::string::npos);
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());

    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_FALSE(set.Modified);
    EXPECT_EQ(LastCommand(), 'Q');
    const int start = set.BlockStart;
    EXPECT_EQ(DeviceWord(0x10, start + 24), 3);
    EXPECT_EQ(DeviceWord(0x10, start + 20), set.CalibrationSet->Revision);
    EXPECT_EQ(DeviceWord(0x10, start + 26), set.BlockEnd - 41);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(DeviceWord(0x10, start + 28 + 2 * j), base + set.CalibrationSet->Offsets[static_cast<size_t>(j)]);
    sim_.Configure(0x10, [&](devsim::SimDevice& d) {
        for (int i = setBytes; i < setBytes + 128; ++i)
            EXPECT_EQ(d.sensor.memory[static_cast<size_t>(base + i)], 0xA0 + i % 16) << "byte " << i << " past the set";
        EXPECT_GE(d.sensor.restarts, 1);
    });
    // After the restart the device answers with the curves written.
    for (int k = 0; k < 3; ++k) {
        CCalibrationCurve read(k + 1);
        int error = 0;
        ASSERT_TRUE(port_.ReadCalibrationCurve(read, error)) << k;
        ExpectSameCurve(read, *set.CalibrationSet->Curve(k));
    }
    EXPECT_EQ(set.CalibrationSet->Curve(0)->Name, "Neu");
}

// A parameter block whose jump table has room for three curves, between
// the block's words and the block-end curve header at block end - 41; the
// device holds curves of the profile (more than fit, when told so).
std::function<void(devsim::SimDevice&)> BlockForThreeCurves(int curves = 3)
{
    return [curves](devsim::SimDevice& d) {
        devsim::SensorProfile profile;
        ASSERT_TRUE(devsim::FindSensorProfile("hqt720", profile));
        profile.block.end = static_cast<uint16_t>(profile.block.start + 26 + 2 * 4 + 41);
        while (static_cast<int>(profile.block.curves.size()) < curves)
            profile.block.curves.push_back(profile.block.curves.front());
        devsim::LayOutParameterBlock(d.sensor, profile.block);
    };
}

// A curve beyond the jump table's room would overwrite the block-end
// header: the generator's "create empty curve" and a dropped curve are
// refused with a message, the header stays as the device holds it.
TEST_F(DeviceSetupWriteTest, ACurveBeyondTheJumpTablesRoomIsRefused)
{
    CParaSet& set = Connect("hqt720", BlockForThreeCurves());
    ASSERT_NE(set.CalibrationSet, nullptr);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 3);
    const int header = set.BlockEnd - 41;
    const uint16_t headerWord = DeviceWord(0x10, header);
    Click(set.CalibrationNode);
    CCurveGeneratorPage& page = *part_->CurveGenerator;
    page.NewCurve_From->setText("0");
    page.NewCurve_To->setText("20");
    page.NewCurve_Name->setEditText("Lehm");
    page.refresh_NewCurveControls(page.NewCurve_Name);
    ASSERT_TRUE(page.NewCurve_AddToCalibSet->isEnabled());
    dialogs_.Clear();
    page.NewCurve_AddToCalibSet->click();
    EXPECT_EQ(set.CalibrationSet->Curves.Count(), 3);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6243) + "3");

    CParaSet* source = OpenOneCurveFile("quelle", "Kalk");
    ASSERT_NE(source, nullptr);
    dialogs_.Clear();
    DropFirstCurve(*source, set);
    EXPECT_EQ(set.CalibrationSet->Curves.Count(), 3);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6243) + "3");

    part_->CurrentParaSet = &set;
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_TRUE(Writes(0x10).empty()) << Memo();
    EXPECT_EQ(DeviceWord(0x10, header), headerWord);
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + CurveCountAddress), 3);
}

// A set opened from the files of a device type the program knows holds as
// many curves as that type's parameter block has room for: a PQT720 set of
// 93 curves (the simulated sensor's limit) refuses the generator's "create
// empty curve" and a dropped curve with the device set's message, and its
// files keep 93 curves. A type the program does not know takes a curve more.
TEST_F(DeviceSetupWriteTest, AFullSetFromFilesOfAKnownTypeTakesNoFurtherCurve)
{
    const int deviceLimit = [this] {
        CParaSet& device = Connect("pqt720");
        const int limit = CurveCapacity(device);
        part_->DeviceSetupButton_DeleteClick(nullptr);
        return limit;
    }();
    ASSERT_EQ(deviceLimit, 93);
    const struct {
        const char* file;
        const char* identification;
        int added;
    } cases[] = {{"voll", "PQT720 1.2.4 2.1 1.2.4 74565", 0}, {"fremd", "ZZX900 1.2.4 2.1 1.2.4 74565", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identification);
        const std::string base = Tmp / c.file;
        ASSERT_TRUE(SaveDistinctCurves(base + ".hex", 93));
        WriteTestFile(base + ".mkp", std::string(c.identification) + "\r\nPara_CAL_SET_NAME=" + c.file
                                         + "\r\nPara_CAL_SET_COUNT=93\r\n");
        CParaSet* opened = OpenStored(base + ".mkp");
        ASSERT_NE(opened, nullptr);
        CParaSet& set = *opened;
        ASSERT_NE(set.CalibrationSet, nullptr);
        ASSERT_EQ(set.CalibrationSet->Curves.Count(), 93);
        CCurveGeneratorPage& page = TypeEmptyCurve(set, part_->DeviceSetupButton_Write2File);
        ASSERT_TRUE(page.NewCurve_AddToCalibSet->isEnabled());
        dialogs_.Clear();
        UserClick(page.NewCurve_AddToCalibSet);
        EXPECT_EQ(set.CalibrationSet->Curves.Count(), 93 + c.added);
        if (c.added == 0) {
            ASSERT_FALSE(dialogs_.Asked().empty());
            EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6243) + "93");

            CParaSet* source = OpenOneCurveFile("quelle", "Kalk");
            ASSERT_NE(source, nullptr);
            dialogs_.Clear();
            DropFirstCurve(*source, set);
            EXPECT_EQ(set.CalibrationSet->Curves.Count(), 93);
            ASSERT_FALSE(dialogs_.Asked().empty());
            EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6243) + "93");
        }

        // The set's buttons stand beside the parameters, not the generator.
        Click(set.IdentificationNode);
        ASSERT_TRUE(part_->DeviceSetupButton_Write2File->isVisible());
        UserClick(part_->DeviceSetupButton_Write2File);
        TStringList mkp, hex;
        ASSERT_TRUE(mkp.LoadFromFile(base + ".mkp"));
        EXPECT_EQ(GetKeyValue("Para_CAL_SET_COUNT", mkp), std::to_string(93 + c.added));
        CCalibrationSet read;
        ASSERT_TRUE(hex.LoadFromFile(base + ".hex"));
        EXPECT_TRUE(read.ReadFromLines(hex, false, nullptr));
        EXPECT_EQ(read.Curves.Count(), 93 + c.added);
    }
}

// A device that holds more curves than its jump table has room for (its
// block-end header overwritten by an earlier write) is read, but its set is
// written neither into the device nor into files, with the reason.
TEST_F(DeviceSetupWriteTest, ASetBeyondItsJumpTableIsNeverWritten)
{
    CParaSet& set = Connect("hqt720", BlockForThreeCurves(4));
    ASSERT_NE(set.CalibrationSet, nullptr);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 4);
    QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    Click(curve1);
    Type(*set.FindParaByAddress(-7, curve1), "Neu");
    ASSERT_TRUE(set.Modified);
    const std::string refused = Optionen->GetText(6244) + Optionen->GetText(6245) + "3";

    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_EQ(Memo(), refused);
    EXPECT_TRUE(Writes(0x10).empty());
    EXPECT_TRUE(set.Modified);

    set.FilePath = Tmp / "voll.mkp";
    set.CalibrationSetName = "voll";
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    EXPECT_EQ(Memo(), refused);
    EXPECT_FALSE(FileExists(Tmp / "voll.mkp"));
    EXPECT_FALSE(FileExists(Tmp / "voll.hex"));
}

// A curve dropped into a device's set counts there: the set's count word
// and its parameter show it at once, and the device gets it with the curve.
TEST_F(DeviceSetupWriteTest, ADroppedCurveCountsInTheSetItWasDroppedInto)
{
    CParaSet& target = Connect("hqt720");
    ASSERT_EQ(target.CalibrationSet->Curves.Count(), 3);
    CParaSet* source = OpenOneCurveFile("quelle", "Kalk");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source, &target);
    DropFirstCurve(*source, target);
    ASSERT_EQ(target.CalibrationSet->Curves.Count(), 4);
    EXPECT_EQ(target.CalSetCount, 4);
    EXPECT_EQ(target.Words[CurveCountAddress / 2], 4);
    CPara* count = target.FindParaByAddress(CurveCountAddress, target.CalibrationNode);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(GetNodeText(count->Node).substr(GetNodeText(count->Node).size() - 1), "4") << GetNodeText(count->Node);

    part_->CurrentParaSet = &target;
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_FALSE(target.Modified);
    EXPECT_EQ(DeviceWord(0x10, target.BlockStart + CurveCountAddress), 4);
    CCalibrationCurve read(4);
    int error = 0;
    ASSERT_TRUE(port_.ReadCalibrationCurve(read, error));
    EXPECT_EQ(read.Name, "Kalk");
}

// The memo of a device write speaks the language of the interface, the
// closing line of the calibration set's image among it.
TEST_F(DeviceSetupWriteTest, TheMemoOfADeviceWriteFollowsTheLanguage)
{
    CParaSet& set = Connect("hqt720");
    QPushButton* write = part_->DEviceSetupButton_Write2Device;
    write->window()->resize(1200, 900);
    write->window()->show();
    const struct {
        int language;
        const char* name;
        const char* closing;
        const char* other;
    } cases[] = {{CTexts::English, "Neu", "writing complete", "Reset des Sensors"},
                 {CTexts::German, "Alt", "Reset des Sensors", "writing complete"}};
    for (const auto& c : cases) {
        Optionen->Language = c.language;
        QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
        Click(curve1);
        Type(*set.FindParaByAddress(-7, curve1), c.name);
        ASSERT_TRUE(write->isEnabled());
        UserClick(write);
        EXPECT_FALSE(set.Modified) << c.name;
        const std::string memo = Memo();
        EXPECT_NE(memo.find(c.closing), std::string::npos) << memo;
        EXPECT_EQ(memo.find(c.other), std::string::npos) << memo;
    }
}

TEST_F(DeviceSetupWriteTest, ReadAgainClickedDuringTheWriteIsHeldBackAndTheWriteEnds)
{
    CParaSet& set = Connect("pqt720");
    Click(set.IdentificationNode);
    CPara* serial = set.FindParaByAddress(0, set.IdentificationNode);
    ASSERT_NE(serial, nullptr);
    Type(*serial, "991299999");
    ASSERT_TRUE(part_->DeviceSetupButton_ReadNew->isEnabled());
    part_->DeviceSetupButton_ReadNew->window()->show();
    // The user clicks "read again" while the first request is answered and
    // would discard the set at both of its questions.
    answers_ = {{5964, [](TControlBox& box) { box.Button_Right->click(); }},
                {5876, [](TControlBox& box) { box.Button_Right->click(); }}};
    QTimer::singleShot(0, part_->DeviceSetupButton_ReadNew, [this] { UserClick(part_->DeviceSetupButton_ReadNew); });
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(part_->CurrentParaSet, &set);
    EXPECT_EQ(answers_.size(), 2u) << "read again ran during the write";
    answers_.clear();
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_TRUE(set.ChangedAddresses.empty());
}

TEST_F(DeviceSetupWriteTest, ClicksWhileAnotherDevicesSetIsReadAreHeldBack)
{
    CParaSet& first = Connect("pqt720");
    QTreeWidgetItem* firstNode = first.RootNode;
    Install(0x11, "pqt720");
    sim_.Configure(0x11, [](devsim::SimDevice& d) { d.serialNumber = 74566; });
    part_->DeviceSetupButton_Delete->window()->show();
    Click(firstNode);
    ASSERT_TRUE(part_->DeviceSetupButton_Delete->isEnabled());
    // The user clicks "delete" while the second device's set is read.
    QTimer::singleShot(0, part_->DeviceSetupButton_Delete, [this] { UserClick(part_->DeviceSetupButton_Delete); });
    ConnectTo("Y @ 9600 baud ID(hex): 11 S-Nr.: 0");
    QCoreApplication::processEvents();
    ASSERT_EQ(part_->DeviceSetup_TreeView->topLevelItemCount(), 3);
    EXPECT_EQ(NodeParaSet(part_->DeviceSetup_TreeView->topLevelItem(1)), &first);
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_NE(part_->CurrentParaSet, &first);
    EXPECT_EQ(NodeParaSet(part_->DeviceSetup_TreeView->topLevelItem(2)), part_->CurrentParaSet);
}

TEST_F(DeviceSetupWriteTest, ReadAgainClickedWhileANodeAsksTheDeviceIsHeldBack)
{
    CParaSet& set = Connect("pqt720");
    QPushButton* readAgain = part_->DeviceSetupButton_ReadNew;
    readAgain->window()->show();
    ASSERT_TRUE(readAgain->isEnabled());
    // The identification branch shows the device's answer of the moment;
    // the user clicks "read again" while it is asked for.
    sim_.ClearRecord();
    bool clicked = false;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!clicked && !Probed('n').empty()) {
            clicked = true;
            UserClick(readAgain);
        }
    });
    user.start();
    Click(set.IdentificationNode);
    user.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(clicked) << "the device was asked";
    EXPECT_EQ(part_->CurrentParaSet, &set);
    EXPECT_EQ(part_->ShownDeviceSetupNode, set.IdentificationNode);
}

// The catalogue puts the DAC factor and offset on block words 26 and 28,
// where a device with a calibration set keeps its curve jump table: they
// show the curve addresses read-only, and a write leaves the table as the
// device holds it.
TEST_F(DeviceSetupWriteTest, ParametersOnTheCurveJumpTableAreReadOnlyAndNeverWritten)
{
    CParaSet& set = Connect("pqt720");
    ASSERT_NE(set.CalibrationSet, nullptr);
    const uint16_t blockEndCurve = DeviceWord(0x10, set.BlockStart + 26);
    const uint16_t firstCurve = DeviceWord(0x10, set.BlockStart + 28);
    Click(set.ConditionsNode);
    for (int address : {26, 28}) {
        CPara* dac = set.FindParaByAddress(address, set.ConditionsNode);
        ASSERT_NE(dac, nullptr) << address;
        EXPECT_EQ(NodePicture(dac->Node), ParaPictureReadOnly) << dac->Name;
        if (dac->Editor) {
            EXPECT_FALSE(dac->Editor->Combo->isEnabled()) << dac->Name;
            KeyIn(*dac, "1000");
        }
    }
    EXPECT_TRUE(set.ChangedAddresses.empty());
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    KeyIn(*kr, "120");
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + 12), 120);
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + 26), blockEndCurve);
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + 28), firstCurve);
    for (const auto& write : Writes(0x10))
        EXPECT_EQ(write.address, set.BlockStart + 12) << "write at 0x" << std::hex << write.address;
}

// A curve the device does not answer for while its set is read: the set
// says it was not read whole, and a later write sends the edited words but
// never the part that was read as if it were the device's whole set.
TEST_F(DeviceSetupWriteTest, ASetNotReadWholeSaysSoAndIsNeverWrittenBackAsWhole)
{
    CParaSet& set = Connect("hqt720", [](devsim::SimDevice& d) { d.unansweredRequests = {{'e', 2, 0}}; });
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.unansweredRequests.clear(); });
    ASSERT_NE(set.CalibrationSet, nullptr);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 2);
    const std::string notWhole = Optionen->GetText(6241) + " 1";
    EXPECT_TRUE(std::any_of(dialogs_.Asked().begin(), dialogs_.Asked().end(), [&](const DialogRecord& asked) {
        return asked.Kind == DialogKind::Message && asked.Text == notWhole;
    }));

    // The user renames curve 1 and changes a measuring condition, then writes.
    QTreeWidgetItem* curve1 = set.CalibrationNode->child(set.SetParaNodeCount + 1);
    Click(curve1);
    CPara* name = set.FindParaByAddress(-7, curve1);
    ASSERT_NE(name, nullptr);
    KeyIn(*name, "Lehm");
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    KeyIn(*kr, "120");
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2Device->window()->show();
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    UserClick(part_->DEviceSetupButton_Write2Device);
    EXPECT_NE(Memo().find(Optionen->GetText(6242)), std::string::npos) << Memo();
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled()) << "the set's changes are not written";
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + 12), 120);
    // Only the condition's word went into the device: no count, no jump
    // table, no curve.
    const auto writes = Writes(0x10);
    ASSERT_FALSE(writes.empty());
    for (const auto& write : writes)
        EXPECT_EQ(write.address, set.BlockStart + 12) << "write at 0x" << std::hex << write.address;
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + CurveCountAddress), 3);
}

// The high half of the serial number does not come: the set is not named
// after its low half, which is another device's number.
TEST_F(DeviceSetupWriteTest, ASerialNumberReadHalfIsNoSerialNumber)
{
    CParaSet& set = Connect("pqt720", [](devsim::SimDevice& d) { d.unansweredRequests = {{0xF5, 0x01, 0x00}}; });
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.unansweredRequests.clear(); });
    ASSERT_NE(set.CalibrationSet, nullptr);
    EXPECT_EQ(set.CalibrationSet->Name.find(std::to_string(74565 % 65536)), std::string::npos)
        << set.CalibrationSet->Name;
}

TEST_F(DeviceSetupWriteTest, ADeletedCurveWritesTheNewSelectionAndCount)
{
    // Curve 3 of three measures; deleting curve 1 makes it curve 2.
    CParaSet& set = Connect("hqt720", [](devsim::SimDevice& d) {
        d.sensor.memory[0x0100 + 18] = 3;
        d.sensor.memory[0x0100 + 19] = 0;
    });
    ASSERT_NE(set.CalibrationSet, nullptr);
    ASSERT_EQ(set.GetActiveCurve(), 3);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 3);
    const std::string kept2 = set.CalibrationSet->Curve(1)->Name;
    Click(set.CalibrationNode->child(set.SetParaNodeCount + 1));
    ASSERT_EQ(set.CurveInFocus, 1);
    int prompts = 0;
    part_->CurvePage->Prompt = [&prompts](const std::string&, const std::string&, const std::string&,
                                          const std::string&) { return ++prompts, 2; };
    part_->CurvePage->CalibCurveClearClick();
    ASSERT_EQ(prompts, 1);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 2);
    ASSERT_EQ(set.GetActiveCurve(), 2);
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());

    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    const int start = set.BlockStart;
    int stoffWrites = 0, countWrites = 0;
    uint16_t lastStoff = 0, lastCount = 0;
    for (const auto& write : Writes(0x10)) {
        EXPECT_TRUE(write.inService) << "write at 0x" << std::hex << write.address;
        const auto value = static_cast<uint16_t>(write.bytes[0] | write.bytes[1] << 8);
        if (write.address == start + StoffAddress)
            ++stoffWrites, lastStoff = value;
        if (write.address == start + CurveCountAddress)
            ++countWrites, lastCount = value;
    }
    EXPECT_GE(stoffWrites, 1);
    EXPECT_EQ(lastStoff, 2);
    EXPECT_GE(countWrites, 1);
    EXPECT_EQ(lastCount, 2);
    EXPECT_EQ(DeviceWord(0x10, start + StoffAddress), 2);
    EXPECT_EQ(DeviceWord(0x10, start + CurveCountAddress), 2);
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_TRUE(set.ChangedAddresses.empty());
    EXPECT_FALSE(set.Modified);
    // After the restart the device's curve 2 is the one that measured as 3.
    CCalibrationCurve read(2);
    int error = 0;
    ASSERT_TRUE(port_.ReadCalibrationCurve(read, error));
    ExpectSameCurve(read, *set.CalibrationSet->Curve(1));
    EXPECT_NE(read.Name, kept2);
}

TEST_F(DeviceSetupWriteTest, ProbesMeasuredOnTheGeneratorPageGiveACurveTheSensorReadsBack)
{
    LocaleGuard guard(FormatSettings::German());
    CParaSet& set = ConnectSensorWithProbe();
    ASSERT_NE(set.CalibrationSet, nullptr);
    const int curves = set.CalibrationSet->Curves.Count();
    CCurveGeneratorPage& page = MeasureProbes(set, "20", 3000, 3500, {0.0, 5.0, 10.0});
    // Each probe is measured at 45 degrees with one sweep.
    ASSERT_EQ(set.ProbeSet->Layers.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(page.ProbeList->Cell(1, row), "0,0") << row;
        EXPECT_EQ(page.ProbeList->Cell(4, row), "45,0") << row;
    }
    page.NewCurve_Minimummethode->setChecked(true);
    page.NewCurve_Name->setEditText("Lehm");
    page.refresh_NewCurveControls(page.NewCurve_Name);
    ASSERT_TRUE(page.NewCalibCurve->Active());
    ASSERT_EQ(page.NewCalibCurvePoints->Count(), 3);
    EXPECT_NEAR(page.NewCalibCurvePoints->YValue(0), 1800, 2);
    ASSERT_TRUE(page.NewCurve_AddToCalibSet->isEnabled());
    page.NewCurve_AddToCalibSet->click();
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), curves + 1);
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    EXPECT_EQ(GetNodeText(set.CalibrationNode->child(set.CalibrationNode->childCount() - 1)), "Lehm");
    const CCalibrationCurve& added = *set.CalibrationSet->Curve(curves);
    EXPECT_EQ(added.MeasuringMode, 10);
    EXPECT_EQ(added.CurveInfo, 1);
    EXPECT_EQ(added.TempSetPoint, 450);
    // The curve selected for measuring may now be the new one.
    ASSERT_NE(set.StoffPara, nullptr);
    EXPECT_NE(set.StoffPara->Items.Text().find("Lehm"), std::string::npos) << set.StoffPara->Items.Text();

    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_FALSE(set.Modified);
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + CurveCountAddress), curves + 1);
    CCalibrationCurve read(curves + 1);
    int error = 0;
    ASSERT_TRUE(port_.ReadCalibrationCurve(read, error));
    ExpectSameCurve(read, added);
}

TEST_F(DeviceSetupWriteTest, AFastProbeAtTheDestinationCurveWithoutHeater)
{
    LocaleGuard guard(FormatSettings::German());
    CParaSet& set = Connect("hqt720", [](devsim::SimDevice& d) { d.sensor.probe = devsim::ProbeResonance {}; });
    ASSERT_NE(set.CalibrationSet, nullptr);
    CCalibrationCurve& destination = *set.CalibrationSet->Curve(0);
    destination.MeasuringMode = 2;
    destination.Frequency = 3300;
    Click(set.CalibrationNode);
    CCurveGeneratorPage& page = *part_->CurveGenerator;
    ProbeSetHeader header;
    header.name = "Ziel";
    header.heaterSetPoint = -1;
    header.sweepsPerProbe = 5;
    header.frequencies = SweepGrid(3000, 3500);
    set.AdoptProbeSet(CreateProbeSet(header));
    AddProbe(*set.ProbeSet, 1, nullptr, "Probe");
    page.refresh_NewCurveControls(nullptr);
    page.NewCurve_BeamDestination->setCurrentIndex(0);
    ASSERT_TRUE(page.NewCurve_FixFreqMethode->isChecked());
    EXPECT_EQ(page.NewCurve_FrequenceTrackBar->Position(), 30);
    ASSERT_TRUE(page.CB_NoWobbel->isEnabled());
    page.CB_NoWobbel->setChecked(true);

    // One reading per sweep number at the curve's frequency, no heater command.
    sim_.ClearRecord();
    page.ProbeSet_ProbeMeasurement->click();
    const CLayer& probe = *set.ProbeSet->Layers[0];
    ASSERT_EQ(probe.Conditions.size(), 4u);
    EXPECT_EQ(probe.Conditions[1]->Id, 1);
    EXPECT_EQ(probe.Conditions[2]->Id, 38);
    EXPECT_DOUBLE_EQ(probe.Conditions[2]->Value, 3300);
    EXPECT_EQ(Probed('@').size(), 5u);
    EXPECT_TRUE(Probed('T').empty());
    const std::string cell = page.ProbeList->Cell(1, 0);
    EXPECT_EQ(cell.substr(cell.size() - 6), "@3300]") << cell;
    EXPECT_EQ(page.ProbeList->Cell(4, 0), "???");

    // Measured again while no reading comes: the earlier result does not
    // stand in; the probe has none and is not used.
    page.ProbeSet_ProbeMeasurement->window()->resize(1200, 900);
    page.ProbeSet_ProbeMeasurement->window()->show();
    set.ProbeSet->ZRuler[0] = 5000;
    page.refresh_NewCurveControls(nullptr);
    ASSERT_EQ(page.ProbeList->Cell(3, 0), "X");
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.sweepHigh = 2000; });
    UserClick(page.ProbeSet_ProbeMeasurement);
    EXPECT_EQ(probe.Conditions.size(), 1u);
    EXPECT_EQ(page.ProbeList->Cell(1, 0), "???");
    EXPECT_EQ(page.ProbeList->Cell(3, 0), "");
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.sweepHigh = 4000; });

    // Full sweeps afterwards keep only the head temperature.
    page.CB_NoWobbel->setChecked(false);
    answers_ = {{5908, PressLeft}};
    page.ProbeSet_ProbeMeasurement->click();
    EXPECT_EQ(probe.Conditions.size(), 1u);
    EXPECT_NE(page.ProbeList->Cell(1, 0), "???");
    EXPECT_EQ(probe.Values.size(), 5u);
}

// A probe measured again while the line fails: the sweeps of the earlier
// measurement do not stand in for the ones that failed; the probe shows
// "???", is not used and gives the new curve nothing.
TEST_F(DeviceSetupWriteTest, AProbeMeasuredAgainWhenASweepFailsIsNotUsed)
{
    LocaleGuard guard(FormatSettings::German());
    CParaSet& set = Connect("hqt720", [](devsim::SimDevice& d) { d.sensor.probe = devsim::ProbeResonance {}; });
    Click(set.CalibrationNode);
    CCurveGeneratorPage& page = *part_->CurveGenerator;
    for (QWidget* shown : {page.window(), page.ProbeSet_ProbeMeasurement->window()}) {
        shown->resize(1200, 900);
        shown->show();
    }
    page.NewCurve_From->setText("0");
    page.NewCurve_To->setText("20");
    ProbeSetHeader header;
    header.name = "Lehm";
    header.heaterSetPoint = -1;
    header.sweepsPerProbe = 2;
    header.frequencies = SweepGrid(3000, 3500);
    CMessfeld& probes = *set.AdoptProbeSet(CreateProbeSet(header));
    AddProbe(probes, 1, nullptr, "Probe");
    page.refresh_NewCurveControls(nullptr);
    auto press = [](QPushButton* TControlBox::*button) {
        return [button](TControlBox& box) { (box.*button)->click(); };
    };

    // Measured in one go: usable.
    answers_ = {{5908, press(&TControlBox::Button_Left)}};
    UserClick(page.ProbeSet_ProbeMeasurement);
    ASSERT_TRUE(answers_.empty());
    probes.ZRuler[0] = 10000;
    page.refresh_NewCurveControls(nullptr);
    EXPECT_EQ(page.ProbeList->Cell(3, 0), "X");

    // Again shot by shot; the sensor stops answering sweeps before the
    // second shot.
    answers_ = {{5908, press(&TControlBox::Button_Middle)},
                {5908, press(&TControlBox::Button_Middle)},
                {5908, [this](TControlBox& box) {
                     sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.sweepHigh = 2000; });
                     box.Button_Middle->click();
                 }}};
    UserClick(page.ProbeSet_ProbeMeasurement);
    ASSERT_TRUE(answers_.empty());
    EXPECT_EQ(page.ProbeList->Cell(1, 0), "???");
    EXPECT_EQ(page.ProbeList->Cell(3, 0), "");
    EXPECT_EQ(probes.ZRuler[0], -10000);
    const CLayer& probe = *probes.Layers[0];
    ASSERT_EQ(probe.Values.size(), 2u);
    EXPECT_NE(probe.Values[0][0], MF_NO_VALUE) << "the first shot is kept";
    EXPECT_EQ(probe.Values[1][0], MF_NO_VALUE) << "the failed shot holds nothing of the earlier measurement";
}

// After a write into the device that left nothing to write, "neu auslesen"
// reads the device again without a question, also when the tree was
// clicked in between: a curve added to the device's set and written is no
// change any more.
TEST_F(DeviceSetupWriteTest, ReadingAgainAfterACompleteWriteAsksNothing)
{
    CParaSet& set = Connect("hqt720");
    ASSERT_NE(set.CalibrationSet, nullptr);
    const int curves = set.CalibrationSet->Curves.Count();
    CCurveGeneratorPage& page = TypeEmptyCurve(set, part_->DeviceSetupButton_ReadNew);
    UserClick(page.NewCurve_AddToCalibSet);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), curves + 1);

    Click(set.IdentificationNode);
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    UserClick(part_->DEviceSetupButton_Write2Device);
    ASSERT_FALSE(set.Modified) << Memo();
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());
    Click(set.ConditionsNode);
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());

    asked_.clear();
    UserClick(part_->DeviceSetupButton_ReadNew);
    EXPECT_TRUE(asked_.empty());
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    ASSERT_NE(part_->CurrentParaSet->CalibrationSet, nullptr);
    EXPECT_EQ(part_->CurrentParaSet->CalibrationSet->State, 1) << "read again from the device";
    EXPECT_EQ(part_->CurrentParaSet->CalibrationSet->Curves.Count(), curves + 1);
}

// Probe work is work of the set: remove and read again ask before they drop
// a probe not stored in a probe file, and only then.
TEST_F(DeviceSetupWriteTest, RemoveAndReadAgainAskBeforeTheyDropUnsavedProbes)
{
    CParaSet& set = Connect("pqt720");
    ASSERT_TRUE(set.ChangedAddresses.empty());
    Click(set.CalibrationNode);
    CCurveGeneratorPage& page = *part_->CurveGenerator;
    for (QWidget* shown : {page.window(), page.ProbeSet_CreateProbe->window(), part_->DeviceSetupButton_Delete->window()}) {
        shown->resize(1200, 900);
        shown->show();
    }
    page.NewCurve_From->setText("0");
    page.NewCurve_To->setText("20");
    page.NewCurve_Divisor->setCurrentIndex(0);
    page.refresh_NewCurveControls(nullptr);
    ASSERT_TRUE(page.ProbeSet_CreateProbe->isEnabled());
    auto type = [](const std::string& text) {
        return [text](TControlBox& box) {
            box.StringInput->setText(AnsiToQString(text));
            box.Button_Left->click();
        };
    };
    auto chooseFirst = [](TControlBox& box) {
        box.AuswahlInput->setCurrentIndex(0);
        box.Button_Middle->click();
    };
    answers_ = {{5976, [](TControlBox& box) { box.Button_Middle->click(); }}, {5912, chooseFirst}, {6000, chooseFirst},
                {5989, [](TControlBox& box) {
                     box.CheckBoxes[0]->setChecked(true);
                     box.Button_Middle->click();
                 }}};
    UserClick(page.ProbeSet_CreateProbe);
    ASSERT_TRUE(answers_.empty());
    ASSERT_NE(set.ProbeSet, nullptr);
    ASSERT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled()) << "no parameter changed";

    // Remove, read again and the page starting again as device setup is
    // left, each answered "no": the set and its probe stay. Each question
    // names the probes as what would go, not parameter changes.
    Click(set.RootNode);
    const std::string probes = InterfaceText("Proben, die in keiner Probendatei gespeichert sind", "");
    const std::string parameters = InterfaceText("ge\xE4nderte Parameter", "");
    std::string question;
    auto keep = [&question](TControlBox& box) {
        question = QStringToAnsi(box.Message->toPlainText());
        box.Button_Left->click();
    };
    const std::function<void()> ways[] = {
        [&] { UserClick(part_->DeviceSetupButton_Delete); },
        [&] { UserClick(part_->DeviceSetupButton_ReadNew); },
        [&] {
            mode_ = 0;
            part_->ResetDeviceSetupPage();
            mode_ = 4;
        },
    };
    for (const auto& way : ways) {
        ASSERT_TRUE(part_->DeviceSetupButton_Delete->isEnabled());
        answers_ = {{5876, keep}};
        asked_.clear();
        question.clear();
        way();
        EXPECT_EQ(asked_, (std::vector<int> {5876}));
        EXPECT_NE(question.find(probes), std::string::npos) << question;
        EXPECT_EQ(question.find(parameters), std::string::npos) << question;
        ASSERT_EQ(part_->CurrentParaSet, &set);
        ASSERT_NE(set.ProbeSet, nullptr);
        EXPECT_EQ(set.ProbeSet->Layers.size(), 1u);
        Click(set.RootNode);
    }

    // Stored in a probe file, the probe is safe: remove asks nothing.
    ForceDirectories(Tmp / "projects");
    Optionen->ProjectPath = Tmp / "projects/";
    Click(set.CalibrationNode);
    dialogs_.AnswerButton(MsgAnswer::Yes);
    answers_ = {{5997, type("Lehm_prb.qel")}};
    UserClick(page.Button_ProbeFile);
    ASSERT_TRUE(answers_.empty());
    ASSERT_NE(set.ProbeFile, nullptr);
    Click(set.RootNode);
    asked_.clear();
    UserClick(part_->DeviceSetupButton_Delete);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_TRUE(FileExists(Tmp / "projects/Lehm_prb.qel"));
}

TEST_F(DeviceSetupWriteTest, SavingFilesAndReadingAgain)
{
    CParaSet& set = Connect("hqt720");
    Optionen->ProgPath = Tmp / "prog/";
    set.CalibrationSetName.clear();
    dialogs_.AnswerFile(Tmp / "chosen.hex");
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Last().Kind, DialogKind::SaveFile);
    EXPECT_EQ(dialogs_.Last().File.FileName, "HQT720_74565");
    EXPECT_TRUE(FileExists(Tmp / "chosen.hex"));
    EXPECT_EQ(set.FilePath, Tmp / "HQT720_74565.mkp") << "beside the .hex";
    ASSERT_TRUE(FileExists(set.FilePath));
    TStringList saved;
    ASSERT_TRUE(saved.LoadFromFile(set.FilePath));
    EXPECT_EQ(GetKeyValue("Para_CAL_SET_NAME", saved), "chosen");
    EXPECT_EQ(set.CalibrationSet->State, 1);

    // Read again on a changed set asks twice, then reads the device anew.
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    Type(*kr, "120");
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    answers_ = {{5964, PressRight}, {5876, PressRight}};
    part_->DeviceSetupButton_ReadNewClick(part_->DeviceSetupButton_ReadNew);
    EXPECT_EQ(asked_, (std::vector<int>{5814, 5964, 5876}));
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_TRUE(part_->CurrentParaSet->ChangedAddresses.empty());
    EXPECT_EQ(part_->DeviceSetup_TreeView->topLevelItemCount(), 2);
}

// "in Datei schreiben" with the ".hex" given another name puts the parameter
// file beside it: an existing parameter file there, which names its own
// ".hex", is replaced only when the user says so.
TEST_F(DeviceSetupWriteTest, AnExistingParameterFileIsReplacedOnlyWhenTheUserSaysSo)
{
    CParaSet& set = Connect("hqt720");
    Optionen->ProgPath = Tmp / "prog/";
    const std::string earlier = "HQT720 1.3.5 2.1 1.3.5\r\nPara_CAL_SET_NAME=alt\r\nPara_TEMP_KR=77\r\n";
    WriteTestFile(Tmp / "HQT720_74565.mkp", earlier);
    set.CalibrationSetName.clear();

    dialogs_.AnswerFile(Tmp / "neu.hex");
    answers_ = {{5998, PressLeft}};
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    EXPECT_EQ(asked_.back(), 5998);
    EXPECT_EQ(ReadTestFile(Tmp / "HQT720_74565.mkp"), earlier);
    EXPECT_FALSE(FileExists(Tmp / "neu.hex"));
    EXPECT_NE(Memo().find(Optionen->GetText(5880)), std::string::npos) << Memo();

    dialogs_.AnswerFile(Tmp / "neu.hex");
    answers_ = {{5998, PressRight}};
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    EXPECT_EQ(asked_.back(), 5998);
    TStringList saved;
    ASSERT_TRUE(saved.LoadFromFile(Tmp / "HQT720_74565.mkp"));
    EXPECT_EQ(GetKeyValue("Para_CAL_SET_NAME", saved), "neu");
    EXPECT_TRUE(FileExists(Tmp / "neu.hex"));

    // The set's own file from then on: saved again without a question.
    const size_t questions = asked_.size();
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    EXPECT_EQ(asked_.size(), questions);
}

// The texts of a branch's nodes, depth first.
std::vector<std::string> BranchTexts(QTreeWidgetItem* node)
{
    std::vector<std::string> texts;
    for (int i = 0; node && i < node->childCount(); ++i) {
        texts.push_back(GetNodeText(node->child(i)));
        for (const std::string& text : BranchTexts(node->child(i)))
            texts.push_back(text);
    }
    return texts;
}

TEST_F(DeviceSetupWriteTest, ADevicesSetSavedAsFilesOpensAgainWithTheSameValuesAndCurves)
{
    CParaSet& set = Connect("hqt720");
    ASSERT_NE(set.CalibrationSet, nullptr);
    Click(set.ConditionsNode);
    Type(*set.FindParaByAddress(12, set.ConditionsNode), "120");
    dialogs_.AnswerFile(Tmp / "sensor.hex");
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    ASSERT_TRUE(FileExists(set.FilePath)) << Memo();
    const std::string path = CopyOfSavedFiles(set);
    const std::string bytes = ReadTestFile(path);
    EXPECT_EQ(bytes.rfind(set.Identification + "\r\nPara_FI_MVALUE_HIGH=", 0), 0u) << bytes.substr(0, 80);
    EXPECT_EQ(bytes.find('\n'), bytes.find('\r') + 1) << "lines end in CR LF";
    struct Branch {
        const char* what;
        QTreeWidgetItem* CParaSet::*node;
    };
    // The identification differs: a file has no device to ask its version.
    const Branch branches[] = {{"conditions", &CParaSet::ConditionsNode},
                               {"current measurement", &CParaSet::CurrentCurveNode},
                               {"calibration set", &CParaSet::CalibrationNode}};
    std::vector<std::vector<std::string>> shown;
    for (const Branch& branch : branches) {
        Click(set.*branch.node);
        shown.push_back(BranchTexts(set.*branch.node));
    }
    // The name chosen in the dialog shows once the files are opened.
    const std::string nameCaption = set.FindParaByAddress(-1007, set.CalibrationNode)->GetCaption();
    std::replace(shown.back().begin(), shown.back().end(), nameCaption, nameCaption + "sensor");
    std::vector<std::string> curves;
    for (int k = 0; k < set.CalibrationSet->Curves.Count(); ++k)
        curves.push_back(set.CalibrationSet->Curves[k]);

    CParaSet* file = OpenStored(path);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->FromFile);
    EXPECT_EQ(file->SerialNumber, set.SerialNumber);
    ASSERT_NE(file->CalibrationSet, nullptr) << "the .hex beside the .mkp";
    std::vector<std::string> reread;
    for (int k = 0; k < file->CalibrationSet->Curves.Count(); ++k)
        reread.push_back(file->CalibrationSet->Curves[k]);
    EXPECT_EQ(reread, curves);
    for (size_t b = 0; b < std::size(branches); ++b) {
        Click(file->*branches[b].node);
        EXPECT_EQ(BranchTexts(file->*branches[b].node), shown[b]) << branches[b].what;
    }

    // Edited offline and saved again: both files take the changes.
    Click(file->ConditionsNode);
    Type(*file->FindParaByAddress(12, file->ConditionsNode), "135");
    QTreeWidgetItem* curve1 = file->CalibrationNode->child(file->SetParaNodeCount + 1);
    Click(curve1);
    Type(*file->FindParaByAddress(-7, curve1), "Neu");
    ASSERT_TRUE(part_->DeviceSetupButton_Write2File->isEnabled());
    part_->DeviceSetupButton_Write2FileClick(part_->DeviceSetupButton_Write2File);
    EXPECT_EQ(file->FilePath, path);
    mode_ = 0; // the tree starts anew, once the device's set lets its
               // changes, saved in the files but not in the device, go
    answers_ = {{5876, PressRight}};
    CParaSet* again = OpenStored(path);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->CalibrationSet, nullptr);
    EXPECT_EQ(again->CalibrationSet->Curves[0], "Neu");
    EXPECT_EQ(again->CalibrationSet->Curves.Count(), static_cast<int>(curves.size()));
    EXPECT_EQ(again->GetParaValue(12, again->FindParaByAddress(12, again->ConditionsNode)), "135");
}

// A drop the full set refuses leaves the tree as it was: the next click on
// the other set's node makes that set the one the page shows and the write
// button writes, as the highlight says.
class DeviceSetupWriteUserDrag : public DeviceSetupWriteTest {};

TEST_F(DeviceSetupWriteUserDrag, AClickAfterARefusedDropWritesTheClickedSet)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    CParaSet& device = Connect("pqt720");
    ASSERT_NE(device.CalibrationSet, nullptr);
    ASSERT_GE(device.CalibrationSet->Curves.Count(), 1);
    const int deviceCurves = device.CalibrationSet->Curves.Count();
    Click(device.ConditionsNode);
    dialogs_.AnswerFile(Tmp / "sensor.hex");
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    ASSERT_TRUE(FileExists(device.FilePath)) << Memo();
    // Another program fills a copy of the files' set up to the device's
    // limit (the saved files themselves are the device's set's).
    const std::string path = CopyOfSavedFiles(device);
    const std::string hexPath = ExtractFilePath(path) + device.CalibrationSetName + ".hex";
    ASSERT_TRUE(FileExists(hexPath));
    ASSERT_TRUE(SaveDistinctCurves(hexPath, 93));
    TStringList mkp;
    ASSERT_TRUE(mkp.LoadFromFile(path));
    SetKeyValue("Para_CAL_SET_COUNT", mkp, "93");
    ASSERT_TRUE(mkp.SaveToFile(path));
    CParaSet* file = OpenStored(path);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file, &device);
    ASSERT_EQ(file->CalibrationSet->Curves.Count(), 93);

    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    tree->window()->setGeometry(20, 20, 900, 960);
    tree->resize(380, 940);
    tree->window()->show();
    tree->collapseAll();
    QTreeWidgetItem* dragged = device.CalibrationNode->child(device.SetParaNodeCount + 1);
    for (QTreeWidgetItem* node : {dragged, file->CalibrationNode})
        for (QTreeWidgetItem* above = node->parent(); above; above = above->parent())
            above->setExpanded(true);
    QCoreApplication::processEvents();
    UserClick(tree->viewport(), tree->visualItemRect(dragged).center());
    ASSERT_EQ(part_->CurrentParaSet, &device);
    dialogs_.Clear();
    UserDrag(tree->viewport(), tree->visualItemRect(dragged).center(), tree->viewport(),
             tree->visualItemRect(file->CalibrationNode).center());
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6243) + "93");
    ASSERT_EQ(file->CalibrationSet->Curves.Count(), 93);

    UserClick(tree->viewport(), tree->visualItemRect(file->RootNode).center());
    EXPECT_EQ(tree->currentItem(), file->RootNode);
    EXPECT_EQ(part_->CurrentParaSet, file);
    EXPECT_EQ(part_->ShownDeviceSetupNode, nullptr) << "no branch of the device's set shown";
    ASSERT_TRUE(part_->DeviceSetupButton_Write2File->isEnabled());
    UserClick(part_->DeviceSetupButton_Write2File);
    TStringList written, hex;
    ASSERT_TRUE(written.LoadFromFile(path));
    EXPECT_EQ(GetKeyValue("Para_CAL_SET_COUNT", written), "93");
    CCalibrationSet read;
    ASSERT_TRUE(hex.LoadFromFile(hexPath));
    ASSERT_TRUE(read.ReadFromLines(hex, false, nullptr));
    EXPECT_EQ(read.Curves.Count(), 93);
    EXPECT_NE(read.Curves.Count(), deviceCurves);
}

// Reading again reads the current set from its own source, whatever the
// page's destination became since: a device's set from its device, a file's
// set from its file.
TEST_F(DeviceSetupWriteTest, ReadingAgainReadsTheSetFromItsOwnSource)
{
    CParaSet& device = Connect("pqt720");
    const std::string description = GetNodeText(device.RootNode);
    const std::string path = Tmp / "offline.mkp";
    WriteTestFile(path, device.Identification + "\r\nPara_SNR=5\r\n");
    ASSERT_NE(OpenStored(path), nullptr);
    ASSERT_TRUE(part_->CurrentParaSet->FromFile);
    QTreeWidgetItem* computer = part_->DeviceSetup_TreeView->topLevelItem(0);
    ASSERT_EQ(computer->childCount(), 1);

    // The device's set, chosen in the tree while the page names the file.
    Click(device.IdentificationNode);
    ASSERT_EQ(part_->CurrentParaSet, &device);
    part_->DeviceSetupButton_ReadNew->click();
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_FALSE(part_->CurrentParaSet->FromFile) << "the device is read again";
    ASSERT_EQ(part_->DeviceSetup_TreeView->topLevelItemCount(), 2);
    EXPECT_EQ(GetNodeText(part_->DeviceSetup_TreeView->topLevelItem(1)), description);
    EXPECT_NE(NodeParaSet(part_->DeviceSetup_TreeView->topLevelItem(1)), nullptr);
    EXPECT_EQ(computer->childCount(), 1) << "the file's set stays";
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), description);
    EXPECT_EQ(GetCaption(part_->Button_DeviceSetupConnect), Optionen->GetText(5804));

    // The file's set, chosen while the page names the device.
    CParaSet* file = NodeParaSet(computer->child(0));
    ASSERT_NE(file, nullptr);
    Click(part_->DeviceSetup_TreeView->topLevelItem(1));
    Click(file->IdentificationNode);
    ASSERT_EQ(part_->CurrentParaSet, file);
    asked_.clear();
    answers_ = {{5964, PressRight}}; // a file's set can always be saved: asked
    part_->DeviceSetupButton_ReadNew->click();
    EXPECT_EQ(asked_, std::vector<int>{5964});
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_TRUE(part_->CurrentParaSet->FromFile) << "the file is read again";
    EXPECT_EQ(part_->CurrentParaSet->FilePath, path);
    ASSERT_EQ(computer->childCount(), 1);
    EXPECT_EQ(NodeParaSet(computer->child(0)), part_->CurrentParaSet);
    EXPECT_NE(NodeParaSet(part_->DeviceSetup_TreeView->topLevelItem(1)), nullptr) << "the device's set stays";
}

// The questions of remove and read again wait while the window goes on: a
// second remove answered meanwhile takes the set, and the first answer then
// finds nothing left to remove.
TEST_F(DeviceSetupWriteTest, ASetRemovedWhileItsQuestionWaitsIsNotRemovedTwice)
{
    CParaSet& set = Connect("pqt720");
    Click(set.ConditionsNode);
    Type(*set.FindParaByAddress(12, set.ConditionsNode), "120");
    auto removeAgainMeanwhile = [this](TControlBox& box) {
        TControlBox* nested = ControlBox; // the box a question asked now gets
        QTimer::singleShot(0, nested, [nested] { nested->Button_Right->click(); });
        part_->DeviceSetupButton_Delete->click();
        box.Button_Right->click();
    };
    Click(set.RootNode);
    ASSERT_TRUE(part_->DeviceSetupButton_Delete->isEnabled());
    answers_ = {{5876, removeAgainMeanwhile}};
    part_->DeviceSetupButton_Delete->click();
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(part_->DeviceSetup_TreeView->topLevelItemCount(), 1);

    CParaSet& again = Connect("pqt720");
    Click(again.ConditionsNode);
    Type(*again.FindParaByAddress(12, again.ConditionsNode), "121");
    Click(again.RootNode);
    answers_ = {{5964, removeAgainMeanwhile}};
    part_->DeviceSetupButton_ReadNew->click();
    EXPECT_EQ(part_->DeviceSetup_TreeView->topLevelItemCount(), 1);
}

TEST_F(DeviceSetupWriteTest, AFailedWordWriteStopsLeavesServiceModeAndKeepsTheChanges)
{
    CParaSet& set = Connect("pqt720");
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    Type(*kr, "120");
    CPara* channel = set.FindParaByAddress(16, set.ConditionsNode);
    ASSERT_NE(channel, nullptr);
    Type(*channel, "7");
    ASSERT_EQ(set.ChangedAddresses.size(), 2u);
    sim_.ClearRecord();
    // The device's identity, the service request and the first word go
    // through, the second fails.
    for (int answered = 0; answered < 5; ++answered)
        sim_.QueueReaction({});
    sim_.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 102));
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_EQ(set.ChangedAddresses.size(), 2u);
    EXPECT_NE(Memo().find(Optionen->GetText(5883) + "102"), std::string::npos) << Memo();
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    EXPECT_EQ(DeviceWord(0x10, set.BlockStart + 12), 120);

    // The port closed from the tree's menu: nothing is sent, and the memo
    // says that the port is closed.
    part_->DeviceSetupCloseCOMPortClick(nullptr);
    EXPECT_FALSE(port_.Connected);
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_TRUE(sim_.Requests().empty());
    EXPECT_EQ(Memo(), PortClosedText());
}

// A set saved onto a full disk: the memo names the file and the system's
// reason, the parameter file and the ".hex" stay as they were, and once there
// is space the next click saves both.
TEST_F(DeviceSetupEditTest, ASaveOntoAFullDiskNamesTheSystemsReasonAndKeepsBothFiles)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    CParaSet& set = OpenFile("beton", {"Beton", "Estrich"}, 1, disk.Path());
    const std::string hex = ReadTestFile(disk / "beton.hex"), mkp = ReadTestFile(disk / "beton.mkp");
    set.SetFileValue("Para_TEMP_KR", "120");
    disk.Fill();
    part_->DeviceSetup_TreeView->window()->show();
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_NE(Memo().find(disk / "beton.hex"), std::string::npos) << Memo();
    EXPECT_NE(Memo().find(kFullDiskReason), std::string::npos) << Memo();
    EXPECT_EQ(ReadTestFile(disk / "beton.hex"), hex);
    EXPECT_EQ(ReadTestFile(disk / "beton.mkp"), mkp);

    disk.Free();
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_EQ(Memo().find(kFullDiskReason), std::string::npos) << Memo();
    EXPECT_EQ(ReadTestFile(disk / "beton.hex"), hex);
    TStringList written;
    ASSERT_TRUE(written.LoadFromFile(disk / "beton.mkp"));
    EXPECT_EQ(GetKeyValue("Para_TEMP_KR", written), "120");
}

// The disk has room for the new ".hex" but not for the new parameter file:
// both are written beside the old files before either replaces its old one,
// so both stay as they were, and the next save with room writes both.
TEST_F(DeviceSetupEditTest, ADiskFillingBetweenTheHexAndTheParameterFileKeepsBothOld)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    std::string hex, mkp;
    ASSERT_NO_FATAL_FAILURE(EditOnAFullDisk(disk, hex, mkp));
    part_->DeviceSetup_TreeView->window()->show();
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_NE(Memo().find(kFullDiskReason), std::string::npos) << Memo();
    EXPECT_EQ(ReadTestFile(disk / "beton.hex"), hex);
    EXPECT_EQ(ReadTestFile(disk / "beton.mkp"), mkp);

    ASSERT_TRUE(DeleteFile(disk / "other"));
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_EQ(Memo().find(kFullDiskReason), std::string::npos) << Memo();
    ExpectTheEditStored(disk);
}

// The same in a folder that takes no new file, so that both files are
// written into themselves: the ".hex" is written, the parameter file finds
// no room, and the ".hex" gets its old content back from its kept copy.
// Both stay as they were, and the next save with room writes both without
// taking the program's own earlier attempt for another program's change.
TEST_F(DeviceSetupEditTest, AFolderTakingNoNewFileKeepsBothOldWhenTheParameterFileFindsNoRoom)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    std::string hex, mkp;
    ASSERT_NO_FATAL_FAILURE(EditOnAFullDisk(disk, hex, mkp));
    std::optional<Undeletable> shut(std::in_place, disk.Path());
    if (!shut->Held())
        GTEST_SKIP() << "the file system keeps no folder from taking new files";
    part_->DeviceSetup_TreeView->window()->show();
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_NE(Memo().find(kFullDiskReason), std::string::npos) << Memo();
    EXPECT_EQ(ReadTestFile(disk / "beton.hex"), hex);
    EXPECT_EQ(ReadTestFile(disk / "beton.mkp"), mkp);

    shut.reset();
    ASSERT_TRUE(DeleteFile(disk / "other"));
    shut.emplace(disk.Path());
    ASSERT_TRUE(shut->Held());
    // A question whether to overwrite another program's change would be
    // noted as unexpected (and fail the test).
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_EQ(Memo().find(kFullDiskReason), std::string::npos) << Memo();
    EXPECT_TRUE(unexpected_.empty()) << "the program's own attempt taken for another program's change";
    shut.reset();
    ExpectTheEditStored(disk);
}

// A parameter file the user made read-only: the save is refused before its
// ".hex" is written, so the two files keep naming the same curves.
TEST_F(DeviceSetupEditTest, AReadOnlyParameterFileKeepsItsHexAsItWas)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Estrich"}, 1);
    const std::string hex = ReadTestFile(Tmp / "beton.hex"), mkp = ReadTestFile(set.FilePath);
    ::chmod(set.FilePath.c_str(), 0444);
    Click(set.CalibrationNode->child(set.SetParaNodeCount + 1));
    part_->CurvePage->Prompt = [](const std::string&, const std::string&, const std::string&, const std::string&) {
        return 2;
    };
    part_->CurvePage->CalibCurveClear->trigger();
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 1);
    part_->DeviceSetup_TreeView->window()->show();
    UserClick(part_->DeviceSetupButton_Write2File);
    EXPECT_NE(Memo().find(set.FilePath), std::string::npos) << Memo();
    EXPECT_NE(Memo().find("Zugriff verweigert"), std::string::npos) << Memo();
    EXPECT_EQ(ReadTestFile(Tmp / "beton.hex"), hex);
    EXPECT_EQ(ReadTestFile(set.FilePath), mkp);
}

// Another program changes the set's parameter file or its ".hex" after the
// set wrote them: the next save asks before it writes over that change. No
// leaves both files as the other program left them and says so in the memo;
// Yes writes the set, and the set's own write is saved again without a
// question.
TEST_F(DeviceSetupEditTest, ASaveAsksBeforeItWritesOverAnotherProgramsChange)
{
    const struct {
        const char* name;
        const char* changed;
        const char* appended;
    } cases[] = {{"beton", ".mkp", "Para_CycleCount=5\r\nPara_NOTE=von aussen\r\n"}, {"kalk", ".hex", ":00000001FF\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        const std::string base = Tmp / c.name;
        CPara* kr = OpenEditAndSave(c.name);
        ASSERT_NE(kr, nullptr);
        ASSERT_TRUE(asked_.empty()) << "the file read and not changed since";

        const std::string changed = base + c.changed;
        WriteTestFile(changed, ReadTestFile(changed) + c.appended);
        const std::string hex = ReadTestFile(base + ".hex"), mkp = ReadTestFile(base + ".mkp");
        KeyIn(*kr, "150");
        answers_ = {{5998, PressLeft}};
        UserClick(part_->DeviceSetupButton_Write2File);
        EXPECT_EQ(asked_, std::vector<int>{5998});
        EXPECT_EQ(ReadTestFile(base + ".hex"), hex);
        EXPECT_EQ(ReadTestFile(base + ".mkp"), mkp);
        EXPECT_NE(Memo().find(Optionen->GetText(5880)), std::string::npos) << Memo();
        EXPECT_EQ(Memo().find(Optionen->GetText(5881)), std::string::npos) << Memo();

        answers_ = {{5998, PressRight}};
        UserClick(part_->DeviceSetupButton_Write2File);
        EXPECT_EQ(asked_.size(), 2u);
        TStringList written;
        ASSERT_TRUE(written.LoadFromFile(base + ".mkp"));
        EXPECT_EQ(GetKeyValue("Para_TEMP_KR", written), "150");

        UserClick(part_->DeviceSetupButton_Write2File);
        EXPECT_EQ(asked_.size(), 2u) << "the set's own write";
        asked_.clear();
    }
}

// What leaves the bytes of the set's parameter file or its ".hex" as they
// were (their rights, owner, access list, a link, a touch, the same bytes
// put there again by a restore or a sync tool) is no other program's
// change: the next save asks nothing and writes the set.
TEST_F(DeviceSetupEditTest, ASaveAsksNothingWhereOnlyAFilesRightsLinksOrTimesChanged)
{
    const std::string backup = Tmp / "backup";
    ForceDirectories(backup);
    int number = 0;
    for (const char* changed : {".mkp", ".hex"})
        for (const HarmlessChange& change : HarmlessChanges(backup)) {
            SCOPED_TRACE(std::string(change.name) + " of " + changed);
            const std::string name = "beton" + std::to_string(++number);
            const std::string base = Tmp / name;
            CPara* kr = OpenEditAndSave(name);
            ASSERT_NE(kr, nullptr);
            change.make(base + changed);
            KeyIn(*kr, "150");
            UserClick(part_->DeviceSetupButton_Write2File);
            EXPECT_TRUE(asked_.empty());
            TStringList written;
            ASSERT_TRUE(written.LoadFromFile(base + ".mkp"));
            EXPECT_EQ(GetKeyValue("Para_TEMP_KR", written), "150");
            asked_.clear();
        }
}

TEST_F(DeviceSetupWriteTest, AFirstSaveGoesToTheProgramFolderOrElseTheProjectFolder)
{
    CParaSet& set = Connect("kelmo640");
    ASSERT_FALSE(set.HasCalibrationSet);
    ForceDirectories(Tmp / "prog");
    Optionen->ProgPath = Tmp / "prog/";
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    EXPECT_EQ(set.FilePath, Tmp / "prog/Kelmo640_74565.mkp");
    EXPECT_TRUE(FileExists(set.FilePath));
    EXPECT_TRUE(dialogs_.Asked().empty());

    set.FilePath.clear();
    ::chmod((Tmp / "prog").c_str(), 0555);
    Optionen->ProjectPath = Tmp / "projects/";
    ForceDirectories(Tmp / "projects");
    // Root writes into the program folder all the same, where the first
    // save's file is asked about before it is replaced.
    if (::geteuid() == 0)
        answers_ = {{5998, PressRight}};
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    ::chmod((Tmp / "prog").c_str(), 0755);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_EQ(set.FilePath, Tmp / "projects/Kelmo640_74565.mkp");
        EXPECT_TRUE(FileExists(set.FilePath));
    }
}

TEST_F(DeviceSetupEditTest, DeletingASetAndItsFile)
{
    CParaSet& set = OpenFile("beton", {"Beton"}, 0);
    const std::string path = set.FilePath;
    Click(set.ConditionsNode);
    Type(*set.FindParaByAddress(12, set.ConditionsNode), "120");
    answers_ = {{5876, PressLeft}};
    part_->DeviceSetupButton_DeleteClick(part_->DeviceSetupButton_Delete);
    ASSERT_EQ(part_->CurrentParaSet, &set) << "No keeps the set";
    answers_ = {{5876, PressRight}, {5877, PressRight}};
    part_->DeviceSetupButton_DeleteClick(part_->DeviceSetupButton_Delete);
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(part_->DeviceSetup_TreeView->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(part_->DeviceSetupButton_Delete->isEnabled());
    EXPECT_EQ(Memo(), Optionen->GetText(5860) + "\n" + Optionen->GetText(5861));
}

// The parameter file goes only as the user saw it when asked: written by
// another program while the question stood, or one that cannot be
// deleted, it stays, and the message names it and says why. The set leaves
// the tree either way.
TEST_F(DeviceSetupEditTest, AParameterFileGoesOnlyAsTheUserSawIt)
{
    const struct {
        const char* name;
        bool written; // another program appends a line during the question
        bool held;    // the file cannot be deleted
        bool stays;
    } cases[] = {
        {"unchanged", false, false, false},
        {"written while asked", true, false, true},
        {"immutable", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.Clear();
        CParaSet& set = OpenFile("beton", {"Beton"}, 0);
        const std::string path = set.FilePath;
        std::optional<Undeletable> held;
        if (c.held && !held.emplace(path).Held())
            GTEST_SKIP() << "needs root on a file system with immutable files";
        std::string other;
        answers_ = {{5877, [&](TControlBox& box) {
                         if (c.written) {
                             WriteTestFile(path, ReadTestFile(path) + "Para_DAC=4000\r\n");
                             other = ReadTestFile(path);
                         }
                         box.Button_Right->click();
                     }}};
        part_->DeviceSetupButton_Delete->window()->show();
        Click(set.RootNode);
        UserClick(part_->DeviceSetupButton_Delete);
        EXPECT_TRUE(answers_.empty());
        EXPECT_EQ(part_->CurrentParaSet, nullptr);
        if (!c.stays) {
            EXPECT_FALSE(FileExists(path));
            EXPECT_TRUE(dialogs_.Asked().empty());
            continue;
        }
        ASSERT_TRUE(FileExists(path));
        if (c.written) {
            EXPECT_EQ(ReadTestFile(path), other);
        }
        ASSERT_EQ(dialogs_.Asked().size(), 1u);
        const std::string why = c.written ? ChangedWhileAskedText() : SystemReasonText(EPERM, true);
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6210) + path + "\r\n" + why);
        held.reset();
        ASSERT_TRUE(DeleteFile(path));
    }
}

// Escape on the question before removing a changed set answers "Nein" (the
// left button): the set and its change stay.
TEST_F(DeviceSetupEditTest, EscapeKeepsAChangedSet)
{
    CParaSet& set = OpenFile("beton", {"Beton"}, 0);
    Click(set.ConditionsNode);
    Type(*set.FindParaByAddress(12, set.ConditionsNode), "120");
    part_->DeviceSetupButton_Delete->window()->resize(1200, 900);
    part_->DeviceSetupButton_Delete->window()->show();
    Click(set.RootNode);
    answers_ = {{5876, [](TControlBox& box) { UserKey(&box, Qt::Key_Escape); }}};
    UserClick(part_->DeviceSetupButton_Delete);
    EXPECT_EQ(asked_, std::vector<int>{5876});
    EXPECT_EQ(unexpected_, std::vector<std::string>{});
    ASSERT_EQ(part_->CurrentParaSet, &set);
    EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{12});
}

// Remove acts on the set whose device or file node is selected, also when
// another set's parameters were shown last: its file, and only its file,
// goes from the disk on request.
TEST_F(DeviceSetupEditTest, RemovingTheSelectedFilesSetAndNotTheOneShownBefore)
{
    CParaSet& kept = OpenFile("kept", {"Beton"}, 0);
    CParaSet& removed = OpenFile("removed", {"Kalk"}, 0);
    const std::string keptPath = kept.FilePath;
    const std::string removedPath = removed.FilePath;
    Click(kept.ConditionsNode);
    ASSERT_EQ(part_->CurrentParaSet, &kept);
    Click(removed.RootNode);
    ASSERT_TRUE(part_->DeviceSetupButton_Delete->isEnabled());
    answers_ = {{5877, PressRight}};
    part_->DeviceSetupButton_Delete->click();
    EXPECT_TRUE(FileExists(keptPath));
    EXPECT_FALSE(FileExists(removedPath));
    QTreeWidgetItem* computer = part_->DeviceSetup_TreeView->topLevelItem(0);
    ASSERT_EQ(computer->childCount(), 1);
    EXPECT_EQ(NodeParaSet(computer->child(0)), &kept);
    EXPECT_EQ(part_->CurrentParaSet, nullptr);
}


// An entry into a word whose read failed is neither lost nor written as if
// the rest of the word were known: it waits for the word's read, and the
// write reads the word first or stops with the error.
TEST_F(DeviceSetupWriteTest, AnEntryIntoAWordThatCouldNotBeReadIsKeptAndWrittenOrTheWriteStops)
{
    int start = 0;
    CParaSet& set = Connect("pqt720", [&start](devsim::SimDevice& d) {
        start = d.sensor.blockStart;
        d.sensor.unreadableWords = {static_cast<uint16_t>(start + 12)};
    });
    ASSERT_EQ(set.BlockStart, start);
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    ASSERT_NE(kr->Editor, nullptr);
    EXPECT_EQ(GetText(kr->Editor->Combo), "") << "the word could not be read";
    Type(*kr, "120");
    EXPECT_EQ(GetNodeText(kr->Node), kr->GetCaption() + "120");
    // Shown again (the word still unreadable): the entry, not an empty box.
    Click(set.ConditionsNode);
    kr = set.FindParaByAddress(12, set.ConditionsNode);
    EXPECT_EQ(GetText(kr->Editor->Combo), "120");

    const uint16_t before = DeviceWord(0x10, start + 12);
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_NE(Memo().find("@0x" + Long2HexString(start + 12, 4) + Optionen->GetText(5883) + "106"), std::string::npos)
        << Memo();
    EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{12}) << "the change stays for a repeat";
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_TRUE(Writes(0x10).empty());
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());

    // Readable again: the repeat reads the word and writes it with the entry.
    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.unreadableWords.clear(); });
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    const uint32_t expected = (before & ~kr->Mask) | ((120u << kr->FirstBit) & kr->Mask);
    EXPECT_EQ(DeviceWord(0x10, start + 12), expected);
    EXPECT_TRUE(set.ChangedAddresses.empty());
    EXPECT_EQ(LastCommand(), 'Q');
}

// The same entry after the set was saved as a parameter file: the line the
// save wrote for the unread word holds no device bits, so the write still
// reads the word first, or stops with the error, and never sends the
// file's bits around the entry.
TEST_F(DeviceSetupWriteTest, AnEntryIntoAnUnreadWordAfterASaveIsWrittenOnTheWordReadBack)
{
    // The port's bus id is the low byte of word 10; its high byte is the
    // device's own and differs from anything a default could give.
    int start = 0;
    CParaSet& set = Connect("pqt720", [&start](devsim::SimDevice& d) {
        start = d.sensor.blockStart;
        d.sensor.memory[static_cast<size_t>(start + 10)] = 0x00;
        d.sensor.memory[static_cast<size_t>(start + 11)] = 0x5A;
        d.sensor.unreadableWords = {static_cast<uint16_t>(start + 10)};
    });
    auto busId = [&set] { return set.FindParaByAddress(10, set.PortsNode); };
    Click(set.PortsNode);
    ASSERT_NE(busId(), nullptr);
    ASSERT_EQ(busId()->Mask, 0x00FFu);
    ASSERT_NE(busId()->Editor, nullptr);
    ASSERT_EQ(GetText(busId()->Editor->Combo), "") << "the word could not be read";
    ForceDirectories(Tmp / "prog");
    Optionen->ProgPath = Tmp / "prog/";
    dialogs_.AnswerFile(Tmp / "prog/set.hex");
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    ASSERT_FALSE(set.FilePath.empty());
    ASSERT_TRUE(FileExists(set.FilePath));

    // The saved set shown again, still without a value rather than with the
    // default the file got, and the bus id chosen.
    Click(set.PortsNode);
    ASSERT_NE(busId(), nullptr);
    EXPECT_EQ(GetText(busId()->Editor->Combo), "");
    Choose(*busId(), 2);
    const uint32_t chosen = static_cast<uint32_t>(std::stoul(set.GetParaValue(10, busId())));
    ASSERT_NE(chosen, 0u);
    ASSERT_EQ(set.ChangedAddresses, std::vector<uint32_t>{10});

    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_NE(Memo().find("@0x" + Long2HexString(start + 10, 4) + Optionen->GetText(5883) + "106"), std::string::npos)
        << Memo();
    EXPECT_TRUE(Writes(0x10).empty());
    EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{10}) << "the change stays for a repeat";
    EXPECT_EQ(LastCommand(), 'Q');

    sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.unreadableWords.clear(); });
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    EXPECT_EQ(DeviceWord(0x10, start + 10), 0x5A00 | chosen) << Memo();
    EXPECT_TRUE(set.ChangedAddresses.empty());
}

// Probes are measured with the device a set was read from: the generator
// page offers the measurement for a device's set, with or without probes,
// and never for a set from a parameter file.
TEST_F(DeviceSetupWriteTest, TheProbeMeasurementIsOfferedForADevicesSetOnly)
{
    CParaSet& set = Connect("pqt720");
    ForceDirectories(Tmp / "prog");
    Optionen->ProgPath = Tmp / "prog/";
    dialogs_.AnswerFile(Tmp / "prog/set.hex");
    part_->DeviceSetupButton_Write2FileClick(nullptr);
    ASSERT_TRUE(FileExists(set.FilePath));
    const std::string path = CopyOfSavedFiles(set);
    Click(set.CalibrationNode);
    ASSERT_EQ(part_->DeviceSetupViewPages->currentWidget(), part_->DeviceSetupCurveGeneratorPage);
    // Without a probe set there is nothing to measure; with a probe the
    // device's set offers the measurement.
    ASSERT_EQ(set.ProbeSet, nullptr);
    EXPECT_FALSE(part_->CurveGenerator->ProbeSet_ProbeMeasurement->isEnabled());
    ProbeSetHeader header;
    header.name = "Ton";
    header.frequencies = SweepGrid(3000, 3500);
    AddProbe(*set.AdoptProbeSet(CreateProbeSet(header)), 1, nullptr, "Probe");
    part_->CurveGenerator->refresh_NewCurveControls(nullptr);
    EXPECT_TRUE(part_->CurveGenerator->ProbeSet_ProbeMeasurement->isEnabled());

    Optionen->LastConnectedDevice = path;
    part_->ResetDeviceSetupPage();
    part_->Button_DeviceSetupConnectClick(nullptr);
    CParaSet* file = part_->CurrentParaSet;
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->FromFile);
    Click(file->CalibrationNode);
    ASSERT_EQ(part_->DeviceSetupViewPages->currentWidget(), part_->DeviceSetupCurveGeneratorPage);
    EXPECT_FALSE(part_->CurveGenerator->ProbeSet_ProbeMeasurement->isEnabled());
}

// A parameter edited and then removed by a change of the parameter it
// depends on is no longer the device's setting: its word is not written.
TEST_F(DeviceSetupWriteTest, AnEditedParameterThatARebuildRemovedIsNotWritten)
{
    CParaSet& set = Connect("pqt720");
    ASSERT_EQ(set.GetActiveCurve(), 0);
    QTreeWidgetItem* current = set.CurrentCurveNode;
    // The measuring mode's single-value sub-mode: values 1 to 8 bring the
    // measuring frequency (block end - 15), value 0 nothing.
    auto subMode = [&]() -> CPara* {
        for (int i = 0; i < current->childCount(); ++i)
            if (CPara* mode = NodePara(current->child(i)); mode && mode->Name == "Para_FI_MESSMODE")
                for (int k = 0; k < mode->Node->childCount(); ++k)
                    if (CPara* sub = NodePara(mode->Node->child(k)); sub && sub->Mask == 0x00FF)
                        return sub;
        return nullptr;
    };
    Click(current);
    CPara* sub = subMode();
    ASSERT_NE(sub, nullptr);
    Choose(*sub, 1);
    CPara* frequency = set.FindParaByAddress(-15, current);
    ASSERT_NE(frequency, nullptr);
    Type(*frequency, "3000");
    sub = subMode();
    ASSERT_NE(sub, nullptr);
    Choose(*sub, 0);
    ASSERT_EQ(set.FindParaByAddress(-15, current), nullptr);
    ASSERT_NE(std::find(set.ChangedAddresses.begin(), set.ChangedAddresses.end(), static_cast<uint32_t>(-15)),
              set.ChangedAddresses.end());

    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    part_->DEviceSetupButton_Write2DeviceClick(nullptr);
    const auto writes = Writes(0x10);
    ASSERT_FALSE(writes.empty()) << "the mode is written";
    for (const auto& write : writes)
        EXPECT_NE(write.address, set.BlockEnd - 15);
    EXPECT_EQ(Memo().find("@0x" + Long2HexString(set.BlockEnd - 15, 4)), std::string::npos) << Memo();
    EXPECT_TRUE(set.ChangedAddresses.empty());
}

// Another measured curve chosen in Para_STOFF's editor: the curve view no
// longer shows the curve measured before.
TEST_F(DeviceSetupEditTest, ChoosingAnotherMeasuredCurveFollowsInTheCurveView)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    Click(set.CurrentCurveNode);
    const int curveTab = part_->DeviceSetupViewPages->indexOf(part_->DeviceSetupCurveViewPage);
    ASSERT_TRUE(part_->DeviceSetupViewPages->isTabVisible(curveTab));
    ASSERT_EQ(GetCaption(part_->CurvePage->Label_CurveName), "Kalk");
    ASSERT_NE(set.StoffPara, nullptr);
    Click(set.StoffPara->Node);
    ASSERT_NE(set.StoffPara->Editor, nullptr);
    Choose(*set.StoffPara, 3);
    EXPECT_EQ(set.GetActiveCurve(), 3);
    const bool hidden = !part_->DeviceSetupViewPages->isTabVisible(curveTab);
    EXPECT_TRUE(hidden || GetCaption(part_->CurvePage->Label_CurveName) == "Gips")
        << "still shows " << GetCaption(part_->CurvePage->Label_CurveName);
}

// While the curves' branch is rebuilt after another measured curve was
// chosen, a click on another node of the tree is held back: the editor whose
// choice started the rebuild, and the nodes being made, stay as they are.
TEST_F(DeviceSetupEditTest, AClickWhileTheCurvesBranchIsRebuiltIsHeldBack)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    ASSERT_NE(set.StoffPara, nullptr);
    part_->DeviceSetup_TreeView->window()->show();
    Click(set.StoffPara->Node);
    ASSERT_NE(set.StoffPara->Editor, nullptr);
    QTreeWidgetItem* other = set.IdentificationNode;
    ASSERT_NE(other, nullptr);
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        QTreeWidget* tree = part_->DeviceSetup_TreeView;
        UserClick(tree->viewport(), tree->visualItemRect(other).center());
        clicked = true;
    });
    Choose(*set.StoffPara, 3);
    ASSERT_TRUE(clicked) << "the rebuild let no message through";
    EXPECT_EQ(set.GetActiveCurve(), 3);
    EXPECT_EQ(part_->DeviceSetup_TreeView->currentItem(), set.StoffPara->Node);
    EXPECT_NE(set.StoffPara->Editor, nullptr);
}

TEST_F(DeviceSetupEditTest, AClickWhileAnEditRebuildsItsBranchIsHeldBack)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    ASSERT_NE(set.StoffPara, nullptr);
    Click(set.StoffPara->Node);
    ASSERT_NE(set.StoffPara->Editor, nullptr);
    QPushButton* readAgain = part_->DeviceSetupButton_ReadNew;
    readAgain->window()->show();
    ASSERT_TRUE(readAgain->isEnabled());
    // The user clicks "read again" while the branch is built anew.
    QTimer::singleShot(0, readAgain, [readAgain] { UserClick(readAgain); });
    Choose(*set.StoffPara, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(part_->CurrentParaSet, &set);
    EXPECT_EQ(set.GetActiveCurve(), 3);
    EXPECT_TRUE(asked_.empty());
}

// The generator's destination list names the curves of the branch as it
// is now: a rebuild of the branch (a deleted curve) frees the nodes it was
// built from, and the next refresh and "execute" use the new ones.
TEST_F(DeviceSetupEditTest, TheDestinationListFollowsTheCurvesBranchThroughItsRebuilds)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 0);
    Click(set.CalibrationNode);
    CCurveGeneratorPage& generator = *part_->CurveGenerator;
    ASSERT_EQ(generator.NewCurve_BeamDestination->count(), 4) << "three curves and none";
    generator.NewCurve_BeamDestination->setCurrentIndex(2);

    Click(set.CalibrationNode->child(set.SetParaNodeCount + 1));
    ASSERT_EQ(set.CurveInFocus, 1);
    part_->CurvePage->Prompt = [](const std::string&, const std::string&, const std::string&, const std::string&) {
        return 2;
    };
    part_->CurvePage->CalibCurveClearClick();
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), 2);
    Click(set.CalibrationNode);
    ASSERT_EQ(generator.NewCurve_BeamDestination->count(), 3) << "two curves and none";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(QStringToAnsi(generator.NewCurve_BeamDestination->itemText(i)),
                  GetNodeText(set.CalibrationNode->child(set.SetParaNodeCount + 1 + i)));

    set.CalibrationSet->Curve(1)->MeasuringMode = 1; // a curve measured at a fixed frequency
    generator.NewCurve_BeamDestination->setCurrentIndex(1);
    ASSERT_EQ(generator.NewCurve_BeamDestination->currentIndex(), 1);
    generator.NewCurve_BeamActionClick();
    QTreeWidgetItem* shown = part_->DeviceSetup_TreeView->currentItem();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(set.CalibrationNode->indexOfChild(shown), set.SetParaNodeCount + 2) << "the second curve's node";
}

// The validation points projected for a curve show with that curve only,
// and only while they can still be projected.
TEST_F(DeviceSetupEditTest, ReferencePointsShowOnTheirDestinationCurveOnly)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 0);
    Click(set.CalibrationNode);
    CCurveGeneratorPage& generator = *part_->CurveGenerator;
    ASSERT_EQ(generator.NewCurve_BeamDestination->count(), 4) << "three curves and none";
    set.CalibrationSet->Curve(1)->MeasuringMode = 1; // a curve measured at a fixed frequency
    generator.NewCurve_BeamDestination->setCurrentIndex(1);
    ASSERT_EQ(generator.NewCurve_BeamDestination->currentIndex(), 1);
    // Points projected onto curve 2, which can be projected again: the
    // generator shows its destination curve before it applies them.
    Click(set.CalibrationNode->child(set.SetParaNodeCount + 2));
    CChartSeries& points = *part_->CurvePage->CalibCurve_RefPoints;
    points.AddXY(100, 1000);
    points.SetActive(true);
    generator.NewCurve_BeamAction->setEnabled(true);
    struct Case {
        const char* what;
        int curve;
        bool projectable;
        bool shown;
    };
    // Another curve shown clears them: they belonged to the destination.
    const Case cases[] = {
        {"the destination curve", 2, true, true},
        {"the destination curve, nothing to project", 2, false, false},
        {"the destination curve again", 2, true, true},
        {"curve 1", 1, true, false},
        {"curve 3", 3, true, false},
        {"the destination curve after another", 2, true, false},
    };
    for (const Case& c : cases) {
        generator.NewCurve_BeamAction->setEnabled(c.projectable);
        Click(set.CalibrationNode->child(set.SetParaNodeCount + c.curve));
        EXPECT_EQ(points.Active(), c.shown) << c.what << " (destination " << generator.NewCurve_BeamDestination->currentIndex()
                                            << ", projectable " << generator.NewCurve_BeamAction->isEnabled() << ")";
    }
}

// Every editor's caption shows whole, also after a range message.
TEST_F(DeviceSetupEditTest, EditorCaptionsShowWhole)
{
    CParaSet& set = OpenFile("beton", {"Beton"}, 0);
    auto cut = [](const CInputValue& editor) -> std::string {
        const int needed = QFontMetrics(editor.Label->font()).horizontalAdvance(editor.Label->text());
        return editor.Label->width() >= needed ? std::string()
                                                : editor.Label->text().toStdString() + " needs " + std::to_string(needed)
                                                      + " px, has " + std::to_string(editor.Label->width());
    };
    for (QTreeWidgetItem* group : {set.IdentificationNode, set.ConditionsNode, set.CurrentCurveNode}) {
        Click(group);
        int editors = 0;
        for (int i = 0; i < group->childCount(); ++i)
            if (CPara* para = NodePara(group->child(i)); para && para->Editor) {
                ++editors;
                EXPECT_EQ(cut(*para->Editor), "");
            }
        EXPECT_GT(editors, 0) << GetNodeText(group);
    }
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    Type(*kr, "12a");
    EXPECT_EQ(cut(*kr->Editor), "");
}

// A device whose set holds no parameters says so.
TEST_F(DeviceSetupPageTest, ADeviceWithNothingToShowSaysSo)
{
    devsim::InstallStockDevice(sim_, devsim::StockKind::Sensor, 0x10, devsim::StockContent {}, 0, "");
    answers_ = {ChoosePort()};
    ConnectTo("Kelmo @ 9600 baud ID(hex): 10 S-Nr.: 0");
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    ASSERT_EQ(part_->CurrentParaSet->RootNode->childCount(), 0);
    EXPECT_EQ(Memo(), Optionen->GetText(6213));
    // A double click on its node reads it again and says so again.
    part_->DeviceSetup_TreeView->setCurrentItem(part_->CurrentParaSet->RootNode);
    part_->DeviceSetup_InfoMemo->clear();
    part_->DeviceSetup_TreeViewDblClick(part_->DeviceSetup_TreeView);
    EXPECT_EQ(Memo(), Optionen->GetText(6213));
}

// The F4 requests on the line since the record was cleared: address and
// value, in order.
std::vector<std::pair<int, int>> WordWritesOnTheLine(const std::vector<devsim::Frame>& requests)
{
    std::vector<std::pair<int, int>> writes;
    for (const devsim::Frame& frame : requests)
        if (!frame.payload.empty() && frame.payload[0] == 0xF4 && frame.payload.size() == 5)
            writes.push_back({frame.payload[1] << 8 | frame.payload[2], frame.payload[3] << 8 | frame.payload[4]});
    return writes;
}

// A device that answers no table-0 address: the parameters of table 0 (its
// derivate's) have no known place in it. They show, read-only, and take no
// key; a write sends only the words whose place is known, each byte of it
// as the request says.
TEST_F(DeviceSetupWriteTest, ParametersWithoutAKnownPlaceInTheDeviceAreNotOfferedAndNeverSent)
{
    CParaSet& set = Connect("derivate");
    ASSERT_LT(set.Table0Address, 0);
    ASSERT_NE(set.DerivateNode, nullptr);
    Click(set.DerivateNode);
    int shown = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            CPara* para = NodePara(node->child(i));
            if (para && para->Address <= -2000 && para->Address >= -2039) {
                ++shown;
                EXPECT_EQ(NodePicture(para->Node), ParaPictureReadOnly) << para->Name;
                if (para->Editor) {
                    EXPECT_FALSE(para->Editor->Combo->isEnabled()) << para->Name;
                }
            }
            walk(node->child(i));
        }
    };
    walk(set.DerivateNode);
    EXPECT_GE(shown, 8) << "the derivate's parameters show";
    // The user tries "Offset Empfänger" and "Faktor a": the boxes take no key.
    for (int address : {-2000, -2001}) {
        CPara* para = set.FindParaByAddress(address, set.DerivateNode);
        ASSERT_NE(para, nullptr) << address;
        const std::string before = GetNodeText(para->Node);
        if (para->Editor)
            UserEnters(*para, "7");
        EXPECT_EQ(GetNodeText(para->Node), before);
    }
    EXPECT_TRUE(set.ChangedAddresses.empty());
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());

    // A measuring condition is written, and it alone.
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    UserEnters(*kr, "120");
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    UserClick(part_->DEviceSetupButton_Write2Device);
    const std::vector<devsim::Frame> requests = sim_.Requests();
    const uint32_t code = devsim::SensorModel::BuiltInAccessCode;
    const std::vector<devsim::Bytes> expected = {
        {'n'}, {'V'}, {'s'}, // the device is the one the set was read from
        {0x0D, static_cast<uint8_t>(code >> 24), static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8),
         static_cast<uint8_t>(code)},
        {0xF4, static_cast<uint8_t>((set.BlockStart + 12) >> 8), static_cast<uint8_t>((set.BlockStart + 12) & 0xFF), 0x00,
         120},
        {'Q'}};
    ASSERT_EQ(requests.size(), expected.size()) << Memo();
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].dest, 0x10) << i;
        EXPECT_EQ(requests[i].payload, expected[i]) << i;
    }
    EXPECT_EQ(Memo().find("@0x0001"), std::string::npos) << Memo();
}

// A typed value is taken when its entry ends (Enter, or Tab to the next
// box), whole: a parameter whose dependents are rebuilt by each change
// takes the number typed, not its first key, and a value its word cannot
// hold is refused whole, the earlier value staying in the set, its file
// lines and the device.
TEST_F(DeviceSetupWriteTest, ATypedValueIsTakenWholeWhenTheEntryEndsAndOnlyWhenValid)
{
    const struct {
        const char* profile;
        int address;
        uint32_t mask;
        const char* typed;
        int bits; // the value's bits in its field; -1: refused
        Qt::Key end;
    } cases[] = {
        {"pqt720", -19, 0xFFFF, "1000", 1000, Qt::Key_Return}, // DAC value for 4 mA, dependents below it
        {"klab", -2016, 0xFF00, "42", 42, Qt::Key_Tab},        // an offset line's first point, dependents below it
        {"klab", -2016, 0x00FF, "-5", 0xFB, Qt::Key_Return},   // its shift, signed
        {"pqt720", 4, 0xFFFF, "70000", -1, Qt::Key_Return},    // Temperaturoffset: 16 bits
        {"kelmo640", 10, 0x00FF, "300", -1, Qt::Key_Return},   // Bus-ID, a list of 8 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.typed);
        CParaSet& set = Connect(c.profile);
        auto find = [&set, &c] {
            CPara* found = nullptr;
            std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
                for (int i = 0; i < node->childCount() && !found; ++i) {
                    if (CPara* p = NodePara(node->child(i)); p && p->Address == c.address && p->Mask == c.mask)
                        found = p;
                    walk(node->child(i));
                }
            };
            walk(set.RootNode);
            return found;
        };
        CPara* para = find();
        ASSERT_NE(para, nullptr);
        const std::string name = para->Name;
        const std::string caption = para->GetCaption();
        const std::string nodeBefore = GetNodeText(para->Node);
        std::string lineBefore = GetKeyValue(name, set.ParaLines);
        Click(para->Node);
        para = find();
        ASSERT_NE(para, nullptr);
        UserEnters(*para, c.typed, c.end);
        const bool writeOffered = part_->DEviceSetupButton_Write2Device->isEnabled();
        para = find();
        ASSERT_NE(para, nullptr);
        ASSERT_NE(para->Editor, nullptr);
        UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
        sim_.ClearRecord();
        part_->DEviceSetupButton_Write2DeviceClick(nullptr);
        const auto writes = WordWritesOnTheLine(sim_.Requests());
        if (c.bits < 0) {
            EXPECT_EQ(GetCaption(para->Editor->Label), caption + " " + Optionen->GetText(5887));
            EXPECT_EQ(GetNodeText(para->Node), nodeBefore);
            EXPECT_EQ(GetKeyValue(name, set.ParaLines), lineBefore);
            EXPECT_TRUE(set.ChangedAddresses.empty());
            EXPECT_FALSE(writeOffered) << "a refused entry offers no write";
            EXPECT_TRUE(writes.empty());
        } else {
            EXPECT_EQ(GetNodeText(para->Node), caption + c.typed);
            EXPECT_EQ(QStringToAnsi(para->Editor->Combo->currentText()), c.typed) << "the rebuilt editor";
            const int at = c.address <= -2000 ? set.Table0Address + 2 * (-2000 - c.address) : set.BlockEnd + c.address;
            ASSERT_EQ(writes.size(), 1u) << Memo();
            EXPECT_EQ(writes[0].first, at);
            EXPECT_EQ((writes[0].second & para->Mask) >> para->FirstBit, static_cast<uint32_t>(c.bits));
            EXPECT_EQ((DeviceWord(0x10, at) & para->Mask) >> para->FirstBit, static_cast<uint32_t>(c.bits));
        }
        part_->DeviceSetupButton_DeleteClick(nullptr);
    }
}

// An entry ended by a click elsewhere is taken before the click acts: typed
// into "DAC value for 4 mA" (whose dependents a change rebuilds) and left
// by a click on another node of the tree, the value is stored and the
// device gets it with the next write; left by a click on the write button,
// it is written by that click.
TEST_F(DeviceSetupWriteTest, AnEntryLeftByAClickOnTheTreeIsTakenBeforeTheClickActs)
{
    CParaSet& set = Connect("pqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    Click(set.CurrentCurveNode);
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    QCoreApplication::processEvents();
    CPara* dac = set.FindParaByAddress(-19, set.CurrentCurveNode);
    ASSERT_NE(dac, nullptr);
    ASSERT_NE(dac->Editor, nullptr);
    QComboBox* combo = dac->Editor->Combo;
    part_->DeviceSetupParaViewScroll->ensureWidgetVisible(combo);
    UserClick(combo->lineEdit());
    UserKey(combo, Qt::Key_A, Qt::ControlModifier);
    UserType(combo, "1000");
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    tree->scrollToItem(set.ConditionsNode);
    QCoreApplication::processEvents();
    const QRect node = tree->visualItemRect(set.ConditionsNode);
    UserClick(tree->viewport(), QPoint(node.left() + 8, node.center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(part_->ShownDeviceSetupNode, set.ConditionsNode);
    EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{static_cast<uint32_t>(-19)});
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    sim_.ClearRecord();
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    UserClick(part_->DEviceSetupButton_Write2Device);
    auto writes = WordWritesOnTheLine(sim_.Requests());
    ASSERT_EQ(writes.size(), 1u) << Memo();
    EXPECT_EQ(writes[0], std::make_pair(set.BlockEnd - 19, 1000));

    // Typed again and left by a click on the write button: written at once.
    Click(set.CurrentCurveNode);
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    dac = set.FindParaByAddress(-19, set.CurrentCurveNode);
    ASSERT_NE(dac, nullptr);
    ASSERT_NE(dac->Editor, nullptr);
    combo = dac->Editor->Combo;
    part_->DeviceSetupParaViewScroll->ensureWidgetVisible(combo);
    UserClick(combo->lineEdit());
    UserKey(combo, Qt::Key_A, Qt::ControlModifier);
    UserType(combo, "2000");
    sim_.ClearRecord();
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled()) << "offered while the entry is typed";
    UserClick(part_->DEviceSetupButton_Write2Device);
    writes = WordWritesOnTheLine(sim_.Requests());
    ASSERT_EQ(writes.size(), 1u) << Memo();
    EXPECT_EQ(writes[0], std::make_pair(set.BlockEnd - 19, 2000));
    EXPECT_TRUE(set.ChangedAddresses.empty());
}

// Values typed box after box, each box left by a click straight into the
// next, as a user goes down the HQT720's current measurement: the set point,
// "DAC value for 4 mA" (whose dependents its change builds anew) and "DAC
// range". The box clicked is taken whole by the click, its branch built anew
// once the click is done, and it keeps the keys for what the user types next;
// every value is taken.
TEST_F(DeviceSetupWriteTest, AClickFromOneParameterBoxStraightIntoTheNextTakesTheValueAndKeepsTheClickedBox)
{
    CParaSet& set = Connect("hqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    Click(set.CurrentCurveNode);
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    QCoreApplication::processEvents();
    QWidget* page = part_->DeviceSetupParaViewPage;
    const struct {
        int address;
        const char* typed;
    } boxes[] = {{-33, "700"}, {-19, "65535"}, {-17, "1000"}};
    for (const auto& box : boxes) {
        CPara* para = set.FindParaByAddress(box.address, set.CurrentCurveNode);
        ASSERT_NE(para, nullptr) << box.address;
        ASSERT_NE(para->Editor, nullptr) << box.address;
        QComboBox* combo = para->Editor->Combo;
        ASSERT_NE(combo->lineEdit(), nullptr) << box.address;
        part_->DeviceSetupParaViewScroll->ensureWidgetVisible(combo);
        QCoreApplication::processEvents();
        UserClick(combo->lineEdit());
        QCoreApplication::processEvents();
        // The keys go where the click put the focus, whatever was built anew.
        CPara* clicked = set.FindParaByAddress(box.address, set.CurrentCurveNode);
        ASSERT_NE(clicked, nullptr) << box.address;
        ASSERT_NE(clicked->Editor, nullptr) << box.address;
        ASSERT_EQ(QApplication::focusWidget(), clicked->Editor->Combo) << box.address;
        UserKey(page, Qt::Key_A, Qt::ControlModifier);
        UserType(page, box.typed);
    }
    UserKey(page, Qt::Key_Return);
    QCoreApplication::processEvents();
    for (const auto& box : boxes) {
        CPara* para = set.FindParaByAddress(box.address, set.CurrentCurveNode);
        ASSERT_NE(para, nullptr) << box.address;
        EXPECT_EQ(set.GetParaValue(box.address, para), box.typed) << box.address;
        EXPECT_NE(std::find(set.ChangedAddresses.begin(), set.ChangedAddresses.end(), static_cast<uint32_t>(box.address)),
                  set.ChangedAddresses.end())
            << box.address;
    }
}

// Every box of every branch of the HQT720, the text of another item of its
// list typed into it (the box takes that item as the focus leaves it), or
// its own text again, and left by a click straight into the next box of the
// branch: whatever the entry rebuilds, the box clicked is not destroyed
// under the click and has the keys.
TEST_F(DeviceSetupWriteTest, EveryParameterBoxLeftByAClickIntoTheNextKeepsTheClickedBox)
{
    CParaSet& set = Connect("hqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    // The parameter of a name in the branch shown, with its editor.
    std::function<CPara*(QTreeWidgetItem*, const std::string&)> find = [&](QTreeWidgetItem* node,
                                                                          const std::string& name) -> CPara* {
        for (int i = 0; i < node->childCount(); ++i) {
            CPara* para = NodePara(node->child(i));
            if (para && para->Name == name && para->Editor)
                return para;
            if (CPara* below = find(node->child(i), name))
                return below;
        }
        return nullptr;
    };
    std::function<void(QTreeWidgetItem*, std::vector<std::string>&)> typable = [&](QTreeWidgetItem* node,
                                                                                  std::vector<std::string>& names) {
        for (int i = 0; i < node->childCount(); ++i) {
            CPara* para = NodePara(node->child(i));
            if (para && para->Editor && para->Editor->Combo->lineEdit() && para->Editor->Combo->isEnabled())
                names.push_back(para->Name);
            typable(node->child(i), names);
        }
    };
    QWidget* page = part_->DeviceSetupParaViewPage;
    int walked = 0;
    for (QTreeWidgetItem* branch : {set.IdentificationNode, set.PortsNode, set.ConditionsNode, set.CurrentCurveNode,
                                    set.OffsetLinesNode, set.DerivateNode}) {
        if (!branch)
            continue;
        Click(branch);
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
        QCoreApplication::processEvents();
        QTreeWidgetItem* shown = part_->ShownDeviceSetupNode;
        ASSERT_NE(shown, nullptr);
        std::vector<std::string> names;
        typable(shown, names);
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            SCOPED_TRACE(names[i] + " -> " + names[i + 1]);
            CPara* left = find(part_->ShownDeviceSetupNode, names[i]);
            if (!left)
                continue; // gone with an earlier entry's rebuild
            QComboBox* box = left->Editor->Combo;
            QString text = box->currentText();
            for (int item = 0; item < box->count() && text == box->currentText(); ++item)
                text = box->itemText(item);
            part_->DeviceSetupParaViewScroll->ensureWidgetVisible(box);
            QCoreApplication::processEvents();
            UserClick(box->lineEdit());
            UserKey(page, Qt::Key_A, Qt::ControlModifier);
            UserTypeText(page, text);
            CPara* next = find(part_->ShownDeviceSetupNode, names[i + 1]);
            if (!next)
                continue;
            part_->DeviceSetupParaViewScroll->ensureWidgetVisible(next->Editor->Combo);
            QCoreApplication::processEvents();
            UserClick(next->Editor->Combo->lineEdit());
            QCoreApplication::processEvents();
            next = find(part_->ShownDeviceSetupNode, names[i + 1]);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), next->Editor->Combo);
            ++walked;
        }
    }
    EXPECT_GT(walked, 10);
}

// A value typed into a parameter whose dependents a change rebuilds ("DAC
// value for 4 mA") and left by one quick click on a write button, whose
// release reaches the program while the branch is rebuilt: the value is
// taken and that one click writes it, into the device or into the file,
// for a device's set and for the set of the file it saved, opened again.
TEST_F(DeviceSetupWriteTest, OneClickOnAWriteButtonWritesTheValueTypedIntoAParameterWithDependents)
{
    const struct {
        const char* what;
        bool fromFile;
        bool toDevice;
        int typed;
    } cases[] = {{"device set into the device", false, true, 100},
                 {"device set into its file", false, false, 200},
                 {"that file opened again, into the file", true, false, 300}};
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    Optionen->ProgPath = Tmp / "prog/";
    ForceDirectories(Optionen->ProgPath);
    std::string saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CParaSet& set = c.fromFile ? *OpenStored(saved) : Connect("pqt720");
        ASSERT_EQ(set.FromFile, c.fromFile);
        std::unique_ptr<QWidget> window = SheetsInOneWindow();
        Click(set.CurrentCurveNode);
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
        CPara* dac = set.FindParaByAddress(-19, set.CurrentCurveNode);
        ASSERT_NE(dac, nullptr);
        ASSERT_FALSE(dac->DependentLists.empty());
        UserEnters(*dac, std::to_string(c.typed), Qt::Key_unknown);
        QPushButton* button = c.toDevice ? part_->DEviceSetupButton_Write2Device : part_->DeviceSetupButton_Write2File;
        ASSERT_TRUE(button->isEnabled());
        if (set.HasCalibrationSet && set.CalibrationSetName.empty())
            dialogs_.AnswerFile(Tmp / "prog/PQT720_74565.hex");
        sim_.ClearRecord();
        UserQuickClick(button);
        if (c.toDevice) {
            const auto writes = WordWritesOnTheLine(sim_.Requests());
            ASSERT_EQ(writes.size(), 1u) << Memo();
            EXPECT_EQ(writes[0], std::make_pair(set.BlockEnd - 19, c.typed));
            EXPECT_FALSE(button->isEnabled());
        } else {
            TStringList written;
            ASSERT_TRUE(written.LoadFromFile(set.FilePath)) << Memo();
            EXPECT_EQ(GetKeyValue("Para_FI_DAC_MIN", written), std::to_string(c.typed));
            saved = set.FilePath;
        }
        dac = set.FindParaByAddress(-19, set.CurrentCurveNode);
        ASSERT_NE(dac, nullptr);
        EXPECT_EQ(GetNodeText(dac->Node), dac->GetCaption() + std::to_string(c.typed));
        answers_ = {{5876, PressRight}};
        part_->DeviceSetupButton_DeleteClick(nullptr);
        answers_.clear();
        asked_.clear();
    }
}

// A device's set saved into its files, another value typed into it, and the
// same file opened from the ">>" menu: the file's own set comes with the
// file's value, the device's set keeps its entry. The device's saves, three
// in a row with a change between, ask nothing and each reaches the file. Reopened once the device's set is gone, the file's set
// saves without a question too; and where two sets came to read one file
// (a device's set saved over the file of a set already open), a save of
// one is no other program's change for the other.
TEST_F(DeviceSetupWriteTest, AFileOpenedShowsTheFileNotADevicesSetSavedIntoItAndOwnSavesAskNothing)
{
    Optionen->ProgPath = Tmp / "prog/";
    ForceDirectories(Optionen->ProgPath);
    CParaSet& set = Connect("pqt720");
    asked_.clear();
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    // The user saves the set with a value typed, and the file holds it.
    auto saveWith = [this](CParaSet& into, const std::string& value) {
        Click(into.ConditionsNode);
        CPara* kr = into.FindParaByAddress(12, into.ConditionsNode);
        ASSERT_NE(kr, nullptr);
        UserEnters(*kr, value);
        UserClick(part_->DeviceSetupButton_Write2File);
        TStringList written;
        ASSERT_TRUE(written.LoadFromFile(into.FilePath)) << Memo();
        EXPECT_EQ(GetKeyValue("Para_TEMP_KR", written), value);
        EXPECT_NE(Memo().find(Optionen->GetText(5881)), std::string::npos) << Memo();
    };
    const std::string mkp = Tmp / "prog/PQT720_74565.mkp";
    dialogs_.AnswerFile(Tmp / "prog/PQT720_74565.hex");
    saveWith(set, "110");
    ASSERT_EQ(set.FilePath, mkp);

    // Another value typed into the device's set and not saved; the file
    // opened by ">>" shows the file: a node of its own under the computer,
    // its values, and no write into a device.
    QTreeWidgetItem* computer = part_->DeviceSetup_TreeView->topLevelItem(0);
    const int files = computer->childCount();
    CPara* deviceKr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(deviceKr, nullptr);
    Click(set.ConditionsNode);
    UserEnters(*deviceKr, "77");
    ASSERT_EQ(set.GetParaValue(12, deviceKr), "77");
    dialogs_.AnswerFile(mkp);
    ChooseFileDestination();
    ASSERT_EQ(computer->childCount(), files + 1) << "the file's own set";
    CParaSet* opened = part_->CurrentParaSet;
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, &set);
    EXPECT_TRUE(opened->FromFile);
    EXPECT_EQ(NodeParaSet(computer->child(files)), opened);
    EXPECT_EQ(GetNodeText(computer->child(files)), "PQT720_74565.mkp");
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), mkp);
    EXPECT_EQ(opened->GetParaValue(12, opened->FindParaByAddress(12, opened->ConditionsNode)), "110");
    QTreeWidgetItem* shown = part_->DeviceSetup_TreeView->currentItem();
    while (shown && shown->parent() != computer)
        shown = shown->parent();
    EXPECT_EQ(shown, opened->RootNode);
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isVisible() && part_->DEviceSetupButton_Write2Device->isEnabled());
    EXPECT_EQ(set.GetParaValue(12, deviceKr), "77") << "the device's set keeps its entry";
    part_->DeviceSetupButton_DeleteClick(nullptr);
    ASSERT_EQ(computer->childCount(), files);
    for (const char* value : {"120", "130", "140"})
        saveWith(set, value);
    EXPECT_TRUE(asked_.empty()) << asked_.front();

    // Reopened once the device's set is gone, and saved three times.
    answers_ = {{5876, PressRight}};
    part_->DeviceSetupButton_DeleteClick(nullptr);
    asked_.clear();
    dialogs_.AnswerFile(mkp);
    ChooseFileDestination();
    CParaSet* file = part_->CurrentParaSet;
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->FromFile);
    EXPECT_EQ(file->GetParaValue(12, file->FindParaByAddress(12, file->ConditionsNode)), "140");
    for (const char* value : {"150", "151", "152"})
        saveWith(*file, value);
    EXPECT_TRUE(asked_.empty());

    // The device's set read again and saved over that file, as the user
    // allows; then the file's set saves without a question.
    CParaSet& device = Connect("pqt720");
    asked_.clear();
    answers_ = {{5998, PressRight}};
    dialogs_.AnswerFile(Tmp / "prog/PQT720_74565.hex");
    saveWith(device, "160");
    EXPECT_EQ(asked_, std::vector<int>{5998}) << "the file is another set's";
    asked_.clear();
    ASSERT_EQ(NodeParaSet(computer->child(files)), file);
    part_->DeviceSetup_TreeView->setCurrentItem(file->RootNode);
    part_->DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
    saveWith(*file, "170");
    EXPECT_TRUE(asked_.empty());
}

// The filter's choice (hexadecimal, high byte) and its "number of values"
// (decimal, low byte) share one word and one line of the parameter file:
// the line holds the whole word as the device gets it, whichever of the two
// was edited last, and the file opened again shows both as chosen.
TEST_F(DeviceSetupWriteTest, TheFilterAndItsNumberOfValuesKeepTheirWordInTheFileInEitherOrder)
{
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    Optionen->ProgPath = Tmp / "prog/";
    ForceDirectories(Optionen->ProgPath);
    CParaSet& device = Connect("pqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    auto filterOf = [](CParaSet& set) -> CPara* {
        for (int i = 0; i < set.CurrentCurveNode->childCount(); ++i)
            if (CPara* p = NodePara(set.CurrentCurveNode->child(i)); p && p->Name == "Para_FI_FILTER")
                return p;
        return nullptr;
    };
    auto countOf = [&filterOf](CParaSet& set) -> CPara* {
        CPara* filter = filterOf(set);
        return filter && filter->Node->childCount() == 1 ? NodePara(filter->Node->child(0)) : nullptr;
    };
    // The user chooses the filter in its list, or types the number of values.
    auto chooseFilter = [&](CParaSet& set, const char* name) {
        CPara* filter = filterOf(set);
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(filter->Editor, nullptr);
        QComboBox* combo = filter->Editor->Combo;
        const int index = combo->findText(AnsiToQString(name));
        ASSERT_GT(index, combo->currentIndex());
        part_->DeviceSetupParaViewScroll->ensureWidgetVisible(combo);
        UserStepComboTo(combo, index);
        QCoreApplication::processEvents();
    };
    auto typeCount = [&](CParaSet& set, const char* count) {
        CPara* para = countOf(set);
        ASSERT_NE(para, nullptr);
        ASSERT_EQ(para->ValueType, ParaTypeDez);
        UserEnters(*para, count);
    };
    // The set saved, removed and its file opened again.
    auto saveAndReopen = [&](CParaSet& set, const std::string& line) -> CParaSet* {
        if (set.HasCalibrationSet && set.CalibrationSetName.empty())
            dialogs_.AnswerFile(Tmp / "prog/PQT720_74565.hex");
        UserClick(part_->DeviceSetupButton_Write2File);
        const std::string path = set.FilePath;
        TStringList written;
        EXPECT_TRUE(written.LoadFromFile(path)) << Memo();
        EXPECT_EQ(GetKeyValue("Para_FI_FILTER", written), line);
        answers_ = {{5876, PressRight}};
        part_->DeviceSetupButton_DeleteClick(nullptr);
        CParaSet* again = OpenStored(path);
        EXPECT_NE(again, nullptr);
        if (again)
            Click(again->CurrentCurveNode);
        return again;
    };
    auto shows = [&](CParaSet& set, const char* filter, const char* count) {
        CPara* f = filterOf(set);
        CPara* c = countOf(set);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(GetNodeText(f->Node), f->GetCaption() + filter);
        EXPECT_EQ(GetNodeText(c->Node), c->GetCaption() + count);
    };

    // The filter first, then the number of values: the device gets the
    // word 0x0105, and so does the file.
    Click(device.CurrentCurveNode);
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    chooseFilter(device, "Mittelwert");
    typeCount(device, "5");
    sim_.ClearRecord();
    UserClick(part_->DEviceSetupButton_Write2Device);
    const auto writes = WordWritesOnTheLine(sim_.Requests());
    ASSERT_EQ(writes.size(), 1u) << Memo();
    EXPECT_EQ(writes[0], std::make_pair(device.BlockEnd - 31, 0x0105));
    CParaSet* file = saveAndReopen(device, "105");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->FromFile);
    shows(*file, "Mittelwert", "5");

    // The number of values first, then the filter: the word 0x0207.
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    typeCount(*file, "7");
    chooseFilter(*file, "Median");
    file = saveAndReopen(*file, "207");
    ASSERT_NE(file, nullptr);
    shows(*file, "Median", "7");
}

// The curve header of the current measurement (no curve of the set chosen
// for measuring) keeps no unit: its unit shows read-only, a key typed there
// changes nothing and nothing is offered to write. A curve of the set takes
// its unit as typed.
TEST_F(DeviceSetupWriteTest, TheCurrentMeasurementsUnitIsReadOnlyAndACurvesUnitIsTaken)
{
    CParaSet& set = Connect("pqt720");
    ASSERT_EQ(set.GetActiveCurve(), 0);
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    ASSERT_NE(set.CalibrationSet, nullptr);
    ASSERT_GE(set.CalibrationSet->Curves.Count(), 1);
    const struct {
        const char* what;
        QTreeWidgetItem* branch;
        bool taken;
    } cases[] = {{"current measurement", set.CurrentCurveNode, false},
                 {"curve 1", set.CalibrationNode->child(set.SetParaNodeCount + 1), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Click(c.branch);
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
        CPara* unit = set.FindParaByAddress(-5, c.branch);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->Name, "Para_FI_UNIT");
        const std::string before = GetNodeText(unit->Node);
        EXPECT_EQ(NodePicture(unit->Node), c.taken ? ParaPictureEditable : ParaPictureReadOnly);
        ASSERT_NE(unit->Editor, nullptr);
        EXPECT_EQ(unit->Editor->Combo->isEnabled(), c.taken);
        UserEnters(*unit, "[%]");
        unit = set.FindParaByAddress(-5, c.branch);
        ASSERT_NE(unit, nullptr);
        if (c.taken) {
            EXPECT_EQ(GetNodeText(unit->Node), unit->GetCaption() + "[%]");
            EXPECT_EQ(set.CalibrationSet->Curve(0)->Unit, "[%]");
            EXPECT_TRUE(set.Modified);
        } else {
            EXPECT_EQ(GetNodeText(unit->Node), before);
            EXPECT_TRUE(set.ChangedAddresses.empty());
            EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());
        }
    }
}

// The node of the measuring curve names the curve chosen at once, as the
// editor and the calibration nodes do.
TEST_F(DeviceSetupEditTest, TheMeasuringCurveNodeNamesTheCurveChosen)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    ASSERT_NE(set.StoffPara, nullptr);
    const std::string caption = set.StoffPara->GetCaption();
    EXPECT_EQ(GetNodeText(set.StoffPara->Node), caption + "Kalk");
    Click(set.StoffPara->Node);
    ASSERT_NE(set.StoffPara->Editor, nullptr);
    QComboBox* combo = set.StoffPara->Editor->Combo;
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    combo->window()->show();
    combo->window()->activateWindow();
    QCoreApplication::processEvents();
    UserClick(combo->lineEdit());
    UserKey(combo, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(set.GetActiveCurve(), 3);
    ASSERT_NE(set.StoffPara, nullptr);
    EXPECT_EQ(GetNodeText(set.StoffPara->Node), caption + "Gips");
}

// The device answers with another identification (another firmware) while
// its set holds changes: the user is asked before they are dropped; "No"
// keeps the set with its changes.
TEST_F(DeviceSetupWriteTest, AnotherIdentificationAsksBeforeUnsavedChangesAreDropped)
{
    CParaSet& set = Connect("pqt720");
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    UserEnters(*kr, "120");
    ASSERT_FALSE(set.ChangedAddresses.empty());
    Install(0x10, "derivate");
    asked_.clear();
    // The user clicks the device's node and then "Auslesen von ...".
    QWidget* chooser = part_->PageDeviceSetupChoose;
    chooser->resize(300, 600);
    chooser->show();
    chooser->activateWindow();
    QCoreApplication::processEvents();
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    auto readTheDevice = [&] {
        QTreeWidgetItem* device = tree->topLevelItem(1);
        ASSERT_NE(device, nullptr);
        tree->scrollToItem(device);
        const QRect node = tree->visualItemRect(device);
        UserClick(tree->viewport(), QPoint(node.left() + 8, node.center().y()));
        ASSERT_EQ(GetTag(part_->Label_lastDeviceSetupDestination), 0) << "the device is the destination";
        UserClick(part_->Button_DeviceSetupConnect);
        QCoreApplication::processEvents();
    };

    answers_ = {{5876, PressLeft}};
    readTheDevice();
    EXPECT_EQ(asked_, std::vector<int>{5876});
    ASSERT_EQ(part_->CurrentParaSet, &set) << "kept";
    EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{12});
    EXPECT_EQ(set.DerivateName, "");

    asked_.clear();
    answers_ = {{5876, PressRight}};
    readTheDevice();
    EXPECT_EQ(asked_, std::vector<int>{5876});
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    EXPECT_EQ(part_->CurrentParaSet->DerivateName, "ZPF1");
    EXPECT_TRUE(part_->CurrentParaSet->ChangedAddresses.empty());
}

// Outside device setup a destination chosen from the menu starts the page
// again with an empty tree: a set with changes written nowhere is asked
// about first, and "No" keeps it with its changes.
TEST_F(DeviceSetupEditTest, StartingThePageAgainAsksBeforeUnsavedChangesAreDropped)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk", "Gips"}, 2);
    Click(set.ConditionsNode);
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    UserEnters(*kr, "150");
    ASSERT_EQ(set.ChangedAddresses, std::vector<uint32_t>{12});
    QTreeWidgetItem* root = set.RootNode;
    // The user goes back to the start and chooses the parameter-file
    // destination from the ">>" menu, then cancels the file dialog.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "kept");
        mode_ = 0;
        asked_.clear();
        answers_ = {{5876, drop ? PressRight : PressLeft}};
        dialogs_.AnswerCancel();
        ChooseFileDestination();
        EXPECT_EQ(asked_, std::vector<int>{5876});
        QTreeWidgetItem* computer = part_->DeviceSetup_TreeView->topLevelItem(0);
        ASSERT_NE(computer, nullptr);
        const bool held = computer->indexOfChild(root) >= 0;
        EXPECT_EQ(held, !drop);
        if (held) {
            EXPECT_EQ(NodeParaSet(root), &set);
            EXPECT_EQ(set.ChangedAddresses, std::vector<uint32_t>{12});
        }
    }
}

// Every editor's caption stands whole above its box, in both languages:
// the box begins below the caption's line, and no caption or box of
// another editor lies over it, also where a parameter's dependents stand
// to its right.
TEST_F(DeviceSetupWriteTest, EditorCaptionsStandWholeAboveTheirBoxes)
{
    for (int language : {CTexts::German, CTexts::English}) {
        SwitchLanguage(*part_, language);
        for (const char* profile : {"klab", "hqt720"}) {
            SCOPED_TRACE(std::string(profile) + (language == CTexts::German ? " German" : " English"));
            CParaSet& set = Connect(profile);
            std::vector<QTreeWidgetItem*> branches;
            for (int i = 0; i < set.RootNode->childCount(); ++i)
                branches.push_back(set.RootNode->child(i));
            if (set.CalibrationNode && set.CalibrationNode->childCount() > set.SetParaNodeCount + 1)
                branches.push_back(set.CalibrationNode->child(set.SetParaNodeCount + 1));
            for (QTreeWidgetItem* branch : branches) {
                Click(branch);
                std::vector<CInputValue*> editors;
                std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
                    for (int i = 0; i < node->childCount(); ++i) {
                        if (CPara* para = NodePara(node->child(i)); para && para->Editor)
                            editors.push_back(para->Editor.get());
                        walk(node->child(i));
                    }
                };
                walk(branch);
                for (CInputValue* editor : editors) {
                    const std::string text = QStringToAnsi(editor->Label->text());
                    const QRect caption = editor->Label->geometry();
                    const QFontMetrics metrics(editor->Label->font());
                    EXPECT_GE(caption.width(), metrics.horizontalAdvance(editor->Label->text())) << text;
                    EXPECT_GE(caption.height(), metrics.height()) << text;
                    EXPECT_GT(editor->Combo->geometry().top(), caption.bottom()) << text << ": its box covers it";
                    for (CInputValue* other : editors)
                        if (other != editor) {
                            EXPECT_FALSE(caption.intersects(other->Label->geometry()))
                                << text << " under " << QStringToAnsi(other->Label->text());
                            EXPECT_FALSE(caption.intersects(other->Combo->geometry()))
                                << text << " under the box of " << QStringToAnsi(other->Label->text());
                        }
                }
            }
            part_->DeviceSetupButton_DeleteClick(nullptr);
        }
    }
}

// The probe buttons' row below the memo, from the default window's width
// down to a narrow one, in both languages: every caption reads whole and
// every control lies within the row, none over another.
TEST_F(DeviceSetupEditTest, TheProbeButtonsCaptionsReadWholeInANarrowRow)
{
    CParaSet& set = OpenFile("beton", {"Beton", "Kalk"}, 1);
    Click(set.CalibrationNode);
    QWidget* sheet = part_->PageDevSetupControl;
    QWidget* panel = part_->DeviceSetup_ProbeButtonsPanel;
    for (int language : {CTexts::German, CTexts::English}) {
        SwitchLanguage(*part_, language);
        EXPECT_EQ(GetCaption(part_->CurveGenerator->ProbeSet_CreateProbe), Optionen->GetText(5904));
        for (int width : {1024, 946, 800, 640}) {
            SCOPED_TRACE(std::to_string(width) + (language == CTexts::German ? " German" : " English"));
            sheet->resize(width, 240);
            sheet->show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(panel->isVisible());
            for (const std::string& cut : CutTexts(panel))
                ADD_FAILURE() << cut;
            std::vector<QWidget*> controls;
            for (QObject* child : panel->children())
                if (auto* control = qobject_cast<QWidget*>(child); control && control->isVisible())
                    controls.push_back(control);
            EXPECT_EQ(controls.size(), 6u);
            for (QWidget* control : controls) {
                const std::string name = control->objectName().toStdString();
                EXPECT_TRUE(panel->rect().contains(control->geometry())) << name;
                EXPECT_TRUE(sheet->rect().contains(QRect(panel->mapTo(sheet, control->pos()), control->size())))
                    << name;
                for (QWidget* other : controls)
                    if (other != control) {
                        EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                            << name << " over " << other->objectName().toStdString();
                    }
            }
        }
    }
}

// "Sensor zurücksetzen" right after reading a handheld, whose set has no
// current-measurement node: the click resets the device or asks for a manual
// reset; once the last set is removed, it is no longer offered.
TEST_F(DeviceSetupWriteTest, TheSensorResetActsOnTheSetReadAndGoesWithTheLastSet)
{
    CParaSet& set = Connect("kelmo640");
    ASSERT_EQ(set.CurrentCurveNode, nullptr);
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    QPushButton* reset = part_->Button_SensorReset;
    ASSERT_TRUE(reset->isVisible());
    const size_t before = sim_.Requests().size();
    dialogs_.Clear();
    UserClick(reset);
    // Setting 12 with the word of the curve selected for measuring, which
    // the device holds at 18 bytes into its parameter block.
    const std::vector<devsim::Frame> requests = sim_.Requests();
    ASSERT_GT(requests.size(), before) << "nothing went out";
    const std::vector<uint8_t>& last = requests.back().payload;
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[0], 'M');
    EXPECT_EQ(last[1], 12);
    EXPECT_EQ(last[2] << 8 | last[3], DeviceWord(0x10, set.BlockStart + 18));
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    UserClick(tree->viewport(), tree->visualItemRect(set.RootNode).center());
    UserClick(part_->DeviceSetupButton_Delete);
    ASSERT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_FALSE(reset->isVisible());
}

// "Sensor zurücksetzen" whose answer the line loses (the sensor took the
// reset) or spoils: the reset goes out again and is done, and the user is
// not asked to reset the sensor by hand.
TEST_F(DeviceSetupWriteTest, ASensorResetWhoseAnswerIsLostGoesOutAgain)
{
    Connect("kelmo640");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    for (const devsim::Reaction::Kind kind : {devsim::Reaction::Silent, devsim::Reaction::BadCrc}) {
        SCOPED_TRACE(kind);
        sim_.ClearRecord();
        dialogs_.Clear();
        sim_.ReactTo({'M'}, devsim::Reaction::Of(kind));
        UserClick(part_->Button_SensorReset);
        EXPECT_EQ(Probed('M').size(), 2u);
        for (const DialogRecord& asked : dialogs_.Asked())
            EXPECT_NE(asked.Text, Optionen->GetText(5898));
    }
}

// "Probe hinzufügen" pressed by Space again and again, as a keyboard user
// adds the probes of a set: each press adds one probe, the button keeps the
// focus through the refresh its press starts (which greys the probe buttons
// for a moment), and no key reaches "Sensor zurücksetzen" beside it: the
// device gets no reset.
TEST_F(DeviceSetupWriteTest, SpaceOnAddProbeAddsAProbeEachTimeAndNeverResetsTheSensor)
{
    CParaSet& set = Connect("hqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    Click(set.CalibrationNode);
    CCurveGeneratorPage& page = *part_->CurveGenerator;
    ASSERT_EQ(part_->DeviceSetupViewPages->currentWidget(), part_->DeviceSetupCurveGeneratorPage);
    page.NewCurve_Divisor->setCurrentIndex(1);
    page.NewCurve_From->setText("0");
    page.NewCurve_To->setText("40");
    ProbeSetHeader header;
    header.name = "Beton";
    header.heaterSetPoint = 45.0;
    header.sweepsPerProbe = 1;
    header.frequencies = SweepGrid(3000, 3500);
    set.AdoptProbeSet(CreateProbeSet(header));
    page.refresh_NewCurveControls(nullptr);
    QPushButton* add = page.ProbeSet_CreateProbe;
    ASSERT_TRUE(add->isEnabled());
    ASSERT_TRUE(part_->Button_SensorReset->isVisible());
    ASSERT_TRUE(part_->Button_SensorReset->isEnabled());
    FocusOn(add);
    ASSERT_EQ(QApplication::focusWidget(), add);
    sim_.ClearRecord();
    for (size_t probes = 1; probes <= 4; ++probes) {
        UserKey(add, Qt::Key_Space);
        QCoreApplication::processEvents();
        ASSERT_NE(set.ProbeSet, nullptr);
        EXPECT_EQ(set.ProbeSet->Layers.size(), probes);
        EXPECT_EQ(QApplication::focusWidget(), add) << "after probe " << probes;
    }
    EXPECT_TRUE(Probed('M').empty()) << "the sensor was reset";
}

// A click on the tree's empty space chooses no set: "Sensor zurücksetzen"
// is no longer offered, and choosing the set again brings it back.
TEST_F(DeviceSetupWriteTest, TheSensorResetGoesWithAClickBesideEveryNode)
{
    CParaSet& set = Connect("kelmo640");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    QPushButton* reset = part_->Button_SensorReset;
    ASSERT_TRUE(reset->isVisible());
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    tree->resize(tree->width(), 600);
    const QPoint empty(5, tree->viewport()->height() - 5);
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    UserClick(tree->viewport(), empty);
    ASSERT_EQ(part_->CurrentParaSet, nullptr);
    EXPECT_FALSE(reset->isVisible());
    UserClick(tree->viewport(), tree->visualItemRect(set.RootNode).center());
    EXPECT_TRUE(reset->isVisible());
}

// The control sheet in its panel, from a wide panel down to a narrow one
// beside a wide tree, on the parameter, curve and generator pages: every
// button lies clear of every other as far as it shows.
TEST_F(DeviceSetupWriteTest, TheControlSheetsButtonsShowClearOfEachOtherInANarrowPanel)
{
    CParaSet& set = Connect("pqt720");
    part_->ModeEntered(4);
    QWidget* sheet = part_->PageDevSetupControl;
    QWidget panel;
    sheet->setParent(&panel);
    // The part of a control that shows: cut by each of its parents.
    auto shown = [&panel](QWidget* control) {
        QRect area(control->mapTo(&panel, QPoint(0, 0)), control->size());
        for (QWidget* w = control->parentWidget(); w && w != &panel; w = w->parentWidget())
            area &= QRect(w->mapTo(&panel, QPoint(0, 0)), w->size());
        return area & panel.rect();
    };
    panel.show();
    for (QTreeWidgetItem* node : {set.ConditionsNode, set.CurrentCurveNode, set.CalibrationNode}) {
        Click(node);
        for (int width = 1000; width >= 320; width -= 40) {
            SCOPED_TRACE(GetNodeText(node) + " " + std::to_string(width));
            panel.resize(width, 200);
            sheet->setGeometry(panel.rect());
            sheet->show();
            ASSERT_TRUE(part_->Button_SensorReset->isVisible());
            std::vector<QAbstractButton*> buttons;
            std::vector<QRect> places;
            // The rows settle in a few passes (wrapped probe buttons make
            // their panel higher): until a pass moves nothing.
            for (int pass = 0; pass < 100; ++pass) {
                QCoreApplication::processEvents();
                std::vector<QAbstractButton*> now;
                std::vector<QRect> at;
                for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
                    if (button->isVisible() && !shown(button).isEmpty()) {
                        now.push_back(button);
                        at.push_back(shown(button));
                    }
                if (pass > 0 && now == buttons && at == places)
                    break;
                buttons = now;
                places = at;
            }
            for (QAbstractButton* button : buttons)
                for (QAbstractButton* other : buttons)
                    if (other != button) {
                        EXPECT_FALSE(shown(button).intersects(shown(other)))
                            << button->objectName().toStdString() << " over " << other->objectName().toStdString();
                    }
        }
    }
    sheet->hide();
    sheet->setParent(nullptr);
}

// A branch with wide editors scrolled sideways, then another node chosen:
// its page starts at the left again. "in Datei schreiben" naming the ".hex"
// shows that name at the node of the set's file name.
TEST_F(DeviceSetupWriteTest, AnotherNodeShowsItsEditorsFromTheLeftAndASaveNamesTheSetsFile)
{
    CParaSet& set = Connect("hqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    QScrollBar* sideways = part_->DeviceSetupParaViewScroll->horizontalScrollBar();
    QTreeWidgetItem* wide = nullptr;
    for (int i = 0; i < set.RootNode->childCount() && !wide; ++i) {
        QTreeWidgetItem* branch = set.RootNode->child(i);
        tree->scrollToItem(branch);
        QCoreApplication::processEvents();
        UserClick(tree->viewport(), tree->visualItemRect(branch).center());
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
        QCoreApplication::processEvents();
        if (sideways->maximum() > 0)
            wide = branch;
    }
    ASSERT_NE(wide, nullptr) << "a branch wider than the page";
    // A click into the bar's trough right of its handle.
    UserClick(sideways, QPoint(sideways->width() - sideways->height() - 2, sideways->height() / 2));
    ASSERT_GT(sideways->value(), 0);
    QTreeWidgetItem* next = set.IdentificationNode != wide ? set.IdentificationNode : set.ConditionsNode;
    tree->scrollToItem(next);
    QCoreApplication::processEvents();
    UserClick(tree->viewport(), tree->visualItemRect(next).center());
    part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
    QCoreApplication::processEvents();
    EXPECT_EQ(sideways->value(), 0);

    tree->scrollToItem(set.ConditionsNode);
    QCoreApplication::processEvents();
    UserClick(tree->viewport(), tree->visualItemRect(set.ConditionsNode).center());
    CPara* kr = set.FindParaByAddress(12, set.ConditionsNode);
    ASSERT_NE(kr, nullptr);
    UserEnters(*kr, "120");
    Optionen->ProgPath = Tmp / "prog/";
    set.CalibrationSetName.clear();
    dialogs_.AnswerFile(Tmp / "chosen.hex");
    UserClick(part_->DeviceSetupButton_Write2File);
    ASSERT_TRUE(FileExists(Tmp / "chosen.hex"));
    CPara* name = set.FindParaByAddress(-1007);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name->Node, nullptr);
    EXPECT_EQ(GetNodeText(name->Node), name->GetCaption() + "chosen");
}

// A sensor read in English, then the language switched to German: the
// tree's nodes, every editor's caption and every choice on the parameter
// page turn German at once, and stay so when a node is chosen again.
TEST_F(DeviceSetupWriteTest, DeviceSetupsNodesCaptionsAndChoicesFollowALanguageSwitch)
{
    SwitchLanguage(*part_, CTexts::English);
    CParaSet& set = Connect("hqt720");
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    UserClick(tree->viewport(), tree->visualItemRect(set.ConditionsNode).center());
    ASSERT_EQ(part_->ShownDeviceSetupNode, set.ConditionsNode);
    // What a parameter's caption and choices are in the language of now.
    auto check = [&](const std::string& when) {
        SCOPED_TRACE(when);
        for (const auto& [node, id] : {std::pair {set.IdentificationNode, 5821}, std::pair {set.PortsNode, 5822},
                                       std::pair {set.ConditionsNode, 5831}, std::pair {set.CalibrationNode, 5824}})
            EXPECT_EQ(GetNodeText(node), Optionen->GetText(id));
        EXPECT_EQ(GetNodeText(set.CurrentCurveNode).rfind(Optionen->GetText(5823), 0), 0u);
        int editors = 0;
        std::vector<QTreeWidgetItem*> pending {set.RootNode};
        while (!pending.empty()) {
            QTreeWidgetItem* node = pending.back();
            pending.pop_back();
            for (int i = 0; i < node->childCount(); ++i)
                pending.push_back(node->child(i));
            CPara* para = NodePara(node);
            if (!para)
                continue;
            const std::string caption = para->GetCaption();
            EXPECT_EQ(GetNodeText(node).rfind(caption, 0), 0u) << GetNodeText(node) << " / " << caption;
            if (!para->Editor)
                continue;
            ++editors;
            EXPECT_EQ(GetCaption(para->Editor->Label), caption);
            if (para->OptionListId < 1 || (para->OptionKind != ParaOptionsPairs && para->OptionKind != ParaOptionsPlain))
                continue;
            TStringList list;
            SplitString(Optionen->GetText(para->OptionListId), '#', list);
            QComboBox* combo = para->Editor->Combo;
            const int step = para->OptionKind == ParaOptionsPairs ? 2 : 1;
            for (int i = 0; i < combo->count() && i * step < list.Count(); ++i)
                EXPECT_EQ(QStringToAnsi(combo->itemText(i)), list[i * step]) << caption;
        }
        EXPECT_GT(editors, 0);
    };
    check("English");
    SwitchLanguage(*part_, CTexts::German);
    check("switched");
    UserClick(tree->viewport(), tree->visualItemRect(set.IdentificationNode).center());
    UserClick(tree->viewport(), tree->visualItemRect(set.ConditionsNode).center());
    ASSERT_EQ(part_->ShownDeviceSetupNode, set.ConditionsNode);
    check("chosen again");
}

} // namespace
