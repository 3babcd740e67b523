// Probe sets as data and the probe file that keeps them.
#include "app/Texts.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/CalibrationCurveData.h"
#include "devicesetup/ProbeFile.h"
#include "devicesetup/ProbeReference.h"
#include "devicesetup/ProbeSet.h"
#include "platform/DialogScript.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Every test runs with the program's texts installed and its own dialog script, so a message
// raised by a refused input has somewhere to go. The tests build a set from one fixed header and
// then change only what they are about.
class ProbeSetTest : public ::testing::Test {
protected:
    void SetUp() override { texts_.Install(); }

    // Both bands get three frequencies 10 apart, and the header asks for three sweeps per probe. A
    // new probe therefore holds a 3 by 3 table, which the later checks on sizes rely on.
    static ProbeSetHeader Header(bool highBand = false)
    {
        ProbeSetHeader h;
        h.name = "Beton";
        h.serialNumber = 74565;
        h.date = 46000.5;
        h.heaterSetPoint = 45;
        h.sweepsPerProbe = 3;
        h.highBand = highBand;
        h.frequencies = highBand ? std::vector<int> {22000, 22010, 22020} : std::vector<int> {2200, 2210, 2220};
        h.valueKind = 49;
        return h;
    }

    CTexts texts_;
    ScopedDialogScript dialogs_;
};

TEST_F(ProbeSetTest, HeaderLinesOfBothBands)
{
    LocaleGuard guard(FormatSettings::German());
    // The German format puts a comma into the set point (45,0), while the date keeps its point
    // (46000.5). The second line ends with the sweep numbers 0 1 2, the third with the
    // frequencies, and the last begins with the value kind 49.
    EXPECT_EQ(ProbeSetLines(Header(false)),
              (std::vector<std::string> {
                  "Beton||4|74565||46000.5|||45,0|2147483649|2147483649|2147483649|2147483649|2147483649|3#6#2",
                  "60 0 0 0 1 2", "38 0 1001 2200 2210 2220", "49 0 0"}));
    const std::vector<std::string> high = ProbeSetLines(Header(true));
    // In the high band the frequency line starts with 67 instead of 38, and its third number is
    // 10001 instead of 1001.
    EXPECT_EQ(high[2], "67 0 10001 22000 22010 22020");

    const auto set = CreateProbeSet(Header(true));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Name, "Beton");
    EXPECT_EQ(set->Type, MF_TYPE_3D_LAYERED);
    EXPECT_EQ(set->SensorHeadId, 74565);
    // The set has no field of its own for the heater set point; it travels in RoomTemperature.
    EXPECT_DOUBLE_EQ(set->RoomTemperature, 45);
    EXPECT_EQ(set->Flags, 2u);
    EXPECT_EQ(set->XRuler, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(set->YRuler, (std::vector<int> {22000, 22010, 22020}));
    EXPECT_EQ(set->YUnit, 67);
    EXPECT_EQ(set->ZUnit, 49);
    EXPECT_TRUE(set->Layers.empty());
    // Without a layer there is no current probe, and -1 says so until the first AddProbe.
    EXPECT_EQ(set->CurrentLayerIndex, -1);

    ProbeSetHeader bad = Header();
    // The header line separates its fields with '|', so a name containing one would shift all
    // fields after it. Creation returns null instead.
    bad.name = "Beton|Kies";
    EXPECT_FALSE(CreateProbeSet(bad));
}

TEST_F(ProbeSetTest, DestinationCurveSuppliesNameKindAndSetPoint)
{
    CalibrationCurveData curve;
    // The value kind starts at bit 2: 49 << 2 is 196. The 5 from bit 10 upwards is another part of
    // the word and must not leak into the kind.
    curve.LanguageWord = (5 << 10) | (49 << 2);
    // The curve keeps its set point in tenths, so 425 becomes 42.5 in the header.
    curve.TempSetPoint = 425;
    ProbeSetHeader h = Header();
    ApplyDestinationCurve(h, curve, "Estrich", "validation_points");
    EXPECT_EQ(h.name, "Estrich_validation_points");
    EXPECT_EQ(h.valueKind, 49);
    EXPECT_DOUBLE_EQ(h.heaterSetPoint, 42.5);
    for (int kind : {48, 49, 50, 52})
        EXPECT_EQ(PresetDivisorIndex(kind), 1) << kind;
    for (int kind : {2, 3, 68, 24})
        EXPECT_EQ(PresetDivisorIndex(kind), -1) << kind;
}

TEST_F(ProbeSetTest, RangeChoice)
{
    // The high band begins at exactly 10000.
    EXPECT_FALSE(IsHighSweepBand(9999));
    EXPECT_TRUE(IsHighSweepBand(10000));
    EXPECT_FALSE(IsHighSweepBand(0x10000 + 5)); // only the low 16 bits count
    // The high band's texts are not simply ten times the low ones: 3000-4500 stands beside
    // 22000-35000. Each text has to be taken from its own band.
    EXPECT_EQ(SweepRangeOptions(false, false, "search"),
              (std::vector<std::string> {"2200-3800 (AK1)", "3000-4500 (AVX)", "1900-3000 (AWX)"}));
    EXPECT_EQ(SweepRangeOptions(true, true, "search"),
              (std::vector<std::string> {"22000-38000 (AK1)", "22000-35000 (AVX)", "19000-30000 (AWX)", "search"}));
    // The result is a single bit: 1, 2 and 4 are the masks that SweepGridForMask turns into the
    // three ranges. The value 5 matches none of them and gives 8 or 0, depending on the second
    // argument.
    EXPECT_EQ(PreselectedSweepRange(11, true), 1);
    EXPECT_EQ(PreselectedSweepRange(27, true), 2);
    EXPECT_EQ(PreselectedSweepRange(13, true), 4);
    EXPECT_EQ(PreselectedSweepRange(5, true), 8);
    EXPECT_EQ(PreselectedSweepRange(5, false), 0);

    // The grid step is 10 in both bands and both ends count: (3800 - 2200) / 10 + 1 is 161 points,
    // and 22000 to 38000 gives 1601.
    EXPECT_EQ(SweepGridForMask(1, false).size(), 161u);
    EXPECT_EQ(SweepGridForMask(1, true).size(), 1601u);
    EXPECT_EQ(SweepGridForMask(4, false).front(), 1900);
    EXPECT_EQ(SweepGridForMask(2, true).back(), 35000);
    EXPECT_TRUE(SweepGridForMask(0, false).empty());
    // Exactly one range must be chosen. Two bits at once, as in mask 3, give an empty grid just as
    // no bit does.
    EXPECT_TRUE(SweepGridForMask(3, false).empty());

    // The text must hold exactly two numbers in rising order, both within the limits passed along.
    // 2100 fails at the lower limit of 2200 and 3900 at the upper limit of 3800.
    EXPECT_EQ(ParseSweepRangeText("2300-3500", 2200, 3800), std::make_pair(2300, 3500));
    for (const char* bad : {"???", "2100-3500", "2300-3900", "2300", "2300-3500-3600", "a-b", "3500-2300"})
        EXPECT_FALSE(ParseSweepRangeText(bad, 2200, 3800).has_value()) << bad;
}

TEST_F(ProbeSetTest, ProbesLabelsReferencesAndDeletion)
{
    auto set = CreateProbeSet(Header());
    ASSERT_TRUE(set);
    EXPECT_EQ(ProbeQuantity(0, 4095), 1);
    EXPECT_EQ(ProbeQuantity(0, 4096), 65);
    // AddProbe forms the label from the given word and a running number, and sizes the values as
    // one row per sweep with one entry per frequency.
    CLayer* first = AddProbe(*set, 1, nullptr, "Probe");
    EXPECT_EQ(first->QuantityName, "Probe_1");
    ASSERT_EQ(first->Values.size(), 3u);
    EXPECT_EQ(first->Values[0].size(), 3u);
    AddProbe(*set, 1, nullptr, "Probe");
    AddProbe(*set, 1, nullptr, "Probe");
    // The probe added last becomes the current one. SetProbeReference and SetProbeLabel take no
    // index, so from here on they act on probe 2.
    EXPECT_EQ(set->CurrentLayerIndex, 2);
    // Each probe gets its Z entry at once, undefined until a reference is set, which keeps ZRuler
    // as long as Layers.
    EXPECT_EQ(set->ZRuler, (std::vector<int> {MF_UNDEF_INT, MF_UNDEF_INT, MF_UNDEF_INT}));

    int entry = 0;
    EXPECT_EQ(CheckReferenceInput("12.3456", "0", "40", entry), ReferenceCheck::Accepted);
    // References are kept as whole thousandths: 12.3456 is 12345.6 thousandths and rounds to
    // 12346.
    EXPECT_EQ(entry, 12346);
    EXPECT_TRUE(SetProbeReference(*set, entry));
    EXPECT_EQ(set->ZRuler[2], 12346);
    EXPECT_EQ(CheckReferenceInput("50", "0", "40", entry), ReferenceCheck::OutOfRange);
    // A limit that can't be read makes the check fail as well, since the range can't be judged
    // without it.
    EXPECT_EQ(CheckReferenceInput("12", "???", "40", entry), ReferenceCheck::NotANumber);
    EXPECT_EQ(CheckReferenceInput("x", "0", "40", entry), ReferenceCheck::NotANumber);

    EXPECT_FALSE(SetProbeLabel(*set, "a|b"));
    EXPECT_TRUE(SetProbeLabel(*set, "Kern 3"));
    EXPECT_EQ(ProbeLabel(*set, 2), "Kern 3");
    EXPECT_FALSE(RenameProbeSet(*set, "Beton|2"));
    EXPECT_TRUE(RenameProbeSet(*set, "Beton 2"));

    // Only the current probe is deleted, and only when the selection is on it.
    EXPECT_FALSE(DeleteCurrentProbe(*set, 0));
    EXPECT_EQ(set->Layers.size(), 3u);
    // The layer and its Z entry go together; otherwise the references behind the deleted probe
    // would belong to the wrong layers.
    EXPECT_TRUE(DeleteCurrentProbe(*set, 2));
    EXPECT_EQ(set->Layers.size(), 2u);
    EXPECT_EQ(set->ZRuler.size(), 2u);
    // The remaining probes keep their labels and are not numbered anew.
    EXPECT_EQ(ProbeLabel(*set, 1), "Probe_2");
}

TEST_F(ProbeSetTest, ProbeFileNames)
{
    EXPECT_EQ(DefaultProbeFileName("Kelmo640", 74565), "Kelmo640_74565_prb.qel");
    EXPECT_TRUE(IsProbeFileName("Beton_prb.qel"));
    // Refused are a missing suffix, an empty stem, an ending after the suffix and any directory
    // part. A valid name can thus be appended to the folder as it is.
    for (const char* bad : {"Beton.qel", "_prb.qel", "Beton_prb.qel.bak", "../Beton_prb.qel", "a/b_prb.qel"})
        EXPECT_FALSE(IsProbeFileName(bad)) << bad;
    EXPECT_EQ(ProbeFilePath("/p", "a_prb.qel"), "/p/a_prb.qel");
}

TEST_F(ProbeSetTest, ProbeFileRoundTripAndUniqueNames)
{
    TempDir dir;
    const std::string path = dir / "Kelmo640_74565_prb.qel";
    int error = 0;
    // Nothing has been written at this path yet, which gives an empty file object rather than an
    // error.
    auto file = OpenProbeFile(path, error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->Fields.empty());

    auto set = CreateProbeSet(Header());
    AddProbe(*set, 1, nullptr, "Probe");
    SetProbeReference(*set, 0);
    // Zero has no negative to mark it with, so it needs the special value ReferenceZeroUnused.
    set->ZRuler[0] = ToggleReferenceUse(0); // a reference of 0 taken out of use
    StoreProbeSweeps(*set, 0, {{1000, 1100, 1200}, {1001, 1101, 1201}, {999, 1099, 1199}});
    AddProbe(*set, 1, nullptr, "Probe");
    SetProbeReference(*set, 20000);
    set->Layers[1]->Conditions.push_back(std::make_unique<CMeasuringCondition>(8, 45.5));
    // The set is released to the file. The raw pointer is used only up to file.reset() below.
    CMessfeld* taken = set.release();
    ASSERT_TRUE(SaveProbeSetIntoFile(*file, taken));
    EXPECT_EQ(taken->ZRuler[0], ReferenceZeroUnused); // the page keeps its mark

    // A second set of the same name gets "(1)".
    auto second = CreateProbeSet(Header());
    CMessfeld* secondTaken = second.release();
    ASSERT_TRUE(SaveProbeSetIntoFile(*file, secondTaken));
    // Saving renames the set that was passed in, so the caller sees the name under which it was
    // stored.
    EXPECT_EQ(secondTaken->Name, "Beton(1)");
    EXPECT_EQ(UniqueProbeSetName(*file, "Beton"), "Beton(2)");
    EXPECT_EQ(UniqueProbeSetName(*file, "Kies"), "Kies");
    // Dropping the object makes the checks below look at what is on disk and not at the sets in
    // memory.
    file.reset();
    // The file carries the reference 0 as 0, which every reader can take
    // into use again; a mark below every reference would stay out of use
    // for good with readers that negate it.
    const std::string text = ReadTestFile(path);
    EXPECT_EQ(text.find("-2147483648"), std::string::npos) << text;

    auto back = OpenProbeFile(path, error);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Fields.size(), 2u);
    const CMessfeld& read = *back->Fields[0];
    EXPECT_EQ(read.Name, "Beton");
    EXPECT_EQ(read.YRuler, (std::vector<int> {2200, 2210, 2220}));
    EXPECT_EQ(read.ZRuler, (std::vector<int> {0, 20000}));
    EXPECT_TRUE(ReferenceUsed(read.ZRuler[0]));
    EXPECT_EQ(ProbeSweeps(read, 0)[2], (std::vector<double> {999, 1099, 1199}));
    EXPECT_EQ(ProbeLabel(read, 1), "Probe_2");
    ASSERT_EQ(read.Layers[1]->Conditions.size(), 1u);
    EXPECT_DOUBLE_EQ(read.Layers[1]->Conditions[0]->Value, 45.5);
    EXPECT_DOUBLE_EQ(read.RoomTemperature, 45);
    EXPECT_EQ(back->Fields[1]->Name, "Beton(1)");
}

TEST_F(ProbeSetTest, DamagedSetsAreBroughtIntoShape)
{
    TempDir dir;
    const std::string path = dir / "x_prb.qel";
    // A probe whose sweeps are short of a frequency, and no Z entry for it.
    WriteTestFile(path,
                  "322 1\r\nBeton|2|\r\n"
                  "Beton||4|1||0|||45|2147483649|2147483649|2147483649|2147483649|2147483649|3#6#2\r\n"
                  "60 0 0 0 1 2\r\n38 0 1001 2200 2210 2220\r\n2 0 0\r\n"
                  "100 200 \r\n110 210 \r\n120 220 \r\n"
                  "16777215 0 16777215 4000\r\n1|Probe_1|||1|-1|0|0|0\r\n0\r\n");
    int error = 0;
    auto file = OpenProbeFile(path, error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->Fields.size(), 1u);
    const CMessfeld& set = *file->Fields[0];
    ASSERT_EQ(set.Layers.size(), 1u);
    const auto sweeps = ProbeSweeps(set, 0);
    ASSERT_EQ(sweeps.size(), 3u);
    for (const auto& sweep : sweeps)
        EXPECT_EQ(sweep.size(), 3u);
    // The values present stay at their frequencies; only the missing third one is filled with
    // MF_NO_VALUE. Code that walks the sweeps along YRuler then finds an entry for each frequency.
    EXPECT_EQ(sweeps[2][0], 120);
    EXPECT_EQ(sweeps[2][2], MF_NO_VALUE);
    EXPECT_EQ(set.ZRuler, (std::vector<int> {MF_UNDEF_INT}));
}

} // namespace

namespace {

// The fuzz seed written by hand in the file format reads as it says.
TEST_F(ProbeSetTest, HandWrittenProbeFileReads)
{
    int error = 0;
    // The macro has to be a string literal, because the compiler joins it with the file name.
    auto file = OpenProbeFile(KELMO_PROBE_CORPUS "/three_probes_prb.qel", error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->Fields.size(), 1u);
    const CMessfeld& set = *file->Fields[0];
    // The negative entry is kept as read, sign included.
    EXPECT_EQ(set.ZRuler, (std::vector<int> {10000, -20000, 30000}));
    ASSERT_EQ(set.Layers.size(), 3u);
    EXPECT_EQ(ProbeLabel(set, 1), "Kern 2");
    EXPECT_EQ(ProbeSweeps(set, 1)[1][2], MF_NO_VALUE);
    // Fast probes and swept probes can stand side by side in one set.
    EXPECT_TRUE(IsFastProbe(*set.Layers[2]));
    EXPECT_FALSE(IsFastProbe(*set.Layers[0]));
}

} // namespace
