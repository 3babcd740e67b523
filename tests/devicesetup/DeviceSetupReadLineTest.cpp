// A device's set read by "Auslesen von ..." over a line that spoils one
// place of what the device sends, or loses one request the program sends:
// at every place, the set shows whole, as read over a clean line, or the
// page names what it could not read and why. Never a false cause, never a
// part of the branch gone without a word.
#include "tests/devicesetup/DeviceSetupPageFixture.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "platform/SystemReason.h"
#include "tests/support/SpoiledAnswers.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

using devsim::LineFault;

constexpr const char* kDescription = "HQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565";

class DeviceSetupReadLine : public DeviceSetupPageTest, public ::testing::WithParamInterface<LineFault> {
protected:
    void SetUp() override
    {
        DeviceSetupPageTest::SetUp();
        // One curve of the sensor: its texts, parameters and points are
        // read as every further curve's are.
        devsim::SensorProfile profile;
        ASSERT_TRUE(devsim::FindSensorProfile("hqt720", profile));
        profile.block.curves.resize(1);
        devsim::InstallSensorProfile(sim_, 0x10, profile);
        part_->Button_DeviceSetupConnect->window()->show();
        // Beside the page's watch for served requests, the clock moves
        // whenever the line falls quiet: a spoiled answer's wait ends as
        // soon as nothing more comes.
        clock_.TimeOutWhenQuiet(sim_, port_);
    }
    void TearDown() override
    {
        sim_.SetLine(nullptr);
        DeviceSetupPageTest::TearDown();
    }

    // What the user got from one reading: the branch as the set holds it,
    // and what the page said.
    struct Reading {
        std::string shape;
        bool toldNotRead = false;   // what was not read is named, with its cause
        bool falseCause = false;    // "no parameters to show" for a device that has them
        bool portBox = false;       // the port's own box about one spoiled answer
        std::vector<std::string> said;
    };

    // The user reads the device of the description with a fresh page (the
    // port stays open after the first reading).
    Reading UserReads()
    {
        mode_ = 0;
        Optionen->LastConnectedDevice = kDescription;
        part_->ResetDeviceSetupPage();
        part_->DeviceSetup_InfoMemo->clear();
        dialogs_.Clear();
        if (!port_.Connected)
            answers_ = {ChoosePort()};
        UserClick(part_->Button_DeviceSetupConnect);
        QCoreApplication::processEvents();
        Reading got;
        const CParaSet* set = part_->CurrentParaSet;
        if (set)
            got.shape = Shape(*set);
        const std::string notRead = InterfaceText("Nicht gelesen: ", "Not read: ");
        const std::string memo = Memo();
        for (const DialogRecord& asked : dialogs_.Asked()) {
            got.said.push_back(asked.Text);
            if (asked.Text.find(notRead) != std::string::npos
                || asked.Text.find(Optionen->GetText(6241)) != std::string::npos)
                got.toldNotRead = true;
            if (asked.Text.find("ComPortPacketReceived") != std::string::npos)
                got.portBox = true;
        }
        got.falseCause = memo.find(Optionen->GetText(6213)) != std::string::npos;
        return got;
    }
    // The branch's captions, the words read, the identity and every curve.
    static std::string Shape(const CParaSet& set)
    {
        std::ostringstream out;
        out << set.Identification << '|' << set.SerialNumber << '|' << set.FiMValueLow << '-' << set.FiMValueHigh
            << '|' << set.BlockStart << '-' << set.BlockEnd << '|' << set.CalibrationSetAddress << '\n';
        std::vector<std::pair<QTreeWidgetItem*, int>> pending {{set.RootNode, 0}};
        while (!pending.empty()) {
            auto [node, depth] = pending.back();
            pending.pop_back();
            out << std::string(static_cast<size_t>(depth), ' ') << GetNodeText(node) << '\n';
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.push_back({node->child(i), depth + 1});
        }
        for (int32_t word : set.Words)
            out << word << ' ';
        out << '\n';
        if (set.CalibrationSet) {
            out << set.CalibrationSet->CurveCount << " curves\n";
            for (int k = 0; k < set.CalibrationSet->Curves.Count(); ++k) {
                const CCalibrationCurve& c = *set.CalibrationSet->Curve(k);
                out << c.Name << '|' << c.Unit << '|' << c.Frequency << '|' << c.Divisor << '|' << c.LanguageWord;
                for (size_t j = 0; j < c.PrimaryValues.size(); ++j)
                    out << ' ' << c.PrimaryValues[j] << ':' << c.SecondaryValues[j];
                out << '\n';
            }
        }
        return out.str();
    }

    struct Tally {
        int cases = 0;
        int whole = 0;
        int told = 0;
        int silent = 0;      // not whole, and nothing named
        int falseCause = 0;
        int portBoxes = 0;
        int talkedOver = 0;  // the next request sent while a spoiled answer's rest was on its way
    };
    void Count(Tally& tally, const Reading& clean, const Reading& got, const std::string& where)
    {
        ++tally.cases;
        const bool whole = got.shape == clean.shape;
        tally.whole += whole ? 1 : 0;
        tally.told += got.toldNotRead ? 1 : 0;
        tally.falseCause += got.falseCause ? 1 : 0;
        tally.portBoxes += got.portBox ? 1 : 0;
        if (!whole && !got.toldNotRead)
            ++tally.silent;
        if ((!whole && !got.toldNotRead) || got.falseCause || got.portBox) {
            if (++failures_ <= 8) {
                std::string said;
                for (const std::string& text : got.said)
                    said += "\n  said: " + text;
                ADD_FAILURE() << where << ": " << (whole ? "whole" : "not whole") << said << "\n  memo: " << Memo();
            }
        }
    }
    static void Print(const char* what, const Tally& tally)
    {
        std::cout << "[ counts   ] device-setup reading, " << what << ": " << tally.cases << " cases, " << tally.whole
                  << " whole, " << tally.told << " named what was not read, " << tally.silent
                  << " not whole without a word, " << tally.falseCause << " false causes, " << tally.portBoxes
                  << " boxes of the port; asked while a spoiled answer's rest was on its way in " << tally.talkedOver << std::endl;
    }
    int failures_ = 0;
};

TEST_P(DeviceSetupReadLine, OneFaultAtEveryPlaceLeavesTheSetWholeOrNamesWhatWasNotRead)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    sim_.SetLine(count);
    const Reading clean = UserReads();
    sim_.SetLine(nullptr);
    ASSERT_NE(part_->CurrentParaSet, nullptr);
    ASSERT_NE(part_->CurrentParaSet->CalibrationSet, nullptr);
    ASSERT_EQ(part_->CurrentParaSet->CalibrationSet->Curves.Count(), 1);
    ASSERT_FALSE(clean.toldNotRead) << clean.shape;
    ASSERT_FALSE(clean.falseCause);

    const LineFault fault = GetParam();
    Tally tally;
    for (size_t at : spoiled::Places(*count, fault)) {
        const std::string where = std::string(spoiled::FaultName(fault)) + " at byte " + std::to_string(at);
        auto relay = std::make_shared<devsim::SpoiledLine>(fault, at);
        sim_.SetLine(relay);
        const Reading got = UserReads();
        sim_.SetLine(nullptr);
        // The next request never goes out while the rest of a spoiled
        // answer is still on its way: a line of one pair of wires carries
        // one side at a time.
        tally.talkedOver += relay->TalkedOver() > 0 ? 1 : 0;
        Count(tally, clean, got, where);
    }
    Print((std::string(spoiled::FaultName(fault)) + " (" + std::to_string(count->Starts().size()) + " answers, "
           + std::to_string(count->Seen()) + " bytes)")
              .c_str(),
          tally);
    EXPECT_EQ(tally.silent + tally.falseCause + tally.portBoxes, 0);
    EXPECT_EQ(tally.talkedOver, 0);
}

// The device does not hear one request of the reading, at every request.
TEST_F(DeviceSetupReadLine, EveryRequestTheDeviceDoesNotHearCostsOnlyThatRequest)
{
    const size_t before = sim_.RequestCount();
    const Reading clean = UserReads();
    const size_t requests = sim_.RequestCount() - before;
    ASSERT_GT(requests, 30u);
    Tally tally;
    for (size_t lost = 0; lost < requests; ++lost) {
        for (size_t i = 0; i < lost; ++i)
            sim_.QueueReaction(devsim::Reaction {});
        sim_.QueueReaction(devsim::Reaction::Of(devsim::Reaction::Unheard));
        const Reading got = UserReads();
        Count(tally, clean, got, "request " + std::to_string(lost) + " not heard");
    }
    Print(("requests not heard (" + std::to_string(requests) + " requests)").c_str(), tally);
    EXPECT_EQ(tally.silent + tally.falseCause + tally.portBoxes, 0);
}

// A read the device leaves unanswered however often it is asked: the page
// names what was not read and the line's cause, never "nothing to show",
// and shows what it could read.
TEST_F(DeviceSetupReadLine, AReadThatStaysUnansweredIsNamedWithItsCause)
{
    const uint16_t blockEnd = 0x01FF;
    const struct {
        const char* what;
        devsim::Bytes request;
        std::string named;
        bool calibrations; // the branch still shows the calibrations
    } cases[] = {
        {"the range's high word", {0xF5, blockEnd >> 8, (blockEnd - 1) & 0xFF},
         InterfaceText("Messwertbereich, Kurvenanzahl und Revision", "measuring-value range"), false},
        {"the calibration set's place", {0xEF, 4}, InterfaceText("Lage des Kalibriersatzes", "place of the calibration set"),
         false},
        {"the serial number's low half", {0xF5, 0x01, 0x02}, InterfaceText("Seriennummer", "serial number"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim_.Configure(0x10, [&c](devsim::SimDevice& d) { d.unansweredRequests = {c.request}; });
        const Reading got = UserReads();
        sim_.Configure(0x10, [](devsim::SimDevice& d) { d.unansweredRequests.clear(); });
        EXPECT_TRUE(got.toldNotRead);
        EXPECT_FALSE(got.falseCause);
        const std::string memo = Memo();
        EXPECT_NE(memo.find(c.named), std::string::npos) << memo;
        EXPECT_NE(memo.find(GetErrorText("", ErrorCode::Timeout).substr(0, 10)), std::string::npos) << memo;
        const CParaSet* set = part_->CurrentParaSet;
        ASSERT_NE(set, nullptr);
        EXPECT_NE(set->IdentificationNode, nullptr);
        EXPECT_EQ(set->CalibrationNode != nullptr, c.calibrations);
    }
}

// Lost requests are walked by the test above.
constexpr LineFault kWalkedFaults[] = {LineFault::Flip, LineFault::Drop, LineFault::Double, LineFault::NoiseBefore,
                                       LineFault::Late};

INSTANTIATE_TEST_SUITE_P(Faults, DeviceSetupReadLine, ::testing::ValuesIn(kWalkedFaults),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace
