// The framed handheld end to end on the simulator: the directory walk, grid
// layers from word streams, the single values, the check before an erase, a
// device that dies or never ends a measurement, cancelling, and the
// calibration set of the sensing head read through the tunnel.
#include "tests/device/ImportTestSupport.h"

#include "modules/MaterialTable.h"
#include "modules/QuantityCatalogue.h"
#include "tests/device/PortTestClock.h"
#include "tests/device/SpoiledConversation.h"
#include "tools/HandheldProfiles.h"
#include "tools/StockDevices.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <cstdio>
#include <map>
#include <set>

namespace {

using devsim::HandheldDataSet;
using devsim::HandheldItem;


HandheldItem Grid(std::vector<uint16_t> words, std::map<int, uint16_t> values = {},
                  std::map<int, std::string> texts = {})
{
    HandheldItem item;
    item.words = std::move(words);
    item.values = std::move(values);
    item.texts = std::move(texts);
    return item;
}

HandheldItem Single(uint16_t value, std::map<int, uint16_t> values = {}, std::map<int, std::string> texts = {})
{
    HandheldItem item = Grid({}, std::move(values), std::move(texts));
    item.single = true;
    item.values[134] = value;
    return item;
}

std::vector<HandheldDataSet> Directory()
{
    HandheldDataSet wall;
    wall.texts = {{0, "Wall"}, {1, "north side"}};
    wall.values = {{0, 2}, {1, 50}, {2, 100}};
    wall.items = {
        Grid({5, 0xFFFE, 7, 0xFFFF}, {{128, 99}, {130, 0x0C0A}, {133, 10}, {131, 1}, {132, 2}},
             {{128, "A"}, {131, "261214103000"}}),
        Grid({0xFFFF}, {{129, 4}, {130, 0x0004}}),
    };
    HandheldDataSet floor;
    floor.values = {{0, 0}, {1, 10}, {2, 10}};
    floor.items = {Grid({1, 2, 0xFFFD, 0xFFFF})};
    HandheldDataSet singles;
    singles.items = {Single(123, {{133, 10}}, {{130, "Label"}, {129, "rem"}, {131, "261214103000"}}), Single(5)};
    return {wall, floor, singles};
}

class FramedDownloadTest : public ImportDeviceTest {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        handheld = std::make_unique<devsim::FramedHandheld>(sim);
        handheld->SetSerial(4711);
        ASSERT_TRUE(Connect(57600));
        clock.TimeOutAfterEachFrame(port);
    }

    // Stands still: only the requests a test leaves unanswered time out.
    PortTestClock clock;
    std::unique_ptr<devsim::FramedHandheld> handheld;
    CTerminalConverter converter {&port, nullptr, ConverterFramedHandheld, nullptr, 0x0000FF, 0xFF0000};
};

TEST_F(FramedDownloadTest, DirectoryBecomesGridFieldsAndSingleValues)
{
    handheld->SetDataSets(Directory());
    ASSERT_TRUE(converter.Convert(nullptr)) << converter.Status;
    EXPECT_EQ(converter.DeviceSerial, 4711u);
    ASSERT_EQ(converter.Results.size(), 3u);

    const CMessfeld& wall = *converter.Results[0];
    EXPECT_EQ(wall.Name, "Wall");
    EXPECT_EQ(wall.Memo, "north side");
    EXPECT_EQ(wall.Type, 2);
    EXPECT_EQ(wall.Version, 322);
    EXPECT_EQ(wall.SensorHeadId, 4711);
    ASSERT_EQ(wall.Layers.size(), 2u);
    // 5, next column, 7, end with divisor 10; then a measurement of only the
    // end code: 2 x 2 cells without value. Both padded to the field's size.
    EXPECT_EQ(wall.Layers[0]->Values, (CDoubleVectorVector {{0.5, NV}, {0.7, NV}}));
    EXPECT_EQ(wall.Layers[1]->Values, (CDoubleVectorVector {{NV, NV}, {NV, NV}}));
    EXPECT_EQ(wall.Layers[0]->SensorHeadId, 2 + 65536);
    EXPECT_EQ(wall.Layers[0]->QuantityName, "A: " + LookupQuantityText(2, 1, 2) + " (" + LookupMaterialText(3, 2) + ")");
    EXPECT_EQ(wall.Layers[0]->Quantity, 2);
    EXPECT_EQ(wall.Layers[0]->Material, 3u);
    EXPECT_EQ(wall.Layers[1]->QuantityName, Q(1, 1) + " " + T(5089) + " " + Q(4, 1));
    EXPECT_EQ(wall.Layers[1]->Time, MF_NO_VALUE);
    // The date is the latest time stamp; a layer without one does not count.
    EXPECT_EQ(wall.Date, wall.Layers[0]->Time);
    EXPECT_NE(wall.Date, MF_NO_VALUE);
    EXPECT_EQ(wall.XRuler, (std::vector<int> {0, 50}));
    EXPECT_EQ(wall.YRuler, (std::vector<int> {0, 100}));
    EXPECT_EQ(wall.Width, 50);
    EXPECT_TRUE(wall.Consistent);
    EXPECT_EQ(wall.Material, LookupMaterialText(3, 2));
    EXPECT_EQ(wall.DryDensity, MaterialConstant(3, 0));

    const CMessfeld& floor = *converter.Results[1];
    EXPECT_EQ(floor.Name, T(2050) + "2") << "an unnamed data set is numbered";
    EXPECT_EQ(floor.Type, 0);
    EXPECT_TRUE(floor.Consistent) << "a 2D single-layer grid is formatted";
    EXPECT_EQ(floor.Layers[0]->Values, (CDoubleVectorVector {{1, 2, NV}, {NV, NV, NV}}));
    EXPECT_EQ(floor.Layers[0]->QuantityName, T(1275)) << "no name, no quantity word";

    const CMessfeld& singles = *converter.Results[2];
    EXPECT_EQ(singles.Name, T(2056));
    EXPECT_EQ(singles.Type, MF_TYPE_TIME_VECTOR);
    EXPECT_EQ(singles.RowQuantities, (std::vector<int> {6, 7, 0, 25}));
    ASSERT_EQ(singles.Layers[0]->Values.size(), 2u);
    EXPECT_EQ(singles.Layers[0]->Values[0][2], 12.3);
    EXPECT_GT(singles.Layers[0]->Values[0][0], 40000) << "the date of the time stamp";
    EXPECT_EQ(singles.Layers[0]->Values[1], (CDoubleVector {NV, NV, 5}));
    EXPECT_EQ(singles.Layers[0]->ColumnTexts.Lines(), (std::vector<std::string> {"Label rem", "[?] "}));

    std::unique_ptr<CQelDatei> file = SaveAndReload(converter);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Fields.size(), 3u);
    EXPECT_EQ(file->Version, 322);
}

TEST_F(FramedDownloadTest, NoDataWrongTypeAndNoAnswer)
{
    handheld->SetDataSets({});
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterNothing);

    handheld->SetDeviceType(9);
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
    EXPECT_TRUE(Dialogs.Asked().empty());

    port.SetTimeout(200);
    sim.RemoveDevice(1);
    clock.TimeOutUnanswered(sim, PortTestClock::Every, 200);
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterFailed);
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Text, T(1272));
}

TEST_F(FramedDownloadTest, CheckStopsAtTheFirstMeasurement)
{
    handheld->SetDataSets(Directory());
    EXPECT_TRUE(converter.CheckDevice());
    EXPECT_TRUE(converter.Results.empty());
    handheld->SetDataSets({});
    EXPECT_FALSE(converter.CheckDevice());
    EXPECT_EQ(converter.Status, ConverterNothing);
}

TEST_F(FramedDownloadTest, DeviceDyingMidwayKeepsTheDataSetsReadWhole)
{
    port.SetTimeout(150);
    // The device's count of data-set commands it still answers.
    int answersLeft = -1;
    clock.TimeOutUnanswered(sim, [&answersLeft](size_t, const devsim::Frame& request) {
        if (request.payload.empty() || !devsim::FramedHandheld::IsDataSetCommand(request.payload[0]))
            return false;
        if (answersLeft == 0)
            return true;
        if (answersLeft > 0)
            --answersLeft;
        return false;
    }, 150);
    // Answers enough for the first data set: the device dies before the
    // second one, in its properties, or just before its words.
    for (int answers : {31, 35, 42}) {
        SCOPED_TRACE(answers);
        handheld->SetDataSets(Directory());
        handheld->AnswerOnly(answers);
        answersLeft = answers;
        CTerminalConverter fresh(&port, nullptr, ConverterFramedHandheld, nullptr, 0, 0);
        EXPECT_FALSE(fresh.Convert(nullptr));
        EXPECT_EQ(fresh.Status, ConverterFailed);
        EXPECT_TRUE(fresh.PartialResults);
        ASSERT_EQ(fresh.Results.size(), 1u);
        EXPECT_EQ(fresh.Results[0]->Name, "Wall");
        EXPECT_TRUE(fresh.SaveToFile(Optionen->TerminalBuffer));
    }
}

TEST_F(FramedDownloadTest, DataSetEndingWithoutItemKeepsItsGrid)
{
    // The device marks the end of the data set, and of the walk, by an item
    // that does not exist after one that announced more.
    HandheldDataSet set;
    set.texts = {{0, "Only"}};
    set.values = {{0, 2}, {1, 10}, {2, 10}};
    HandheldItem none;
    none.exists = false;
    set.items = {Grid({3, 4, 0xFFFF}), none};
    handheld->SetDataSets({set});
    ASSERT_TRUE(converter.Convert(nullptr));
    ASSERT_EQ(converter.Results.size(), 1u);
    EXPECT_EQ(converter.Results[0]->Name, "Only");
    EXPECT_EQ(converter.Results[0]->Layers[0]->Values[0], (CDoubleVector {3, 4}));
}

TEST_F(FramedDownloadTest, MeasurementWithoutEndCodeEnds)
{
    handheld->SetDataSets(Directory());
    handheld->EmptyChunks(true);
    ASSERT_TRUE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Results.size(), 3u);
    EXPECT_LT(handheld->DataSetRequests(), 200);
}

TEST_F(FramedDownloadTest, ColourRangeRefusedOnceIsNotAskedAgain)
{
    auto rangeRequests = [this](bool failFirst) {
        std::vector<HandheldDataSet> sets = Directory();
        for (HandheldDataSet& set : sets)
            for (HandheldItem& item : set.items)
                {
                item.values[135] = 0;
                item.values[136] = 4000;
            }
        sets[0].items[0].failColourRange = failFirst;
        handheld->SetDataSets(sets);
        sim.ClearRecord();
        CTerminalConverter fresh(&port, nullptr, ConverterFramedHandheld, nullptr, 0, 0);
        EXPECT_TRUE(fresh.Convert(nullptr));
        int asked = 0;
        for (const devsim::Frame& f : sim.Requests())
            if (f.payload.size() >= 2 && f.payload[0] == 0x92 && f.payload[1] == 135)
                ++asked;
        return asked;
    };
    EXPECT_EQ(rangeRequests(false), 3) << "once per grid measurement";
    EXPECT_EQ(rangeRequests(true), 1);
}

// A single value whose item the device refuses is left out: the values
// behind it still come in, and its column stays empty.
TEST_F(FramedDownloadTest, UnreadableSingleValueIsSkipped)
{
    HandheldItem refused = Single(20);
    refused.unreadable = true;
    auto singlesOnly = [](std::vector<HandheldItem> items) {
        HandheldDataSet set;
        set.items = std::move(items);
        return std::vector<HandheldDataSet> {set};
    };
    devsim::StockContent stock;
    stock.dataSets = 1;
    stock.fields = 1;
    stock.unreadableSingle = 2;
    const struct {
        const char* name;
        std::vector<HandheldDataSet> sets;
        CDoubleVector values; // the value cell of each column
    } cases[] = {
        {"in the middle", singlesOnly({Single(10), refused, Single(30)}), {10, NV, 30}},
        {"the last", singlesOnly({Single(10), refused}), {10}},
        // The simulator's own Kelmo640: a grid, then three single values
        // from item 1 on, the second of them unreadable.
        {"kelmo-devsim", devsim::StockHandheldSets(stock), {NV, 3.1, NV, 3.9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handheld->SetDataSets(c.sets);
        CTerminalConverter fresh(&port, nullptr, ConverterFramedHandheld, nullptr, 0, 0);
        ASSERT_TRUE(fresh.Convert(nullptr)) << fresh.Status;
        const CMessfeld& singles = *fresh.Results.back();
        ASSERT_EQ(singles.Name, T(2056));
        CDoubleVector values;
        for (const CDoubleVector& column : singles.Layers[0]->Values)
            values.push_back(column[2]);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(singles.Columns, static_cast<int>(c.values.size()));
    }
}

TEST_F(FramedDownloadTest, CancelStopsBeforeTheNextCommand)
{
    handheld->SetDataSets(Directory());
    QTimer::singleShot(1, QCoreApplication::instance(), [this] { converter.Cancel(); });
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Status, ConverterDeclined);
    EXPECT_LT(handheld->DataSetRequests(), 10);
}

// ------------------------------------------------------- calibration read

class RecordingSet : public SensorCalibrationTarget {
public:
    void SetIdentity(const std::string& name, uint32_t number, int revision, int curveCount, int base) override
    {
        Name = name;
        Number = number;
        Revision = revision;
        Count = curveCount;
        Base = base;
        State = 1;
    }
    std::unique_ptr<CalibrationCurveData> NewCurve(int number) override
    {
        return std::make_unique<CalibrationCurveData>(number);
    }
    void AddCurve(std::unique_ptr<CalibrationCurveData> curve) override { Curves.push_back(std::move(curve)); }
    void SetCurveCount(int count) override { Count = count; }

    std::string Name;
    uint32_t Number = 0;
    int Revision = 0;
    int Count = 0;
    int Base = 0;
    int State = 0;
    std::vector<std::unique_ptr<CalibrationCurveData>> Curves;
};

devsim::HeadCurve Curve(const std::string& name, bool broken = false)
{
    devsim::HeadCurve c;
    c.name = name;
    c.unit = "%";
    c.parameters[10] = 2;
    c.parameters[11] = 10;
    c.points = {{100, 0}, {900, 250}};
    c.broken = broken;
    return c;
}

TEST_F(FramedDownloadTest, CalibrationSetOfTheSensingHeadThroughTheTunnel)
{
    devsim::SensingHead head;
    head.serial = 0x00012345;
    head.revision = 7;
    head.curves = {Curve("Beton"), Curve("broken", true), Curve("Estrich")};
    handheld->SetSensingHead(head);
    port.SetTimeout(300); // the tunnel takes the port's time-out

    RecordingSet set;
    ASSERT_TRUE(converter.ReadSensorCalibration(&set));
    EXPECT_EQ(set.Name, "Sensor_74565");
    EXPECT_EQ(set.Number, 74565u);
    EXPECT_EQ(set.Revision, 7);
    EXPECT_EQ(set.Base, 0x0400);
    ASSERT_EQ(set.Curves.size(), 2u);
    EXPECT_EQ(set.Curves[1]->Name, "Estrich");
    EXPECT_EQ(set.Curves[1]->PrimaryValues, (std::vector<int> {100, 900}));
    EXPECT_EQ(set.Count, 2) << "the curve that failed is not counted";

    // The tunnel was released: a second read works as well.
    RecordingSet again;
    EXPECT_TRUE(converter.ReadSensorCalibration(&again));
    EXPECT_EQ(again.Curves.size(), 2u);

    // Every curve failing is no success.
    head.curves = {Curve("x", true), Curve("y", true)};
    handheld->SetSensingHead(head);
    RecordingSet none;
    EXPECT_FALSE(converter.ReadSensorCalibration(&none));

    // Other device types cannot do it.
    for (int mode : {ConverterRawHandheld, ConverterLabDevice}) {
        CTerminalConverter other(&port, nullptr, mode, nullptr, 0, 0);
        EXPECT_FALSE(other.ReadSensorCalibration(&none));
        EXPECT_EQ(other.Status, ConverterNoCalibration);
    }
}

} // namespace

namespace {

using spoiled::LineFault;
using spoiled::Outcome;

// All a download keeps of a data set, texts in front of the first '#' and
// values behind it: the field's and its layers' names, memo, units and
// column texts, then the field's shape and every layer's quantity,
// material, sensor head, time stamp, colour profile and cells.
std::string FullSignature(const CMessfeld& f)
{
    std::string texts = f.Name + "|" + f.Memo;
    std::string values = spoiled::Signature(f, false);
    values += "|" + std::to_string(f.Type) + " " + std::to_string(f.Columns) + "x" + std::to_string(f.Rows) + " "
              + std::to_string(f.Width) + "x" + std::to_string(f.Height) + " " + std::to_string(f.Consistent) + " "
              + std::to_string(f.SensorHeadId) + " " + std::to_string(f.DryDensity);
    for (const auto& layer : f.Layers) {
        texts += "|" + layer->QuantityName + "|" + layer->QuantityUnit + "|" + layer->QuantityDescription;
        for (const std::string& line : layer->ColumnTexts.Lines())
            texts += "|" + line;
        values += "|" + std::to_string(layer->Quantity) + " " + std::to_string(layer->Material) + " "
                  + std::to_string(layer->DerivedFrom) + " " + std::to_string(layer->SensorHeadId) + " "
                  + std::to_string(layer->Time) + " " + layer->ColorProfile.ToText();
    }
    // Texts hold no '#' of their own here: the first one parts them from the values.
    return texts + values.substr(values.find('#'));
}

std::vector<std::string> FullSignatures(const CTerminalConverter& converter)
{
    std::vector<std::string> all;
    for (const CMessfeld* field : converter.Results)
        all.push_back(FullSignature(*field));
    return all;
}

// A small Kelmo640 on a line that the tests spoil; a request left
// unanswered times out as soon as the line is quiet.
class FramedLineTest : public ImportDeviceTest {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        handheld = std::make_unique<devsim::FramedHandheld>(sim);
        handheld->SetSerial(4711);
        handheld->SetDataSets(Directory());
        ASSERT_TRUE(Connect(57600));
        clock.TimeOutWhenQuiet(sim, port);
    }
    // A named grid of two columns with a cell without value, and a single
    // value in a data set of its own. Every value property is there: an
    // error answer costs the port a pause as a text does, and the sweep
    // stays short.
    static std::vector<HandheldDataSet> Directory()
    {
        HandheldDataSet wall;
        wall.texts = {{0, "W"}};
        wall.values = {{0, 2}, {1, 50}, {2, 100}};
        wall.items = {Grid({5, 0xFFFE, 7, 0xFFFD, 0xFFFF},
                           {{128, 0}, {129, 0}, {130, 0x0C0A}, {131, 1}, {132, 2}, {133, 10}, {135, 0}, {136, 90}},
                           {{131, "261214103000"}})};
        HandheldDataSet singles;
        singles.items = {Single(123, {{133, 10}}, {{130, "L"}})};
        return {wall, singles};
    }

    PortTestClock clock;
    std::unique_ptr<devsim::FramedHandheld> handheld;
};

// The framed handheld's download behind a line that spoils one place of its
// conversation, for every place, one fault per test: a byte flipped, lost or
// doubled at every byte of every answer, noise before and a late answer at
// every answer, and every request not heard. Every command, the two
// identity commands first, is sent again until it is answered, so one
// spoiled or late answer or one request not heard costs nothing.
class FramedConversationTest : public FramedLineTest, public ::testing::WithParamInterface<LineFault> {};

TEST_P(FramedConversationTest, OneFaultAtEveryPlaceCostsNothing)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    sim.SetLine(count);
    CTerminalConverter clean(&port, nullptr, ConverterFramedHandheld, nullptr, 0x0000FF, 0xFF0000);
    ASSERT_TRUE(clean.Convert(nullptr)) << clean.Status;
    sim.SetLine(nullptr);
    const std::vector<std::string> expected = FullSignatures(clean);
    ASSERT_EQ(expected.size(), 2u);

    const LineFault fault = GetParam();
    std::map<LineFault, Outcome> outcomes;
    for (size_t at : spoiled::Places(*count, fault)) {
        auto relay = std::make_shared<devsim::SpoiledLine>(fault, at);
        sim.SetLine(relay);
        CTerminalConverter converter(&port, nullptr, ConverterFramedHandheld, nullptr, 0x0000FF, 0xFF0000);
        const bool succeeded = converter.Convert(nullptr);
        sim.SetLine(nullptr);
        const std::string where = spoiled::PlaceName(fault, at);
        EXPECT_EQ(relay->TalkedOver(), 0u) << where << ": asked while the rest of the spoiled answer was on its way";
        spoiled::Judge(FullSignatures(converter), converter, succeeded, expected, outcomes[fault], where);
        EXPECT_TRUE(succeeded) << where;
    }
    std::cout << "Kelmo640 download: " << count->Starts().size() << " answers, " << count->Seen() << " bytes\n";
    spoiled::Report("Kelmo640 download", outcomes);
    const Outcome& o = outcomes[fault];
    EXPECT_EQ(o.wrong, 0);
    EXPECT_EQ(o.changed + o.changedTexts, 0);
    EXPECT_EQ(o.whole, o.runs);
}

INSTANTIATE_TEST_SUITE_P(Faults, FramedConversationTest, ::testing::ValuesIn(spoiled::kEveryLineFault),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace

namespace {

// The line goes for good after each answer of the walk in turn: the
// download fails and names what it did not take over. It keeps the data
// sets read before, and the one whose values all arrived when the line went
// while its properties were read, named as such; never one with values
// other than the device's. Once with the single values in a data set of
// their own, once closing the grid's data set.
TEST_F(FramedLineTest, LineGoneAfterEveryAnswerNamesWhatWasNotRead)
{
    const std::vector<HandheldDataSet> apart = Directory();
    std::vector<HandheldDataSet> closing = {apart[0]};
    closing[0].items.push_back(apart[1].items[0]);
    const struct {
        const char* name;
        std::vector<HandheldDataSet> sets;
        std::vector<int> dataSetOfField; // counted from 1
    } cases[] = {{"apart", apart, {1, 2}}, {"closing", closing, {1, 1}}};
    for (const auto& c : cases) {
        handheld->AnswerOnly(-1);
        handheld->SetDataSets(c.sets);
        CTerminalConverter clean(&port, nullptr, ConverterFramedHandheld, nullptr, 0x0000FF, 0xFF0000);
        const int before = handheld->DataSetRequests();
        ASSERT_TRUE(clean.Convert(nullptr)) << clean.Status;
        const int answers = handheld->DataSetRequests() - before;
        const std::vector<std::string> expected = FullSignatures(clean);
        ASSERT_EQ(expected.size(), 2u);
        int whole = 0;      // kept only data sets as the device holds them
        int properties = 0; // kept one without all its properties, named
        for (int n = 0; n < answers; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", line gone after " + std::to_string(n) + " answers");
            handheld->AnswerOnly(n);
            CTerminalConverter converter(&port, nullptr, ConverterFramedHandheld, nullptr, 0x0000FF, 0xFF0000);
            EXPECT_FALSE(converter.Convert(nullptr));
            const std::vector<std::string> got = FullSignatures(converter);
            ASSERT_LE(got.size(), expected.size());
            // The data sets named as taken without all their properties,
            // and the other lines.
            std::set<int> partly;
            std::vector<std::string> rest;
            for (const std::string& line : converter.Lost) {
                int set = 0;
                if (std::sscanf(line.c_str(), "Datensatz %d ohne alle Eigenschaften", &set) == 1
                    && line.find(" ohne alle Eigenschaften") != std::string::npos)
                    partly.insert(set);
                else
                    rest.push_back(line);
            }
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(spoiled::Signature(*converter.Results[i], false), spoiled::Signature(*clean.Results[i], false))
                    << "the values of field " << i + 1;
                if (!partly.count(c.dataSetOfField[i])) {
                    EXPECT_EQ(got[i], expected[i]) << "changed without a word";
                }
            }
            ++(partly.empty() ? whole : properties);
            // The rest is named, from the first data set not kept on.
            if (got.size() < expected.size()) {
                const std::string from = "Datensatz " + std::to_string(c.dataSetOfField[got.size()]) + " und folgende";
                EXPECT_EQ(rest.size(), 1u) << "not named: " << from;
                if (!rest.empty()) {
                    EXPECT_EQ(rest[0].rfind(from, 0), 0u) << rest[0];
                }
            } else {
                EXPECT_TRUE(rest.empty());
                EXPECT_FALSE(partly.empty()) << "a download that failed at its last answer kept what it could not have read whole";
            }
        }
        std::cout << "Kelmo640 download, line gone (" << c.name << "): " << answers << " places, " << whole
                  << " kept whole data sets and named the rest, " << properties
                  << " kept a data set without all its properties and named it\n";
    }
}

} // namespace
