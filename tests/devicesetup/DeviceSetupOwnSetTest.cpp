// What the user typed reaches the set, device and screen it was meant for:
// a set is written only into the device it was read from, whichever device
// the port reaches now; the editors shown and the write buttons belong to
// the set the tree shows; the label names the device read last.
#include "devicesetup/DeviceIdentity.h"
#include "tests/devicesetup/DeviceSetupPageFixture.h"

#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/SetupTreeNodes.h"
#include "devicesetup/SweepSimulation.h"
#include "modules/BasisDefs.h"

#include <QTabBar>

namespace {

// Two ports, COM11 and COM12, each with a simulated line; the page's user
// reads, edits and writes with clicks and keys through the window system.
class DeviceSetupOwnDeviceTest : public DeviceSetupWriteTest {
protected:
    void SetUp() override
    {
        DeviceSetupWriteTest::SetUp();
        ASSERT_TRUE(other_.Ok());
        ::setenv("KELMO_COM_MAP", ("COM11=" + sim_.SlavePath() + ";COM12=" + other_.SlavePath()).c_str(), 1);
        clock_.TimeOutWhenServed(other_, port_);
        UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
        window_ = SheetsInOneWindow();
    }
    void TearDown() override
    {
        window_.reset();
        DeviceSetupWriteTest::TearDown();
    }
    static void InstallOn(devsim::DeviceSimulator& sim, uint8_t id, const char* profileName)
    {
        devsim::SensorProfile profile;
        ASSERT_TRUE(devsim::FindSensorProfile(profileName, profile));
        devsim::InstallSensorProfile(sim, id, profile);
    }
    // The device of a description read with "Auslesen von ...", the port
    // chosen when it is closed.
    CParaSet* UserReads(const std::string& description, int port = 11)
    {
        SetCaption(part_->Label_lastDeviceSetupDestination, description);
        SetTag(part_->Label_lastDeviceSetupDestination, 0);
        answers_ = {ChoosePort(port)};
        UserClick(part_->Button_DeviceSetupConnect);
        QCoreApplication::processEvents();
        return part_->CurrentParaSet;
    }
    // "COM-Port schließen" from the computer node's menu.
    void UserClosesThePort()
    {
        UserClicksNode(part_->DeviceSetup_TreeView->topLevelItem(0), Qt::RightButton);
        QMenu* menu = part_->DeviceSetupCalibCurveMoveMenu;
        ASSERT_TRUE(menu->isVisible());
        UserClick(menu, menu->actionGeometry(part_->DeviceSetupCloseCOMPort).center());
        QCoreApplication::processEvents();
        ASSERT_FALSE(port_.Connected);
    }
    // The parameter of a caption below node (the set's branch when null).
    static CPara* ParaOfCaption(const CParaSet& set, int captionId, QTreeWidgetItem* below = nullptr)
    {
        std::vector<QTreeWidgetItem*> pending {below ? below : set.RootNode};
        while (!pending.empty()) {
            QTreeWidgetItem* node = pending.back();
            pending.pop_back();
            if (CPara* para = NodePara(node); para && para->CaptionId == captionId)
                return para;
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.push_back(node->child(i));
        }
        return nullptr;
    }
    // The user clicks the parameter's node and enters text into its editor.
    void UserEntersAt(CPara& para, const std::string& text)
    {
        UserClicksNode(para.Node);
        ASSERT_NE(para.Editor, nullptr) << para.Name;
        UserEnters(para, text);
    }
    // The command bytes and destinations a line carried.
    static std::vector<std::pair<uint8_t, uint8_t>> Commands(const devsim::DeviceSimulator& sim)
    {
        std::vector<std::pair<uint8_t, uint8_t>> commands;
        for (const devsim::Frame& frame : sim.Requests())
            if (!frame.payload.empty())
                commands.emplace_back(frame.dest, frame.payload[0]);
        return commands;
    }
    static uint16_t DeviceWordOn(devsim::DeviceSimulator& sim, uint8_t id, int address)
    {
        uint16_t value = 0;
        sim.Configure(id, [&](devsim::SimDevice& d) { value = d.sensor.Word(static_cast<size_t>(address)); });
        return value;
    }
    static std::vector<std::pair<uint8_t, uint8_t>> Identity(uint8_t id)
    {
        return {{id, 'n'}, {id, 'V'}, {id, 's'}};
    }

    devsim::DeviceSimulator other_;
    std::unique_ptr<QWidget> window_;
};

constexpr int SetPointCaption = 13052; // "Solltemperatur [0,1°C]:", the curve header's word at block end - 33

// The PQT720 read on COM11, then the KLab on COM12: the PQT720's set,
// changed and written, reaches neither device. Only the questions for its
// identity go out, the memo names the device the port reaches now, and the
// change stays. The sensor reset of that set is refused the same way. With
// the port on COM11 again, the write goes into the PQT720.
TEST_F(DeviceSetupOwnDeviceTest, ASetIsWrittenOnlyIntoTheDeviceItWasReadFrom)
{
    Install(0x10, "pqt720");
    InstallOn(other_, 0x10, "klab");
    CParaSet* pqt = UserReads("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 0", 11);
    ASSERT_NE(pqt, nullptr);
    ASSERT_EQ(pqt->DeviceType, "PQT720");
    const std::string pqtNode = GetNodeText(pqt->RootNode);
    UserClosesThePort();
    CParaSet* klab = UserReads("KLab @ 9600 baud ID(hex): 10 S-Nr.: 0", 12);
    ASSERT_NE(klab, nullptr);
    ASSERT_EQ(klab->DeviceType, "KLab");
    const uint16_t klabWord = DeviceWordOn(other_, 0x10, klab->BlockEnd - 33);

    CPara* setPoint = ParaOfCaption(*pqt, SetPointCaption, pqt->CurrentCurveNode);
    ASSERT_NE(setPoint, nullptr);
    UserEntersAt(*setPoint, "123");
    ASSERT_EQ(part_->CurrentParaSet, pqt);
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    sim_.ClearRecord();
    other_.ClearRecord();
    UserClick(part_->DEviceSetupButton_Write2Device);
    EXPECT_EQ(Commands(other_), Identity(0x10)) << "nothing but the questions for its identity";
    EXPECT_TRUE(sim_.Requests().empty());
    EXPECT_EQ(DeviceWordOn(other_, 0x10, klab->BlockEnd - 33), klabWord);
    const std::string told = Optionen->GetText(6257) + pqtNode + Optionen->GetText(6258)
                             + "COM12: KLab @ 9600 baud ID(hex): 10 S-Nr.: 74565";
    EXPECT_EQ(Memo(), told);
    EXPECT_EQ(pqt->ChangedAddresses, std::vector<uint32_t>{static_cast<uint32_t>(-33)});

    // The sensor reset of the PQT720's set says the same and sends nothing.
    other_.ClearRecord();
    dialogs_.Clear();
    ASSERT_TRUE(part_->Button_SensorReset->isVisible());
    UserClick(part_->Button_SensorReset);
    EXPECT_EQ(Commands(other_), Identity(0x10));
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, told);

    // Nor does the measurement simulation start on the KLab with the
    // PQT720's settings.
    part_->ModeEntered(4);
    ASSERT_NE(pqt->CalibrationNode, nullptr);
    UserClicksNode(pqt->CalibrationNode->child(pqt->SetParaNodeCount + 1));
    QTabBar* tabs = part_->DeviceSetupViewPages->tabBar();
    UserClick(tabs, tabs->tabRect(part_->DeviceSetupViewPages->indexOf(part_->DeviceSetupCurveViewPage)).center());
    ASSERT_TRUE(part_->DeviceSetup_SimulationButton->isEnabled());
    other_.ClearRecord();
    dialogs_.Clear();
    UserClick(part_->DeviceSetup_SimulationButton);
    EXPECT_FALSE(part_->Simulation->Running());
    EXPECT_EQ(Commands(other_), Identity(0x10));
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, told);

    // Back on COM11 the PQT720 answers as read: the set is chosen again,
    // change and all, and written into it.
    UserClosesThePort();
    UserClicksNode(pqt->RootNode);
    ASSERT_EQ(UserReads(GetCaption(part_->Label_lastDeviceSetupDestination), 11), pqt);
    ASSERT_EQ(pqt->ChangedAddresses.size(), 1u);
    UserClicksNode(setPoint->Node);
    sim_.ClearRecord();
    UserClick(part_->DEviceSetupButton_Write2Device);
    const std::vector<devsim::Frame> requests = sim_.Requests();
    ASSERT_GE(requests.size(), 6u) << Memo();
    const uint32_t code = devsim::SensorModel::BuiltInAccessCode;
    const std::vector<devsim::Bytes> expected = {
        {'n'}, {'V'}, {'s'},
        {0x0D, static_cast<uint8_t>(code >> 24), static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8),
         static_cast<uint8_t>(code)},
        {0xF4, static_cast<uint8_t>((pqt->BlockEnd - 33) >> 8), static_cast<uint8_t>(pqt->BlockEnd - 33), 0x00, 0x7B},
        {'Q'}};
    ASSERT_EQ(requests.size(), expected.size()) << Memo();
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].dest, 0x10) << i;
        EXPECT_EQ(requests[i].payload, expected[i]) << i;
    }
    EXPECT_EQ(DeviceWord(0x10, pqt->BlockEnd - 33), 123);
    EXPECT_TRUE(pqt->ChangedAddresses.empty());
}

// With the port closed, a device's set offers no measurement simulation on
// its curve page, and its write says that the port is closed: nothing goes
// out, the change stays for the port opened again.
TEST_F(DeviceSetupOwnDeviceTest, WithThePortClosedADevicesSetSaysWhyNothingReachesTheDevice)
{
    Install(0x10, "pqt720");
    CParaSet* pqt = UserReads("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 0", 11);
    ASSERT_NE(pqt, nullptr);
    part_->ModeEntered(4);
    ASSERT_NE(pqt->CalibrationNode, nullptr);
    QTreeWidgetItem* curve = pqt->CalibrationNode->child(pqt->SetParaNodeCount + 1);
    QTabBar* tabs = part_->DeviceSetupViewPages->tabBar();
    auto userShowsTheCurvePage = [&] {
        UserClicksNode(curve);
        UserClick(tabs, tabs->tabRect(part_->DeviceSetupViewPages->indexOf(part_->DeviceSetupCurveViewPage)).center());
    };
    userShowsTheCurvePage();
    EXPECT_TRUE(part_->DeviceSetup_SimulationButton->isEnabled()) << "offered while the port is open";

    CPara* setPoint = ParaOfCaption(*pqt, SetPointCaption, pqt->CurrentCurveNode);
    ASSERT_NE(setPoint, nullptr);
    UserEntersAt(*setPoint, "123");
    UserClosesThePort();
    EXPECT_FALSE(part_->DeviceSetup_GroupBoxSimulation->isVisible()) << "withdrawn as the port closes";
    userShowsTheCurvePage();
    EXPECT_FALSE(part_->DeviceSetup_SimulationButton->isVisible());
    EXPECT_FALSE(part_->DeviceSetup_SimulationButton->isEnabled());
    // Nor is it offered again when the window comes back to device setup.
    part_->ModeEntered(4);
    EXPECT_FALSE(part_->DeviceSetup_GroupBoxSimulation->isVisible());

    UserClicksNode(setPoint->Node);
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled()) << "the change is still to write";
    sim_.ClearRecord();
    dialogs_.Clear();
    UserClick(part_->DEviceSetupButton_Write2Device);
    EXPECT_EQ(Memo(), PortClosedText());
    EXPECT_TRUE(sim_.Requests().empty());
    EXPECT_EQ(pqt->ChangedAddresses, std::vector<uint32_t>{static_cast<uint32_t>(-33)});
    EXPECT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
}

// A bus of a PQT720 (id 10) and a KLab (id 12), both read: the PQT720's
// set goes to id 10, though the KLab was addressed last; a device that no
// longer answers at a set's id is told, and nothing goes out but the
// question.
TEST_F(DeviceSetupOwnDeviceTest, OnABusEachSetIsWrittenAtItsOwnId)
{
    Install(0x10, "pqt720");
    Install(0x12, "klab");
    CParaSet* pqt = UserReads("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 0");
    ASSERT_NE(pqt, nullptr);
    CParaSet* klab = UserReads("KLab @ 9600 baud ID(hex): 12 S-Nr.: 0");
    ASSERT_NE(klab, nullptr);
    const uint16_t klabWord = DeviceWord(0x12, klab->BlockEnd - 33);
    CPara* setPoint = ParaOfCaption(*pqt, SetPointCaption, pqt->CurrentCurveNode);
    ASSERT_NE(setPoint, nullptr);
    UserEntersAt(*setPoint, "123");
    sim_.ClearRecord();
    UserClick(part_->DEviceSetupButton_Write2Device);
    for (const auto& [id, command] : Commands(sim_))
        EXPECT_EQ(id, 0x10) << "command " << command;
    EXPECT_EQ(DeviceWord(0x10, pqt->BlockEnd - 33), 123);
    EXPECT_EQ(DeviceWord(0x12, klab->BlockEnd - 33), klabWord);

    // The PQT720 taken off the bus: at its id nothing answers, however
    // often it is asked.
    UserEntersAt(*setPoint, "124");
    sim_.RemoveDevice(0x10);
    sim_.ClearRecord();
    UserClick(part_->DEviceSetupButton_Write2Device);
    EXPECT_EQ(Commands(sim_), (std::vector<std::pair<uint8_t, uint8_t>>(CComPortQEL2::LineAttempts, {0x10, 'n'})));
    EXPECT_EQ(Memo().rfind(Optionen->GetText(6257) + GetNodeText(pqt->RootNode) + Optionen->GetText(6258)
                               + Optionen->GetText(6259) + " (COM11: ID(hex): 10)",
                           0),
              0u)
        << Memo();
    EXPECT_EQ(DeviceWord(0x12, klab->BlockEnd - 33), klabWord);
}

// A set's word that could not be read and its identification are read when
// shown: from the set's own device only. With the port on another port's
// KLab, the PQT720's branch asks only who answers, reads nothing and the
// memo names the device the port reaches; on a bus where the KLab was read
// last, the PQT720's values come from the PQT720's id.
TEST_F(DeviceSetupOwnDeviceTest, ValuesReadWhenShownComeOnlyFromTheSetsOwnDevice)
{
    devsim::SensorProfile profile;
    ASSERT_TRUE(devsim::FindSensorProfile("pqt720", profile));
    const int setPointAddress = profile.block.end - 33;
    auto unreadable = [&](devsim::DeviceSimulator& sim, uint8_t id, bool on) {
        sim.Configure(id, [&](devsim::SimDevice& d) {
            if (on)
                d.sensor.unreadableWords.insert(static_cast<uint16_t>(setPointAddress));
            else
                d.sensor.unreadableWords.clear();
        });
    };
    auto setPoint = [&](devsim::DeviceSimulator& sim, uint8_t id, uint16_t value) {
        sim.Configure(id, [&](devsim::SimDevice& d) {
            d.sensor.memory[static_cast<size_t>(setPointAddress)] = static_cast<uint8_t>(value);
            d.sensor.memory[static_cast<size_t>(setPointAddress) + 1] = static_cast<uint8_t>(value >> 8);
        });
    };
    // The values the editors of a group show, by caption.
    auto shown = [](CParaSet& set, QTreeWidgetItem* group, int caption) {
        CPara* para = ParaOfCaption(set, caption, group);
        return para && para->Editor ? QStringToAnsi(para->Editor->Combo->currentText()) : std::string("-");
    };
    constexpr int HardwareVersionCaption = 11010; // "Hardwareversion:"

    // Two ports: the PQT720 on COM11, whose set point could not be read,
    // then the KLab on COM12.
    Install(0x10, "pqt720");
    InstallOn(other_, 0x10, "klab");
    setPoint(sim_, 0x10, 450);
    setPoint(other_, 0x10, 777);
    unreadable(sim_, 0x10, true);
    CParaSet* pqt = UserReads("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 0", 11);
    ASSERT_NE(pqt, nullptr);
    UserClosesThePort();
    ASSERT_NE(UserReads("KLab @ 9600 baud ID(hex): 10 S-Nr.: 0", 12), nullptr);
    const std::string told = Optionen->GetText(6257) + GetNodeText(pqt->RootNode) + Optionen->GetText(6258)
                             + "COM12: KLab @ 9600 baud ID(hex): 10 S-Nr.: 74565";
    for (QTreeWidgetItem* group : {pqt->CurrentCurveNode, pqt->IdentificationNode}) {
        ASSERT_NE(group, nullptr);
        SCOPED_TRACE(GetNodeText(group));
        other_.ClearRecord();
        UserClicksNode(group);
        EXPECT_EQ(Commands(other_), Identity(0x10)) << "nothing but the questions for its identity";
        EXPECT_NE(Memo().find(told), std::string::npos) << Memo();
    }
    EXPECT_NE(shown(*pqt, pqt->IdentificationNode, HardwareVersionCaption).rfind("KLab", 0), 0u);
    UserClicksNode(pqt->CurrentCurveNode);
    EXPECT_NE(shown(*pqt, pqt->CurrentCurveNode, SetPointCaption), "777");

    // Nor does the KLab sweep for the range of the PQT720's new probe set.
    UserClicksNode(pqt->CalibrationNode);
    QTabBar* tabs = part_->DeviceSetupViewPages->tabBar();
    UserClick(tabs, tabs->tabRect(part_->DeviceSetupViewPages->indexOf(part_->DeviceSetupCurveGeneratorPage)).center());
    CCurveGeneratorPage& generator = *part_->CurveGenerator;
    ASSERT_TRUE(generator.NewCurve_From->isVisible());
    for (const auto& [input, text] : {std::pair {generator.NewCurve_From, "0"}, std::pair {generator.NewCurve_To, "20"}}) {
        UserClick(input);
        UserKey(input, Qt::Key_A, Qt::ControlModifier);
        UserType(input, text);
    }
    UserStepComboTo(generator.NewCurve_Divisor, 0);
    ASSERT_TRUE(generator.ProbeSet_CreateProbe->isEnabled());
    auto first = [](TControlBox& box) {
        box.AuswahlInput->setCurrentIndex(0);
        box.Button_Middle->click();
    };
    // The range found is taken once the search lets the user confirm it.
    std::function<void(TControlBox&)> confirm = [this, &confirm](TControlBox& box) {
        if (box.Button_Middle->isEnabled())
            box.Button_Middle->click();
        else
            answers_.push_front({5992, confirm});
    };
    answers_ = {{5976, [](TControlBox& box) { box.Button_Middle->click(); }}, {5912, first}, {6000, first},
                {5989, [](TControlBox& box) {
                     box.CheckBoxes[3]->setChecked(true); // the search
                     box.Button_Middle->click();
                 }},
                {5992, confirm}};
    other_.ClearRecord();
    dialogs_.Clear();
    UserClick(generator.ProbeSet_CreateProbe);
    EXPECT_EQ(pqt->ProbeSet, nullptr);
    EXPECT_EQ(Commands(other_), Identity(0x10));
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, told);
    ASSERT_EQ(answers_.size(), 1u) << "the range is not asked for";
    answers_.clear();
    UserClosesThePort();

    // A bus of the PQT720 (id 10) and the KLab (id 12), the KLab read last.
    Install(0x12, "klab");
    setPoint(sim_, 0x12, 777);
    ASSERT_EQ(UserReads("PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 0", 11), pqt);
    ASSERT_NE(UserReads("KLab @ 9600 baud ID(hex): 12 S-Nr.: 0", 11), nullptr);
    unreadable(sim_, 0x10, false);
    sim_.ClearRecord();
    UserClicksNode(pqt->CurrentCurveNode);
    EXPECT_EQ(shown(*pqt, pqt->CurrentCurveNode, SetPointCaption), "450");
    UserClicksNode(pqt->IdentificationNode);
    EXPECT_EQ(shown(*pqt, pqt->IdentificationNode, HardwareVersionCaption).rfind("PQT720", 0), 0u);
    for (const auto& [id, command] : Commands(sim_))
        EXPECT_EQ(id, 0x10) << "command " << command;
}

// The device behind the port replaced and read again: the label above the
// tree names the device read, as its node does.
TEST_F(DeviceSetupOwnDeviceTest, TheLabelNamesTheDeviceReadLast)
{
    Install(0x10, "pqt720");
    ASSERT_NE(UserReads("X @ 9600 baud ID(hex): 10 S-Nr.: 0"), nullptr);
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), "PQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    Install(0x10, "hqt720");
    UserClick(part_->DeviceSetupButton_ReadNew);
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    ASSERT_EQ(part_->CurrentParaSet->DeviceType, "HQT720");
    EXPECT_EQ(GetNodeText(part_->CurrentParaSet->RootNode), "HQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565");
    EXPECT_EQ(GetCaption(part_->Label_lastDeviceSetupDestination), GetNodeText(part_->CurrentParaSet->RootNode));
}

// A value entered and written, then Optionen -> Sprache: the tree shows, in
// either language, the value that is in the set, the one its editor holds
// and the write sent; a choice among options shows the option chosen.
TEST_F(DeviceSetupOwnDeviceTest, AfterALanguageSwitchTheTreeShowsTheValueInTheSet)
{
    struct Case {
        const char* profile;
        int caption;
        const char* typed; // null: the next option is chosen with the keys
    };
    const Case cases[] = {{"pqt720", SetPointCaption, "300"},
                          {"kelmo640", 14111, "5"},   // "Messzyklen:"
                          {"kelmo640", 14121, "80"},  // "Farbgrenze % max.:"
                          {"klab", 11017, nullptr},   // "Ausgabeformat am Bus:"
                          {"klab", 12033, nullptr}};  // "Bus-ID:"
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.caption));
        SwitchLanguage(*part_, CTexts::German);
        Install(0x10, c.profile);
        CParaSet* set = UserReads("X @ 9600 baud ID(hex): 10 S-Nr.: 0");
        ASSERT_NE(set, nullptr);
        CPara* para = ParaOfCaption(*set, c.caption, c.caption == SetPointCaption ? set->CurrentCurveNode : nullptr);
        ASSERT_NE(para, nullptr);
        if (c.typed) {
            UserEntersAt(*para, c.typed);
        } else {
            UserClicksNode(para->Node);
            ASSERT_NE(para->Editor, nullptr);
            QComboBox* combo = para->Editor->Combo;
            ASSERT_GE(combo->count(), 2);
            UserStepComboTo(combo, combo->currentIndex() + 1 < combo->count() ? combo->currentIndex() + 1 : 0);
        }
        ASSERT_FALSE(set->ChangedAddresses.empty());
        const std::string shown = GetNodeText(para->Node);
        ASSERT_EQ(shown.rfind(para->GetCaption(), 0), 0u) << shown;
        const std::string value = shown.substr(para->GetCaption().size());
        if (c.typed) {
            EXPECT_EQ(value, c.typed);
        }
        UserClick(part_->DEviceSetupButton_Write2Device);
        ASSERT_TRUE(set->ChangedAddresses.empty()) << Memo();
        for (const int language : {CTexts::English, CTexts::German}) {
            SwitchLanguage(*part_, language);
            const std::string node = GetNodeText(para->Node);
            EXPECT_EQ(node.rfind(para->GetCaption(), 0), 0u) << node;
            if (c.typed) {
                EXPECT_EQ(node, para->GetCaption() + c.typed);
            } else {
                ASSERT_NE(para->Editor, nullptr);
                EXPECT_EQ(node, para->GetCaption() + QStringToAnsi(para->Editor->Combo->currentText()));
                EXPECT_EQ(node.back() == '?', false) << node;
            }
        }
        // The set holds what the device holds now: read again, it shows so.
        if (c.typed) {
            UserClick(part_->DeviceSetupButton_ReadNew);
            CPara* again = ParaOfCaption(*part_->CurrentParaSet, c.caption,
                                         c.caption == SetPointCaption ? part_->CurrentParaSet->CurrentCurveNode : nullptr);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(GetNodeText(again->Node), again->GetCaption() + c.typed);
        }
    }
}

// A KLab's parameter file is open with the editors of its current
// measurement; a search finds a Kelmo640, whose node the user clicks: it
// is read and chosen, and the file set's editors go with the file set. The
// write buttons stay off (the Kelmo640's set has no change). Typed into the
// file set's editor once its node is chosen again, a value goes into the
// file set and, saved, into its file.
TEST_F(DeviceSetupOwnDeviceTest, TheEditorsShownBelongToTheSetTheTreeShows)
{
    CCalibrationSet calibration;
    calibration.AddCurve(DistinctCurve(1, "%", 3))->Name = "Sand";
    TStringList hex;
    calibration.WriteToLines(hex, 0x0400);
    ASSERT_TRUE(hex.SaveToFile(Tmp / "KLab_74565.hex"));
    const std::string file = Tmp / "KLab_74565.mkp";
    WriteTestFile(file, "KLab 1.4.1 2.1 1.4.1U\r\nPara_SNR=74565\r\nPara_CAL_SET_NAME=KLab_74565\r\n"
                        "Para_CAL_SET_COUNT=1\r\nPara_STOFF=0\r\nPara_FI_SOLLTEMP=123\r\n");
    dialogs_.AnswerFile(file);
    ChooseDestination(5810);
    CParaSet* fromFile = part_->CurrentParaSet;
    ASSERT_NE(fromFile, nullptr);
    ASSERT_TRUE(fromFile->FromFile);
    CPara* setPoint = ParaOfCaption(*fromFile, SetPointCaption, fromFile->CurrentCurveNode);
    ASSERT_NE(setPoint, nullptr);
    ASSERT_NE(setPoint->Editor, nullptr) << "the current measurement's editors show";

    Install(0x10, "kelmo640");
    answers_ = {{5815, PressLeft}, ChoosePort(11)};
    ChooseDestination(5806);
    ASSERT_TRUE(answers_.empty());
    QTreeWidget* tree = part_->DeviceSetup_TreeView;
    QTreeWidgetItem* found = nullptr;
    for (int i = 1; i < tree->topLevelItemCount(); ++i)
        if (GetNodeText(tree->topLevelItem(i)).rfind("Kelmo640 @", 0) == 0)
            found = tree->topLevelItem(i);
    ASSERT_NE(found, nullptr);
    UserClicksNode(found);
    CParaSet* device = NodeParaSet(found);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(part_->CurrentParaSet, device);
    EXPECT_EQ(setPoint->Editor, nullptr) << "the file set's editors went";
    for (QComboBox* box : part_->DeviceSetupParaViewPage->findChildren<QComboBox*>())
        EXPECT_FALSE(box->isVisible()) << QStringToAnsi(box->currentText());
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());
    EXPECT_FALSE(part_->DeviceSetupButton_Write2File->isEnabled());

    UserEntersAt(*setPoint, "222");
    ASSERT_EQ(part_->CurrentParaSet, fromFile);
    EXPECT_EQ(fromFile->ChangedAddresses, std::vector<uint32_t>{static_cast<uint32_t>(-33)});
    EXPECT_TRUE(device->ChangedAddresses.empty());
    EXPECT_FALSE(part_->DEviceSetupButton_Write2Device->isEnabled());
    ASSERT_TRUE(part_->DeviceSetupButton_Write2File->isEnabled());
    UserClick(part_->DeviceSetupButton_Write2File);
    TStringList saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    EXPECT_EQ(GetKeyValue("Para_FI_SOLLTEMP", saved), "222") << saved.Text() << Memo();
    // In the other language the node shows the value saved as well.
    SwitchLanguage(*part_, CTexts::English);
    EXPECT_EQ(GetNodeText(setPoint->Node), setPoint->GetCaption() + "222");
}

} // namespace
