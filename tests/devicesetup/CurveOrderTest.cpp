// Moving and deleting the curves of a parameter set, with the curve selected
// for measuring kept on the same curve and listed for the next device write,
// and the sensor reset over a simulated sensor.
#include "app/Texts.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/CurveOrder.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/DialogScript.h"
#include "tools/DeviceSimulator.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the user and the window: it keeps what the curve functions ask, show and enable,
// and answers questions with answerRight, where true means the right button. In the deletion
// prompt that is the button that deletes.
class RecordingOrderHost : public CurveOrderHost {
public:
    bool AskTwoButtons(const std::string& t, const std::string& m, const std::string& l,
                       const std::string& r) override
    {
        title = t;
        message = m;
        left = l;
        right = r;
        ++questions;
        return answerRight;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void EnableWriteButtons(bool device) override { writeDevice = device; ++writeEnables; }
    void RebuildCalibrationNode(CParaSet&, int select) override { rebuiltSelecting = select; }

    bool answerRight = true;
    int questions = 0;
    std::string title, message, left, right;
    std::vector<std::string> messages;
    bool writeDevice = false;
    int writeEnables = 0;
    // -1 means that no rebuild was requested. 0 would not do as a start value, because a deletion
    // asks for a rebuild that selects 0.
    int rebuiltSelecting = -1;
};

class CurveOrderTest : public ::testing::Test {
protected:
    // The prompts and expectations use GetText, so the texts are installed before a test body
    // runs.
    void SetUp() override { texts_.Install(); }

    // A device set with curves "A", "B", "C", curve focus in focus and curve
    // active selected for measuring.
    std::unique_ptr<CParaSet> Set(int focus, int active)
    {
        auto set = std::make_unique<CParaSet>(ParaSetSource::Device, "KLab 1.4.1 2.1 1.4.1", 3, nullptr, nullptr);
        set->Words.assign(40, 0);
        // Word 9 carries the number of the curve for measuring in its low half, counted from 1.
        // The 7 in the high half lets a test notice a write that overwrites the whole word.
        set->Words[9] = 0x00070000 | active; // the high half is another parameter's
        set->Words[12] = 3;
        set->CalibrationSet = std::make_unique<CCalibrationSet>();
        for (const char* name : {"A", "B", "C"}) {
            auto* curve = new CCalibrationCurve(set->CalibrationSet->Curves.Count() + 1);
            curve->Name = name;
            set->CalibrationSet->AddCurve(curve);
        }
        // Set after the curves are added, so a test starts from 1 whatever the adding left behind
        // and can recognise a change by the 2.
        set->CalibrationSet->State = 1;
        set->CalSetCount = 3;
        set->CurveInFocus = focus;
        return set;
    }
    static std::string Order(const CParaSet& set)
    {
        std::string names;
        for (int i = 0; i < set.CalibrationSet->Curves.Count(); ++i)
            names += set.CalibrationSet->Curve(i)->Name;
        return names;
    }
    // True for exactly one entry: an address listed twice fails the check just as a missing one
    // does.
    static bool Listed(const CParaSet& set, int address)
    {
        return std::count(set.ChangedAddresses.begin(), set.ChangedAddresses.end(), static_cast<uint32_t>(address))
               == 1;
    }

    CTexts texts_;
    RecordingOrderHost host_;
};

TEST_F(CurveOrderTest, MovesAndDeletionsKeepTheMeasuringCurve)
{
    enum Action { Up, Down, Delete };
    struct Case {
        const char* what;
        Action action;
        int focus, active;
        bool done;
        std::string order;
        int newActive, newFocus;
    };
    // Focus and selection are numbers from 1, and both must follow their curve. In "up past the
    // measuring curve", C moves from 3 to 2 and B, the one for measuring, from 2 to 3. After a
    // deletion a selection behind the gap drops by one (3 to 2), and the deleted curve's own
    // selection becomes 0, for none.
    const Case cases[] = {
        {"up with the measuring curve", Up, 2, 2, true, "BAC", 1, 1},
        {"down with the measuring curve", Down, 2, 2, true, "ACB", 3, 3},
        {"up past the measuring curve", Up, 3, 2, true, "ACB", 3, 2},
        {"down past the measuring curve", Down, 1, 2, true, "BAC", 1, 2},
        {"up, measuring curve elsewhere", Up, 2, 3, true, "BAC", 3, 1},
        {"up from the first place", Up, 1, 1, false, "ABC", 1, 1},
        {"down from the last place", Down, 3, 1, false, "ABC", 1, 3},
        {"delete before the measuring curve", Delete, 2, 3, true, "AC", 2, 2},
        {"delete the measuring curve", Delete, 2, 2, true, "AC", 0, 2},
        {"delete after the measuring curve", Delete, 3, 1, true, "AB", 1, 3},
    };
    for (const Case& c : cases) {
        const auto set = Set(c.focus, c.active);
        // A fresh host for each case, otherwise writeEnables and the recorded selection would
        // carry over from the case before.
        host_ = RecordingOrderHost();
        bool done = false;
        switch (c.action) {
        case Up: done = MoveCurveUp(*set, host_); break;
        case Down: done = MoveCurveDown(*set, host_); break;
        case Delete: done = DeleteFocusedCurve(*set, host_); break;
        }
        EXPECT_EQ(done, c.done) << c.what;
        EXPECT_EQ(Order(*set), c.order) << c.what;
        EXPECT_EQ(set->GetActiveCurve(), c.newActive) << c.what;
        EXPECT_EQ(set->Words[9] >> 16, 7) << c.what;
        EXPECT_EQ(set->CurveInFocus, c.newFocus) << c.what;
        EXPECT_EQ(set->CalibrationSet->State, c.done ? 2 : 1) << c.what;
        EXPECT_EQ(set->Modified, c.done) << c.what;
        // The next device write carries a changed selection and count.
        EXPECT_EQ(Listed(*set, StoffAddress), c.newActive != c.active) << c.what;
        if (c.action == Delete) {
            EXPECT_EQ(set->Words[12], 2) << c.what;
            EXPECT_EQ(set->CalSetCount, 2) << c.what;
            EXPECT_TRUE(Listed(*set, CurveCountAddress)) << c.what;
            // A deletion rebuilds the node with selection 0, a move with the new place of the
            // moved curve.
            EXPECT_EQ(host_.rebuiltSelecting, 0) << c.what;
        } else if (c.done) {
            EXPECT_EQ(host_.rebuiltSelecting, c.newFocus) << c.what;
        }
        if (c.done) {
            EXPECT_EQ(host_.writeEnables, 1) << c.what;
            EXPECT_TRUE(host_.writeDevice) << c.what;
            // The offsets hold one entry more than there are curves and must be brought up to date
            // with each change.
            EXPECT_EQ(set->CalibrationSet->Offsets.size(), set->CalibrationSet->CurveCount + 1) << c.what;
        }
    }
}

TEST_F(CurveOrderTest, DeletePrompt)
{
    auto set = Set(2, 2);
    // The left button refuses the deletion: order, state and the list of changed addresses must
    // stay as they were.
    host_.answerRight = false;
    EXPECT_FALSE(DeleteFocusedCurve(*set, host_));
    EXPECT_EQ(Order(*set), "ABC");
    EXPECT_EQ(set->CalibrationSet->State, 1);
    EXPECT_TRUE(set->ChangedAddresses.empty());
    EXPECT_EQ(host_.title, GetText(5947));
    EXPECT_EQ(host_.left, GetText(5813));
    EXPECT_EQ(host_.right, GetText(5947));
    // The curve for measuring: the warning follows the question.
    EXPECT_EQ(host_.message, GetText(5946) + "\r\n" + GetText(5951));
    // The focus is on curve 2 while curve 1 is selected for measuring, so the question comes
    // without the warning.
    set = Set(2, 1);
    EXPECT_FALSE(DeleteFocusedCurve(*set, host_));
    EXPECT_EQ(host_.message, GetText(5946));
    // A file set enables only the file write.
    set->FromFile = true;
    host_.answerRight = true;
    EXPECT_TRUE(DeleteFocusedCurve(*set, host_));
    EXPECT_FALSE(host_.writeDevice);
}

TEST_F(CurveOrderTest, SelectionGoesThroughTheParameter)
{
    // With its Para_STOFF parameter the set stores the new selection through
    // it: into the word and into the parameter-file lines.
    const auto set = Set(2, 2);
    QTreeWidgetItem root;
    // The constructor enters the parameter in the set as StoffPara, which the next line checks. It
    // is declared after the root and the set, so it is destroyed before both, while its tree item
    // still exists.
    CPara stoff(GetText(14006), set.get(), new QTreeWidgetItem(&root));
    ASSERT_EQ(set->StoffPara, &stoff);
    ASSERT_TRUE(MoveCurveUp(*set, host_));
    EXPECT_EQ(set->GetActiveCurve(), 1);
    EXPECT_EQ(set->Words[9] >> 16, 7);
    std::string value;
    // The value is stored as the text "1", the new place of B, which was selected for measuring
    // and moved up from 2.
    ASSERT_TRUE(set->FileValue("Para_STOFF", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(Listed(*set, StoffAddress));
}

// Connects a real port object to a simulated sensor at address 16. COM12 is mapped to the
// simulator's port through an environment variable, so the mapping has to be in place before
// Connect; TearDown removes it again for the tests that follow.
class SensorResetTest : public CurveOrderTest {
protected:
    void SetUp() override
    {
        CurveOrderTest::SetUp();
        ASSERT_TRUE(sim_.Ok());
        ::setenv("KELMO_COM_MAP", ("COM12=" + sim_.SlavePath()).c_str(), 1);
        sim_.Configure(16, [](devsim::SimDevice& device) {
            device.MakeSensor();
            devsim::LayOutParameterBlock(device.sensor, devsim::ParameterBlockLayout{});
            // Word 9 of the parameter block lies at byte 18 of the block, low byte first, hence 2
            // here and 0 in the next byte.
            device.sensor.memory[0x0100 + 18] = 2; // curve 2 selected for measuring
            device.sensor.memory[0x0100 + 19] = 0;
        });
        ASSERT_TRUE(port_.Connect(12, ProtocolKindQEL2, 0, 57600));
    }
    void TearDown() override
    {
        port_.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
    }
    // Reads setting 12 of the simulated sensor, where a reset leaves the curve number. -1 means
    // that the setting was not written.
    int ResetSetting()
    {
        int value = -1;
        sim_.Configure(16, [&value](devsim::SimDevice& device) {
            auto it = device.sensor.settings.find(12);
            value = it == device.sensor.settings.end() ? -1 : it->second;
        });
        return value;
    }

    devsim::DeviceSimulator sim_;
    CComPortQEL2 port_;
};

TEST_F(SensorResetTest, SendsTheSelectedCurveOrAsksForAManualReset)
{
    // Focus and measuring curve differ on purpose: the sensor must receive 2, the curve for
    // measuring, and not 1, the one in focus.
    auto set = Set(1, 2);
    // The set was read from the simulated sensor, which answers so.
    set->Identification = "Kelmo V2.0 74565";
    set->SerialNumber = 74565;
    set->Port = &port_;
    EXPECT_TRUE(ResetSensor(*set, host_));
    EXPECT_EQ(ResetSetting(), 2);
    EXPECT_TRUE(host_.messages.empty());

    // The device knows no parameter block: the manual-reset message.
    sim_.Configure(16, [](devsim::SimDevice& device) {
        // Clearing the settings also removes the 2 of the successful reset, so the -1 checked
        // below proves that the failed one wrote nothing.
        device.sensor.settings.clear();
        device.sensor.tableAddresses.erase(2);
    });
    EXPECT_FALSE(ResetSensor(*set, host_));
    EXPECT_EQ(host_.messages, std::vector<std::string>{GetText(5898)});
    EXPECT_EQ(ResetSetting(), -1);

    // A set from a parameter file shows the message at once.
    host_.messages.clear();
    // The port is still connected here, so it is the file origin alone that stops the reset.
    set->FromFile = true;
    EXPECT_FALSE(ResetSensor(*set, host_));
    EXPECT_EQ(host_.messages, std::vector<std::string>{GetText(5898)});
    EXPECT_EQ(ResetSetting(), -1);
    // A device set without a port gets a single message as well and must not run into the null
    // pointer.
    set->Port = nullptr;
    set->FromFile = false;
    host_.messages.clear();
    EXPECT_FALSE(ResetSensor(*set, host_));
    EXPECT_EQ(host_.messages.size(), 1u);

    // With the port closed nothing reaches the device, which is as it was:
    // the user hears that the port is closed, not of a reset by hand.
    set->Port = &port_;
    // TearDown disconnects once more after this, so Disconnect has to accept a port that is
    // already closed.
    port_.Disconnect();
    host_.messages.clear();
    EXPECT_FALSE(ResetSensor(*set, host_));
    EXPECT_EQ(host_.messages, std::vector<std::string>{PortClosedText()});
}

} // namespace
