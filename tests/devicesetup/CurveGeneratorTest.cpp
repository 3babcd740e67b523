// The curve generator's free functions: reference entries and texts, curve
// names, the fast probe's reduction and the assembly of the new curve.
#include "app/Texts.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveAssembly.h"
#include "devicesetup/FastProbe.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeReference.h"
#include "devicesetup/ProbeRows.h"

#include "data/Messfeld.h"
#include "platform/DialogScript.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// ReferenceText takes a magnitude in thousandths and the number of decimal places to keep: 12345
// at index 1 is 12.345 cut to "12,3". Where the dropped part is exactly half, these cases end at
// the lower neighbour: 12500 at index 0 gives "12" and 5 at index 2 gives "0,00", while 12501
// already gives "13".
TEST(ProbeReference, TextByDecimalPlaces)
{
    struct Case {
        int magnitude, index;
        const char* text;
    };
    const Case cases[] = {
        {12345, 0, "12"}, {12345, 1, "12,3"}, {12345, 2, "12,34"}, {12345, 3, "12,345"},
        {12500, 0, "12"}, {12501, 0, "13"},   {5, 2, "0,00"},      {5, 3, "0,005"},
        {0, 0, "0"},      {40000, 1, "40,0"},
    };
    // No locale is set here, yet a comma is expected. The ProbeRows test below gets the comma in
    // this text under English settings too.
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceText(c.magnitude, c.index), c.text) << c.magnitude << " " << c.index;
}

// A reference is kept as one int in thousandths whose sign carries the used mark: positive is in
// use, negative is out of use. The marker for "no reference" lives in the same int, so an entry
// that would land on it has to be refused.
TEST(ProbeReference, EntriesAndTheUsedMark)
{
    // The input is multiplied by 1000 and rounded: 12.3456 becomes 12345.6 and then 12346, and
    // 0.0004 becomes 0.4 and then 0.
    EXPECT_EQ(ReferenceEntry(12.3456), 12346);
    EXPECT_EQ(ReferenceEntry(-2.5), -2500);
    EXPECT_EQ(ReferenceEntry(0.0004), 0);
    // 3e6 would need 3,000,000,000 thousandths, more than a 32-bit int can hold, so no entry comes
    // back.
    EXPECT_FALSE(ReferenceEntry(3e6).has_value());
    EXPECT_FALSE(ReferenceEntry(-2147483.647).has_value()); // the no-reference marker

    EXPECT_EQ(ToggleReferenceUse(12345), -12345);
    EXPECT_EQ(ToggleReferenceUse(-12345), 12345);
    // Toggling must leave the marker alone. With its sign flipped, a row without a reference would
    // look like one with a huge reference in use.
    EXPECT_EQ(ToggleReferenceUse(MF_UNDEF_INT), MF_UNDEF_INT);
    // A reference of 0 can be taken out of use and back.
    const int zeroOff = ToggleReferenceUse(0);
    // Zero has no sign to flip, so "0, out of use" needs a value of its own. It still counts as a
    // reference, its magnitude reads as 0, and toggling it again gives plain 0.
    EXPECT_FALSE(ReferenceUsed(zeroOff));
    EXPECT_TRUE(HasReference(zeroOff));
    EXPECT_EQ(ReferenceMagnitude(zeroOff), 0);
    EXPECT_EQ(ToggleReferenceUse(zeroOff), 0);
    EXPECT_EQ(ReferenceUnused(0), zeroOff);
    // Unlike the toggle, ReferenceUnused leaves an entry alone that is already out of use, so
    // calling it twice does no harm.
    EXPECT_EQ(ReferenceUnused(-5), -5);

    LocaleGuard guard(FormatSettings::German());
    // The edit text shows the magnitude without the used mark and drops trailing zeros: -12000
    // appears as "12", not "-12" or "12,000".
    EXPECT_EQ(ReferenceEditText(12345), "12,345");
    EXPECT_EQ(ReferenceEditText(-12000), "12");
    EXPECT_EQ(ReferenceEditText(MF_UNDEF_INT), "???");
}

// A name is refused when it is empty, longer than 31 bytes, already in the set, or holds a
// character such as a space, '#', '|' or a German umlaut.
TEST(CurveName, Rule)
{
    // The set holds the names already taken, which is why "Kies" fails below although its
    // characters are fine.
    const std::vector<std::string> set = {"Kies"};
    struct Case {
        std::string name;
        bool valid;
    };
    // Names as the program holds them, in Windows-1252: one byte a character.
    const Case cases[] = {
        {"Beton", true},       {"Beton 2", false},        {"Estrich#1", false},
        {"Lehm|", false},      {"Gips-\xE4", false},      {"Sand_\xDF", false},
        {"", false},           {"Kies", false},           {std::string(31, 'a'), true},
        {std::string(32, 'a'), false}, {std::string(33, 'a'), false}, {"\xD6l", false},
        {"Temp\xB0" + std::string(26, 'a'), true}, {"Temp\xB0" + std::string(27, 'a'), false},
    };
    // The length limit counts bytes: "Temp" plus the degree sign is 5, so 26 more make 31 and
    // pass, and 27 more make 32 and fail. The degree sign itself is accepted, so a byte above 0x7F
    // is not refused merely for being one.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidCurveName(c.name, set), c.valid) << c.name;
    // Probe labels follow a looser rule than curve names: the space is allowed, the '|' is not.
    EXPECT_FALSE(IsValidProbeLabel("Probe|1"));
    EXPECT_TRUE(IsValidProbeLabel("Probe 1"));
}

TEST(FastProbe, Reduction)
{
    std::vector<FastReading> readings;
    // The mean is 1004 and the squared distances are 16, 4, 0, 4 and 16. Their sum of 40 divided
    // by the 5 readings gives the spread of 8, a mean square and not its root.
    for (int v : {1000, 1002, 1004, 1006, 1008})
        readings.push_back({static_cast<double>(v), 3010});
    // With the last argument false, value and frequency are those of the representative reading,
    // here the one at index 2.
    FastProbeResult r = ReduceFastProbe(readings, FastProbeMethod::FixedFrequency, false);
    ASSERT_TRUE(r.any);
    EXPECT_DOUBLE_EQ(r.meanValue, 1004);
    EXPECT_DOUBLE_EQ(r.spread, 8.0);
    EXPECT_EQ(r.representative, 2);
    EXPECT_DOUBLE_EQ(r.value, 1004);
    EXPECT_DOUBLE_EQ(r.frequency, 3010);

    // Two readings equally close to the mean: the earlier one.
    r = ReduceFastProbe({{1000, 3000}, {1010, 3020}}, FastProbeMethod::Minimum, false);
    // The mean is 1005 and both readings lie 5 away, which also gives the spread of 5 * 5 = 25.
    EXPECT_EQ(r.representative, 0);
    EXPECT_DOUBLE_EQ(r.spread, 25);
    // By frequency under the resonance-frequency method; the means in mode 1.
    r = ReduceFastProbe({{1000, 3000}, {1100, 3004}, {1200, 3002}}, FastProbeMethod::MinimumFrequency, true);
    // The frequencies 3000, 3004 and 3002 have the mean 3002, so reading 2 is nearest and the
    // spread is (4 + 4 + 0) / 3. The value shows that the last argument took effect: it is the
    // mean 1100, not the 1200 of reading 2.
    EXPECT_EQ(r.representative, 2);
    EXPECT_DOUBLE_EQ(r.spread, 8.0 / 3);
    EXPECT_DOUBLE_EQ(r.value, 1100);
    EXPECT_DOUBLE_EQ(r.frequency, 3002);

    // Without readings there is nothing to average. The spread is then -1, which no mean square
    // can be, so it cannot be mistaken for perfectly equal readings.
    r = ReduceFastProbe({}, FastProbeMethod::FixedFrequency, false);
    EXPECT_FALSE(r.any);
    EXPECT_EQ(r.spread, -1);
}

// Readings at every magnitude of either sign reduce to their exact means
// and spread (the mean square distance, beyond the largest real where that
// is), and the representative is the reading nearest the mean.
TEST(FastProbe, ReductionOverTheWholeRange)
{
    for (const std::vector<double>& values : EndReadingSets()) {
        SCOPED_TRACE(ReadingsText(values));
        std::vector<FastReading> readings;
        std::vector<double> halves;
        for (const double v : values) {
            // The frequency is half the value, so the frequency method is put through the same
            // range of magnitudes as the value method.
            readings.push_back({v, v / 2});
            halves.push_back(v / 2);
        }
        for (const FastProbeMethod method : {FastProbeMethod::Minimum, FastProbeMethod::MinimumFrequency}) {
            const FastProbeResult r = ReduceFastProbe(readings, method, true);
            EXPECT_TRUE(NearExact(r.meanValue, ExactMean(values)));
            EXPECT_TRUE(NearExact(r.meanFrequency, ExactMean(halves), 2));
            // The method decides which column is compared: Minimum takes the values and
            // MinimumFrequency the frequencies. Spread and representative are checked against that
            // column only, the two means in either case.
            const std::vector<double>& compared = method == FastProbeMethod::Minimum ? values : halves;
            const long double mean = ExactMean(compared);
            // The expected results are worked out in long double. A nearest of -1 stands for "no
            // distance yet", which works because a distance cannot be negative.
            long double squares = 0, nearest = -1;
            for (const double v : compared) {
                const long double d = v - mean;
                squares += d * d / compared.size();
                nearest = nearest < 0 ? std::fabs(d) : std::min(nearest, std::fabs(d));
            }
            // The spread of readings far apart is their mean square, of a
            // subnormal distance the square of nothing.
            if (squares >= 1e-290L) {
                EXPECT_TRUE(NearExact(r.spread, squares, 4)) << r.spread;
            }
            // This has to be an ASSERT: a representative of -1, cast to size_t below, would index
            // far outside the vector.
            ASSERT_GE(r.representative, 0);
            // The distance is compared and not the index, so two readings equally near the mean,
            // or nearly so after rounding, both pass.
            EXPECT_TRUE(NearExact(static_cast<double>(std::fabs(compared[static_cast<size_t>(r.representative)] - mean)),
                                  nearest, 2));
        }
    }
}

TEST(FastProbe, HeaterAndConditionIds)
{
    EXPECT_TRUE(HasHeater(45.0));
    // A set point of -1 and the missing value both mean that there is no heater. A real set point
    // goes to the device in tenths of a degree: 42.5 becomes 425.
    EXPECT_FALSE(HasHeater(-1.0));
    EXPECT_FALSE(HasHeater(MF_NO_VALUE));
    EXPECT_EQ(HeaterSetPointWord(45.0), 450);
    EXPECT_EQ(HeaterSetPointWord(42.5), 425);
    // The head temperature comes in tenths, the set point in degrees. The range is one degree to
    // either side with both limits included, so 440 and 460 pass for 45.0, and 439 and 461 do not.
    for (int t : {440, 450, 460})
        EXPECT_TRUE(HeadTemperatureInRange(t, 45.0)) << t;
    for (int t : {439, 461})
        EXPECT_FALSE(HeadTemperatureInRange(t, 45.0)) << t;

    // 10000 still belongs to the lower pair of ids; the change comes at 10001. Value and frequency
    // ids switch together.
    for (int frequency : {9999, 10000}) {
        EXPECT_EQ(FastProbeConditionIds(frequency).value, 1) << frequency;
        EXPECT_EQ(FastProbeConditionIds(frequency).frequency, 38) << frequency;
    }
    EXPECT_EQ(FastProbeConditionIds(10001).value, 65);
    EXPECT_EQ(FastProbeConditionIds(10001).frequency, 67);
}

// The request that the assembly tests share. Its fields return in the expected words: divisor
// index 1 gives divisor 10, the range 5 to 15 gives DAC words 50 and 100, track bar position 1
// picks 2210, and 45.0 degrees gives 450. Each point is a pair of reference and FI.
NewCurveRequest GeneratedCurve(std::vector<NewCurvePoint> points)
{
    NewCurveRequest q;
    q.name = "Beton";
    q.unit = "%";
    q.divisorIndex = 1;
    q.from = 5;
    q.to = 15;
    q.method = NewCurveMethod::FixedFrequency;
    q.hasProbeSet = true;
    q.valueKind = 2;
    q.heaterSetPoint = 45.0;
    q.frequencies = {2200, 2210, 2220};
    q.trackBarPosition = 1;
    q.curveActive = true;
    q.curve = std::move(points);
    return q;
}

TEST(CurveAssembly, DivisorAndDacWords)
{
    // The divisor is 10 to the power of the index, and index -1 gives 1. With the flag set, 49 or
    // 52 as the second argument gives 10 for index 2 and index 0 alike; with it clear, 49 changes
    // nothing and index 3 gives 1000.
    EXPECT_EQ(NewCurveDivisor(2, 2, true), 100);
    EXPECT_EQ(NewCurveDivisor(2, 49, true), 10);
    EXPECT_EQ(NewCurveDivisor(0, 52, true), 10);
    EXPECT_EQ(NewCurveDivisor(-1, 2, true), 1);
    EXPECT_EQ(NewCurveDivisor(3, 49, false), 1000);

    struct Case {
        double from, to;
        int divisor, start, range;
    };
    // Fractions are dropped, and the range comes from the unrounded ends: 0.55 to 2.0 with divisor
    // 10 is 5.5 to 20, so the start is 5 and the range 14 (from 14.5), not 20 - 5 = 15.
    const Case cases[] = {{0.0, 25.5, 10, 0, 255}, {0.55, 2.0, 10, 5, 14}, {5, 15, 1, 5, 10}};
    for (const Case& c : cases) {
        const DacWords dac = NewCurveDacWords(c.from, c.to, c.divisor);
        EXPECT_EQ(dac.start, c.start) << c.from;
        EXPECT_EQ(dac.range, c.range) << c.from;
    }
    // There are two full scales, 12 bit and 16 bit. 4095 still fits the smaller one; 4096 needs
    // the larger.
    EXPECT_EQ(NewCurveFullScale(4095), 0xFFF);
    EXPECT_EQ(NewCurveFullScale(4096), 0xFFFF);

    // A range fits when its DAC words are unsigned and its end, as a curve
    // point takes it (rounded first, then the divisor's places), stays
    // within the full scale.
    struct Fit {
        double from, to;
        int divisor, fullScale;
        bool fits;
    };
    // Rounding first makes the limit jump: with divisor 100, 40.49 rounds to 40 and gives 4000,
    // which fits, while 40.5 rounds to 41 and gives 4100, beyond 4095. An end exactly on the full
    // scale fits. A start below zero, an end below the start and a NaN are refused.
    const Fit fits[] = {
        {0, 40, 100, 4095, true},     {0, 40.49, 100, 4095, true}, {0, 40.5, 100, 4095, false},
        {0, 45, 100, 4095, false},    {0, 409.4, 10, 4095, true},  {0, 409.5, 10, 4095, false},
        {0, 4095, 1, 4095, true},     {0, 4096, 1, 4095, false},   {0, 6553, 10, 65535, true},
        {0, 7000, 10, 65535, false},  {-1, 40, 10, 4095, false},   {40, 0, 10, 4095, false},
        {0, std::nan(""), 10, 4095, false},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(MeasuringRangeFits(f.from, f.to, f.divisor, f.fullScale), f.fits)
            << f.from << " .. " << f.to << " x " << f.divisor << " in " << f.fullScale;
}

TEST(CurveAssembly, RisingAndFallingPoints)
{
    auto rising = AssembleNewCurve(GeneratedCurve({{5.0, 1200}, {10.0, 1800}, {15.0, 2500}}), 3);
    EXPECT_EQ(rising->Number, 3);
    EXPECT_EQ(rising->Divisor, 10);
    EXPECT_EQ(rising->CurveInfo, 0);
    // The three points get an end point on either side, 0 and the full scale, hence a PointCount
    // of 5.
    EXPECT_EQ(rising->PrimaryValues, (std::vector<int> {0, 1200, 1800, 2500, 4095}));
    EXPECT_EQ(rising->SecondaryValues, (std::vector<int> {0, 50, 100, 150, 4095}));
    EXPECT_EQ(rising->PointCount, 5);
    EXPECT_EQ(rising->MeasuringMode, 2);
    EXPECT_EQ(rising->Frequency, 2210);
    EXPECT_EQ(rising->TempSetPoint, 450);
    EXPECT_EQ(rising->LanguageWord, 2 << 2);
    EXPECT_EQ(rising->DacStart, 50);
    EXPECT_EQ(rising->DacRange, 100);

    // Primary values are kept ascending whichever way the curve runs. A falling curve therefore
    // has its points in reverse order, and its secondary end points change places: 4095 comes
    // first and 0 last.
    auto falling = AssembleNewCurve(GeneratedCurve({{5.0, 2500}, {10.0, 1800}, {15.0, 1200}}), 3);
    EXPECT_EQ(falling->CurveInfo, 1);
    EXPECT_EQ(falling->PrimaryValues, (std::vector<int> {0, 1200, 1800, 2500, 4095}));
    EXPECT_EQ(falling->SecondaryValues, (std::vector<int> {4095, 150, 100, 50, 0}));

    // A reference of 0 is left out; a reference is rounded to a whole number
    // before the divisor gives it its places (12.3 and 14.5 give 120 and 150).
    auto zero = AssembleNewCurve(GeneratedCurve({{0.0, 1000}, {12.3, 1800}, {14.5, 2500}}), 3);
    // Two of the three points remain, and the two end points make four.
    EXPECT_EQ(zero->PointCount, 4);
    EXPECT_EQ(zero->SecondaryValues, (std::vector<int> {0, 120, 150, 4095}));

    // A point at or beyond the curve's end (a reference of 409.5 or 410
    // with divisor 10, an FI beyond the full scale) lies off the curve and
    // is left out: the curve ends at the full scale.
    auto beyond = AssembleNewCurve(GeneratedCurve({{5.0, 1200}, {300.0, 2500}, {409.5, 3170}, {410.0, 3201}}), 3);
    // 300.0 gives 3000 and stays. 409.5 rounds to 410 and gives 4100, as 410.0 does, so both drop
    // out together with their FI values 3170 and 3201.
    EXPECT_EQ(beyond->PrimaryValues, (std::vector<int> {0, 1200, 2500, 4095}));
    EXPECT_EQ(beyond->SecondaryValues, (std::vector<int> {0, 50, 3000, 4095}));
    auto fiBeyond = AssembleNewCurve(GeneratedCurve({{5.0, 1200}, {10.0, 4100}}), 3);
    EXPECT_EQ(fiBeyond->PrimaryValues, (std::vector<int> {0, 1200, 4095}));
}

TEST(CurveAssembly, EmptyCurveAndMethods)
{
    // No probe set, no points and no method are given, so the curve consists of its two end points
    // alone, and the set point comes from the parameter set (400). The end points follow fiHigh,
    // here 65535 on both axes.
    NewCurveRequest q;
    q.name = "Leer";
    q.paraCurveInfo = 0;
    q.paraSetPoint = 400;
    q.paraOperand3 = 0x1234;
    q.fiHigh = 65535;
    q.materialId = 5;
    auto empty = AssembleNewCurve(q, 0);
    EXPECT_EQ(empty->PointCount, 2);
    EXPECT_EQ(empty->PrimaryValues, (std::vector<int> {0, 65535}));
    EXPECT_EQ(empty->SecondaryValues, (std::vector<int> {0, 65535}));
    EXPECT_EQ(empty->MeasuringMode, 0);
    EXPECT_EQ(empty->Frequency, 0);
    EXPECT_EQ(empty->TempSetPoint, 400);
    EXPECT_EQ(empty->Operand3, 0x1234);
    // The material id sits in the language word from bit 10 upwards; the value kind in the test
    // above sits from bit 2.
    EXPECT_EQ(empty->LanguageWord, 5 << 10);

    q = GeneratedCurve({});
    q.curveActive = false;
    q.heaterSetPoint = -1; // no heater: the device's set point
    q.paraSetPoint = 380;
    // Without points the direction cannot be read from the curve, so it comes from paraCurveInfo.
    // 1 means falling, and the secondary ends are 4095 and 0.
    q.paraCurveInfo = 1;
    q.method = NewCurveMethod::Minimum;
    auto minimum = AssembleNewCurve(q, 1);
    EXPECT_EQ(minimum->TempSetPoint, 380);
    EXPECT_EQ(minimum->CurveInfo, 1);
    EXPECT_EQ(minimum->SecondaryValues, (std::vector<int> {4095, 0}));
    EXPECT_EQ(minimum->MeasuringMode, 10);
    // Under the minimum method Frequency and Operand1 hold the first and last frequency, 2200 and
    // 2220. The fixed-frequency method uses the single one at the track bar instead.
    EXPECT_EQ(minimum->Frequency, 2200);
    EXPECT_EQ(minimum->Operand1, 2220);
    EXPECT_EQ(minimum->Operand2, 1);
    q.method = NewCurveMethod::MinimumFrequency;
    EXPECT_EQ(AssembleNewCurve(q, 1)->MeasuringMode, 14);
    EXPECT_EQ(AssembleNewCurve(q, 1)->Operand2, 0);
    // As soon as the request has a heater set point of its own, it takes precedence over the 380
    // of the device.
    q.heaterSetPoint = 42.5;
    EXPECT_EQ(AssembleNewCurve(q, 1)->TempSetPoint, 425);
}

TEST(CurveAssembly, HeaderWordsAndAddingToTheSet)
{
    std::vector<int32_t> words(40, 0);
    // Header words are counted from the end of the block: word 17 of 40 lies at index 23. A word
    // not yet read, or a number beyond the block such as 41, reads as 0.
    words[40 - 17] = 0x10190; // only the low 16 bits count
    words[40 - 15] = PARA_WORD_UNREAD;
    EXPECT_EQ(CurveHeaderWord(words, 17), 0x0190);
    EXPECT_EQ(CurveHeaderWord(words, 15), 0);
    EXPECT_EQ(CurveHeaderWord(words, 41), 0);

    CTexts texts;
    texts.Install();
    ScopedDialogScript dialogs;
    CParaSet paraSet(ParaSetSource::Device, "PQT720 1.3.50 2.1 1.3.50", 1, nullptr, nullptr);
    paraSet.Words.assign(40, 0);
    paraSet.CalibrationSet = std::make_unique<CCalibrationSet>();
    paraSet.CalibrationSet->AddCurve(new CCalibrationCurve(0));
    // Adding a curve has to keep several counts in step: the set's own count, word 12 and
    // CalSetCount all become 2, and the offsets hold one entry more than there are curves. State 2
    // and Modified mark the set as changed.
    ASSERT_TRUE(AddCurveToCalibrationSet(paraSet, AssembleNewCurve(GeneratedCurve({{5, 1}, {10, 2}}), 1)));
    EXPECT_EQ(paraSet.CalibrationSet->CurveCount, 2u);
    EXPECT_EQ(paraSet.CalibrationSet->Curves[1], "Beton");
    EXPECT_EQ(paraSet.CalibrationSet->State, 2);
    EXPECT_EQ(paraSet.Words[12], 2);
    EXPECT_EQ(paraSet.CalSetCount, 2);
    EXPECT_TRUE(paraSet.Modified);
    EXPECT_EQ(paraSet.CalibrationSet->Offsets.size(), 3u);
}

TEST(ProbeRows, CellsCountsAndUnusableProbes)
{
    LocaleGuard guard(FormatSettings::English());
    // Each probe has a label, its values and a spread. One value is a temperature; four values
    // make a fast probe, shown as the last one followed by [second@third].
    const std::vector<ProbeRowInput> probes = {
        {"Probe_1", {45.04}, 0.0},                  // swept, valid
        {"Probe_2", {}, -1},                        // swept, nothing valid
        {"Probe_3", {44.0, 2345, 3010, 12.5}, -1},  // fast
        {"Probe_4", {MF_NO_VALUE}, 0.25},           // no reference yet
        {"Probe_5", {-1.0}, 0.0},                   // not used
    };
    // The entries are read and written: BuildProbeRows changes the sign of those it takes out of
    // use.
    std::vector<int> entries = {12345, 20000, 30000, MF_UNDEF_INT, -40000};
    const ProbeRows rows = BuildProbeRows(probes, entries, 2, nullptr);
    EXPECT_EQ(rows.rows[0].cells[1], "0.0");
    EXPECT_EQ(rows.rows[0].cells[2], "12,34");
    EXPECT_EQ(rows.rows[0].cells[3], "X");
    EXPECT_EQ(rows.rows[0].cells[4], "45.0");
    EXPECT_EQ(rows.rows[1].cells[1], "???");
    EXPECT_EQ(rows.rows[1].cells[3], "");
    EXPECT_EQ(rows.rows[1].cells[4], "");
    EXPECT_EQ(entries[1], -20000); // a probe without valid sweeps is taken out of use
    EXPECT_EQ(rows.rows[2].cells[1], "12.5 [2345@3010]");
    EXPECT_TRUE(rows.rows[2].fast);
    EXPECT_EQ(rows.rows[3].cells[2], "???");
    EXPECT_EQ(rows.rows[3].cells[4], "???");
    EXPECT_EQ(rows.rows[4].cells[2], "40,00");
    EXPECT_EQ(rows.rows[4].cells[3], "");
    // Probe_1 and Probe_3 count. Probe_2 was taken out of use, Probe_4 has no reference and
    // Probe_5 was already out of use. The spread of -1 does not exclude Probe_3, because it is a
    // fast probe.
    EXPECT_EQ(rows.usable, 2);
    EXPECT_EQ(rows.fast, 1);
}

TEST(ProbeRows, DuplicateReferencesAreSettledOnce)
{
    // The spread of 0.0 keeps these rows usable although they carry no values; Probe_2 above, just
    // as empty, fell out for its spread of -1.
    const std::vector<ProbeRowInput> probes(3, ProbeRowInput {"P", {}, 0.0});
    // A keeps the earlier row; the later one goes out of use, also for 0.
    std::vector<int> entries = {0, 0, 5000};
    std::vector<std::pair<int, int>> asked;
    // The callback gets the earlier and the later row of an equal pair. True keeps the earlier
    // one, false the later one.
    ProbeRows rows = BuildProbeRows(probes, entries, 0, [&](int earlier, int row) {
        asked.emplace_back(earlier, row);
        return true;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>> {{0, 1}}));
    EXPECT_EQ(rows.rows[1].cells[3], "");
    EXPECT_FALSE(ReferenceUsed(entries[1]));
    asked.clear();
    // Row 1 is now out of use and no longer compared, so the same entries lead to no second
    // question.
    rows = BuildProbeRows(probes, entries, 0, [&](int earlier, int row) {
        asked.emplace_back(earlier, row);
        return true;
    });
    EXPECT_TRUE(asked.empty()); // no question again on the next refresh
    EXPECT_EQ(rows.usable, 2);

    // B keeps the later row and goes on to the rows before.
    entries = {7000, 7000, 7000};
    asked.clear();
    rows = BuildProbeRows(probes, entries, 0, [&](int earlier, int row) {
        asked.emplace_back(earlier, row);
        return false;
    });
    // Rows 0 and 1 are compared first and row 0 goes out, then row 2 meets row 1 and row 1 goes
    // out. Rows 0 and 2 raise no question, since row 0 is no longer in use by then.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>> {{0, 1}, {1, 2}}));
    EXPECT_EQ(entries, (std::vector<int> {-7000, -7000, 7000}));
    EXPECT_EQ(rows.usable, 1);
}

TEST(ProbeRows, DestinationCurveAndModeLabel)
{
    // The end points 0 and 400 do not count here: the range runs from 100 / 10 to 300 / 10. The
    // curve of three values below gives its outer values instead, the lower one first although the
    // curve falls.
    const DestinationRange range = DestinationRangeOf({0, 100, 200, 300, 400}, 10);
    EXPECT_DOUBLE_EQ(range.from, 10);
    EXPECT_DOUBLE_EQ(range.to, 30);
    const DestinationRange falling = DestinationRangeOf({4095, 150, 0}, 10);
    EXPECT_DOUBLE_EQ(falling.from, 0);
    EXPECT_DOUBLE_EQ(falling.to, 409.5);
    EXPECT_EQ(DivisorIndexOf(1), 0);
    EXPECT_EQ(DivisorIndexOf(100), 2);
    EXPECT_EQ(DivisorIndexOf(1000), 3);
    EXPECT_EQ(DivisorIndexOf(10000), -1);
    // Only the four divisors the list offers have an item: one of two
    // digits is not one decimal place.
    EXPECT_EQ(DivisorIndexOf(20), -1);
    EXPECT_EQ(DivisorIndexOf(5), -1);
    EXPECT_EQ(DestinationMethodOf(3), DestinationMethod::FixedFrequency);
    EXPECT_EQ(DestinationMethodOf(11), DestinationMethod::Minimum);
    EXPECT_EQ(DestinationMethodOf(17), DestinationMethod::Minimum);
    EXPECT_EQ(DestinationMethodOf(14), DestinationMethod::MinimumFrequency);
    for (int algorithm : {0, 8, 22, 0x0109})
        EXPECT_EQ(DestinationMethodOf(algorithm), DestinationMethod::None) << algorithm;
    const std::vector<int> grid = {2200, 2210, 2220};
    EXPECT_EQ(NearestFrequencyIndex(grid, 2204), 0);
    EXPECT_EQ(NearestFrequencyIndex(grid, 2205), 1); // equally near: the upper
    EXPECT_EQ(NearestFrequencyIndex(grid, 2220), 2);
    // Above the grid the result is its size, 3, which is no valid index, so a caller has to check
    // it before reading the grid.
    EXPECT_EQ(NearestFrequencyIndex(grid, 3000), 3);

    LocaleGuard guard(FormatSettings::English());
    // The label shows only the first and last frequency, and a temperature of -1 leaves out the
    // part after the '@'. The literal is split before the C because C is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(SweepModeLabel("mode:", {2200, 2210, 3800}, 5, 40), "mode:(2200-3800x5)@40.0\xB0" "C");
    EXPECT_EQ(SweepModeLabel("mode:", {2200, 3800}, 5, -1), "mode:(2200-3800x5)");
}

} // namespace
