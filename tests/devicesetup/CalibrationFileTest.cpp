// Calibration sets: the curve block, the offsets, and the ".hex" file form
// written and read back, byte for byte and under damage.
#include "devicesetup/CalibrationSet.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "platform/DialogScript.h"
#include "platform/Errors.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how calibration sets lay out curves as binary blocks, write them as ".hex" text and read
// them back, damaged text included. A set is filled through AddCurve, WriteToLines turns it into
// five HEAD lines (revision, name, serial number, curve count, block addresses) followed by
// records of 16 bytes, and ReadFromLines rebuilds a second set to compare. State gives the
// outcome: 1 after a good read, 0 for a new set or a failed read, 2 after a deletion. The damage
// tests edit written lines by index, so they depend on this order of lines.
TStringList Lines(const std::vector<std::string>& texts)
{
    TStringList lines;
    for (const std::string& text : texts)
        lines.Add(text);
    return lines;
}

// The file of a new set holding one new curve with number 1, at base 0.
const std::vector<std::string> OneNewCurveFile = {
    "HEAD:1",
    "HEAD: ",
    "HEAD:0",
    "HEAD:1",
    "HEAD:0000",
    "0000:00 00 22 00 2D 00 01 00 90 01 00 00 00 00 00 00",
    "0010:00 00 00 00 00 00 00 00 A0 0F AC 0D 02 00 2E 00",
    "0020:32 00 6E 61 6D 65 6E 6C 6F 73 5F 31 00 00 00 00",
    "0030:FF 0F 00 00 FF 0F FF FF FF FF FF FF FF FF FF FF",
};

TEST(CurveBlock, SizesAndOffsets)
{
    // A block is 34 fixed bytes, name and unit with a zero byte each, a pad byte if the length is
    // then odd, and two bytes per primary and secondary value. "namenlos_1" gives 34 + 11 + 1 + 8
    // = 54; "namenlos_10" gives 47, padded to 48, plus 8 = 56.
    EXPECT_EQ(CCalibrationCurve(1).GetBlockSize(), 54);
    EXPECT_EQ(CCalibrationCurve(10).GetBlockSize(), 56);

    CCalibrationSet set;
    EXPECT_EQ(set.UpdateOffsets(), 0);
    EXPECT_TRUE(set.Offsets.empty());

    set.AddCurve(new CCalibrationCurve(1));
    auto* second = new CCalibrationCurve(2);
    second->Unit = "abcdef"; // 36 + 16 + 8
    set.AddCurve(second);
    EXPECT_EQ(set.UpdateOffsets(), 114);
    // The block starts are followed by the total size, 54 + 60 = 114, so the list has one entry
    // more than there are curves. Without curves it is empty and does not hold a lone 0.
    EXPECT_EQ(set.Offsets, (std::vector<int> {0, 54, 114}));

    EXPECT_FALSE(set.DeleteCurve(2));
    EXPECT_FALSE(set.DeleteCurve(-1));
    EXPECT_EQ(set.State, 0);
    EXPECT_TRUE(set.DeleteCurve(0));
    // Index 0 works a second time because the remaining curve has moved down to it.
    EXPECT_TRUE(set.DeleteCurve(0));
    EXPECT_EQ(set.CurveCount, 0u);
    EXPECT_EQ(set.State, 2);
    EXPECT_TRUE(set.Offsets.empty());
}

TEST(CurveBlock, OddTextsArePaddedSoTheValuesStartEven)
{
    CCalibrationCurve curve(1);
    curve.Unit = "%"; // 10 + 1 characters
    std::vector<uint8_t> image;
    curve.AppendBlock(image, 0);
    ASSERT_EQ(static_cast<int>(image.size()), curve.GetBlockSize());
    EXPECT_EQ(image.size(), 36u + 12u + 8u);
    // Pointers are stored low byte first. The texts end at 34 + 11 + 2 = 47, so one pad byte moves
    // the values to 48.
    EXPECT_EQ(image[30] | image[31] << 8, 48); // primary values
    EXPECT_EQ(image[34 + 10 + 1 + 1 + 1], 0);  // name, zero, unit, zero, pad
}

TEST(CurveCopy, TakesEveryMemberUnderTheNewNumber)
{
    std::unique_ptr<CCalibrationCurve> source(DistinctCurve(3, "M-%", 5));
    std::unique_ptr<CCalibrationCurve> copy(CCalibrationCurve::CreateCopy(8, *source));
    EXPECT_EQ(copy->Number, 8);
    EXPECT_EQ(copy->Name, "Kurve 3");
    ExpectSameCurve(*copy, *source);
    EXPECT_EQ(copy->PrimaryValues.size(), 5u);
}

TEST(HexFile, WritesTheNewSetExactly)
{
    CCalibrationSet set;
    set.AddCurve(new CCalibrationCurve(1));
    TStringList lines;
    lines.Add("kept");
    EXPECT_TRUE(set.WriteToLines(lines, 0));
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), OneNewCurveFile.begin(), OneNewCurveFile.end());
    EXPECT_EQ(lines.Lines(), expected);
}

TEST(HexFile, RecordsEndAfterTheFirstOneReachingPastTheImage)
{
    struct Case {
        std::string unit; // with the name "namenlos_1" and two points
        int records;
        std::string last;
    };
    // The record count is the image size divided by 16, plus one. An image of 54 bytes gives 4
    // records, the last filled up with FF. The longer unit makes 36 + 20 + 8 = 64 bytes, which
    // fill 4 records exactly and still get a fifth of nothing but FF. An empty set gets one record
    // by the same rule.
    const Case cases[] = {
        {"", 4, "0030:FF 0F 00 00 FF 0F FF FF FF FF FF FF FF FF FF FF"},
        {"0123456789", 5, "0040:FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    };
    for (const Case& c : cases) {
        CCalibrationSet set;
        auto* curve = new CCalibrationCurve(1);
        curve->Unit = c.unit;
        set.AddCurve(curve);
        TStringList lines;
        set.WriteToLines(lines, 0);
        ASSERT_EQ(lines.Count(), 5 + c.records) << c.unit;
        EXPECT_EQ(lines[lines.Count() - 1], c.last);
    }
    CCalibrationSet empty;
    TStringList lines;
    empty.WriteToLines(lines, 0x0400);
    EXPECT_EQ(lines.Lines(), (std::vector<std::string> {"HEAD:1", "HEAD: ", "HEAD:0", "HEAD:0", "HEAD:",
                                                        "0400:FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"}));
}

TEST(HexFile, SetsOfZeroToThreeCurvesReadBack)
{
    for (int curves = 0; curves <= 3; ++curves) {
        CCalibrationSet set;
        set.Name = curves == 1 ? "" : "PQT720_2:1"; // an empty name, a name with ':'
        set.SerialNumber = 0x80000001u;
        set.Revision = 12;
        // The unit grows with k, so blocks with and without a pad byte both occur: the first has
        // 36 + 7 + 2 = 45 bytes before its values, the second 46. The literal is split after the
        // escape because C is a hex digit and would become part of it.
        for (int k = 0; k < curves; ++k)
            set.AddCurve(DistinctCurve(k, "\xB0" "C" + std::string(static_cast<size_t>(k), 'x'), k + 2));
        TStringList lines;
        set.WriteToLines(lines, 0x0400);

        CCalibrationSet back;
        ASSERT_TRUE(back.ReadFromLines(lines, true, nullptr)) << curves;
        EXPECT_EQ(back.State, 1);
        EXPECT_EQ(back.BaseAddress, 0x0400);
        EXPECT_EQ(back.Name, set.Name);
        EXPECT_EQ(back.SerialNumber, 0x80000001u);
        EXPECT_EQ(back.Revision, 12);
        ASSERT_EQ(back.CurveCount, static_cast<unsigned>(curves));
        for (int k = 0; k < curves; ++k) {
            // The file does not carry the number: a curve read back is numbered by its position
            // from 0. The comparison holds because the curves were created with k.
            EXPECT_EQ(back.Curve(k)->Number, k);
            EXPECT_EQ(back.Curves[k], set.Curve(k)->Name);
            ExpectSameCurve(*back.Curve(k), *set.Curve(k));
        }
        back.UpdateOffsets();
        TStringList again;
        back.WriteToLines(again, 0x0400);
        EXPECT_EQ(again.Lines(), lines.Lines());
    }
}

TEST(HexFile, RevisionZeroIsOfferedToBeRaised)
{
    CCalibrationSet set;
    set.Revision = 0;
    set.AddCurve(DistinctCurve(1, "%", 2));
    set.Curve(0)->Filter = 7;
    TStringList lines;
    set.WriteToLines(lines, 0);

    ScopedDialogScript dialogs;
    // One answer for each read that may ask: Yes for the first set, No for the second. The third
    // read passes false and must open no dialog, which the count of two confirms.
    dialogs.AnswerButton(MsgAnswer::Yes);
    dialogs.AnswerButton(MsgAnswer::No);
    CCalibrationSet raised;
    ASSERT_TRUE(raised.ReadFromLines(lines, true, nullptr));
    EXPECT_EQ(raised.Revision, 1);
    EXPECT_EQ(raised.Curve(0)->Filter, 7);
    EXPECT_EQ(raised.Curve(0)->Operand2, 65535);
    EXPECT_EQ(dialogs.Last().Buttons, MsgButtons::YesNo);
    EXPECT_NE(dialogs.Last().Text.find("Revision=0"), std::string::npos);

    CCalibrationSet kept;
    ASSERT_TRUE(kept.ReadFromLines(lines, true, nullptr));
    EXPECT_EQ(kept.Revision, 0);
    const CCalibrationCurve& curve = *kept.Curve(0);
    // With revision 0 kept, these five fields read as 0, although the file holds 7 for Filter, as
    // the raised set showed. CurveInfo and Frequency are read at either revision.
    EXPECT_EQ(curve.Filter + curve.Operand3 + curve.LanguageWord + curve.Operand1 + curve.Operand2, 0);
    EXPECT_EQ(curve.CurveInfo, 5);
    EXPECT_EQ(curve.Frequency, 19500);

    CCalibrationSet unasked;
    ASSERT_TRUE(unasked.ReadFromLines(lines, false, nullptr));
    EXPECT_EQ(unasked.Revision, 0);
    EXPECT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_TRUE(dialogs.Problems().empty());
}

TEST(HexFile, ShortRecordsAndHeaderLinesBetweenRecordsAreAccepted)
{
    // Records must join up but need not be 16 bytes long: 12 bytes from 0000 lead to 000C, and 20
    // more to 0020. HEAD lines count in their own order wherever they stand. The last record stops
    // at image byte 53, so the FF filling is not required.
    const std::vector<std::string> file = {
        "HEAD:1", "HEAD: ", "0000:00 00 22 00 2D 00 01 00 90 01 00 00", "HEAD:0", "HEAD:1",
        "000C:00 00 00 00 00 00 00 00 00 00 00 00 A0 0F AC 0D 02 00 2E 00", "HEAD:0000",
        "0020:32 00 6E 61 6D 65 6E 6C 6F 73 5F 31 00 00 00 00", "0030:FF 0F 00 00 FF 0F"};
    CCalibrationSet set;
    ASSERT_TRUE(set.ReadFromLines(Lines(file), false, nullptr));
    ExpectSameCurve(*set.Curve(0), CCalibrationCurve(1));
    EXPECT_EQ(set.Curve(0)->Number, 0);
}

// The lines with the image byte at position changed to value (records
// start at line 5).
std::vector<std::string> WithByte(const TStringList& lines, int position, const char* value)
{
    std::vector<std::string> file = lines.Lines();
    // A record has five characters of address and colon, then three per byte. Position 40 is
    // therefore index 5 + 2 = 7, column 5 + 3 * 8 = 29. This needs full 16-byte records, as
    // WriteToLines makes them.
    std::string& record = file[static_cast<size_t>(5 + position / 16)];
    record.replace(static_cast<size_t>(5 + 3 * (position % 16)), 2, value);
    return file;
}

// The file of a set of two curves of 56 bytes each, at base 0x0100.
TStringList TwoCurvesFile()
{
    // Each block takes 36 + 7 + 1 + 12 = 56 bytes, so the image is 112 bytes long and the second
    // curve starts at 0x0100 + 56 = 0x0138.
    CCalibrationSet two;
    two.AddCurve(DistinctCurve(1, "%", 3));
    two.AddCurve(DistinctCurve(2, "%", 3));
    TStringList lines;
    two.WriteToLines(lines, 0x0100);
    return lines;
}

// Damage anywhere gives state 0 and false; a fault in the records keeps
// nothing, a fault in a curve keeps the curves before it.
TEST(HexFile, DamageIsRejected)
{
    const TStringList good = TwoCurvesFile();
    ASSERT_EQ(good[4], "HEAD:0100 0138");
    // 112 / 16 + 1 = 8 records. The layout is asserted first because the cases below pick lines
    // and bytes by position; after a change of layout they could damage something else and still
    // be rejected.
    ASSERT_EQ(good.Count(), 5 + 8);

    struct Case {
        const char* what;
        std::vector<std::string> file;
        int curvesKept;
    };
    auto replaced = [&](int line, const char* text) {
        std::vector<std::string> file = good.Lines();
        if (text)
            file[static_cast<size_t>(line)] = text;
        else
            file.erase(file.begin() + line);
        return file;
    };
    // Apart from 40, the byte positions are high bytes of two-byte fields. Byte 3 turns the name
    // pointer 0x0122 into 0x7F22 or 0x0022, since pointers include the base address. Byte 29 turns
    // the point count 3 into 0x7F03, and 31 belongs to the primary value pointer. Byte 56 + 33
    // lies in the second curve's secondary value pointer, so the first curve has been read by then
    // and is kept.
    const Case cases[] = {
        {"a gap between records", replaced(6, "0120:00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), 0},
        {"an overlap", replaced(6, "0100:00"), 0},
        {"a byte that is no hex", WithByte(good, 40, "G1"), 0},
        {"a byte of three digits", replaced(7, "0120:32 00 100 61 6D 65 6E 6C 6F 73 5F 31 00 00 00 00"), 0},
        {"a record without bytes", replaced(7, "0120:"), 0},
        {"a line that is no record", replaced(7, "garbage"), 0},
        {"a missing header line", replaced(3, nullptr), 0},
        {"a count beyond the address list", replaced(3, "HEAD:3"), 0},
        {"a curve count that is no number", replaced(3, "HEAD:zwei"), 0},
        {"a serial number beyond 32 bits", replaced(2, "HEAD:4294967296"), 0},
        {"a block address past the image", replaced(4, "HEAD:0100 0FF0"), 1},
        {"a second block address in front of the first", replaced(4, "HEAD:0100 00F0"), 1},
        {"a name pointer outside the image", WithByte(good, 3, "7F"), 0},
        {"a name pointer in front of the image", WithByte(good, 3, "00"), 0},
        {"a value pointer outside the image", WithByte(good, 31, "7F"), 0},
        {"a point count reaching past the image", WithByte(good, 29, "7F"), 0},
        {"the second curve's values outside", WithByte(good, 56 + 33, "7F"), 1},
    };
    for (const Case& c : cases) {
        CCalibrationSet set;
        EXPECT_FALSE(set.ReadFromLines(Lines(c.file), false, nullptr)) << c.what;
        EXPECT_EQ(set.State, 0) << c.what;
        EXPECT_EQ(set.CurveCount, static_cast<unsigned>(c.curvesKept)) << c.what;
        EXPECT_EQ(set.Curves.Count(), c.curvesKept) << c.what;
    }

    // A name without its zero byte inside the data.
    CCalibrationSet set;
    // The image ends after 36 bytes and the name pointer is 0x22 = 34, so the two bytes 41 reach
    // the end with no zero after them. The reader has to stop at the image's end.
    EXPECT_FALSE(set.ReadFromLines(Lines({"HEAD:1", "HEAD:x", "HEAD:0", "HEAD:1", "HEAD:0000",
                                          "0000:00 00 22 00 22 00 01 00 90 01 00 00 00 00 00 00",
                                          "0010:00 00 00 00 00 00 00 00 A0 0F AC 0D 00 00 2E 00",
                                          "0020:32 00 41 41"}),
                                   false, nullptr));
    EXPECT_FALSE(set.ReadFromLines(TStringList(), false, nullptr));
    EXPECT_FALSE(set.ReadFromLines(Lines({"HEAD:1", "HEAD:x", "HEAD:0", "HEAD:0"}), false, nullptr));
}

// A curve count below the number of block addresses reads that many
// curves, and the serial number is a decimal real cut to an integer.
TEST(HexFile, FewerCurvesThanAddressesAndASerialNumberWithDecimals)
{
    const TStringList good = TwoCurvesFile();
    ASSERT_EQ(good[4], "HEAD:0100 0138");

    struct Case {
        int line;
        const char* text;
        unsigned curves;
        uint32_t serial;
    };
    // Index 3 is the curve count, index 2 the serial number. Decimals are cut, not rounded:
    // 74565.9 gives 74565, and rounding 4294967295.5 up would no longer fit 32 bits.
    const Case cases[] = {
        {3, "HEAD:1", 1, 0},
        {3, "HEAD:0", 0, 0},
        {2, "HEAD:74565.0", 2, 74565},
        {2, "HEAD:74565,0", 2, 74565},
        {2, "HEAD:74565.9", 2, 74565},
        {2, "HEAD:4294967295.5", 2, 4294967295u},
    };
    for (const Case& c : cases) {
        for (const FormatSettings& format : {FormatSettings::German(), FormatSettings::English()}) {
            // Point and comma must both be read under either number format, so a file means the
            // same whatever the settings of the machine.
            LocaleGuard guard(format);
            std::vector<std::string> file = good.Lines();
            file[static_cast<size_t>(c.line)] = c.text;
            CCalibrationSet set;
            ASSERT_TRUE(set.ReadFromLines(Lines(file), false, nullptr)) << c.text;
            EXPECT_EQ(set.State, 1) << c.text;
            EXPECT_EQ(set.Curves.Count(), static_cast<int>(c.curves)) << c.text;
            EXPECT_EQ(set.SerialNumber, c.serial) << c.text;
            if (c.curves > 0) {
                EXPECT_EQ(set.Curves[0], "Kurve 1") << c.text;
            }
        }
    }
    // Negative or beyond 32 bits stays refused.
    for (const char* serial : {"HEAD:-1.0", "HEAD:4294967296.0", "HEAD:7e", "HEAD:"}) {
        std::vector<std::string> file = good.Lines();
        file[2] = serial;
        CCalibrationSet set;
        EXPECT_FALSE(set.ReadFromLines(Lines(file), false, nullptr)) << serial;
        EXPECT_EQ(set.State, 0) << serial;
    }
}

TEST(HexFile, ListingDescribesEachCurve)
{
    CCalibrationSet set;
    set.AddCurve(DistinctCurve(1, "%", 2));
    TStringList lines;
    set.WriteToLines(lines, 0);
    TStringList listing;
    CCalibrationSet back;
    ASSERT_TRUE(back.ReadFromLines(lines, false, &listing));
    // Eleven lines describe the curve, two list its points and a single space closes it, which
    // makes 14.
    ASSERT_EQ(listing.Count(), 14);
    EXPECT_EQ(listing[0], "Lese Kalibrierkurve an Stelle: 0");
    EXPECT_EQ(listing[1], "   Kurve f\xFCr: 'Kurve 1'");
    EXPECT_EQ(listing[2], "   Einheit: '%' Teiler: 10");
    EXPECT_EQ(listing[3].substr(0, 22), "   Sprache: deutsch; s");
    EXPECT_EQ(listing[4], "   curve_info ->Curve:is falling; is Temp-Calib.;");
    EXPECT_EQ(listing[6], "   Frequenz:19500 Operand 1: 4711 Operand 2: 65535 Operand 3: 17");
    EXPECT_EQ(listing[11], "   0:  65535 @ FI 100");
    EXPECT_EQ(listing[13], " ");
}

TEST(HexFile, CreateFromFileTellsByStateWhetherTheSetWasReadWhole)
{
    TempDir folder;
    const std::string good = folder / "good.hex";
    const std::string bad = folder / "bad.hex";
    std::string text;
    for (const std::string& line : OneNewCurveFile)
        text += line + "\r\n";
    WriteTestFile(good, text);
    // The last line has 54 characters with its line end; cutting 45 leaves "0030:FF 0". The values
    // run to image byte 53, so the curve is incomplete.
    WriteTestFile(bad, text.substr(0, text.size() - 45));

    TStringList lines;
    std::unique_ptr<CCalibrationSet> set(CCalibrationSet::CreateFromFile(good, lines));
    EXPECT_EQ(set->State, 1);
    EXPECT_EQ(set->Offsets, (std::vector<int> {0, 54}));
    EXPECT_EQ(lines.Count(), 9);
    EXPECT_NE(ReadWholeCalibrationSet(good, lines), nullptr);

    // Damage still yields a set object here, so a caller must look at State.
    // ReadWholeCalibrationSet gives null both for damage and for a missing file, where
    // CreateFromFile throws.
    std::unique_ptr<CCalibrationSet> partial(CCalibrationSet::CreateFromFile(bad, lines));
    EXPECT_EQ(partial->State, 0);
    EXPECT_EQ(ReadWholeCalibrationSet(bad, lines), nullptr);

    EXPECT_THROW(CCalibrationSet::CreateFromFile(folder / "missing.hex", lines), Exception);
    EXPECT_EQ(ReadWholeCalibrationSet(folder / "missing.hex", lines), nullptr);
}

// The tunnel read of a sensing head fills the set through its interface.
TEST(SensorCalibrationTarget, FillsTheSetAsTheHeadReportsIt)
{
    CCalibrationSet set;
    SensorCalibrationTarget& target = set;
    target.SetIdentity("Sensor_74565", 74565, 3, 3, 0x0400);
    for (int k = 1; k <= 2; ++k) {
        // The curve belongs to the caller until AddCurve takes it over by move, so it is filled in
        // before that call.
        std::unique_ptr<CalibrationCurveData> curve = target.NewCurve(k);
        curve->Name = "K" + std::to_string(k);
        target.AddCurve(std::move(curve));
    }
    target.SetCurveCount(2);
    EXPECT_EQ(set.State, 1);
    EXPECT_EQ(set.Name, "Sensor_74565");
    EXPECT_EQ(set.SerialNumber, 74565u);
    EXPECT_EQ(set.Revision, 3);
    EXPECT_EQ(set.BaseAddress, 0x0400);
    EXPECT_EQ(set.CurveCount, 2u);
    EXPECT_EQ(set.Curves[1], "K2");
    EXPECT_EQ(set.Curve(1)->Number, 2);
    // The offsets are current without a call of UpdateOffsets here. Each curve takes 36 + 2 + 8 =
    // 46 bytes, with an empty unit and the two default points.
    EXPECT_EQ(set.Offsets, (std::vector<int> {0, 46, 92}));
}

} // namespace
