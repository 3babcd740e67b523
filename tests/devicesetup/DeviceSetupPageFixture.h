#pragma once
// The device-setup page against simulated devices behind COM names: the
// page with its prompt-box answers and its mode host, the simulated bus
// behind COM11, and the user's ways of connecting, choosing, typing and
// writing that the page's tests share.
#include "app/Texts.h"
#include "device/ComPortQEL2.h"
#include "device/ServiceAccess.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeSet.h"
#include "modules/CControlBoxForm.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/device/PortTestClock.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "tests/support/UserInput.h"
#include "tools/SensorProfiles.h"
#include "views/InputValue.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers the prompt box: each answer waits for a question of its title.
struct PromptAnswer {
    int titleId;
    std::function<void(TControlBox&)> act;
};

inline void PressLeft(TControlBox& box)
{
    box.Button_Left->click();
}

inline void PressRight(TControlBox& box)
{
    box.Button_Right->click();
}

class DeviceSetupPageTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WriteNormalIni("", "[devicesetup]\r\nserviceaccesscode=" + std::to_string(devsim::SensorModel::BuiltInAccessCode)
                               + "\r\nshowonlychangable=0\r\n");
        settings_ = Construct();
        ASSERT_TRUE(settings_->Ready);
        Optionen = settings_.get();
        Optionen->UserLevel = 3;
        ASSERT_TRUE(sim_.Ok());
        ::setenv("KELMO_COM_MAP", ("COM11=" + sim_.SlavePath()).c_str(), 1);
        // The clock stands still while an answer is on its way; a request
        // the device leaves unanswered times out at once.
        clock_.TimeOutWhenServed(sim_, port_);
        box_ = std::make_unique<TControlBox>();
        ControlBox = box_.get();
        part_ = std::make_unique<CDeviceSetupPart>(host_);
        part_->MainPort = &port_;
        part_->Start();
        answerer_.setInterval(2);
        QObject::connect(&answerer_, &QTimer::timeout, [this] { Answer(); });
        answerer_.start();
    }
    void TearDown() override
    {
        EXPECT_TRUE(unexpected_.empty()) << unexpected_.front();
        answerer_.stop();
        part_.reset();
        port_.Disconnect();
        clock_.EndWatches();
        ControlBox = nullptr;
        box_.reset();
        ::unsetenv("KELMO_COM_MAP");
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }
    void Answer()
    {
        if (!box_->isVisible()) {
            unansweredTicks_ = 0;
            return;
        }
        const std::string title = QStringToAnsi(box_->windowTitle());
        if (answers_.empty() || title != Optionen->GetText(answers_.front().titleId)) {
            // A question nobody expected is cancelled after a while, and
            // noted, so that a test fails instead of waiting for ever.
            if (box_->Button_Right->isVisible() && ++unansweredTicks_ > 500) {
                unexpected_.push_back(title);
                unansweredTicks_ = 0;
                box_->Button_Right->click();
            }
            return;
        }
        unansweredTicks_ = 0;
        asked_.push_back(answers_.front().titleId);
        const PromptAnswer answer = answers_.front();
        answers_.pop_front();
        answer.act(*box_);
    }
    // The port choice picks COM number port.
    PromptAnswer ChoosePort(int port = 11)
    {
        return {5814, [port](TControlBox& box) {
                    for (int i = 0; i < box.AuswahlInput->count(); ++i)
                        if (box.AuswahlInput->itemText(i).endsWith(QString("COM%1").arg(port)))
                            box.AuswahlInput->setCurrentIndex(i);
                    box.Button_Left->click();
                }};
    }
    void Install(uint8_t id, const char* profileName)
    {
        devsim::SensorProfile profile;
        ASSERT_TRUE(devsim::FindSensorProfile(profileName, profile));
        devsim::InstallSensorProfile(sim_, id, profile);
    }
    // Connects to the device of a description, as a click on its node would.
    void ConnectTo(const std::string& description)
    {
        SetCaption(part_->Label_lastDeviceSetupDestination, description);
        SetTag(part_->Label_lastDeviceSetupDestination, 0);
        part_->Button_DeviceSetupConnectClick(nullptr);
    }
    // Opens a destination stored in the settings through the connect button's handler.
    CParaSet* OpenStored(const std::string& destination)
    {
        Optionen->LastConnectedDevice = destination;
        part_->ResetDeviceSetupPage();
        part_->Button_DeviceSetupConnectClick(nullptr);
        return part_->CurrentParaSet;
    }
    std::string Memo() const { return QStringToAnsi(part_->DeviceSetup_InfoMemo->toPlainText()); }
    // The ids of the requests of a command, once count of them arrived or
    // the simulator has served the last request the port sent.
    std::vector<uint8_t> ProbedIds(char command, size_t count = 0) const
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Probed(command).size() < count && !PortTestClock::SimulatorServed(sim_, port_) && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Probed(command);
    }
    std::vector<uint8_t> Probed(char command) const
    {
        std::vector<uint8_t> ids;
        for (const devsim::Frame& frame : sim_.Requests())
            if (!frame.payload.empty() && frame.payload[0] == static_cast<uint8_t>(command))
                ids.push_back(frame.dest);
        return ids;
    }
    std::vector<devsim::SensorModel::MemoryWrite> Writes(uint8_t id)
    {
        std::vector<devsim::SensorModel::MemoryWrite> writes;
        sim_.Configure(id, [&writes](devsim::SimDevice& d) { writes = d.sensor.writes; });
        return writes;
    }
    uint16_t DeviceWord(uint8_t id, int address)
    {
        uint16_t value = 0;
        sim_.Configure(id, [&](devsim::SimDevice& d) { value = d.sensor.Word(static_cast<size_t>(address)); });
        return value;
    }
    // Selects a node as a click would and shows its branch.
    void Click(QTreeWidgetItem* node)
    {
        part_->DeviceSetup_TreeView->setCurrentItem(node);
        part_->DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
    }
    void Type(CPara& para, const std::string& text)
    {
        ASSERT_NE(para.Editor, nullptr) << para.Name;
        QComboBox* combo = para.Editor->Combo;
        combo->setEditText(AnsiToQString(text));
        part_->ParameterChange(combo);
        // What the change rebuilds runs after the event that made it.
        QCoreApplication::processEvents();
    }
    // Types text into the editor as keys and ends the entry with Enter:
    // the text there is replaced.
    void KeyIn(CPara& para, const std::string& text)
    {
        ASSERT_NE(para.Editor, nullptr) << para.Name;
        QLineEdit* line = para.Editor->Combo->lineEdit();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        for (char c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(line, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(line, &enter);
        QCoreApplication::processEvents();
    }
    // The user clicks into the parameter's box on the shown page, selects
    // its text, types text key by key through the window system and ends
    // the entry with the key end (Enter; Tab leaves the box; Qt::Key_unknown
    // leaves the entry open for what the user does next).
    void UserEnters(CPara& para, const std::string& text, Qt::Key end = Qt::Key_Return)
    {
        ASSERT_NE(para.Editor, nullptr) << para.Name;
        QComboBox* combo = para.Editor->Combo;
        part_->DeviceSetupViewPages->setCurrentWidget(part_->DeviceSetupParaViewPageSheet);
        QWidget* window = combo->window();
        window->resize(1024, 768);
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        part_->DeviceSetupParaViewScroll->ensureWidgetVisible(combo);
        QCoreApplication::processEvents();
        ASSERT_NE(combo->lineEdit(), nullptr);
        UserClick(combo->lineEdit());
        UserKey(combo, Qt::Key_A, Qt::ControlModifier);
        UserType(combo, text);
        if (end != Qt::Key_unknown)
            UserKey(combo, end);
        QCoreApplication::processEvents();
    }
    // The user clicks a node of the tree (its branch unfolded and scrolled
    // to first, as the user does).
    void UserClicksNode(QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton)
    {
        for (QTreeWidgetItem* above = node->parent(); above; above = above->parent())
            above->setExpanded(true);
        QTreeWidget* tree = part_->DeviceSetup_TreeView;
        tree->scrollToItem(node);
        QCoreApplication::processEvents();
        // Near the start of its text: a long caption's row reaches past
        // the tree's right edge.
        const QRect row = tree->visualItemRect(node);
        UserClick(tree->viewport(), QPoint(row.left() + 8, row.center().y()), button);
        QCoreApplication::processEvents();
    }
    // The user chooses the parameter-file destination from the ">>" menu,
    // which opens the file dialog (answered by the test) at once.
    void ChooseFileDestination() { ChooseDestination(5810); }
    // The user chooses the destination of a text id (5806 the search, 5810
    // a parameter file) from the ">>" menu, which acts on it at once.
    void ChooseDestination(int textId)
    {
        QWidget* window = part_->Button_DeviceSetupClose->window();
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        UserClick(part_->Button_DeviceSetupClose);
        QMenu* menu = part_->DeviceSetupDestinationsMenu;
        QAction* chosen = nullptr;
        for (QAction* item : menu->actions())
            if (GetTag(item) == textId)
                chosen = item;
        ASSERT_NE(chosen, nullptr) << textId;
        ASSERT_TRUE(menu->isVisible());
        UserClick(menu, menu->actionGeometry(chosen).center());
        QCoreApplication::processEvents();
    }
    void Choose(CPara& para, int index)
    {
        ASSERT_NE(para.Editor, nullptr) << para.Name;
        para.Editor->Combo->setCurrentIndex(index);
        part_->ParameterChange(para.Editor->Combo);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<COptionen> settings_;
    devsim::DeviceSimulator sim_;
    PortTestClock clock_;
    CComPortQEL2 port_;
    std::unique_ptr<TControlBox> box_;
    // The main window's mode as the part sets and reads it.
    struct ModeHost : CModeHost {
        explicit ModeHost(int& mode) : Mode(mode) {}
        int WindowMode() const override { return Mode; }
        void EnterMode(int mode) override { Mode = mode; }
        int& Mode;
    };
    int mode_ = 0;
    ModeHost host_ {mode_};
    std::unique_ptr<CDeviceSetupPart> part_;
    ScopedDialogScript dialogs_;
    QTimer answerer_;
    std::deque<PromptAnswer> answers_;
    std::vector<int> asked_;
    std::vector<std::string> unexpected_;
    int unansweredTicks_ = 0;
};

// Writing into a simulated sensor.
class DeviceSetupWriteTest : public DeviceSetupPageTest {
protected:
    // prepare changes the simulated device before the set is read.
    CParaSet& Connect(const char* profile, const std::function<void(devsim::SimDevice&)>& prepare = nullptr)
    {
        Install(0x10, profile);
        if (prepare)
            sim_.Configure(0x10, prepare);
        answers_ = {ChoosePort()};
        ConnectTo("X @ 9600 baud ID(hex): 10 S-Nr.: 0");
        EXPECT_NE(part_->CurrentParaSet, nullptr);
        sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.writes.clear(); });
        return *part_->CurrentParaSet;
    }
    void UseAccessCode(const std::string& code)
    {
        Optionen->SettingsStore->WriteString(ServiceAccessSection, ServiceAccessKey, code);
    }
    // Opens the curve generator of set's calibration set, with the window of
    // button shown too, and types an empty curve from 0 to 20 named "Lehm"
    // as the user does; the curve is not added yet.
    CCurveGeneratorPage& TypeEmptyCurve(CParaSet& set, QWidget* button)
    {
        Click(set.CalibrationNode);
        CCurveGeneratorPage& page = *part_->CurveGenerator;
        for (QWidget* shown : {page.window(), page.NewCurve_AddToCalibSet->window(), button->window()}) {
            shown->resize(1200, 900);
            shown->show();
        }
        QCoreApplication::processEvents();
        for (const auto& [edit, text] : {std::pair {page.NewCurve_From, "0"}, std::pair {page.NewCurve_To, "20"}}) {
            UserClick(edit);
            UserKey(edit, Qt::Key_A, Qt::ControlModifier);
            UserType(edit, text);
        }
        UserClick(page.NewCurve_Name);
        UserType(page.NewCurve_Name, "Lehm");
        return page;
    }
    // A parameter file's set of one curve, opened beside the device's set.
    CParaSet* OpenOneCurveFile(const std::string& name, const std::string& curve)
    {
        CCalibrationSet calibration;
        calibration.AddCurve(DistinctCurve(1, "%", 3))->Name = curve;
        TStringList hex;
        calibration.WriteToLines(hex, 0x0400);
        EXPECT_TRUE(hex.SaveToFile(Tmp / (name + ".hex")));
        WriteTestFile(Tmp / (name + ".mkp"),
                      "HQT720 1.4.0 2.1 1.4.0\r\nPara_CAL_SET_NAME=" + name + "\r\nPara_CAL_SET_COUNT=1\r\n");
        return OpenStored(Tmp / (name + ".mkp"));
    }
    // Drops the first curve of from onto the calibration node of to.
    void DropFirstCurve(CParaSet& from, CParaSet& to)
    {
        QTreeWidgetItem* dragged = from.CalibrationNode->child(from.SetParaNodeCount + 1);
        part_->DeviceSetup_TreeView->setCurrentItem(dragged);
        part_->DeviceSetup_TreeViewDragDrop(part_->DeviceSetup_TreeView, to.CalibrationNode, dragged);
    }
    // The page's sheets in one window, as the main window holds them; they
    // leave it again with the window.
    class SheetsWindow : public QWidget {
    public:
        explicit SheetsWindow(CDeviceSetupPart& part)
            : sheets_ {part.PageDeviceSetupChoose, part.PageDeviceSetupVisualisation, part.PageDevSetupControl}
        {
            auto* row = new QHBoxLayout(this);
            for (QWidget* sheet : sheets_)
                row->addWidget(sheet);
            resize(1024, 768);
            show();
            activateWindow();
            QCoreApplication::processEvents();
        }
        ~SheetsWindow() override
        {
            for (QWidget* sheet : sheets_)
                sheet->setParent(nullptr);
        }

    private:
        std::vector<QWidget*> sheets_;
    };
    std::unique_ptr<QWidget> SheetsInOneWindow() { return std::make_unique<SheetsWindow>(*part_); }
    // The files a set saved, copied into a folder of their own: opened from
    // there, they make a set of their own beside the set that saved them.
    std::string CopyOfSavedFiles(const CParaSet& set)
    {
        const std::string folder = Tmp / "copy/";
        EXPECT_TRUE(ForceDirectories(folder));
        for (const std::string& file : {set.FilePath, ExtractFilePath(set.FilePath) + set.CalibrationSetName + ".hex"})
            EXPECT_TRUE(CopyFile(file, folder + ExtractFileName(file), false)) << file;
        return folder + ExtractFileName(set.FilePath);
    }
    // A sensor read whose head has a probe in front and a heater that
    // follows its setting.
    CParaSet& ConnectSensorWithProbe()
    {
        return Connect("hqt720", [](devsim::SimDevice& d) {
            d.sensor.probe = devsim::ProbeResonance {};
            d.sensor.heaterFollowsSetting = true;
        });
    }
    // The curve generator of set's calibration node with divisor 10 and the
    // range 0 to `to`, a probe set of one sweep a probe at 45 degrees over
    // the grid low to high, and a probe of each moisture measured in turn,
    // its moisture its reference value.
    CCurveGeneratorPage& MeasureProbes(CParaSet& set, const char* to, int low, int high,
                                       std::initializer_list<double> moistures)
    {
        Click(set.CalibrationNode);
        CCurveGeneratorPage& page = *part_->CurveGenerator;
        EXPECT_EQ(page.CurrentParaSet, &set);
        page.NewCurve_Divisor->setCurrentIndex(1);
        page.NewCurve_From->setText("0");
        page.NewCurve_To->setText(to);
        ProbeSetHeader header;
        header.name = "Beton";
        header.heaterSetPoint = 45.0;
        header.sweepsPerProbe = 1;
        header.frequencies = SweepGrid(low, high);
        set.AdoptProbeSet(CreateProbeSet(header));
        page.refresh_NewCurveControls(nullptr);
        for (double value : moistures) {
            sim_.Configure(0x10, [value](devsim::SimDevice& d) { d.sensor.probe->probeValue = value; });
            EXPECT_TRUE(page.ProbeSet_CreateProbe->isEnabled());
            page.ProbeSet_CreateProbe->click();
            page.ProbeSet_ProbeMeasurement->click();
            set.ProbeSet->ZRuler.back() = static_cast<int>(value * 1000);
        }
        return page;
    }
    char LastCommand() const
    {
        const std::vector<devsim::Frame> requests = sim_.Requests();
        return requests.empty() || requests.back().payload.empty() ? 0 : static_cast<char>(requests.back().payload[0]);
    }
};

// The language switch as the main window runs it.
inline void SwitchLanguage(CDeviceSetupPart& part, int language)
{
    Optionen->Language = language;
    for (QWidget* sheet : {part.PageDeviceSetupChoose, part.PageDevSetupControl, part.PageDeviceSetupVisualisation})
        Optionen->LocaliseControls(sheet);
    part.LanguageChanged();
}

} // namespace
