// The recording's block reads and streams behind a line that spoils one
// byte of one answer, at every byte position of the conversation and with
// every fault a line brings (a bit flipped, a byte lost, a byte doubled,
// noise in front of it, the rest of the answer late), and with a sensor that
// stalls past the time-out or a line gone for seconds: every data set the simulated sensor measured is counted against
// what the recording stored. Nothing is stored twice or wrong, and nothing
// is lost but the spoiled frame of a stream, which cannot be asked again.
// Everything runs on the line's own clock: no test waits for a time-out.
#include "tests/recording/LineTime.h"
#include "tests/recording/RecordingTestSupport.h"

#include "device/ComPortQEL2.h"
#include "modules/DblVec.h"
#include "recording/DataSetAcquisition.h"
#include "tests/support/SpoiledAnswers.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using devsim::Reaction;
using recordingtest::FakeHost;

constexpr int kCom = 9;
constexpr int kBaud = 4800;
constexpr uint8_t kSensor = 0x01;
constexpr int kValueBase = 1000;
// One fault, named as the counts name it: the line's, at a place of the
// spoiled piece, or the sensor's reactions to the spoiled request and those
// after it.
struct Fault {
    std::string kind;
    std::optional<devsim::LineFault> line;
    int at = 0;
    std::vector<Reaction> reactions;

    std::string Name() const { return line ? spoiled::PlaceName(*line, static_cast<size_t>(at)) : kind; }
};

// The requests of a block read, from the one that acknowledges the block
// before, that the sensor does not hear in turn.
constexpr int kUnheardRequests = 3;

// Every fault of the line at every byte position of a frame of frameLength
// bytes (noise at its start), and with transactions those of a
// request-answer conversation: a request the sensor does not hear, the
// sensor stalls past the time-out, the line is gone for seconds.
std::vector<Fault> EveryFault(int frameLength, bool transactions)
{
    std::vector<Fault> faults;
    for (devsim::LineFault fault : spoiled::kEveryLineFault) {
        const bool request = fault == devsim::LineFault::Unheard;
        if (request && !transactions)
            continue;
        const int places = request ? kUnheardRequests : fault == devsim::LineFault::NoiseBefore ? 1 : frameLength;
        for (int at = 0; at < places; ++at)
            faults.push_back({spoiled::FaultName(fault), fault, at, {}});
    }
    if (transactions) {
        faults.push_back({"sensor stalls past the time-out", std::nullopt, 0, {spoiled::Stalled()}});
        // The answer is lost on the line, and so are the requests of the
        // seconds the line stays gone.
        faults.push_back({"line gone for seconds", std::nullopt, 0,
                          {spoiled::Dropped(), Reaction::Of(Reaction::Unheard), Reaction::Of(Reaction::Unheard)}});
    }
    return faults;
}

// A line spoiling place at of the next piece the simulator sends.
std::shared_ptr<devsim::SpoiledLine> SpoilNext(devsim::DeviceSimulator& sim, const Fault& fault, size_t at)
{
    auto line = std::make_shared<devsim::SpoiledLine>(*fault.line, at);
    sim.SetLine(line);
    return line;
}

// What one recording stored against what the sensor measured.
struct Tally {
    int cases = 0;
    long long stored = 0;
    long long twice = 0;
    long long wrong = 0;
    long long lost = 0;
    long long spoiledFrameSets = 0;
};

class LineInStep : public ::testing::Test {
protected:
    // A recording's acquisition on the simulator's sensor behind a paced
    // line whose time the program's clock follows.
    struct Recording : recordingtest::PacedLinePort {
        Recording() : PacedLinePort(kCom) {}
        bool Connect()
        {
            if (!PacedLinePort::Connect(kBaud))
                return false;
            port.Codec->SetPeerId(kSensor);
            return true;
        }
        // The acquisition of configuration with sub-sensors first to last.
        void Prepare(unsigned configuration, int first, int last)
        {
            state.MeasuringConfiguration = configuration;
            state.SubSensorCount = last - first + 1 - (last - first + 1) / 16;
            settings.Sensors.SubSensorIdFirst = first;
            settings.Sensors.SubSensorIdLast = last;
            settings.Sensors.Geometry.DimX = 300;
            settings.Sensors.Geometry.DimY = state.SubSensorCount;
            settings.Sensors.DelayIfNoReceive = 0;
            state.SetRingGeometry(100, 0);
            state.PrepareColumns(state.RingLength, state.SubSensorCount);
            state.FreshStart = true;
            acquisition = std::make_unique<CDataSetAcquisition>(state, device, host, settings,
                                                                AbcCoefficients {&a, &b, &c, false});
            acquisition->SetDataSetStored([this](int slot) {
                std::vector<int> values;
                for (int i = 0; i < state.SubSensorCount; ++i)
                    values.push_back(static_cast<int>(std::lround(state.RingColumns[slot]->Get(i))));
                stored.push_back(values);
                if (state.RingWrapped > 0) {
                    state.RingWrapped = 0;
                    state.FreshStart = false;
                }
            });
            acquisition->DropSensorBacklog(true);
        }
        // The sensor's count of data sets it dropped once acknowledged (or
        // streamed), and the number of the next it will measure.
        uint32_t Oldest()
        {
            uint32_t oldest = 0;
            sim.Configure(kSensor, [&](devsim::SimDevice& d) { oldest = d.sensor.storedSets->oldest; });
            return oldest;
        }
        int Measured()
        {
            int measured = 0;
            sim.Configure(kSensor, [&](devsim::SimDevice& d) {
                measured = static_cast<int>(d.sensor.storedSets->oldest) + d.sensor.storedSets->kept;
            });
            return measured;
        }

        CPortDataSetDevice device {port};
        CRecordingState state;
        FakeHost host;
        DataSetSettings settings;
        CDblVec a {32, 1.0};
        CDblVec b {32, 1.0};
        CDblVec c {32, 0.0};
        std::unique_ptr<CDataSetAcquisition> acquisition;
        std::vector<std::vector<int>> stored;
    };

    // Counts one recording's data sets (each the number the sensor gave it,
    // -1 where its values are no data set the sensor measured) against the
    // sensor's: twice, wrong (none it measured, below measured), and lost
    // among those from first on below end,
    // leaving out those of the spoiled frame (from spoiledFirst, spoiledCount
    // of them).
    static void Count(Tally& tally, const std::string& name, const std::vector<int>& sets, int first, int end,
                      int measured, int spoiledFirst = 0, int spoiledCount = 0)
    {
        std::map<int, int> seen;
        long long twice = 0, wrong = 0, lost = 0;
        for (int set : sets) {
            if (set < 0 || set >= measured)
                ++wrong;
            else if (++seen[set] > 1)
                ++twice;
        }
        for (int set = first; set < end; ++set)
            if (!seen.count(set) && !(set >= spoiledFirst && set < spoiledFirst + spoiledCount))
                ++lost;
        ++tally.cases;
        tally.stored += static_cast<long long>(sets.size());
        tally.twice += twice;
        tally.wrong += wrong;
        tally.lost += lost;
        tally.spoiledFrameSets += spoiledCount;
        if ((twice || wrong || lost) && ++failures_ <= 12)
            ADD_FAILURE() << name << ": " << sets.size() << " stored, " << twice << " twice, " << wrong << " wrong, "
                          << lost << " lost";
    }
    static void Report(const std::string& kind, const std::string& fault, const Tally& t)
    {
        std::cout << "[ counts   ] " << kind << ", " << fault << ": " << t.cases << " cases, " << t.stored
                  << " data sets stored, " << t.twice << " twice, " << t.wrong << " wrong, " << t.lost << " lost";
        if (t.spoiledFrameSets > 0)
            std::cout << " (" << t.spoiledFrameSets << " in the spoiled frames)";
        std::cout << std::endl;
    }

    static inline int failures_ = 0;
};

// A block read's answer spoiled once, at each of its byte positions with
// each fault, and whole (late, lost with the line gone for seconds), or one
// of its requests not heard, the acknowledging one first: every
// data set the sensor measured and dropped once acknowledged was stored,
// once and with its own values.
TEST_F(LineInStep, EveryByteOfABlockReadSpoiledCostsNoDataSet)
{
    // One sub-sensor: 59 data sets a request, answered in a frame of 128
    // bytes whatever the sensor holds.
    constexpr int kFrame = 3 + 2 * 59 + 7;
    std::map<std::string, Tally> tallies;
    for (const Fault& fault : EveryFault(kFrame, true)) {
        const std::string name = fault.Name();
        SCOPED_TRACE(name);
        Recording r;
        r.sim.Configure(kSensor, [](devsim::SimDevice& d) {
            d.MakeSensor();
            d.sensor.valueBase = kValueBase;
            d.sensor.settings[6] = 0x0A00; // a data set every 100 ms
            d.sensor.storedSets = devsim::SensorModel::StoredSets {};
        });
        ASSERT_TRUE(r.Connect());
        r.Prepare(0x1110, 1, 1);
        bool armed = false;
        std::shared_ptr<devsim::SpoiledLine> line;
        for (int cycle = 0; cycle < 24; ++cycle) {
            if (!armed && r.stored.size() >= 6) {
                armed = true;
                // The next answer is a block read's.
                if (fault.line)
                    line = SpoilNext(r.sim, fault, static_cast<size_t>(fault.at));
                for (const Reaction& reaction : fault.reactions)
                    r.sim.ReactTo({'y'}, reaction, 1);
            }
            r.acquisition->AcquireDataSet();
        }
        ASSERT_TRUE(armed);
        if (line) {
            EXPECT_TRUE(line->Done());
            // The rest of a spoiled answer was let pass before the next
            // request.
            EXPECT_EQ(line->TalkedOver(), 0u);
        }
        std::vector<int> sets;
        for (const std::vector<int>& values : r.stored)
            sets.push_back(values[0] - kValueBase);
        // What the sensor dropped it was told was stored.
        Count(tallies[fault.kind], name, sets, 0, static_cast<int>(r.Oldest()), r.Measured());
    }
    for (const auto& [fault, tally] : tallies)
        Report("block read", fault, tally);
}

// A stream's frame spoiled once, in the middle of three the sensor sends
// back to back, at each of its byte positions with each fault: the frames
// around it are stored whole, the spoiled one alone is lost, and the memo
// says so once.
TEST_F(LineInStep, EveryByteOfAStreamFrameSpoiledCostsOnlyThatFrame)
{
    // Sub-sensors 1 to 3: 19 data sets of three values a frame of 124 bytes.
    constexpr int kSets = 19;
    constexpr int kFrame = 3 + 2 * 3 * kSets + 7;
    constexpr int kBurst = 3;
    std::map<std::string, Tally> tallies;
    for (const Fault& fault : EveryFault(kFrame, false)) {
        const std::string name = fault.Name();
        SCOPED_TRACE(name);
        Recording r;
        r.sim.Configure(kSensor, [](devsim::SimDevice& d) {
            d.MakeSensor();
            d.sensor.valueBase = kValueBase;
            d.sensor.storedSets = devsim::SensorModel::StoredSets {};
            d.sensor.storedSets->streamFirst = 1;
            d.sensor.storedSets->streamLast = 3;
            d.sensor.storedSets->streamSets = kSets;
        });
        ASSERT_TRUE(r.Connect());
        r.Prepare(0x2110, 1, 3);
        // The sensor measures and sends three frames whenever the recording
        // listens and the line has been still for a while: the third burst
        // carries the spoiled frame in its middle.
        int bursts = 0;
        int spoiledFirst = -1;
        std::shared_ptr<devsim::SpoiledLine> line;
        int sentBeforeLast = 0;
        int still = 0;
        uint64_t seen = 0;
        QTimer sensor;
        sensor.callOnTimeout([&] {
            const uint64_t moved = CComPort::BytesTakenFromLine() + r.sim.BytesSent();
            still = moved == seen ? still + 1 : 0;
            seen = moved;
            // The next burst once the recording has taken the last one (a
            // moment later when it does not).
            const int next = static_cast<int>(r.Oldest());
            const bool taken = !r.stored.empty() && (r.stored.back()[0] - kValueBase) / 3 + 1 == next;
            if (bursts == 5 || r.port.ExpectedCount() == 0 || (r.port.GetReceivedCount() != 0 && still < 5)
                || still < 2 || (bursts > 0 && !taken && still < 20))
                return;
            still = 0;
            sentBeforeLast = static_cast<int>(r.Oldest());
            r.sim.Configure(kSensor, [](devsim::SimDevice& d) { d.sensor.storedSets->kept += kBurst * kSets; });
            if (++bursts == 3) {
                // The burst's middle frame.
                spoiledFirst = static_cast<int>(r.Oldest()) + kSets;
                line = SpoilNext(r.sim, fault, static_cast<size_t>(kFrame + fault.at));
            }
            r.sim.SendStreamed(kSensor, kBurst);
        });
        sensor.start(1);
        // The recording listens until the sensor has sent its five bursts
        // and the recording has taken what came before the last: on a busy
        // machine the sensor may send a burst before the last was taken.
        size_t memoBefore = 0;
        auto takenBeforeLast = [&] {
            return std::any_of(r.stored.begin(), r.stored.end(), [&](const std::vector<int>& values) {
                return (values[0] - kValueBase) / 3 + 1 >= sentBeforeLast;
            });
        };
        for (int cycle = 0; cycle < 60 && (bursts < 5 || !takenBeforeLast()); ++cycle) {
            if (bursts < 3)
                memoBefore = r.host.Memo.size();
            r.acquisition->AcquireDataSet();
        }
        sensor.stop();
        ASSERT_GE(bursts, 5);
        std::vector<int> sets;
        for (const std::vector<int>& values : r.stored) {
            const int set = (values[0] - kValueBase) / 3;
            const bool whole = (values[0] - kValueBase) % 3 == 0 && values[1] == values[0] + 1
                               && values[2] == values[0] + 2;
            sets.push_back(whole ? set : -1);
        }
        ASSERT_FALSE(sets.empty());
        // From the first data set stored after the start's backlog up to the
        // last the sensor sent before its last burst.
        const int first = sets.front() < 0 ? 0 : sets.front();
        EXPECT_TRUE(line && line->Done());
        Count(tallies[fault.kind], name, sets, first, sentBeforeLast, r.Measured(), spoiledFirst, kSets);
        EXPECT_LE(r.host.Memo.size() - memoBefore, 1u) << "the spoiled frame is told once";
    }
    for (const auto& [fault, tally] : tallies)
        Report("stream", fault, tally);
}

} // namespace
