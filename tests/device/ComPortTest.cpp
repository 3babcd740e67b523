// The device port end to end: the program's port, reader thread and codec
// over a pseudo-terminal against the simulated device, and over a fake
// transport where a pseudo-terminal cannot show the behaviour (modem lines,
// write failures). Time-outs run on the test clock, which stands still until
// a test moves it.
#include "device/ComPortQEL2.h"
#include "tests/support/WaitUntil.h"
#include "device/ComPortRead.h"
#include "modules/DebugTools.h"
#include "modules/ErrorTexts.h"
#include "platform/DialogScript.h"
#include "platform/Errors.h"
#include "platform/SerialPort.h"
#include "tests/device/PortTestClock.h"
#include "tests/support/SpoiledAnswers.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using devsim::Bytes;
using devsim::Reaction;

constexpr int kCom = 7;

// Reader threads still running; every disconnection must end its thread.
int ThreadCount()
{
    return CComPortRead::LiveThreads();
}

// The lines of the debug vuz window, joined.
std::string VuzText()
{
    std::string text;
    if (TDebug_Screen* screen = DebugScreen()) {
        for (int i = 0; i < screen->LineCount(); ++i)
            text += screen->Line(i) + "\n";
    }
    return text;
}

void ClearVuz()
{
    if (TDebug_Screen* screen = DebugScreen())
        screen->Button_loeschenClick();
}

void Put(CComPort& port, const Bytes& payload)
{
    std::copy(payload.begin(), payload.end(), port.TransmitPayload);
}

Bytes Received(const CComPort& port, int count)
{
    return Bytes(port.ReceiveBuffer, port.ReceiveBuffer + count);
}

class SimulatedDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Ok());
        const std::string map = "COM" + std::to_string(kCom) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
        threadsBefore = ThreadCount();
        ASSERT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 0, 57600)) << port.ConnectErrorText();
        ClearVuz();
    }
    void TearDown() override
    {
        port.Disconnect();
        EXPECT_FALSE(CComPort::ReaderExists());
        EXPECT_EQ(ThreadCount(), threadsBefore) << "a reader thread was left behind";
        ::unsetenv("KELMO_COM_MAP");
        EXPECT_TRUE(dialogs.Problems().empty());
    }

    bool Serial()
    {
        Put(port, {0x73});
        return port.SendReceive(1, 5, 0, -1);
    }

    // Once the device has got request number count (from 1), moves the clock
    // to one millisecond before the time-out, notes whether the port still
    // waits, and then moves it the last millisecond.
    void TimeOutAfterRequest(size_t count, uint64_t timeoutMs, bool& waitingJustBefore)
    {
        clock.When([this, count] { return sim.Requests().size() >= count; },
                   [this, timeoutMs, &waitingJustBefore] {
                       clock.Advance(timeoutMs - 1);
                       clock.When([] { return true; }, [this, &waitingJustBefore] {
                           waitingJustBefore = port.ExpectedCount() != 0;
                           clock.Advance(1);
                       });
                   });
    }

    // A sensor holding the words 470 at address 26 and 1024 at 28.
    void TwoWords()
    {
        sim.Configure(16, [](devsim::SimDevice& d) {
            d.MakeSensor();
            d.sensor.memory[26] = 470 & 0xFF, d.sensor.memory[27] = 470 >> 8;
            d.sensor.memory[28] = 1024 & 0xFF, d.sensor.memory[29] = 1024 >> 8;
        });
    }
    // The read of word 26 meets the device's reaction and times out.
    void FirstWordReadTimesOut(const Reaction& reaction)
    {
        sim.QueueReaction(reaction);
        clock.TimeOutUnanswered(sim, [](size_t index, const devsim::Frame&) { return index == 0; }, 2000);
        int error = 0;
        uint16_t value = 0;
        EXPECT_FALSE(port.ReadWord(error, 26, value));
        EXPECT_EQ(error, ErrorCode::Timeout);
    }
    // The answer the device holds comes once the next request is on the line.
    void ReleaseHeldOnceSent()
    {
        clock.When([this] { return port.ExpectedCount() != 0 && CComPort::ReaderRunning() && sim.Holding(); },
                   [this] { sim.ReleaseHeld(); });
    }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
    int threadsBefore = 0;
};

TEST_F(SimulatedDevice, FramedTransactionReturnsThePayload)
{
    ASSERT_TRUE(Serial());
    EXPECT_EQ(port.LastError, 0);
    EXPECT_EQ(port.GetReceivedCount(), 5);
    EXPECT_EQ(Received(port, 5), (Bytes {0x73, 0x00, 0x01, 0x23, 0x45}));
    ASSERT_EQ(sim.Requests().size(), 1u);
    EXPECT_EQ(sim.Requests()[0].raw, (Bytes {0x02, 0x00, 0x10, 0x00, 0x01, 0x73, 0xE6, 0x03}));
    EXPECT_FALSE(CComPort::ReaderRunning()) << "the reader is suspended after the answer";
    EXPECT_EQ(port.ExpectedCount(), 0);
    // The next one works the same way.
    sim.Configure(16, [](devsim::SimDevice& d) { d.serialNumber = 99; });
    ASSERT_TRUE(Serial());
    EXPECT_EQ(Received(port, 5), (Bytes {0x73, 0, 0, 0, 99}));
}

TEST_F(SimulatedDevice, WrongEchoPassesTheFrameTestForTheCommandToJudge)
{
    sim.QueueReaction(Reaction::Of(Reaction::WrongEcho));
    ASSERT_TRUE(Serial());
    EXPECT_EQ(port.ReceiveBuffer[0], 0x74);
}

// A message box whose handling disconnects the port while the reader waits
// for the very hand-over that shows the box.
class DisconnectingDialogs : public DialogProvider {
public:
    explicit DisconnectingDialogs(CComPort& port) : port_(port) {}
    void ShowMessage(const std::string&) override { port_.Disconnect(); }
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon, MsgAnswer) override
    {
        return MsgAnswer::Ok;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFile(const FileDialogRequest&, FileChoice&) override { return false; }
    bool SaveFile(const FileDialogRequest&, FileChoice&) override { return false; }
    bool BrowseFolder(const FolderRequest&, std::string&) override { return false; }

private:
    CComPort& port_;
};

TEST_F(SimulatedDevice, DisconnectFromAMessageShownDuringAHandOverDoesNotHang)
{
    DisconnectingDialogs disconnecting(port);
    DialogProvider* before = SetDialogProvider(&disconnecting);
    sim.QueueReaction(Reaction::Of(Reaction::BadCrc));
    EXPECT_FALSE(Serial());
    SetDialogProvider(before);
    EXPECT_FALSE(port.Connected);
    EXPECT_NE(port.LastError, 0);
    EXPECT_FALSE(CComPort::ReaderExists());
    // The reader ends as soon as the hand-over has returned.
    WaitUntil([&] { return ThreadCount() == threadsBefore; });
    ASSERT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 0, 57600));
    EXPECT_TRUE(Serial());
}

// A pause from a settings store that no dialog checked (the window thread
// sleeps it after each send without answer) stays within what a line can
// need.
TEST_F(SimulatedDevice, ThePauseAfterASendWithoutAnswerIsBounded)
{
    const std::pair<int, uint64_t> cases[] = {{2000000000, 2000}, {-5, 0}, {35, 35}};
    for (const auto& [pause, slept] : cases) {
        SCOPED_TRACE(pause);
        EXPECT_EQ(port.SetDelayIfNoReceive(pause), pause == static_cast<int>(slept));
        const uint64_t start = clock.TickMs();
        Put(port, {0x73});
        ASSERT_TRUE(port.SendReceive(1, 0, 0, -1));
        EXPECT_EQ(clock.TickMs() - start, slept);
    }
}

TEST_F(SimulatedDevice, SendOnlyDoesNotResumeTheReader)
{
    Put(port, {0x4D, 0x01, 0x00, 0x05});
    ASSERT_TRUE(port.SendReceive(4, 0, 0, -1));
    EXPECT_FALSE(CComPort::ReaderRunning());
    ASSERT_TRUE(sim.WaitForRequests(1, 1000));
    EXPECT_EQ(sim.Requests()[0].payload, (Bytes {0x4D, 0x01, 0x00, 0x05}));
}

TEST_F(SimulatedDevice, SilenceEndsWithTheTimeOutAfterTwoSeconds)
{
    sim.QueueReaction(Reaction::Of(Reaction::Silent));
    bool waitingJustBefore = false;
    TimeOutAfterRequest(1, 2000, waitingJustBefore);
    const uint64_t start = clock.TickMs();
    EXPECT_FALSE(Serial());
    EXPECT_EQ(port.LastError, ErrorCode::Timeout);
    EXPECT_TRUE(waitingJustBefore) << "no time-out before two seconds";
    EXPECT_EQ(clock.TickMs() - start, 2000u);
    EXPECT_FALSE(CComPort::ReaderRunning());
    // No stale bytes reach the next transaction.
    ASSERT_TRUE(Serial());
}

// A device that stalls past the time-out answers the old request later; that
// answer is on the line when the next request goes out, and it must not be
// taken for the next word's value (which would then be cached and written
// back as the device's).
TEST_F(SimulatedDevice, ALateAnswerIsNeverTakenForTheNextRequest)
{
    TwoWords();
    FirstWordReadTimesOut(spoiled::Stalled());
    int error = 0;
    uint16_t value = 0;
    sim.ReleaseHeld(); // the answer of the first read arrives now
    ASSERT_TRUE(port.ReadWord(error, 28, value)) << error;
    EXPECT_EQ(value, 1024) << "the answer to the earlier read was taken";
    ASSERT_TRUE(port.ReadWord(error, 26, value)) << error;
    EXPECT_EQ(value, 470);
}

// The late answer comes while the port is closed and waits on the line
// for the next connection: that connection's first request is answered by
// its own answer.
TEST_F(SimulatedDevice, ALateAnswerLeftOnTheLineGivesTheNextConnectionItsOwnAnswers)
{
    TwoWords();
    FirstWordReadTimesOut(spoiled::Stalled());
    // The line stays open on this side while the port is closed, as a
    // serial driver keeps what arrives: a pseudo-terminal that nobody holds
    // open may drop the answer, or pass it on only after the next request.
    const int line = ::open(sim.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    port.Disconnect();
    sim.ReleaseHeld();
    int waiting = 0;
    EXPECT_TRUE(WaitUntil([&] { return ::ioctl(line, FIONREAD, &waiting) == 0 && waiting > 0; }));
    ASSERT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 0, 57600)) << port.ConnectErrorText();
    ::close(line);
    int error = 0;
    uint16_t value = 0;
    ASSERT_TRUE(port.ReadWord(error, 28, value)) << error;
    EXPECT_EQ(value, 1024);
}

// The stalled device answers the old request only after the next one has
// gone out, and then the next one: the first answer to reach the line is
// not the answer to the request that waits for it.
TEST_F(SimulatedDevice, ALateAnswerArrivingAfterTheNextRequestIsNotTakenForIt)
{
    TwoWords();
    FirstWordReadTimesOut(spoiled::Stalled());
    ReleaseHeldOnceSent();
    int error = 0;
    uint16_t value = 0;
    ASSERT_TRUE(port.ReadWord(error, 28, value)) << error;
    EXPECT_EQ(value, 1024) << "the answer to the earlier read was taken";
    ASSERT_TRUE(port.ReadWord(error, 26, value)) << error;
    EXPECT_EQ(value, 470);
}

// Two sensors on the bus: the first stalls past its time-out, and its late
// answer reaches the line just before the answer of the second one asked
// next. The late frame is passed over and the second sensor's own answer
// taken; a frame from another sender alone is no answer (the wait runs out).
TEST_F(SimulatedDevice, ALateAnswerOfTheSensorAskedBeforeIsPassedOverForTheOneAsked)
{
    TwoWords();
    sim.Configure(0x11, [](devsim::SimDevice& d) {
        d.MakeSensor();
        d.sensor.memory[28] = 2048 & 0xFF, d.sensor.memory[29] = 2048 >> 8;
    });
    FirstWordReadTimesOut(spoiled::Stalled());
    port.Codec->SetPeerId(0x11);
    ReleaseHeldOnceSent();
    int error = 0;
    uint16_t value = 0;
    ASSERT_TRUE(port.ReadWord(error, 28, value)) << error;
    EXPECT_EQ(value, 2048) << "the first sensor's late answer was taken";
    EXPECT_TRUE(dialogs.Asked().empty());

    sim.QueueReaction(Reaction::Of(Reaction::ForeignSource, 0x10));
    clock.TimeOutUnanswered(sim, [](size_t, const devsim::Frame&) { return true; }, 2000);
    EXPECT_FALSE(port.ReadWord(error, 28, value));
    EXPECT_EQ(error, ErrorCode::Timeout);
    clock.EndWatches();
}

// The answer owed to the timed-out read never comes: the one answer that
// does could be either, so the read of another word is not taken with it
// but asked again, and the answer to the request asked again is its own.
TEST_F(SimulatedDevice, AnAnswerThatMayBeTheLateOneIsAskedForAgain)
{
    TwoWords();
    FirstWordReadTimesOut(spoiled::Dropped());
    clock.TimeOutAfterEachFrame(port);
    int error = 0;
    uint16_t value = 0;
    ASSERT_TRUE(port.ReadWord(error, 28, value)) << error;
    EXPECT_EQ(value, 1024);
    const std::vector<devsim::Frame> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].raw, requests[2].raw) << "the read is asked again as it was";
}

// The read that timed out is sent again; the stalled device then answers
// both, in order: the first answer serves the read sent again, and the
// second, which the line still owes, is not taken for the next command.
TEST_F(SimulatedDevice, TheSecondAnswerOfARequestSentAgainIsNotTakenForTheNextCommand)
{
    TwoWords();
    sim.QueueReaction(spoiled::Stalled()); // the answer to the read sent again
    FirstWordReadTimesOut(spoiled::Stalled());
    ReleaseHeldOnceSent();
    int error = 0;
    uint16_t value = 0;
    ASSERT_TRUE(port.ReadWord(error, 26, value)) << error;
    EXPECT_EQ(value, 470);
    ReleaseHeldOnceSent();
    int temperature = 0;
    ASSERT_TRUE(port.ReadTemperature(error, temperature)) << error;
    EXPECT_EQ(temperature, 231);
    clock.EndWatches();
}

// A block read that acknowledges the block before it times out. Either the
// sensor never heard it, and asked again without acknowledging gives that
// block again: that proves the answer the one to the request just sent,
// and it is taken at once. Or the sensor stalled and answers late with its
// next block, deaf meanwhile to the request sent again: that answer proves
// nothing, is set aside, and the request goes out once more after the
// time-out, answered by that next block again.
TEST_F(SimulatedDevice, ABlockGivenAgainIsTakenAtOnceAndALateBlockSetAside)
{
    const struct {
        const char* name;
        Reaction acknowledgement;
        bool blockBefore; // the block before is taken (else the next one)
        uint64_t waitedMs;
        size_t requests; // from the acknowledging one on
    } cases[] = {{"unheard", Reaction::Of(Reaction::Unheard), true, 0, 2},
                 {"late", spoiled::Stalled(), false, 2000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Configure(16, [](devsim::SimDevice& d) {
            d.MakeSensor();
            d.sensor.storedSets = devsim::SensorModel::StoredSets {};
            d.sensor.storedSets->kept = 20;
        });
        int error = 0;
        std::vector<int32_t> block;
        ValueBlockRequest first;
        first.Request = 5 | 0x40;
        ASSERT_TRUE(port.ReadValueBlock(error, 1, 1, first, block)) << error;
        ASSERT_EQ(first.RecordsReceived, 5);

        const size_t before = sim.RequestCount();
        sim.QueueReaction(c.acknowledgement);
        clock.AdvanceWhen([&] { return port.ExpectedCount() != 0 && sim.RequestCount() > before; }, 2000);
        ValueBlockRequest acknowledging;
        acknowledging.Request = 5 | 0x80;
        std::vector<int32_t> values;
        EXPECT_FALSE(port.ReadValueBlock(error, 1, 1, acknowledging, values));
        EXPECT_EQ(error, ErrorCode::Timeout);
        clock.EndWatches();

        if (sim.Holding())
            ReleaseHeldOnceSent();
        clock.TimeOutAfterEachFrame(port);
        ValueBlockRequest again;
        again.Request = 5;
        again.Last = {block, first.RecordsReceived, first.Status};
        const uint64_t start = clock.TickMs();
        ASSERT_TRUE(port.ReadValueBlock(error, 1, 1, again, values)) << error;
        EXPECT_EQ(clock.TickMs() - start, c.waitedMs);
        EXPECT_EQ(sim.RequestCount() - before, c.requests);
        ASSERT_EQ(values.size(), 5u);
        EXPECT_EQ(values == block, c.blockBefore);
        clock.EndWatches();
        sim.RemoveDevice(16);
    }
}

// Bytes behind a whole answer (a byte the line doubled, or more the device
// sent, some of them still on their way): the port drops them, and sends
// its next request only once the device has stopped talking, so that the
// request does not go out into the device's bytes and its answer is the
// first thing the line brings.
TEST_F(SimulatedDevice, BytesBehindAWholeAnswerAreDroppedBeforeTheNextRequestGoesOut)
{
    const Bytes answer = devsim::EncodeFrame(0x00, 0x00, 0x10, {0x73, 0x00, 0x01, 0x23, 0x45});
    const int whole = static_cast<int>(answer.size());
    const struct {
        const char* name;
        Bytes behind;
        std::vector<int> pieces; // as the device sends them (none: all at once)
    } cases[] = {
        {"the end doubled", {0x03}, {}},
        {"the end doubled, and more a moment later", {0x03, 0x03}, {whole + 1}},
        {"a frame start, and more in pieces", {0x02, 0x00, 0x00}, {whole + 1, 1}},
        {"a whole frame again, in pieces", answer, {whole + 2, 4}},
    };
    // The port's quiet time passes only once the device has stopped sending.
    clock.TimeOutWhenQuiet(sim, port);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = std::make_shared<devsim::SpoiledLine>();
        sim.SetLine(line);
        Reaction spoiled = Reaction::Of(Reaction::Raw);
        spoiled.raw = answer;
        spoiled.raw.insert(spoiled.raw.end(), c.behind.begin(), c.behind.end());
        spoiled.chunks = c.pieces;
        spoiled.gapMs = 20;
        sim.QueueReaction(spoiled);
        ASSERT_TRUE(Serial()) << port.LastError;
        EXPECT_EQ(Received(port, 5), (Bytes {0x73, 0x00, 0x01, 0x23, 0x45}));

        sim.Configure(16, [](devsim::SimDevice& d) { d.serialNumber = 99; });
        ASSERT_TRUE(Serial()) << port.LastError;
        EXPECT_EQ(Received(port, 5), (Bytes {0x73, 0, 0, 0, 99}));
        EXPECT_EQ(line->TalkedOver(), 0u) << "a request went out while the device was still sending";
        sim.SetLine(nullptr);
    }
}

TEST_F(SimulatedDevice, AnswerInPiecesIsCollected)
{
    port.VuzOn = true;
    Reaction pieces;
    pieces.chunks = {4, 3, 1};
    pieces.gapMs = 40;
    sim.QueueReaction(pieces);
    ASSERT_TRUE(Serial());
    EXPECT_EQ(Received(port, 5), (Bytes {0x73, 0x00, 0x01, 0x23, 0x45}));
    EXPECT_NE(VuzText().find(" filter_inbuf  Zustand 3:[es fehlen "), std::string::npos);
}

TEST_F(SimulatedDevice, OpenLengthAnswerEndsAtItsZero)
{
    port.SetTimeout(300);
    sim.Configure(16, [](devsim::SimDevice& d) { d.identification = "Kelmo 640"; });
    Put(port, {'n'});
    ASSERT_TRUE(port.SendReceive(1, -1, 0, -1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(port.ReceiveBuffer) + 1), "Kelmo 640");

    // Without the final zero it waits on, logs why, and times out.
    port.VuzOn = true;
    sim.Configure(16, [](devsim::SimDevice& d) { d.On('n', [](const Bytes&) { return std::optional<Bytes>(Bytes {'a', 'b'}); }); });
    const std::string whyWaiting = GetErrorText("", ErrorCode::TextIncomplete);
    clock.AdvanceWhen([&] { return VuzText().find(whyWaiting) != std::string::npos; }, 300);
    EXPECT_FALSE(port.SendReceive(1, -1, 0, -1));
    EXPECT_EQ(port.LastError, ErrorCode::Timeout);
    EXPECT_EQ(Received(port, 3), (Bytes {'n', 'a', 'b'}));
    EXPECT_NE(VuzText().find(whyWaiting), std::string::npos);
}

TEST_F(SimulatedDevice, ErrorAnswerGivesTheDeviceCodeWithoutMessageBox)
{
    for (bool vuz : {false, true}) {
        port.VuzOn = vuz;
        sim.QueueReaction(Reaction::Of(Reaction::ErrorAnswer, 0x6B));
        EXPECT_FALSE(Serial());
        EXPECT_EQ(port.LastError, 107);
    }
    // An unknown command: the device's "not implemented".
    Put(port, {0x99});
    EXPECT_FALSE(port.SendReceive(1, 2, 0, -1));
    EXPECT_EQ(port.LastError, 100);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(SimulatedDevice, FrameErrorsEndTheTransactionWithTheirCode)
{
    const struct {
        Reaction::Kind kind;
        uint8_t code;
        int error;
    } cases[] = {
        {Reaction::BadCrc, 0, 5},
        {Reaction::MissingEtx, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        dialogs.Clear();
        sim.QueueReaction(Reaction::Of(c.kind, c.code));
        EXPECT_FALSE(Serial());
        EXPECT_EQ(port.LastError, c.error);
        // Shown to the user while the vuz is off.
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_NE(dialogs.Last().Text.find(" ComPortPacketReceived - Fehler:"), std::string::npos);
        EXPECT_EQ(dialogs.Last().Text.rfind("COM 7", 0), 0u);
    }
    // With show-errors off nothing is shown; the next transaction is clean.
    dialogs.Clear();
    port.SetShowErrors(false);
    sim.QueueReaction(Reaction::Of(Reaction::BadCrc));
    EXPECT_FALSE(Serial());
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_TRUE(Serial());
}

// The user reads the message of a frame error for longer than the time-out:
// the transaction still ends with that error, not as an answer that never
// came (the import would tell the user to check the port and the device).
TEST_F(SimulatedDevice, AFrameErrorReadSlowlyStaysAFrameError)
{
    class SlowReader : public ScopedDialogScript {
    public:
        explicit SlowReader(PortTestClock& clock) : clock_(clock) {}
        void ShowMessage(const std::string& text) override
        {
            clock_.Advance(5000);
            ScopedDialogScript::ShowMessage(text);
        }

    private:
        PortTestClock& clock_;
    } user(clock);
    sim.QueueReaction(Reaction::Of(Reaction::BadCrc));
    int error = 0;
    std::string version;
    EXPECT_FALSE(port.ReadVersion(error, version));
    EXPECT_EQ(error, ErrorCode::FrameCrc);
    ASSERT_EQ(user.Asked().size(), 1u);
    EXPECT_NE(user.Last().Text.find(GetErrorText("", ErrorCode::FrameCrc)), std::string::npos);
}

// Garbage in place of the answer is a frame error; the port reads on until
// the line has fallen quiet, so that nothing of it is left for the next
// request.
TEST_F(SimulatedDevice, GarbageBeforeTheAnswerIsAFrameError)
{
    port.SetShowErrors(false);
    Reaction garbage = Reaction::Of(Reaction::Raw);
    garbage.raw = {0x55, 0x02, 0x00};
    sim.QueueReaction(garbage);
    EXPECT_FALSE(Serial());
    EXPECT_EQ(port.LastError, 1);
    EXPECT_TRUE(Serial());
}

TEST_F(SimulatedDevice, UnaskedBytesAreDroppedAndTheReaderSuspended)
{
    port.VuzOn = true;
    // Straight after connecting the reader runs and drops what comes.
    sim.Inject({0x02, 0x00, 0x00, 0x10, 0x01, 0x73});
    WaitUntil([] { return !CComPort::ReaderRunning(); });
    EXPECT_FALSE(CComPort::ReaderRunning());
    EXPECT_NE(VuzText().find(" undemanded received : "), std::string::npos);
    ASSERT_TRUE(Serial());
    EXPECT_EQ(Received(port, 5), (Bytes {0x73, 0x00, 0x01, 0x23, 0x45}));
}

TEST_F(SimulatedDevice, DisconnectWhileWaitingFailsWithNotConnected)
{
    sim.QueueReaction(Reaction::Of(Reaction::Silent));
    clock.When([this] { return port.ExpectedCount() != 0 && sim.RequestCount() > 0 && !sim.Serving(); },
               [this] { EXPECT_TRUE(port.Disconnect()); });
    EXPECT_FALSE(Serial());
    EXPECT_EQ(port.LastError, 259);
    EXPECT_FALSE(port.Connected);
    EXPECT_FALSE(CComPort::ReaderExists());
    EXPECT_FALSE(Serial());
    EXPECT_EQ(port.LastError, 259);
}

TEST_F(SimulatedDevice, SecondTransactionWhileBusyIsRefused)
{
    // The device holds its answer until the second call was made.
    sim.QueueReaction(Reaction::Of(Reaction::Held));
    bool nested = true;
    int errorSeen = -1;
    clock.When([this] { return port.ExpectedCount() != 0 && sim.Holding(); }, [&] {
        // A second request that went out would wait behind the held answer:
        // it is let through, so that the test fails instead of hanging.
        clock.When([this] { return sim.RequestCount() > 1 && sim.Holding(); }, [this] { sim.ReleaseHeld(); });
        Put(port, {0x73});
        nested = port.SendReceive(1, 5, 0, -1);
        errorSeen = port.LastError;
        if (sim.Holding())
            sim.ReleaseHeld();
    });
    ASSERT_TRUE(Serial());
    EXPECT_FALSE(nested);
    EXPECT_EQ(errorSeen, 0) << "the refused call leaves the last error alone";
    EXPECT_EQ(sim.Requests().size(), 1u);
}

TEST_F(SimulatedDevice, WindowStaysResponsiveWhileWaiting)
{
    // The device holds its answer until the window's timer ticked ten
    // times, or for 10 s at most from its own thread.
    sim.QueueReaction(Reaction::Of(Reaction::Held));
    std::atomic<int> ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(2);
    std::thread device([&] {
        for (int waited = 0; waited < 10000 && (ticks < 10 || !sim.Holding()); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sim.ReleaseHeld();
    });
    const bool answered = Serial();
    device.join();
    ASSERT_TRUE(answered);
    EXPECT_GE(ticks, 10);
}

TEST_F(SimulatedDevice, EndlessTrickleHitsTheOverallLimit)
{
    // The time-out restarts with every byte; a device that never stops must
    // still not hold the window thread. Each byte takes 5 ms, never the
    // 300 ms of the time-out, and the frame it announces would take 1310 ms
    // to complete (and then fail its CRC). The answer is cut, not timed out.
    port.SetTimeout(300);
    port.SetShowErrors(false);
    port.VuzOn = true;
    Reaction trickle;
    trickle.kind = Reaction::Trickle;
    // The test clock moves 5 ms a byte taken, the limit is checked between
    // the hand-overs: bytes coming slowly in real time keep a busy machine
    // from handing over the rest of the frame before the next check.
    trickle.gapMs = 3;
    sim.QueueReaction(trickle);
    clock.PaceBytes(port, 5);
    const uint64_t start = clock.TickMs();
    EXPECT_FALSE(Serial());
    const uint64_t waited = clock.TickMs() - start;
    sim.StopTrickle();
    EXPECT_EQ(port.LastError, ErrorCode::TransactionLimit);
    EXPECT_GE(waited, static_cast<uint64_t>(port.OverallLimitMs(300)));
    EXPECT_LT(waited, 262u * 5) << "ended before the frame could complete";
    EXPECT_NE(VuzText().find("COM 7 Gesamtzeit \xFC" "berschritten ("), std::string::npos);
    EXPECT_EQ(VuzText().find(" TIMEOUT ("), std::string::npos);
}

TEST_F(SimulatedDevice, OverallLimitLeavesAFullMemoryItsLineTimeAndAQuarterMore)
{
    // A raw download fills an external buffer far larger than a frame: the
    // limit must leave the whole buffer its time on the line (10 bits a byte)
    // and a margin for a device that pauses between bytes, or a slow
    // device's stream is cut short. A full memory at 9600 Bd takes 34 s.
    port.Disconnect();
    ASSERT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 0, 9600));
    const int frameLimit = port.OverallLimitMs(2000);
    std::vector<uint8_t> buffer(32767);
    port.SetExternalBuffer(true, static_cast<int>(buffer.size()), buffer.data());
    const int lineMs = static_cast<int>(32767LL * 10 * 1000 / 9600);
    EXPECT_GE(port.OverallLimitMs(2000), 2000 + lineMs * 5 / 4);
    port.SetExternalBuffer(false, 0, nullptr);
    EXPECT_EQ(port.OverallLimitMs(2000), frameLimit);
    EXPECT_GE(frameLimit, 2000 + 266 * 10 * 1000 / 9600 * 5 / 4);
}

TEST_F(SimulatedDevice, ReadFailureEndsTheTransactionWithItsCode)
{
    sim.QueueReaction(Reaction::Of(Reaction::Silent));
    clock.When([this] { return port.ExpectedCount() != 0 && sim.RequestCount() > 0 && !sim.Serving(); },
               [this] { sim.HangUp(); });
    EXPECT_FALSE(Serial());
    EXPECT_EQ(port.LastError, SerialError::DeviceNotConnected);
}

TEST_F(SimulatedDevice, UnwrappedModeKeepsRawBytesAndBoundsTheExternalBuffer)
{
    sim.SetRawResponder([](const Bytes&) { return Bytes {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; });
    Put(port, {0xAA});
    ASSERT_TRUE(port.SendReceive(1, 12, 0, TransactionUnwrapped));
    EXPECT_EQ(Received(port, 12), (Bytes {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(sim.ReceivedBytes(), Bytes {0xAA});

    // External buffer of 10: 12 bytes arrive, 10 are stored, the count says 12.
    uint8_t external[14];
    std::fill(std::begin(external), std::end(external), 0xEE);
    port.VuzOn = true;
    port.SetExternalBuffer(true, 10, external);
    ASSERT_TRUE(port.SendReceive(1, 12, 0, TransactionUnwrapped));
    port.SetExternalBuffer(false, 0, nullptr);
    EXPECT_EQ(port.GetReceivedCount(), 12);
    EXPECT_EQ(Bytes(external, external + 10), (Bytes {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(external[10], 0xEE);
    EXPECT_EQ(external[11], 0xEE);
}

TEST_F(SimulatedDevice, MoreBytesThanTheReceiveBufferHoldsAreDropped)
{
    port.SetTimeout(300);
    sim.SetRawResponder([](const Bytes&) { return Bytes(400, 0x5A); });
    Put(port, {0xAA});
    // Open length in unwrapped mode ends at the time-out with what fitted.
    clock.AdvanceWhen([this] { return port.GetReceivedCount() >= CComPort::BufferSize; }, 300);
    EXPECT_FALSE(port.SendReceive(1, -1, 0, TransactionUnwrapped));
    EXPECT_EQ(port.LastError, ErrorCode::Timeout);
    EXPECT_EQ(port.GetReceivedCount(), CComPort::BufferSize);
}

TEST_F(SimulatedDevice, RawAnswerModeCompletesByCount)
{
    Put(port, {0x73});
    ASSERT_TRUE(port.SendReceive(1, 12, 0, TransactionRawAnswer));
    EXPECT_EQ(Received(port, 12), (Bytes {0x02, 0x00, 0x00, 0x10, 0x05, 0x73, 0x00, 0x01, 0x23, 0x45, 0x75, 0x03}));
}

TEST_F(SimulatedDevice, BroadcastPollsTheListFromItsEnd)
{
    EXPECT_EQ(port.SetBroadcast(0, "11"), -3);
    sim.SetListenOnly(0x10);
    for (uint8_t id : {0x11, 0x12, 0x13})
        sim.Configure(id, [id](devsim::SimDevice& d) { d.pollData = {id, 0x01}; });
    ASSERT_EQ(port.SetBroadcast(0x10, " 11 12 13 "), 3);

    Put(port, {0x21, 0x01});
    ASSERT_TRUE(port.SendReceive(2, 0, 0, -1)); // to the receiver, no answer awaited
    for (uint8_t id : {0x13, 0x12, 0x11}) {
        Put(port, {0x73});
        ASSERT_TRUE(port.SendReceive(1, 3, 0, -1)) << int(id);
        EXPECT_EQ(Received(port, 3), (Bytes {0x80, id, 0x01}));
    }
    Put(port, {0x73});
    ASSERT_TRUE(port.SendReceive(1, 0, 0, -1)); // ordinary again (the receiver only listens)
    ASSERT_TRUE(sim.WaitForRequests(5, 1000));
    const auto requests = sim.Requests();
    const uint8_t dests[] = {0x10, 0x13, 0x12, 0x11, 0x10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(requests[i].dest, dests[i]) << i;
    EXPECT_EQ(requests[0].payload, (Bytes {0x21, 0x01}));
    EXPECT_EQ(requests[1].payload, Bytes {0x80});
    EXPECT_EQ(requests[4].payload, Bytes {0x73});

    EXPECT_EQ(port.SetBroadcast(0x10, "   "), 0);
    EXPECT_THROW(port.SetBroadcast(0x10, "1G"), EConvertError);
    port.ClearBroadcast();
}

// A device keeps its answer to a broadcast until the next one: the id polled
// last can be polled once more, and the list goes on behind it. Before any
// poll there is nothing to poll again.
TEST_F(SimulatedDevice, PollAgainPollsTheLastIdOnceMore)
{
    sim.SetListenOnly(0x10);
    for (uint8_t id : {0x11, 0x12})
        sim.Configure(id, [id](devsim::SimDevice& d) { d.pollData = {id, 0x01}; });
    ASSERT_EQ(port.SetBroadcast(0x10, "11 12"), 2);
    port.PollAgain();
    Put(port, {0x21, 0x01});
    ASSERT_TRUE(port.SendReceive(2, 0, 0, -1));
    for (bool again : {true, false, false}) {
        Put(port, {0x73});
        ASSERT_TRUE(port.SendReceive(1, 3, 0, -1));
        if (again)
            port.PollAgain();
    }
    ASSERT_TRUE(sim.WaitForRequests(4, 1000));
    std::vector<int> dests;
    for (const devsim::Frame& request : sim.Requests())
        dests.push_back(request.dest);
    EXPECT_EQ(dests, (std::vector<int> {0x10, 0x12, 0x12, 0x11}));
    port.ClearBroadcast();
    port.PollAgain();
    Put(port, {0x73});
    ASSERT_TRUE(port.SendReceive(1, 0, 0, -1)); // ordinary: to the default peer
    ASSERT_TRUE(sim.WaitForRequests(5, 1000));
    EXPECT_EQ(sim.LastRequest().payload, Bytes {0x73});
}

TEST_F(SimulatedDevice, TunnelRelaysThroughTheParent)
{
    sim.ConfigureTunnel(16, 1, 16, [](devsim::SimDevice& d) { d.serialNumber = 0x01020304; });
    CComPortQEL2 tunnel;
    // The clock's watches below read the tunnel: they end before it goes.
    struct EndWatches {
        PortTestClock& clock;
        ~EndWatches() { clock.EndWatches(); }
    } endWatches {clock};
    ASSERT_TRUE(tunnel.Connect(1, ProtocolKindQEL2, 0, 57600, &port, -1));
    Put(tunnel, {0x73});
    ASSERT_TRUE(tunnel.SendReceive(1, 5, 0, -1)) << tunnel.LastError;
    EXPECT_EQ(Received(tunnel, 5), (Bytes {0x73, 0x01, 0x02, 0x03, 0x04}));
    ASSERT_EQ(sim.Requests().size(), 1u);
    EXPECT_EQ(sim.Requests()[0].raw,
              (Bytes {0x02, 0x21, 0x10, 0x00, 0x08, 0x02, 0x00, 0x10, 0x00, 0x01, 0x73, 0xE6, 0x03, 0x01, 0x03}));

    // The tunnel device's frame is checked by the tunnel's own codec.
    Reaction innerCrc;
    innerCrc.kind = Reaction::BadCrc;
    innerCrc.inner = true;
    sim.QueueReaction(innerCrc);
    tunnel.SetShowErrors(false);
    EXPECT_FALSE(tunnel.SendReceive(1, 5, 0, -1));
    EXPECT_EQ(tunnel.LastError, 5);

    // The tunnel device's error answer reaches the caller with its code;
    // should the shorter frame be waited on, the clock ends the wait.
    Reaction innerError = Reaction::Of(Reaction::ErrorAnswer, 0x6B);
    innerError.inner = true;
    sim.QueueReaction(innerError);
    const size_t asked = sim.Requests().size();
    // The watch may outlive this body (until the fixture goes): it keeps
    // nothing of the body's frame.
    clock.When([this, asked] { return sim.Requests().size() > asked && port.GetReceivedCount() > 0; },
               [this] { clock.Advance(2000); });
    EXPECT_FALSE(tunnel.SendReceive(1, 5, 0, -1));
    EXPECT_EQ(tunnel.LastError, 107);

    // A failing parent passes its code on.
    tunnel.SetTimeout(300);
    sim.QueueReaction(Reaction::Of(Reaction::Silent));
    bool waitingJustBefore = false;
    TimeOutAfterRequest(3, 300, waitingJustBefore);
    EXPECT_FALSE(tunnel.SendReceive(1, 5, 0, -1));
    EXPECT_EQ(tunnel.LastError, ErrorCode::Timeout);
    EXPECT_TRUE(waitingJustBefore);

    // Open length: the parent hands over what passed its test and ends at
    // its time-out without error.
    sim.ConfigureTunnel(16, 1, 16, [](devsim::SimDevice& d) { d.version = "T1"; });
    clock.AdvanceWhen([&] { return tunnel.GetReceivedCount() > 0; }, 300);
    Put(tunnel, {'V'});
    ASSERT_TRUE(tunnel.SendReceive(1, -1, 0, -1)) << tunnel.LastError;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tunnel.ReceiveBuffer) + 1), "T1");
    EXPECT_EQ(port.LastError, 0);

    // A second tunnel port on a taken channel is refused.
    CComPortQEL2 rival;
    EXPECT_FALSE(rival.Connect(1, ProtocolKindQEL2, 0, 57600, &port, -1));
    EXPECT_FALSE(rival.Connected);

    EXPECT_TRUE(tunnel.Disconnect());
    EXPECT_TRUE(port.AttachTunnel(&tunnel, 1)) << "the slot is free again";
    port.AttachTunnel(nullptr, 1);
    EXPECT_FALSE(port.AttachTunnel(&tunnel, 16));
    EXPECT_TRUE(port.Connected);
}

TEST_F(SimulatedDevice, DisconnectOfAnotherPortObjectLeavesThePhysicalPortAlone)
{
    port.VuzOn = true;
    CComPortQEL2 second;
    EXPECT_FALSE(second.Disconnect());
    ASSERT_TRUE(port.Connected);
    EXPECT_TRUE(Serial()) << "the port opened by the first object still works";

    // A second connection while the physical port is open is refused, also
    // for the port that holds it, which stays connected.
    EXPECT_FALSE(second.Connect(kCom, ProtocolKindQEL2, 0, 57600));
    EXPECT_FALSE(second.Connected);
    EXPECT_FALSE(port.Connect(kCom, ProtocolKindQEL2, 0, 57600));
    EXPECT_TRUE(port.Connected);
    EXPECT_TRUE(Serial());

    EXPECT_TRUE(port.Disconnect());
    EXPECT_FALSE(port.Disconnect());
    EXPECT_NE(VuzText().find("COM 7 DISCONNECT call but is Disconnected "), std::string::npos);
    // Now the other object may take the port.
    ASSERT_TRUE(second.Connect(kCom, ProtocolKindQEL2, 0, 57600));
    Put(second, {0x73});
    EXPECT_TRUE(second.SendReceive(1, 5, 0, -1));
    EXPECT_TRUE(second.Disconnect());
}

TEST_F(SimulatedDevice, EveryDisconnectEndsTheReaderThread)
{
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(CComPort::ReaderExists());
        ASSERT_TRUE(Serial());
        ASSERT_TRUE(port.Disconnect());
        EXPECT_FALSE(CComPort::ReaderExists());
        EXPECT_EQ(ThreadCount(), threadsBefore);
        ASSERT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 0, 57600));
    }
}

// Noise keeps hand-overs in flight while a 0 ms timer (a posted event)
// stops the port and connects it again: the wait for the reader inside that
// event must run the hand-over queued behind it instead of hanging.
TEST_F(SimulatedDevice, StopAndReconnectFromAPostedEventWhileNoiseArrivesDoesNotHang)
{
    const Bytes noise(40, 0x55);
    for (int round = 0; round < 20; ++round) {
        bool done = false;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(port.Disconnect());
            EXPECT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 0, 57600));
            done = true;
        });
        // The reader takes the noise and queues its hand-over behind the
        // timer's event.
        sim.Inject(noise);
        for (int waited = 0; waited < 1000 && CComPortRead::HandOversQueued() == 0; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(WaitUntil([&] { return done; }));
    }
    EXPECT_TRUE(Serial());
}

TEST_F(SimulatedDevice, VuzLogsConnectionSendAndReceive)
{
    port.Disconnect();
    port.VuzOn = true;
    ASSERT_TRUE(port.Connect(kCom, ProtocolKindQEL2, 2, 19200));
    ASSERT_TRUE(Serial());
    const std::string vuz = VuzText();
    EXPECT_NE(vuz.find("COM 7 CONNECTED with 19200,N,8,1,p and Handle: "), std::string::npos);
    EXPECT_NE(vuz.find("COM 7 use(QEL2 Protokol) (RX Resumed)send: 02 00 10 00 01 73 E6 03 (8/8 Byte)"), std::string::npos);
    EXPECT_NE(vuz.find("COM 7 filtered (QEL2 Protokol): "), std::string::npos);
    EXPECT_NE(vuz.find("COM 7 receive stopped!"), std::string::npos);
}

// A transport that records what the port asks of it.
class FakeTransport : public SerialTransport {
public:
    struct Log {
        std::vector<SerialLineSettings> settings;
        bool restored = false;
        bool closed = false;
        bool failSettings = false;
        bool failWrite = false;
    };
    explicit FakeTransport(Log& log) : log_(log) {}
    bool GetLineSettings(SerialLineSettings& s, int& error) override
    {
        error = 0;
        s = current_;
        return true;
    }
    bool SetLineSettings(const SerialLineSettings& s, int& error) override
    {
        log_.settings.push_back(s);
        error = log_.failSettings ? SerialError::InvalidParameter : 0;
        return !log_.failSettings;
    }
    SerialTimeouts GetTimeouts() const override { return timeouts_; }
    void SetTimeouts(const SerialTimeouts& t) override { timeouts_ = t; }
    bool RestoreOriginalSettings(int& error) override
    {
        error = 0;
        log_.restored = true;
        return true;
    }
    int Read(uint8_t*, int, int& error) override
    {
        error = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }
    bool Write(const uint8_t*, int count, int& written, int& error) override
    {
        written = log_.failWrite ? 3 : count;
        error = log_.failWrite ? SerialError::DeviceNotConnected : 0;
        return !log_.failWrite;
    }
    bool PurgeInput(int& error) override
    {
        error = 0;
        return true;
    }
    void WakeReader() override {}
    bool Close(int& error) override
    {
        error = 0;
        log_.closed = true;
        return true;
    }
    int Handle() const override { return 42; }

private:
    Log& log_;
    SerialLineSettings current_ {1200, 7, SerialParity::Even, 2};
    SerialTimeouts timeouts_ {0, 0};
};

class FakeLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KELMO_COM_MAP", "COM9=/dev/null", 1);
        SetSerialOpener([this](const std::string& path, int& error) -> std::unique_ptr<SerialTransport> {
            opened = path;
            error = openError;
            if (openError)
                return nullptr;
            return std::make_unique<FakeTransport>(log);
        });
    }
    void TearDown() override
    {
        port.Disconnect();
        SetSerialOpener(nullptr);
        ::unsetenv("KELMO_COM_MAP");
    }
    FakeTransport::Log log;
    int openError = 0;
    std::string opened;
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
};

TEST_F(FakeLine, HandshakesGiveTheirLineSettings)
{
    const struct {
        int handshake;
        int baud;
        bool xonXoff, rtsCts, rtsToggle;
        std::string control;
    } cases[] = {
        {0, 9600, false, false, false, "9600,N,8,1"},
        {-1, 4800, false, false, false, "4800,N,8,1"},
        {1, 19200, true, false, false, "19200,N,8,1,x"},
        {2, 38400, false, true, false, "38400,N,8,1,p"},
        {3, 115200, false, false, true, "115200,N,8,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handshake);
        log.settings.clear();
        ClearVuz();
        port.VuzOn = true;
        ASSERT_TRUE(port.Connect(9, ProtocolKindQEL2, c.handshake, c.baud));
        EXPECT_EQ(opened, "/dev/null");
        ASSERT_EQ(log.settings.size(), 1u);
        const SerialLineSettings& s = log.settings[0];
        EXPECT_EQ(s.baudRate, c.baud);
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.parity, SerialParity::None);
        EXPECT_EQ(s.stopBits, 1);
        EXPECT_EQ(s.xonXoff, c.xonXoff);
        EXPECT_EQ(s.rtsCts, c.rtsCts);
        EXPECT_EQ(s.rtsToggle, c.rtsToggle);
        if (c.xonXoff) {
            EXPECT_EQ(s.xoffChar, '~');
        }
        EXPECT_NE(VuzText().find("COM 9 CONNECTED with " + c.control + " and Handle: 42"), std::string::npos);
        ASSERT_TRUE(port.Disconnect());
        EXPECT_TRUE(log.closed);
    }
    // Another handshake kind keeps the line as it is.
    log.settings.clear();
    ASSERT_TRUE(port.Connect(9, ProtocolKindQEL2, 7, 9600));
    ASSERT_EQ(log.settings.size(), 1u);
    EXPECT_EQ(log.settings[0].baudRate, 1200);
    EXPECT_EQ(log.settings[0].dataBits, 7);
}

TEST_F(FakeLine, FailedConnectRestoresAndCloses)
{
    log.failSettings = true;
    const int threads = ThreadCount();
    EXPECT_FALSE(port.Connect(9, ProtocolKindQEL2, 0, 9600));
    EXPECT_FALSE(port.Connected);
    EXPECT_TRUE(log.restored);
    EXPECT_TRUE(log.closed);
    EXPECT_FALSE(CComPort::ReaderExists());
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(port.ConnectError(), SerialError::InvalidParameter);
    // Nothing stays open: the next attempt opens afresh.
    log = FakeTransport::Log {};
    EXPECT_TRUE(port.Connect(9, ProtocolKindQEL2, 0, 9600));
}

TEST_F(FakeLine, MissingRightsAreExplained)
{
    openError = SerialError::AccessDenied;
    EXPECT_FALSE(port.Connect(9, ProtocolKindQEL2, 0, 9600));
    EXPECT_EQ(port.ConnectError(), SerialError::AccessDenied);
    EXPECT_NE(port.ConnectErrorText().find("dialout"), std::string::npos);
    EXPECT_EQ(port.ConnectErrorText().rfind("COM 9", 0), 0u);

    openError = 0;
    ::setenv("KELMO_COM_MAP", "COM9=/dev/null", 1);
    EXPECT_FALSE(port.Connect(200, ProtocolKindQEL2, 0, 9600)) << "COM200 is nowhere";
    EXPECT_EQ(port.ConnectError(), SerialError::FileNotFound);
}

TEST_F(FakeLine, WriteFailureGivesCode52)
{
    for (bool vuz : {false, true}) {
        ASSERT_TRUE(port.Connect(9, ProtocolKindQEL2, 0, 9600));
        port.VuzOn = vuz;
        ClearVuz();
        log.failWrite = true;
        Put(port, {0x73});
        EXPECT_FALSE(port.SendReceive(1, 5, 0, -1));
        EXPECT_EQ(port.LastError, 52);
        EXPECT_EQ(port.ExpectedCount(), 0);
        EXPECT_FALSE(CComPort::ReaderRunning());
        if (vuz) {
            EXPECT_NE(VuzText().find("Schreib-Fehler an Stelle 3 :"), std::string::npos);
        }
        // A tunnel that only sends fails with its parent.
        CComPortQEL2 tunnel;
        ASSERT_TRUE(tunnel.Connect(1, ProtocolKindQEL2, 0, 57600, &port, -1));
        Put(tunnel, {0x73});
        EXPECT_FALSE(tunnel.SendReceive(1, 0, 0, -1));
        EXPECT_EQ(tunnel.LastError, 52);
        tunnel.Disconnect();
        log.failWrite = false;
        ASSERT_TRUE(port.Disconnect());
    }
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FakeLine, RequestsBeyondTheBuffersAreRefused)
{
    ASSERT_TRUE(port.Connect(9, ProtocolKindQEL2, 0, 9600));
    EXPECT_FALSE(port.SendReceive(256, 5, 0, -1));
    EXPECT_EQ(port.LastError, 261);
    EXPECT_FALSE(port.SendReceive(259, 5, 0, TransactionUnwrapped));
    EXPECT_EQ(port.LastError, 261);
    EXPECT_FALSE(port.SendReceive(1, 300, 0, -1));
    EXPECT_EQ(port.LastError, 261);
    CComPortQEL2 never;
    EXPECT_FALSE(never.SendReceive(1, 5, 0, -1));
    EXPECT_EQ(never.LastError, 259);
}

} // namespace
