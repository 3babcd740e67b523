// The raw-stream handheld end to end on the simulator at 9600 Bd: its
// stream becomes fields (names in display codes, values by material, the
// last data set a time list), short, cut and oversized streams, cancelling,
// the stream dump, and the erase after a saved download.
#include "tests/device/ImportTestSupport.h"

#include "platform/FileIO.h"
#include "tests/device/PortTestClock.h"
#include "tests/device/SpoiledConversation.h"
#include "tools/HandheldProfiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <map>
#include <numeric>

namespace {

using devsim::Bytes;
using devsim::RawStreamBuilder;

// The eight display codes in the order of the device's character map.
const std::string kDisplayName = "\xDF\xE2\xE4\xE1\xEF\xF5\xFD\xEB";
const std::string kMappedName = "\xB0\xDF\xB5\xE4\xF6\xFC\xF7\xA4";

Bytes ThreeDataSets(uint16_t head = 0x1234)
{
    return RawStreamBuilder()
        .Add(kDisplayName, "Zementestrich", head, {{-200, 100, 50}})
        .Add("B", "Feuchteindex", head, {{-200}, {7}})
        .Add(" L ", "Feuchteindex", head, {{1, 2, 3}})
        .Build();
}

class RawDownloadTest : public ImportDeviceTest {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        device = std::make_unique<devsim::RawHandheld>(sim);
        ASSERT_TRUE(Connect(9600));
        converter.RawSilenceMs = 300;
        // A raw answer ends when the line falls silent: once the whole
        // answer the device gives has arrived, the clock moves by the
        // silence, and never before.
        clock.When(
            [this] {
                const int length = AnswerLength();
                if (endAnswers && port.CurrentMode() == TransactionUnwrapped && port.ExpectedCount() == -1
                    && length > 0 && port.GetReceivedCount() >= length)
                    clock.Advance(static_cast<uint64_t>(port.LastTimeoutMs()));
                return false;
            },
            [] {});
    }
    // What the device answers to the last request byte it got, as its
    // profile does; 0 for no answer.
    int AnswerLength() const
    {
        const Bytes requests = sim.ReceivedBytes();
        if (requests.empty())
            return 0;
        // Silent after an erase: the erase itself still answers.
        const int erasesBefore = device->EraseCount() - (requests.back() == 0x87 ? 1 : 0);
        if (silentAfterErase && erasesBefore > 0)
            return 0;
        switch (requests.back()) {
        case 0x82: {
            const int stored = static_cast<int>(device->Memory().size());
            return cutAfter >= 0 ? std::min(stored, cutAfter) : stored;
        }
        case 0x87: return 1;
        case 0x92: return 3;
        default: return 0;
        }
    }
    void CutStreamAfter(int bytes)
    {
        cutAfter = bytes;
        device->CutStreamAfter(bytes);
    }
    void SilentAfterErase(bool on)
    {
        silentAfterErase = on;
        device->SilentAfterErase(on);
    }
    // Download and save, as the import dialog does.
    bool DownloadAndSave()
    {
        if (!converter.Convert(nullptr))
            return false;
        return converter.SaveToFile(Optionen->TerminalBuffer);
    }

    // Stands still: a download ends when its whole answer has arrived.
    PortTestClock clock;
    bool endAnswers = true;
    int cutAfter = -1;
    bool silentAfterErase = false;
    std::unique_ptr<devsim::RawHandheld> device;
    CTerminalConverter converter {&port, nullptr, ConverterRawHandheld, nullptr, 0x0000FF, 0xFF0000};
};

TEST_F(RawDownloadTest, StreamBecomesGridsInReverseOrderAndATimeList)
{
    device->SetMemory(ThreeDataSets());
    ASSERT_TRUE(converter.Convert(nullptr)) << converter.Status;
    EXPECT_EQ(converter.Status, ConverterFieldsRead);
    EXPECT_EQ(sim.ReceivedBytes(), (Bytes {0x82, 0x82})) << "the same stream twice proves it";
    EXPECT_EQ(converter.DeviceSerial, 0x1234u);
    EXPECT_TRUE(converter.LastStreamComplete);
    ASSERT_EQ(converter.Results.size(), 3u);

    const CMessfeld& b = *converter.Results[0];
    const CMessfeld& a = *converter.Results[1];
    const CMessfeld& l = *converter.Results[2];
    EXPECT_EQ(a.Name, kMappedName) << "display codes mapped to Windows-1252";
    EXPECT_EQ(b.Name, "B");

    // FF 38 is -200: tenths for a material, raw for the moisture index.
    EXPECT_EQ(a.Layers[0]->Values, (CDoubleVectorVector {{-20.0, 10.0, 5.0}, {NV, NV, NV}}));
    EXPECT_EQ(b.Layers[0]->Values, (CDoubleVectorVector {{-200, NV}, {7, NV}}));
    EXPECT_EQ(a.Values, a.Layers[0]->Values);
    for (const CMessfeld* grid : {&a, &b}) {
        EXPECT_EQ(grid->Version, 320);
        EXPECT_EQ(grid->Type, MF_TYPE_UNFORMATTED);
        EXPECT_EQ(grid->SensorHeadId, 0x1234);
        EXPECT_EQ(grid->Layers[0]->SensorHeadId, 0x1234);
        EXPECT_EQ(grid->Editor, "Ina Editor");
        EXPECT_EQ(grid->Company, "Kelmo Lab");
        EXPECT_EQ(grid->Width, MF_UNDEF_INT);
        EXPECT_EQ(grid->XRuler.size(), 2u);
        EXPECT_EQ(grid->RoomTemperature, MF_NO_VALUE);
    }
    EXPECT_EQ(a.Material, "Zementestrich");
    EXPECT_EQ(a.Layers[0]->Quantity, 3) << "a material gives moisture on wet mass";
    EXPECT_EQ(a.Layers[0]->QuantityName, Q(3, 1));
    EXPECT_EQ(b.Layers[0]->Quantity, 1) << "the moisture index";

    // The last data set: one column per value with date, time, counter, value.
    EXPECT_EQ(l.Name, "L") << "trimmed";
    EXPECT_EQ(l.Type, MF_TYPE_TIME_VECTOR);
    EXPECT_EQ(l.Columns, 3);
    EXPECT_EQ(l.Rows, 4);
    EXPECT_EQ(l.RowQuantities, (std::vector<int> {6, 7, 26, 1}));
    // The row names are the quantities' texts as they stand.
    const std::vector<std::string> rowNames {Q(6, 1), Q(7, 1), Q(26, 1), Q(1, 1)};
    EXPECT_EQ(l.RowNames.Lines(), rowNames);
    ASSERT_EQ(l.Layers[0]->Values.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        const CDoubleVector& column = l.Layers[0]->Values[static_cast<size_t>(j)];
        EXPECT_EQ(column[2], j + 1);
        EXPECT_EQ(column[3], j + 1);
        EXPECT_NEAR(column[1] - l.Layers[0]->Values[0][1], j * 0.000011574, 1e-9);
    }
    EXPECT_EQ(l.Layers[0]->Quantity, QUANTITY_MEASURAND_SET);
    EXPECT_EQ(l.Layers[0]->Material, 12u);
    EXPECT_TRUE(l.Consistent);

    // Written as the terminal buffer file and read back.
    std::unique_ptr<CQelDatei> file = SaveAndReload(converter);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Fields.size(), 3u);
    EXPECT_EQ(file->Fields[1]->Name, kMappedName);
    EXPECT_EQ(file->Fields[2]->Columns, 3);
    EXPECT_EQ(file->Fields[2]->RowNames.Lines(), rowNames);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(Optionen->TerminalBuffer, text));
    EXPECT_EQ(text.substr(0, 7), "320 3\r\n");
}

TEST_F(RawDownloadTest, StreamsWithoutDataSetsAndShortStreams)
{
    struct Case {
        const char* name;
        Bytes stream;
        size_t fields;
        bool complete;
    };
    const Case cases[] = {
        {"count 0", {0, 0, 0}, 0, true},
        {"count 0x80", {0x80, 0, 0, 1, 2, 3}, 0, true},
        {"two announced, one sent", RawStreamBuilder().Add("A", "Feuchteindex", 1, {{5}}).Build(2), 1, false},
        {"last with no columns is dropped",
         RawStreamBuilder().Add("A", "Feuchteindex", 1, {{5}}).Add("L", "Feuchteindex", 1, {}).Build(), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTerminalConverter fresh(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
        fresh.RawSilenceMs = 300;
        device->SetMemory(c.stream);
        EXPECT_EQ(fresh.Convert(nullptr), c.fields > 0);
        EXPECT_EQ(fresh.Results.size(), c.fields);
        if (c.fields == 0) {
            EXPECT_EQ(fresh.Status, ConverterNothing);
        } else {
            EXPECT_EQ(fresh.LastStreamComplete, c.complete);
        }
    }

    // A data set cut inside a value is no data set: nothing arrived whole,
    // and the download failed.
    Bytes cut = RawStreamBuilder().Add("A", "Feuchteindex", 1, {{5, 6}}).Add("L", "Feuchteindex", 1, {{1}}).Build();
    // Header 3, then name 14, material 13, 2 unused, head 2, 1 unused, K, R, 2 values.
    cut.resize(3 + 14 + 13 + 2 + 2 + 1 + 1 + 1 + 4 - 1);
    ASSERT_EQ(cut.back(), 0x00) << "the stream ends inside the first data set's second value";
    device->SetMemory(cut);
    CTerminalConverter fresh(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
    fresh.RawSilenceMs = 300;
    EXPECT_FALSE(fresh.Convert(nullptr));
    EXPECT_TRUE(fresh.Results.empty());
    EXPECT_EQ(fresh.Status, ConverterFailed);
    EXPECT_FALSE(fresh.LastStreamComplete);
}

TEST_F(RawDownloadTest, StreamLongerThanTheBufferIsReadOnlyAsFarAsItHolds)
{
    converter.RawSilenceMs = 1000;
    // 100 grid data sets of 127 values, about 40 KiB: more than the buffer.
    RawStreamBuilder builder;
    std::vector<int16_t> values(127, 42);
    for (int i = 0; i < 100; ++i)
        builder.Add("G" + std::to_string(i), "Feuchteindex", 9, {values, values, values});
    const Bytes stream = builder.Build(100);
    ASSERT_GT(stream.size(), 32767u);
    device->SetMemory(stream);
    ASSERT_TRUE(converter.Convert(nullptr));
    EXPECT_FALSE(converter.LastStreamComplete);
    EXPECT_LT(converter.Results.size(), 100u);
    EXPECT_GT(converter.Results.size(), 40u);
}

TEST_F(RawDownloadTest, ASlowDeviceGetsItsFullMemoryReadWhole)
{
    // A full memory is 34 s on the line at 9600 Bd; a device that pauses
    // between bytes takes longer. Here every byte takes 1.3 times its line
    // time, and the download still ends only when the line falls silent.
    converter.RawSilenceMs = 2000;
    RawStreamBuilder builder;
    const std::vector<int16_t> values(127, 42);
    for (int i = 0; i < 41; ++i)
        builder.Add("G" + std::to_string(i), "Feuchteindex", 9, {values, values, values});
    const Bytes stream = builder.Build(41);
    ASSERT_LE(stream.size(), 32767u);
    ASSERT_GT(stream.size(), 32500u);
    device->SetMemory(stream);
    clock.PaceBytes(port, 1.3 * 10 * 1000 / 9600);
    ASSERT_TRUE(converter.Convert(nullptr)) << port.LastError;
    EXPECT_EQ(port.LastError, ErrorCode::Timeout);
    EXPECT_TRUE(converter.LastStreamComplete);
    EXPECT_EQ(converter.Results.size(), 41u);
}

TEST_F(RawDownloadTest, AStreamThatOutlastsTheOverallLimitIsReportedCut)
{
    // Two seconds a byte: the line never falls silent for the time-out, and
    // the stream takes longer than even a full memory may. It is cut, and
    // the download says so instead of passing it off as complete.
    endAnswers = false;
    converter.RawSilenceMs = 2000;
    device->SetMemory(ThreeDataSets());
    clock.PaceBytes(port, 2000);
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(port.LastError, ErrorCode::TransactionLimit);
    EXPECT_EQ(converter.Status, ConverterFailed);
    EXPECT_FALSE(converter.LastStreamComplete);
}

TEST_F(RawDownloadTest, DeviceDyingMidwayKeepsTheWholeDataSets)
{
    const Bytes full = ThreeDataSets();
    device->SetMemory(full);
    CutStreamAfter(static_cast<int>(full.size()) - 4); // inside the last data set
    endAnswers = false; // the line hangs up before it falls silent
    converter.RawSilenceMs = 2000;
    // The line hangs up once the device sent what it had.
    const int sent = static_cast<int>(full.size()) - 4;
    const QDeadlineTimer bound(60000);
    clock.When([this, sent, bound] { return port.GetReceivedCount() >= sent || bound.hasExpired(); },
               [this] { sim.HangUp(); });
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
    EXPECT_TRUE(converter.PartialResults);
    ASSERT_EQ(converter.Results.size(), 2u) << "the two grids arrived whole";
    EXPECT_EQ(converter.Results[0]->Name, "B");
    EXPECT_TRUE(converter.SaveToFile(Optionen->TerminalBuffer));
    EXPECT_FALSE(converter.LastStreamComplete);
}

TEST_F(RawDownloadTest, CancelEndsTheStreamAndKeepsWhatArrivedWhole)
{
    const Bytes full = ThreeDataSets();
    device->SetMemory(full);
    CutStreamAfter(static_cast<int>(full.size()) - 4);
    endAnswers = false; // cancelled before the line falls silent
    converter.RawSilenceMs = 5000;
    // The user cancels once the device sent what it had.
    const int sent = static_cast<int>(full.size()) - 4;
    const QDeadlineTimer bound(60000);
    clock.When([this, sent, bound] { return port.GetReceivedCount() >= sent || bound.hasExpired(); },
               [this] { converter.Cancel(); });
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterDeclined);
    EXPECT_TRUE(converter.PartialResults);
    EXPECT_EQ(converter.Results.size(), 2u);
    EXPECT_FALSE(port.Connected);
}

TEST_F(RawDownloadTest, DumpOfTheStreamWhenTheTrafficIsLogged)
{
    Optionen->ComMonitor = true;
    device->SetMemory(RawStreamBuilder().Add("A", "Feuchteindex", 1, {{5}}).Build());
    ASSERT_TRUE(converter.Convert(nullptr));
    TStringList dump;
    ASSERT_TRUE(dump.LoadFromFile(Optionen->TerminalBuffer + "Stream.txt"));
    EXPECT_EQ(dump[0], "0: 01 (hex) ->'\x01'");
    EXPECT_EQ(dump[3], "3: 41 (hex) ->'A'");

    // A dump that cannot be written does not cost the download.
    Optionen->TerminalBuffer = Tmp / "missing/TerminalBuffer.qel";
    CTerminalConverter other(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
    other.RawSilenceMs = 300;
    EXPECT_TRUE(other.Convert(nullptr));
}

// ------------------------------------------------------------------ erase

TEST_F(RawDownloadTest, EraseAfterASavedDownloadOfTheSameData)
{
    device->SetMemory(ThreeDataSets());
    ASSERT_TRUE(DownloadAndSave());
    Dialogs.AnswerButton(MsgAnswer::Yes);
    EXPECT_TRUE(converter.ClearDevice(-1));
    EXPECT_EQ(converter.Status, ConverterNothing);
    EXPECT_EQ(device->EraseCount(), 1);
    EXPECT_EQ(Dialogs.Last().Text, T(2016));
    EXPECT_EQ(Dialogs.Last().Caption, T(2003));
    // The requests: download (twice), check, erase, confirmation.
    EXPECT_EQ(sim.ReceivedBytes(), (Bytes {0x82, 0x82, 0x82, 0x87, 0x82}));

    // Nothing left: the next erase finds nothing and says so.
    EXPECT_FALSE(converter.ClearDevice(-1));
    EXPECT_EQ(converter.Status, ConverterNothing);
    EXPECT_EQ(Dialogs.Last().Text, T(2015));
    EXPECT_EQ(device->EraseCount(), 1);
}

TEST_F(RawDownloadTest, EraseIsRefusedWhereDataWouldBeLost)
{
    struct Case {
        const char* name;
        std::function<void()> between; // after the download and save
        bool save;
        int status;
        int told; // the message begins with: the erase broken off
    };
    const Case cases[] = {
        {"not saved", [] {}, false, ConverterEraseNotSent, 2017},
        {"another sensing head", [this] { device->SetMemory(ThreeDataSets(0x4321)); }, true, ConverterEraseNotSent, 2017},
        {"a measurement added since",
         [this] {
             device->SetMemory(RawStreamBuilder()
                                   .Add(kDisplayName, "Zementestrich", 0x1234, {{-200, 100, 50}})
                                   .Add("B", "Feuchteindex", 0x1234, {{-200}, {7}})
                                   .Add(" L ", "Feuchteindex", 0x1234, {{1, 2, 3, 4}})
                                   .Build());
         },
         true, ConverterEraseNotSent, 2017},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTerminalConverter fresh(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
        fresh.RawSilenceMs = 300;
        device->SetMemory(ThreeDataSets());
        ASSERT_TRUE(fresh.Convert(nullptr));
        if (c.save) {
            ASSERT_TRUE(fresh.SaveToFile(Optionen->TerminalBuffer));
        }
        c.between();
        Dialogs.Clear();
        EXPECT_FALSE(fresh.ClearDevice(-1));
        EXPECT_EQ(fresh.Status, c.status);
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_EQ(Dialogs.Last().Text.rfind(T(c.told) + "\r\n\r\n", 0), 0u) << Dialogs.Last().Text;
        EXPECT_NE(Dialogs.Last().Text, T(c.told) + "\r\n\r\n") << "the reason follows";
        EXPECT_EQ(device->EraseCount(), 0);
    }

    // A converter that never downloaded erases nothing and does not claim
    // that the device is empty: it has nothing to compare the device with,
    // and says that the erase was broken off.
    CTerminalConverter never(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
    never.RawSilenceMs = 300;
    Dialogs.Clear();
    EXPECT_FALSE(never.ClearDevice(-1));
    EXPECT_EQ(never.Status, ConverterEraseNotSent);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Last().Text.rfind(T(2017) + "\r\n\r\n", 0), 0u) << Dialogs.Last().Text;
    EXPECT_EQ(device->EraseCount(), 0);

    // Declined.
    device->SetMemory(ThreeDataSets());
    ASSERT_TRUE(DownloadAndSave());
    Dialogs.AnswerButton(MsgAnswer::No);
    EXPECT_FALSE(converter.ClearDevice(-1));
    EXPECT_EQ(converter.Status, ConverterDeclined);
    EXPECT_EQ(device->EraseCount(), 0);
}

TEST_F(RawDownloadTest, SilenceAfterTheEraseIsNotTakenForSuccess)
{
    device->SetMemory(ThreeDataSets());
    SilentAfterErase(true);
    ASSERT_TRUE(DownloadAndSave());
    Dialogs.AnswerButton(MsgAnswer::Yes);
    // Download (twice), check, erase, and the confirmation that is never
    // answered.
    clock.AdvanceWhen([this] { return sim.ReceivedBytes().size() >= 5; }, 300);
    EXPECT_FALSE(converter.ClearDevice(-1));
    EXPECT_EQ(converter.Status, ConverterFieldsRead) << "the device may still hold its data";

    // An erase the device ignores: the data are still there.
    SilentAfterErase(false);
    device->IgnoreErase(true);
    device->SetMemory(ThreeDataSets());
    CTerminalConverter again(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
    again.RawSilenceMs = 300;
    ASSERT_TRUE(again.Convert(nullptr));
    ASSERT_TRUE(again.SaveToFile(Optionen->TerminalBuffer));
    Dialogs.AnswerButton(MsgAnswer::Yes);
    EXPECT_FALSE(again.ClearDevice(-1));
    EXPECT_EQ(again.Status, ConverterFieldsRead);
}

TEST_F(ImportSettingsTest, EraseIsOfferedOnlyForTheRawHandheld)
{
    CComPortQEL2 port;
    for (int mode : {ConverterFramedHandheld, ConverterLabDevice, ConverterTextTable}) {
        CTerminalConverter converter(&port, nullptr, mode, nullptr, 0, 0);
        EXPECT_FALSE(converter.CanClearDevice());
        EXPECT_FALSE(converter.ClearDevice(-1));
        EXPECT_EQ(converter.Status, ConverterEraseNotSent);
    }
    EXPECT_TRUE(Dialogs.Asked().empty());
    CTerminalConverter raw(&port, nullptr, ConverterRawHandheld, nullptr, 0, 0);
    EXPECT_TRUE(raw.CanClearDevice());
    EXPECT_FALSE(raw.ClearDevice(-1)) << "the port is not connected";
    EXPECT_EQ(raw.Status, ConverterEraseNotSent);
}

} // namespace

namespace {

using spoiled::LineFault;

// The Kelmo520's stream behind a line that spoils one place of it, for every
// place, one fault per test: a byte flipped, lost or doubled, noise before
// the stream, and the stream's bytes from the place on coming late (after
// the line fell silent for the time-out). The stream has no check byte, and
// a shift that a text takes up fits its counts: only the same stream twice
// proves it, so one spoiled stream costs nothing; nor does a request the
// device did not hear, which is asked again.
class RawConversationTest : public ImportDeviceTest, public ::testing::WithParamInterface<LineFault> {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        device = std::make_unique<devsim::RawHandheld>(sim);
        device->SetMemory(RawStreamBuilder()
                              .Add("K\xFC" "che", "Massenfeuchte", 0x1234, {{250, 280}, {310}})
                              .Add("B", "Feuchteindex", 0x1234, {{-200}})
                              .Add("L", "Feuchteindex", 0x1234, {{1, 2}})
                              .Build());
        ASSERT_TRUE(Connect(9600));
        clock.TimeOutWhenQuiet(sim, port);
    }
    bool Download(CTerminalConverter& converter)
    {
        converter.RawSilenceMs = 300;
        return converter.Convert(nullptr) && converter.LastStreamComplete;
    }

    PortTestClock clock;
    std::unique_ptr<devsim::RawHandheld> device;
};

TEST_P(RawConversationTest, OneFaultAtEveryPlaceCostsNothing)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    sim.SetLine(count);
    CTerminalConverter clean(&port, nullptr, ConverterRawHandheld, nullptr, 0x0000FF, 0xFF0000);
    ASSERT_TRUE(Download(clean));
    sim.SetLine(nullptr);
    const std::vector<std::string> expected = spoiled::Signatures(clean, true);
    ASSERT_EQ(expected.size(), 3u);

    const LineFault fault = GetParam();
    std::vector<size_t> places(fault == LineFault::NoiseBefore ? 1 : count->Seen());
    std::iota(places.begin(), places.end(), size_t {0});
    if (fault == LineFault::Unheard)
        places = spoiled::Places(*count, fault);
    std::map<LineFault, spoiled::Outcome> outcomes;
    for (size_t at : places) {
        auto relay = std::make_shared<devsim::SpoiledLine>(fault, at);
        sim.SetLine(relay);
        CTerminalConverter converter(&port, nullptr, ConverterRawHandheld, nullptr, 0x0000FF, 0xFF0000);
        const bool succeeded = Download(converter);
        sim.SetLine(nullptr);
        EXPECT_EQ(relay->TalkedOver(), 0u) << at << ": asked while the rest of the spoiled answer was on its way";
        spoiled::Judge(converter, succeeded, expected, outcomes[fault], spoiled::PlaceName(fault, at), true);
    }
    spoiled::Report("Kelmo520 stream", outcomes);
    const spoiled::Outcome& o = outcomes[fault];
    EXPECT_EQ(o.wrong, 0);
    EXPECT_EQ(o.changed + o.changedTexts, 0);
    switch (fault) {
    case LineFault::Late:
        // A whole reading late: nothing came before the silence, and the
        // download failed as one that received nothing does.
        EXPECT_LE(o.named, 2);
        EXPECT_EQ(o.whole + o.named, o.runs);
        break;
    default: EXPECT_EQ(o.whole, o.runs); break;
    }
}

// The device does not hear the first or the second stream request: the
// stream is asked for again, and the download is whole.
using RawLostRequestTest = RawConversationTest;

TEST_F(RawLostRequestTest, AStreamRequestTheDeviceDidNotHearIsAskedAgain)
{
    for (size_t lost : {0u, 1u}) {
        SCOPED_TRACE(lost);
        sim.ClearRecord();
        sim.SetLine(std::make_shared<devsim::SpoiledLine>(LineFault::Unheard, lost));
        CTerminalConverter converter(&port, nullptr, ConverterRawHandheld, nullptr, 0x0000FF, 0xFF0000);
        EXPECT_TRUE(Download(converter)) << converter.Status;
        sim.SetLine(nullptr);
        EXPECT_EQ(converter.Results.size(), 3u);
        EXPECT_TRUE(converter.Lost.empty());
        EXPECT_EQ(sim.ReceivedBytes(), (Bytes {0x82, 0x82, 0x82}));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RawConversationTest, ::testing::ValuesIn(spoiled::kEveryLineFault),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace
