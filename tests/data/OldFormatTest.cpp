/*
 * Builds old-format measurement files in memory, one purely text and others with binary records,
 * writes them to a temporary folder and checks what CQelDatei makes of them. Int32 and Float32
 * append the little-endian pieces from which Record assembles a binary record, and the tests put
 * such records behind a short text part. Two tests pin the values read from intact files; the last
 * feeds in damaged ones and counts the fields that survive.
 */
#include "data/QelDatei.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Little-endian pieces of a binary record.
void Int32(std::string& out, std::int32_t v)
{
    // Lowest byte first whatever the host's byte order: 0x7FFFFFFF becomes FF FF FF 7F.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

void Float32(std::string& out, float v)
{
    std::uint32_t bits;
    // Copies the bit pattern; converting the value instead would turn 0.5 into 0.
    std::memcpy(&bits, &v, 4);
    Int32(out, static_cast<std::int32_t>(bits));
}

struct OldColumn {
    int kind;
    std::string values;
    int k = 1;
};

// Text lines and raw integers alternate without padding, so a reader that miscounts one piece
// loses its place in all that follows, the next record included.
std::string Record(const std::string& name, float r1, float r2, float r4, float r5, std::initializer_list<OldColumn> columns)
{
    std::string out;
    Int32(out, 7);
    out += name + "\r\n";
    for (float v : {r1, r2, 0.0f, r4, r5, 0.0f})
        Float32(out, v);
    Int32(out, static_cast<std::int32_t>(columns.size()));
    for (const auto& c : columns) {
        Int32(out, c.kind);
        Int32(out, 0);
        out += std::string(24, '\x01');
        out += std::to_string(c.k) + "\r\n" + c.values + "\r\n";
        // The block grows with the number written above the values; with k = 0 nothing stands
        // between this column and the next.
        out += std::string(40 * static_cast<size_t>(c.k), '\x02');
    }
    Int32(out, 1); // one group of two entries
    Int32(out, 2);
    out += std::string(24, '\x03');
    Int32(out, 0);
    return out;
}

// Each column takes two lines, one of free text that is ignored, even when empty, and one of
// values.
const std::string TwoTextFields = "2 x\r\n"
                                  "Erste Estrich 3 12 - 21.5\r\n"
                                  "egal\r\n1.5 2.5 3.5\r\nwas auch immer\r\n1 2 3 4 5\r\n-\r\n4 5 6 7\r\n"
                                  "Zweite Holz 1 0 - 20\r\n"
                                  "\r\n9\r\n";

TEST(OldFormat, TextVariant)
{
    // The points in 21.5 and 1.5 must read as decimal points under German settings too.
    LocaleGuard guard(FormatSettings::German());
    TempDir dir;
    const std::string path = dir / "alt.qel";
    WriteTestFile(path, TwoTextFields);
    CQelDatei p(path);
    EXPECT_EQ(p.Version, 250);
    EXPECT_FALSE(p.BinaryValues);
    ASSERT_EQ(p.Fields.size(), 2u);
    const CMessfeld& f = *p.Fields[0];
    EXPECT_EQ(f.Name, "Erste");
    EXPECT_EQ(f.Material, "Estrich");
    EXPECT_EQ(f.SensorHeadId, 12);
    EXPECT_EQ(f.RoomTemperature, 21.5);
    EXPECT_EQ(f.Version, 250);
    EXPECT_EQ(f.Columns, 3);
    EXPECT_EQ(f.Rows, 5);
    // The longest column, 1 2 3 4 5, sets Rows to 5; shorter ones are filled up with MF_NO_VALUE.
    EXPECT_EQ(f.Values[0], (CDoubleVector{1.5, 2.5, 3.5, MF_NO_VALUE, MF_NO_VALUE}));
    EXPECT_EQ(f.Values[2], (CDoubleVector{4, 5, 6, 7, MF_NO_VALUE}));
    EXPECT_EQ(f.XRuler, std::vector<int>(3, MF_UNDEF_INT));
    EXPECT_FALSE(f.Consistent);
    EXPECT_EQ(p.Fields[1]->Values, (CDoubleVectorVector{{9}}));

    // Old files are only read.
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadTestFile(path), TwoTextFields);
    // Saving under a new path converts to version 322, and the filled-up values must survive the
    // round trip.
    ASSERT_TRUE(p.Save(dir / "neu.qel"));
    CQelDatei converted(dir / "neu.qel");
    EXPECT_EQ(converted.Version, 322);
    ASSERT_EQ(converted.Fields.size(), 2u);
    EXPECT_EQ(converted.Fields[0]->Values, f.Values);
}

TEST(OldFormat, BinaryVariant)
{
    TempDir dir;
    const std::string path = dir / "bin.qel";
    // The text part holds one field, yet only the two binary records are expected in Fields: they
    // take its place.
    std::string file = "1\r\nText Feld 1 0 - 20\r\nx\r\n1 2\r\n";
    Int32(file, 2);
    // The kind 2 in the second column must not turn the matrix; only the first column's kind
    // decides.
    file += Record("Eins", 0.5f, 0.0f, 100.2f, 50.2f, {{1, "1.5 2.5"}, {2, "3 4"}, {1, "5 6", 0}});
    file += Record("Zwei", 0, 0, 10, 10, {{2, "1 2 3"}, {0, "4 5 6"}});
    WriteTestFile(path, file);

    CQelDatei p(path);
    EXPECT_TRUE(p.BinaryValues);
    ASSERT_EQ(p.Fields.size(), 2u);
    const CMessfeld& one = *p.Fields[0];
    EXPECT_EQ(one.Name, "Eins");
    EXPECT_EQ(one.Version, 250);
    // 100.2 - 0.5 is 99.7 and must give 99, not 100.
    EXPECT_EQ(one.Width, 99);
    EXPECT_EQ(one.Height, 50);
    EXPECT_EQ(one.Values, (CDoubleVectorVector{{1.5, 2.5}, {3, 4}, {5, 6}}));
    // Three columns spread evenly over the width: the middle one, at 49.5, is cut to 49. The y
    // ruler runs downwards from the height.
    EXPECT_EQ(one.XRuler, (std::vector<int>{0, 49, 99}));
    EXPECT_EQ(one.YRuler, (std::vector<int>{50, 0}));
    EXPECT_TRUE(one.Consistent);
    EXPECT_EQ(one.RoomTemperature, MF_NO_VALUE);
    EXPECT_GT(one.ColorProfile.Count, 2u);
    EXPECT_EQ(one.Layers[0]->ColorProfile.ToText(), one.ColorProfile.ToText());

    // Kind 2 in the first record: the columns were rows; the rulers follow
    // the turned matrix.
    const CMessfeld& two = *p.Fields[1];
    EXPECT_EQ(two.Values, (CDoubleVectorVector{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(two.Columns, 3);
    EXPECT_EQ(two.Rows, 2);
    EXPECT_EQ(two.XRuler, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(two.YRuler, (std::vector<int>{10, 0}));
    EXPECT_TRUE(two.Consistent);
}

TEST(OldFormat, ShortOrDamagedFilesCostOnlyTheirFields)
{
    TempDir dir;
    ScriptedServices services;
    struct Case {
        const char* what;
        std::string bytes;
        size_t fields;
    };
    // The text part must count a field, or the file reads as empty.
    const std::string textPart = "1\r\nT M 0 0 - 1\r\n";
    std::string cutRecord = textPart;
    Int32(cutRecord, 2);
    cutRecord += Record("Gut", 0, 0, 10, 10, {{1, "1 2"}});
    const std::string second = Record("Kaputt", 0, 0, 10, 10, {{1, "1 2"}});
    // Half a record must not yield a half-filled field; the whole one before it stays.
    cutRecord += second.substr(0, second.size() / 2);
    std::string hugeCount = textPart;
    // Only one record follows this count, so reading has to end with the data.
    Int32(hugeCount, 0x7FFFFFFF);
    hugeCount += Record("Gut", 0, 0, 10, 10, {{1, "1 2"}});
    std::string hugeColumns = textPart;
    Int32(hugeColumns, 1);
    Int32(hugeColumns, 0);
    // The 24 zero bytes stand where Record writes its six floats, which puts the huge number
    // exactly at the column count.
    hugeColumns += "Name\r\n" + std::string(24, '\0');
    Int32(hugeColumns, 0x7FFFFFFF);
    const Case cases[] = {
        {"value lines past the end", "2\r\nA M 3 0 - 1\r\nx\r\n1\r\n", 0},
        {"second header missing", "2\r\nA M 1 0 - 1\r\nx\r\n1 2\r\n", 1},
        {"value not a number", "1\r\nA M 1 0 - 1\r\nx\r\n1 zwei\r\n", 0},
        {"record cut short", cutRecord, 1},
        {"record count beyond the data", hugeCount, 1},
        {"column count beyond the data", hugeColumns, 0},
    };
    for (const auto& c : cases) {
        WriteTestFile(dir / "d.qel", c.bytes);
        // Emptied for each case, so that a message from an earlier one cannot satisfy the check
        // below.
        services.messages.clear();
        CQelDatei p(dir / "d.qel");
        EXPECT_EQ(p.Fields.size(), c.fields) << c.what;
        EXPECT_FALSE(services.messages.empty()) << c.what;
        EXPECT_FALSE(p.Save()) << c.what;
    }
}

} // namespace
