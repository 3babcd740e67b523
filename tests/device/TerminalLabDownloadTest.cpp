// The lab device end to end on the simulator: channels become rows, records
// columns, blocks layers; material-index channels select curve divisors;
// chunks, progress, a record width of 0 and a device that dies midway.
#include "tests/device/ImportTestSupport.h"

#include "tests/device/PortTestClock.h"
#include "tests/device/SpoiledConversation.h"
#include "tools/HandheldProfiles.h"

#include <algorithm>
#include <map>

namespace {

using devsim::Bytes;
using devsim::LabDataSet;


void Le16(Bytes& out, int v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Calendar digits YYMMDDhhmmss as digit values, material index, moisture.
Bytes CalendarRecord(const char* digits, int material, int moisture)
{
    Bytes r;
    for (int i = 0; i < 12; ++i)
        r.push_back(static_cast<uint8_t>(digits[i] - '0'));
    Le16(r, material);
    Le16(r, moisture);
    return r;
}

Bytes TwoBytes(int v)
{
    Bytes r;
    Le16(r, v);
    return r;
}

Bytes FourBytes(int a, int b)
{
    Bytes r = TwoBytes(a);
    Le16(r, b);
    return r;
}

class LabDownloadTest : public ImportDeviceTest {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        lab = std::make_unique<devsim::LabDevice>(sim);
        lab->SetSerial(815);
        lab->SetCurves({{"FI", "", 1}, {"Beton", "%", 10}});
        ASSERT_TRUE(Connect(9600));
        clock.TimeOutAfterEachFrame(port);
    }

    // Stands still: only the requests a test leaves unanswered time out.
    PortTestClock clock;
    std::unique_ptr<devsim::LabDevice> lab;
    CTerminalConverter converter {&port, nullptr, ConverterLabDevice, nullptr, 0x0000FF, 0xFF0000};
};

TEST_F(LabDownloadTest, ChannelsBecomeRowsAndRecordsColumns)
{
    LabDataSet set;
    set.channelKinds = {18, 22, 2};
    set.blocks = {{CalendarRecord("261214103000", 1, 250), CalendarRecord("261214103010", 1, 260)}};
    lab->SetDataSets({set});
    ASSERT_TRUE(converter.Convert(nullptr)) << converter.Status;
    ASSERT_EQ(converter.Results.size(), 1u);
    const CMessfeld& f = *converter.Results[0];
    EXPECT_EQ(f.Name, "KelmoLab");
    EXPECT_EQ(f.Type, MF_TYPE_TIME_VECTOR);
    EXPECT_EQ(f.Version, 321);
    EXPECT_EQ(f.SensorHeadId, 815);
    EXPECT_EQ(f.RowQuantities, (std::vector<int> {6, 7, 22, 2, 25}));
    EXPECT_EQ(f.YRuler, f.RowQuantities);
    ASSERT_EQ(f.Layers.size(), 1u);
    const CLayer& layer = *f.Layers[0];
    ASSERT_EQ(layer.Values.size(), 2u);
    EXPECT_EQ(layer.Values[0][2], 1);
    EXPECT_EQ(layer.Values[0][3], 25) << "divided by the divisor of curve 1";
    EXPECT_EQ(layer.Values[1][3], 26);
    EXPECT_EQ(layer.ColumnTexts[0], "%;Beton");
    EXPECT_EQ(layer.Material, 1u);
    EXPECT_EQ(layer.Reserved, -1);
    EXPECT_EQ(layer.Quantity, QUANTITY_MEASURAND_SET);
    EXPECT_EQ(f.Material, "%;Beton") << "the same index over the data set: its information text";
    EXPECT_DOUBLE_EQ(f.Date, layer.Values[0][0] + layer.Values[0][1]);
    EXPECT_GT(f.Date, 40000);

    std::unique_ptr<CQelDatei> file = SaveAndReload(converter);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Version, 321);
}

// A record whose material index names a curve beyond the device's lists
// cannot have its moisture converted: the download fails, keeping the data
// sets read whole before, never a moisture cell left empty under a success.
TEST_F(LabDownloadTest, IndexBeyondTheCurvesFailsTheDownload)
{
    LabDataSet good;
    good.channelKinds = {22, 2};
    good.blocks = {{FourBytes(1, 250)}};
    LabDataSet beyond = good;
    beyond.blocks = {{FourBytes(1, 250), FourBytes(5, 250)}};
    lab->SetDataSets({good, beyond});
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
    EXPECT_TRUE(converter.PartialResults);
    ASSERT_EQ(converter.Results.size(), 1u) << "the data set read before is kept";
    EXPECT_EQ(converter.Results[0]->Layers[0]->Values[0][3], 25);
}

TEST_F(LabDownloadTest, TemperatureWithoutCalendar)
{
    LabDataSet set;
    set.channelKinds = {19};
    set.blocks = {{TwoBytes(215), TwoBytes(-15)}};
    lab->SetDataSets({set});
    ASSERT_TRUE(converter.Convert(nullptr));
    const CMessfeld& f = *converter.Results[0];
    EXPECT_EQ(f.RowQuantities, (std::vector<int> {6, 7, 8}));
    EXPECT_EQ(f.Layers[0]->Values, (CDoubleVectorVector {{0, 0, 21.5}, {0, 0, -1.5}}));
    EXPECT_EQ(f.Date, 0);
    EXPECT_EQ(f.Layers[0]->Material, 13u) << "no material index followed";
}

TEST_F(LabDownloadTest, MaterialOfTheLayerFollowsTheIndex)
{
    struct Case {
        std::vector<int> indexes;
        unsigned material;
    };
    for (const Case& c : {Case {{3, 3}, 3}, Case {{3, 4}, 13}, Case {{0, 0}, 12}}) {
        LabDataSet set;
        set.channelKinds = {22};
        set.blocks.resize(1);
        for (int index : c.indexes)
            set.blocks[0].push_back(TwoBytes(index));
        lab->SetDataSets({set});
        CTerminalConverter fresh(&port, nullptr, ConverterLabDevice, nullptr, 0, 0);
        ASSERT_TRUE(fresh.Convert(nullptr));
        EXPECT_EQ(fresh.Results[0]->Layers[0]->Material, c.material) << c.indexes[0] << "," << c.indexes[1];
    }
}

TEST_F(LabDownloadTest, LongBlocksInChunksAndProgressOverThreeBlocks)
{
    LabDataSet set;
    set.channelKinds = {3, 4};
    std::vector<Bytes> block;
    for (int i = 0; i < 130; ++i)
        block.push_back(FourBytes(i, 1000 + i));
    set.blocks = {block, {FourBytes(1, 0)}, {FourBytes(2, 0)}};
    lab->SetDataSets({set});
    ASSERT_TRUE(converter.Convert(nullptr));
    const CMessfeld& f = *converter.Results[0];
    ASSERT_EQ(f.Layers.size(), 3u);
    ASSERT_EQ(f.Layers[0]->Values.size(), 130u);
    EXPECT_EQ(f.Layers[0]->Values[129][3], 1129);
    EXPECT_EQ(converter.ProgressText, "100 %");
    int chunks = 0;
    for (const devsim::Frame& frame : sim.Requests())
        if (frame.payload.size() == 2 && frame.payload[0] == 0xA2 && frame.payload[1] == 0x9D)
            ++chunks;
    EXPECT_EQ(chunks, 5 + 1 + 1) << "130 records of 4 bytes in chunks of 29, then one chunk per short block";
}

TEST_F(LabDownloadTest, NoDataSetsAndWrongType)
{
    lab->SetDataSets({});
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterNothing);
    EXPECT_TRUE(converter.Results.empty());

    lab->SetDeviceType(45);
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
}

TEST_F(LabDownloadTest, RecordWidthOfZeroFailsWithoutDividing)
{
    LabDataSet good;
    good.channelKinds = {19};
    good.blocks = {{TwoBytes(1)}};
    LabDataSet zero;
    zero.channelKinds = {8}; // a quantity without a raw width
    zero.blocks = {{Bytes {1, 2}}};
    lab->SetDataSets({good, zero});
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
    EXPECT_TRUE(converter.PartialResults);
    EXPECT_EQ(converter.Results.size(), 1u) << "the data set read before is kept";
}

TEST_F(LabDownloadTest, DeviceDyingMidwayKeepsTheDataSetsReadWhole)
{
    LabDataSet set;
    set.channelKinds = {19};
    set.blocks = {{TwoBytes(1), TwoBytes(2)}};
    lab->SetDataSets({set, set, set});
    port.SetTimeout(100);
    lab->AnswerOnly(12);
    clock.TimeOutUnanswered(sim, [n = 0](size_t, const devsim::Frame&) mutable { return ++n > 12; }, 100);
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
    EXPECT_EQ(converter.Results.size(), 1u);
}

} // namespace

namespace {

TEST(DeviceRecognition, LabDeviceTexts)
{
    const std::pair<const char*, bool> cases[] = {
        {"KLab 2.4", true},        {"KControl V1@VUZ 3", true}, {"KControl V1 VUZ", false},
        {"Logger@KLab", true},     {"Other@VUZ", false},        {"", false},
        {"KControl@", false},      {"kelmo640", false},
    };
    for (const auto& [text, lab] : cases)
        EXPECT_EQ(CTerminalConverter::IsLabDeviceText(text), lab) << text;
    const uint8_t two[] = {'2', 0, 1};
    const uint8_t other[] = {'3', 0, 1};
    EXPECT_TRUE(CTerminalConverter::IsRawHandheldAnswer(two, 3));
    EXPECT_FALSE(CTerminalConverter::IsRawHandheldAnswer(other, 3));
    EXPECT_FALSE(CTerminalConverter::IsRawHandheldAnswer(two, 0));
}

TEST_F(LabDownloadTest, UnrecognisedVersionAsksForTheIdentification)
{
    using Identity = CTerminalConverter::LabIdentity;
    std::string text;
    int error = 0;
    EXPECT_EQ(CTerminalConverter::IdentifyLabDevice(port, text, error), Identity::Recognised);
    EXPECT_EQ(text, "KLab 2.4");

    sim.Configure(1, [](devsim::SimDevice& d) {
        d.version = "KControl V1 VUZ";
        d.identification = "KLab logger";
    });
    EXPECT_EQ(CTerminalConverter::IdentifyLabDevice(port, text, error), Identity::Recognised);
    EXPECT_EQ(text, "KLab logger");

    // An identification of another device refuses it.
    sim.Configure(1, [](devsim::SimDevice& d) { d.identification = "Kelmo Sensor"; });
    EXPECT_EQ(CTerminalConverter::IdentifyLabDevice(port, text, error), Identity::Incompatible);

    // A device that gives no identification counts as a lab device, by its
    // version text.
    port.SetTimeout(200);
    sim.Configure(1, [](devsim::SimDevice& d) {
        d.OnFull('n', [](const devsim::Bytes&) -> std::optional<devsim::Bytes> { return std::nullopt; });
    });
    bool removed = false;
    clock.TimeOutUnanswered(sim, [&removed](size_t, const devsim::Frame& request) {
        return removed || (!request.payload.empty() && request.payload[0] == 'n');
    }, 200);
    text.clear();
    EXPECT_EQ(CTerminalConverter::IdentifyLabDevice(port, text, error), Identity::Recognised);
    EXPECT_EQ(text, "KControl V1 VUZ");

    sim.RemoveDevice(1);
    removed = true;
    EXPECT_EQ(CTerminalConverter::IdentifyLabDevice(port, text, error), Identity::Failed);
    EXPECT_EQ(error, ErrorCode::Timeout);
}

} // namespace

namespace {

using spoiled::Judge;
using spoiled::LineFault;
using spoiled::Outcome;
using spoiled::Report;
using spoiled::Signatures;

// The lab download behind a line that spoils one place of its conversation,
// for every place, one fault per test: a byte flipped, lost or doubled at
// every byte of every answer, noise before and a late answer at every
// answer, and every request not heard. One spoiled or late answer is asked
// for again, and a chunk of records that comes again because its
// acknowledgement was not heard is acknowledged again: it costs nothing.
class LabConversationTest : public ImportDeviceTest, public ::testing::WithParamInterface<LineFault> {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        lab = std::make_unique<devsim::LabDevice>(sim);
        lab->SetSerial(815);
        lab->SetCurves({{"FI", "", 1}, {"Beton", "%", 10}});
        LabDataSet temperatures;
        temperatures.channelKinds = {19};
        temperatures.blocks = {{TwoBytes(215), TwoBytes(-15)}};
        LabDataSet moisture;
        moisture.channelKinds = {22, 2};
        moisture.blocks = {{FourBytes(1, 250)}, {FourBytes(0, 300)}};
        lab->SetDataSets({temperatures, moisture});
        // The temperatures' two records come in two chunks: the second
        // request acknowledges the first.
        lab->LimitChunk(1);
        ASSERT_TRUE(Connect(9600));
        clock.TimeOutWhenQuiet(sim, port);
    }
    // One download behind relay, judged.
    void Run(const std::shared_ptr<devsim::SpoiledLine>& relay, const std::vector<std::string>& expected, Outcome& outcome,
             const std::string& where)
    {
        sim.SetLine(relay);
        CTerminalConverter converter(&port, nullptr, ConverterLabDevice, nullptr, 0x0000FF, 0xFF0000);
        const bool succeeded = converter.Convert(nullptr);
        sim.SetLine(nullptr);
        Judge(converter, succeeded, expected, outcome, where);
        EXPECT_EQ(relay->TalkedOver(), 0u) << where << ": asked while the rest of the spoiled answer was on its way";
    }

    PortTestClock clock;
    std::unique_ptr<devsim::LabDevice> lab;
};

TEST_P(LabConversationTest, OneFaultAtEveryPlaceCostsNothing)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    sim.SetLine(count);
    CTerminalConverter clean(&port, nullptr, ConverterLabDevice, nullptr, 0x0000FF, 0xFF0000);
    ASSERT_TRUE(clean.Convert(nullptr));
    sim.SetLine(nullptr);
    const std::vector<std::string> expected = Signatures(clean);
    ASSERT_EQ(expected.size(), 2u);

    const LineFault fault = GetParam();
    std::map<LineFault, Outcome> outcomes;
    for (size_t at : spoiled::Places(*count, fault))
        Run(std::make_shared<devsim::SpoiledLine>(fault, at), expected, outcomes[fault],
            spoiled::PlaceName(fault, at));
    Report("lab download", outcomes);
    const Outcome& o = outcomes[fault];
    EXPECT_EQ(o.wrong, 0);
    EXPECT_EQ(o.changed + o.changedTexts, 0);
    // A late answer, also one to a block's selection or count, is never
    // taken for the next read of the same command nor throws its answer
    // away: the read is asked again and the download stays whole.
    EXPECT_EQ(o.whole, o.runs);
}

// The device does not hear the request that acknowledges the first chunk
// of records (1 to 6 of 8): asked again without acknowledging, it sends
// records 1 to 6 again, which the counts and bytes show to be the chunk
// already taken. It is acknowledged again, and every data set is read.
using LabLostRequestTest = LabConversationTest;

TEST_F(LabLostRequestTest, AnAcknowledgementTheDeviceDidNotHearIsSentAgain)
{
    std::vector<LabDataSet> sets(3);
    for (size_t n = 0; n < sets.size(); ++n) {
        sets[n].channelKinds = {19};
        std::vector<Bytes> records;
        for (int r = 0; r < 8; ++r)
            records.push_back(TwoBytes(100 * static_cast<int>(n) + r));
        sets[n].blocks = {records};
    }
    lab->SetDataSets(sets);
    lab->LimitChunk(6);
    CTerminalConverter clean(&port, nullptr, ConverterLabDevice, nullptr, 0x0000FF, 0xFF0000);
    ASSERT_TRUE(clean.Convert(nullptr));
    ASSERT_EQ(clean.Results.size(), 3u);
    ASSERT_EQ(clean.Results[0]->Layers[0]->Values.size(), 8u);

    const Bytes chunkRequest {0xA2, 0x80 + 118 / 2};
    sim.ReactTo(chunkRequest, devsim::Reaction {});
    sim.ReactTo(chunkRequest, devsim::Reaction::Of(devsim::Reaction::Unheard));
    CTerminalConverter converter(&port, nullptr, ConverterLabDevice, nullptr, 0x0000FF, 0xFF0000);
    EXPECT_TRUE(converter.Convert(nullptr)) << converter.Status;
    EXPECT_TRUE(converter.Lost.empty());
    EXPECT_EQ(Signatures(converter), Signatures(clean));
}

INSTANTIATE_TEST_SUITE_P(Faults, LabConversationTest, ::testing::ValuesIn(spoiled::kEveryLineFault),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace
