// A user's write of an edited set ("ins Gerät schreiben": changed words and
// a changed curve) over a line that spoils one place of what the device
// sends, or loses one request the program sends: at every place, the
// device holds what the write meant it to hold and the page says so, or the
// page names what was not written and each item in the device is as it
// was or as it was meant to be. Never a write told as done that the device
// does not hold, never a change without a word, never a device left in
// service mode.
#include "tests/devicesetup/DeviceSetupPageFixture.h"
#include "tests/support/SpoiledAnswers.h"

#include <iostream>
#include <map>
#include <set>

namespace {

using devsim::LineFault;

constexpr const char* kWrittenDevice = "HQT720 @ 9600 baud ID(hex): 10 S-Nr.: 74565";

class DeviceSetupWriteLine : public DeviceSetupWriteTest, public ::testing::WithParamInterface<LineFault> {
protected:
    void SetUp() override
    {
        DeviceSetupWriteTest::SetUp();
        UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
        // One curve of few points: the write's conversation stays short.
        ASSERT_TRUE(devsim::FindSensorProfile("hqt720", profile_));
        profile_.block.curves.resize(1);
        profile_.block.curves[0].points.resize(2);
        // The clock moves whenever the line falls quiet, too: a spoiled
        // answer's wait ends as soon as nothing more comes.
        clock_.TimeOutWhenQuiet(sim_, port_);
    }
    void TearDown() override
    {
        sim_.SetLine(nullptr);
        DeviceSetupWriteTest::TearDown();
    }

    // The device as it left the factory: the profile's memory, out of
    // service mode, no writes recorded.
    void ResetDevice()
    {
        sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor = devsim::SensorModel {}; });
        devsim::InstallSensorProfile(sim_, 0x10, profile_);
    }

    // The device read with a fresh page, then the user's edits: the serial
    // number (a word pair), the temperature coefficient (one word), the
    // language (its word, and the measured quantity's short name before it)
    // and the curve's name (the calibration set's tables and image).
    CParaSet* ReadAndEdit()
    {
        ResetDevice();
        mode_ = 0;
        Optionen->LastConnectedDevice = kWrittenDevice;
        part_->ResetDeviceSetupPage();
        if (!port_.Connected)
            answers_ = {ChoosePort()};
        part_->Button_DeviceSetupConnect->window()->show();
        UserClick(part_->Button_DeviceSetupConnect);
        QCoreApplication::processEvents();
        CParaSet* set = part_->CurrentParaSet;
        EXPECT_NE(set, nullptr);
        if (!set || !set->CalibrationSet)
            return nullptr;
        const struct {
            QTreeWidgetItem* node;
            int address;
            const char* text; // typed, or else the choice of the index
            int index;
        } edits[] = {
            {set->IdentificationNode, 0, "991299999", 0},
            {set->ConditionsNode, 12, "120", 0},
            {set->CurrentCurveNode, -25, nullptr, 1},
            {set->CalibrationNode->child(set->SetParaNodeCount + 1), -7, "Neu", 0},
        };
        for (const auto& edit : edits) {
            UserClicksNode(edit.node);
            CPara* para = set->FindParaByAddress(edit.address, edit.node);
            EXPECT_NE(para, nullptr) << edit.address;
            if (!para || !para->Editor)
                return nullptr;
            if (edit.text) {
                UserEnters(*para, edit.text);
            } else {
                part_->DeviceSetupParaViewScroll->ensureWidgetVisible(para->Editor->Combo);
                UserStepComboTo(para->Editor->Combo, edit.index);
                QCoreApplication::processEvents();
            }
        }
        sim_.Configure(0x10, [](devsim::SimDevice& d) { d.sensor.writes.clear(); });
        return set;
    }

    struct Device {
        devsim::Bytes memory;
        bool inService = false;
        std::vector<devsim::SensorModel::MemoryWrite> writes;
    };
    Device DeviceNow()
    {
        Device device;
        sim_.Configure(0x10, [&device](devsim::SimDevice& d) {
            device.memory = d.sensor.memory;
            device.inService = d.sensor.inService;
            device.writes = d.sensor.writes;
        });
        return device;
    }

    // What the user got from one write.
    struct Writing {
        Device device;
        bool toldWritten = false; // the page holds the set as in the device
        bool toldNotWritten = false; // a memo line names what was not written, with its cause
        std::string memo;
        std::vector<std::string> asked; // questions nobody expected
    };
    Writing UserWrites(CParaSet& set)
    {
        part_->DEviceSetupButton_Write2Device->window()->show();
        UserClick(part_->DEviceSetupButton_Write2Device);
        QCoreApplication::processEvents();
        Writing got;
        got.asked.swap(unexpected_);
        got.device = DeviceNow();
        got.memo = Memo();
        got.toldWritten = !set.Modified && set.ChangedAddresses.empty()
                          && !part_->DEviceSetupButton_Write2Device->isEnabled();
        for (int id : {5883, 6211})
            got.toldNotWritten |= got.memo.find(Optionen->GetText(id)) != std::string::npos;
        return got;
    }

    // The places of memory one item of the write holds: each edited word,
    // and the calibration set (its tables and its image) as one.
    void Items(const CParaSet& set, const Device& before, const Device& meant)
    {
        items_ = {{set.BlockStart, set.BlockStart + 1, set.BlockStart + 2, set.BlockStart + 3},
                  {set.BlockStart + 12, set.BlockStart + 13},
                  {set.BlockEnd - 25, set.BlockEnd - 24},
                  {set.BlockEnd - 7, set.BlockEnd - 6}};
        std::set<int> calibration;
        for (size_t i = 0; i < before.memory.size(); ++i) {
            const int at = static_cast<int>(i);
            bool inWord = false;
            for (const auto& item : items_)
                inWord |= item.count(at) > 0;
            if (!inWord && before.memory[i] != meant.memory[i])
                calibration.insert(at);
        }
        items_.push_back(calibration);
    }

    struct Tally {
        int cases = 0;
        int asMeant = 0;      // the device holds the write, told as written
        int told = 0;         // the page named what was not written
        int silent = 0;       // the device does not hold the write, and nothing was said
        int falseSuccess = 0; // told as written, not in the device
        int mixed = 0;        // an item in the device neither as it was nor as meant, or a place outside the items changed
        int writtenTwice = 0; // cases where the device took a write of one place twice
        int inService = 0;    // the device left in service mode
        int asked = 0;        // a question nobody expected
        int talkedOver = 0;   // the next request sent while a spoiled answer's rest was on its way
    };
    void Count(Tally& tally, const Device& before, const Device& meant, const Writing& got, const std::string& where)
    {
        ++tally.cases;
        const bool asMeant = got.device.memory == meant.memory;
        bool mixed = false;
        std::set<int> inItems;
        for (const auto& item : items_) {
            bool old = true;
            bool now = true;
            for (int at : item) {
                inItems.insert(at);
                old &= got.device.memory[static_cast<size_t>(at)] == before.memory[static_cast<size_t>(at)];
                now &= got.device.memory[static_cast<size_t>(at)] == meant.memory[static_cast<size_t>(at)];
            }
            mixed |= !old && !now;
        }
        for (size_t i = 0; i < got.device.memory.size(); ++i)
            if (!inItems.count(static_cast<int>(i)) && got.device.memory[i] != before.memory[i])
                mixed = true;
        std::map<uint16_t, int> places;
        bool twice = false;
        for (const auto& write : got.device.writes)
            twice |= ++places[write.address] > 1;

        tally.asMeant += asMeant && got.toldWritten ? 1 : 0;
        tally.told += got.toldNotWritten && !got.toldWritten ? 1 : 0;
        const bool silent = !asMeant && !got.toldWritten && !got.toldNotWritten;
        const bool falseSuccess = !asMeant && got.toldWritten;
        tally.silent += silent ? 1 : 0;
        tally.falseSuccess += falseSuccess ? 1 : 0;
        tally.mixed += mixed ? 1 : 0;
        tally.writtenTwice += twice ? 1 : 0;
        tally.inService += got.device.inService ? 1 : 0;
        tally.asked += got.asked.empty() ? 0 : 1;
        if ((silent || falseSuccess || mixed || got.device.inService || !got.asked.empty()
             || (!asMeant && !got.toldNotWritten))
            && ++failures_ <= 8)
            ADD_FAILURE() << where << ": " << (asMeant ? "as meant" : "not as meant")
                          << (got.toldWritten ? ", told written" : "") << (mixed ? ", mixed" : "")
                          << (got.device.inService ? ", left in service mode" : "")
                          << (got.asked.empty() ? "" : ", asked " + got.asked.front()) << "\n  memo: " << got.memo;
    }
    static void Print(const std::string& what, const Tally& tally)
    {
        std::cout << "[ counts   ] device-setup writing, " << what << ": " << tally.cases << " cases, " << tally.asMeant
                  << " device as meant, " << tally.told << " told what was not written, " << tally.silent
                  << " silent mismatches, " << tally.falseSuccess << " false successes, " << tally.mixed
                  << " items mixed or stray, " << tally.writtenTwice << " with a place written twice, "
                  << tally.inService << " left in service mode, " << tally.asked
                  << " unexpected questions; asked while a spoiled answer's rest was on its way in "
                  << tally.talkedOver << std::endl;
    }
    static void ExpectSound(const Tally& tally)
    {
        EXPECT_EQ(tally.silent, 0);
        EXPECT_EQ(tally.falseSuccess, 0);
        EXPECT_EQ(tally.mixed, 0);
        EXPECT_EQ(tally.inService, 0);
        EXPECT_EQ(tally.asked, 0);
    }

    // The write over a line that only counts: what the device holds before
    // and after, and the items.
    struct Clean {
        Device before;
        Device meant;
        size_t requests = 0;
    };
    Clean CleanWrite(const std::shared_ptr<devsim::SpoiledLine>& line)
    {
        Clean clean;
        CParaSet* set = ReadAndEdit();
        EXPECT_NE(set, nullptr);
        if (!set)
            return clean;
        EXPECT_EQ(set->ChangedAddresses.size(), 3u);
        EXPECT_TRUE(set->Modified);
        clean.before = DeviceNow();
        const size_t before = sim_.RequestCount();
        sim_.SetLine(line);
        const Writing got = UserWrites(*set);
        sim_.SetLine(nullptr);
        clean.requests = sim_.RequestCount() - before;
        clean.meant = got.device;
        EXPECT_TRUE(got.toldWritten) << got.memo;
        EXPECT_FALSE(got.toldNotWritten) << got.memo;
        EXPECT_FALSE(got.device.inService);
        Items(*set, clean.before, clean.meant);
        EXPECT_GT(items_.back().size(), 0u) << "the curve's change reaches the device";
        return clean;
    }

    devsim::SensorProfile profile_;
    std::vector<std::set<int>> items_;
    int failures_ = 0;
};

TEST_P(DeviceSetupWriteLine, OneFaultAtEveryPlaceWritesTheSetOrNamesWhatWasNotWritten)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    const Clean clean = CleanWrite(count);
    ASSERT_FALSE(HasFailure());

    const LineFault fault = GetParam();
    Tally tally;
    for (size_t at : spoiled::Places(*count, fault)) {
        CParaSet* set = ReadAndEdit();
        ASSERT_NE(set, nullptr);
        auto relay = std::make_shared<devsim::SpoiledLine>(fault, at);
        sim_.SetLine(relay);
        const Writing got = UserWrites(*set);
        sim_.SetLine(nullptr);
        tally.talkedOver += relay->TalkedOver() > 0 ? 1 : 0;
        Count(tally, clean.before, clean.meant, got, spoiled::PlaceName(fault, at));
    }
    Print(std::string(spoiled::FaultName(fault)) + " (" + std::to_string(count->Starts().size()) + " answers, "
              + std::to_string(count->Seen()) + " bytes)",
          tally);
    ExpectSound(tally);
}

// The device does not hear one request of the write, at every request.
TEST_F(DeviceSetupWriteLine, EveryRequestTheDeviceDoesNotHearIsWrittenOnceOrNamed)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    const Clean clean = CleanWrite(count);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(clean.requests, 10u);
    Tally tally;
    for (size_t lost = 0; lost < clean.requests; ++lost) {
        CParaSet* set = ReadAndEdit();
        ASSERT_NE(set, nullptr);
        for (size_t i = 0; i < lost; ++i)
            sim_.QueueReaction(devsim::Reaction {});
        sim_.QueueReaction(devsim::Reaction::Of(devsim::Reaction::Unheard));
        const Writing got = UserWrites(*set);
        Count(tally, clean.before, clean.meant, got, "request " + std::to_string(lost) + " not heard");
    }
    Print("requests not heard (" + std::to_string(clean.requests) + " requests)", tally);
    ExpectSound(tally);
}

// One request of the write whose answer the line loses (the device took
// it) or that the device never hears, at a request of each kind: the write
// is read back before it goes out again, and the device takes each write
// once.
class DeviceSetupWriteFaults : public DeviceSetupWriteLine {};

TEST_F(DeviceSetupWriteFaults, AWriteIsReadBackBeforeItGoesOutAgainAndTakenOnce)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    const Clean clean = CleanWrite(count);
    ASSERT_FALSE(HasFailure());
    using devsim::Reaction;
    const devsim::Bytes finish = {0xF2, 0xFF, 0xFF, 0xFF};
    const struct {
        const char* what;
        devsim::Bytes request;
        Reaction::Kind kind;
        bool readBack; // the memo tells of a lost answer and the write read back
    } cases[] = {
        {"the access code's answer lost", {0x0D}, Reaction::Silent, false},
        {"the access code unheard", {0x0D}, Reaction::Unheard, false},
        {"a word's answer lost", {0xF4}, Reaction::Silent, true},
        {"a word unheard", {0xF4}, Reaction::Unheard, false},
        {"a block's answer lost", {0xF2}, Reaction::Silent, true},
        {"a block unheard", {0xF2}, Reaction::Unheard, false},
        {"the finishing request's answer lost", finish, Reaction::Silent, true},
        {"the finishing request unheard", finish, Reaction::Unheard, false},
        {"the quit's answer lost", {'Q'}, Reaction::Silent, false},
        {"the quit unheard", {'Q'}, Reaction::Unheard, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CParaSet* set = ReadAndEdit();
        ASSERT_NE(set, nullptr);
        sim_.ReactTo(c.request, Reaction::Of(c.kind));
        const Writing got = UserWrites(*set);
        EXPECT_TRUE(got.toldWritten) << got.memo;
        EXPECT_TRUE(got.device.memory == clean.meant.memory);
        EXPECT_FALSE(got.device.inService);
        EXPECT_EQ(got.memo.find(CComPortQEL2::AnswerLostText()) != std::string::npos, c.readBack) << got.memo;
        std::set<uint16_t> places;
        for (const auto& write : got.device.writes)
            EXPECT_TRUE(places.insert(write.address).second) << "written twice at " << write.address;
    }
}

// The access code goes out again while its answer is lost; when every
// answer is lost, the page names the line's failure and nothing is
// written, and the quit follows, since the code may have reached the
// device: it is not left in service mode.
TEST_F(DeviceSetupWriteFaults, AnAccessCodeWhoseAnswersAreAllLostIsFollowedByTheQuit)
{
    CParaSet* set = ReadAndEdit();
    ASSERT_NE(set, nullptr);
    sim_.ReactTo({0x0D}, devsim::Reaction::Of(devsim::Reaction::Silent), CComPortQEL2::LineAttempts);
    const Writing got = UserWrites(*set);
    EXPECT_FALSE(got.toldWritten);
    EXPECT_NE(got.memo.find(Optionen->GetText(5883) + std::to_string(ErrorCode::Timeout)), std::string::npos)
        << got.memo;
    EXPECT_TRUE(got.device.writes.empty());
    EXPECT_FALSE(got.device.inService);
    EXPECT_EQ(LastCommand(), 'Q');
    EXPECT_EQ(set->ChangedAddresses.size(), 3u);
}

// A device of two curves, the first deleted by the user, whose bytes
// behind the set that the image's last block carries cannot be read (the
// device refuses the read): nothing is written, so that the device's count
// and jump table keep naming the curves it holds, and the page names the
// image's failure.
TEST_F(DeviceSetupWriteFaults, AnImageWhoseBytesBehindCannotBeReadLeavesTheTablesAsTheyWere)
{
    profile_.block.curves.push_back(profile_.block.curves.front());
    profile_.block.curves.back().name = "Kalk";
    CParaSet* set = ReadAndEdit();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->CalibrationSet->Curves.Count(), 2);
    Click(set->CalibrationNode->child(set->SetParaNodeCount + 1));
    part_->CurvePage->Prompt = [](const std::string&, const std::string&, const std::string&, const std::string&) {
        return 2;
    };
    part_->CurvePage->CalibCurveClear->trigger();
    ASSERT_EQ(set->CalibrationSet->Curves.Count(), 1);
    const int setBytes = set->CalibrationSet->UpdateOffsets();
    ASSERT_NE(setBytes % 64, 0) << "the last block reaches past the set";
    const auto behind = static_cast<uint16_t>(set->CalibrationSetAddress + setBytes);
    sim_.Configure(0x10, [behind](devsim::SimDevice& d) { d.sensor.unreadableWords = {behind}; });
    const Device before = DeviceNow();
    const Writing got = UserWrites(*set);
    EXPECT_FALSE(got.toldWritten);
    EXPECT_NE(got.memo.find(Optionen->GetText(6211)), std::string::npos) << got.memo;
    EXPECT_TRUE(got.device.writes.empty());
    EXPECT_TRUE(got.device.memory == before.memory);
    EXPECT_FALSE(got.device.inService);
}

constexpr LineFault kWriteLineFaults[] = {LineFault::Flip, LineFault::Drop, LineFault::Double, LineFault::NoiseBefore,
                                       LineFault::Late};

INSTANTIATE_TEST_SUITE_P(Faults, DeviceSetupWriteLine, ::testing::ValuesIn(kWriteLineFaults),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace
