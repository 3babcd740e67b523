/*
 * Checks the catalogue of quantity texts on three levels: the order of its keys, a fingerprint
 * over its whole content, and the answers of the lookup functions. A key is the quantity times 10
 * plus a field from 1 to 5, behind one leading entry with key 0. Languages 0 and 2 answer in
 * German, 1 in English, and 3 falls back to German. Many expected texts pass through Ansi, while a
 * few are spelled as raw bytes to check the encoding without that conversion.
 */
#include "modules/QuantityCatalogue.h"

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Expected texts are written in UTF-8 here and converted, so that the test
// checks the Windows-1252 bytes of the table independently of how the table
// spells them.
std::string Ansi(const char* utf8)
{
    return Utf8ToAnsi(utf8);
}

TEST(QuantityCatalogue, HoldsFiveFieldsPerQuantityInKeyOrder)
{
    // One leading entry and 86 quantities of 5 fields make 431. The check is fatal because the
    // loop below computes its indices from this layout and would otherwise read past a shorter
    // table.
    ASSERT_EQ(QuantityCatalogueCount, 431);
    EXPECT_EQ(QuantityCatalogue[0].Key, 0);
    EXPECT_STREQ(QuantityCatalogue[0].German, "");
    EXPECT_STREQ(QuantityCatalogue[0].English, "");
    for (int q = 0; q <= 85; ++q) {
        for (int field = 1; field <= 5; ++field) {
            // Quantity 2, field 3 is at index 1 + 10 + 3 - 1 = 13 and must have key 23.
            const QuantityCatalogueEntry& entry = QuantityCatalogue[1 + q * 5 + field - 1];
            EXPECT_EQ(entry.Key, q * 10 + field);
            // Fields 4 and 5 hold codes such as "2" or "PsMs", which are the same in both
            // languages.
            if (field >= 4) {
                EXPECT_STREQ(entry.German, entry.English) << "key " << entry.Key;
            }
        }
    }
}

// A fingerprint (FNV-1a, 64 bit) of every key and text as "key TAB German
// TAB English LF" in Windows-1252: any changed byte of any text shows here.
TEST(QuantityCatalogue, TextsMatchTheirFingerprint)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::size_t length = 0;
    auto fold = [&](const std::string& bytes) {
        // The bytes must be taken as unsigned: a signed char above 7F would be sign-extended and
        // flip the upper bits of the hash. FNV-1a mixes the byte in first and multiplies
        // afterwards; the reverse order gives another result.
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
        length += bytes.size();
    };
    for (const QuantityCatalogueEntry& entry : QuantityCatalogue)
        fold(std::to_string(entry.Key) + "\t" + entry.German + "\t" + entry.English + "\n");
    // The length helps to read a failure: if it still matches while the hash does not, bytes were
    // changed but none added or lost in total.
    EXPECT_EQ(length, 14611u);
    EXPECT_EQ(hash, 0xafc8374384f677f6ull);
}

TEST(QuantityCatalogue, KeepsBlanksAndSpecialCharactersByteForByte)
{
    // Double and trailing blanks belong to the texts, so neither the table nor the lookup may trim
    // them.
    const struct {
        int quantity;
        int field;
        const char* german;
        const char* english;
    } cases[] = {
        {0, 1, "unbestimmt/prim\u00E4re Messgr\u00F6\u00DFe", "FI moisture index/primary measured value"},
        {4, 1, "Volumenfeuchte  (Feuchtegehalt [db])", "moisture on dry volume"},
        {4, 3, "Verh\u00E4ltnis des Wasservolumens im Stoff zum Trockenvolumen des Stoffs",
         "ratio water volume in material to volume of dry material "},
        {5, 2, "[kg/m\u00B3]", "[kg/m\u00B3]"},
        {7, 3, "Zeitpunt aus Stunde, Minute und Sekunde", "point in time  consisting of hour, minute and second"},
        {8, 2, "[\u00B0C]", "[\u00B0C]"},
        {19, 2, "[0,1C\u00B0]", "[0.1\u00B0C]"},
        {19, 3, "Temperatur in Zehntelgrad ", "temperature in 0.1grad Celsius"},
        {34, 1, "Feuchteindex[AJX] ", "moist.-index [AJX]"},
        {47, 2, "['JJMMDDhhmmss']", "['YYMMTThhmmss']"},
        {50, 1, "Volumenfeuche (Feuchtegehalt [db])", "moisture in volume (on dry  base]"},
        {57, 1, "Trockensubstanzgehalt  ", "dry substance content"},
        {58, 1, "Frequenz ", "frequency"},
        {85, 3, "Abbildung verschiedener prim\u00E4rer 12 bit Feuchteindizes auf einen vergleichbaren Bereich ",
         "mapping of different primary moisture-indexes to a comparable value range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity * 10 + c.field);
        EXPECT_EQ(LookupQuantityText(c.quantity, c.field, 0), Ansi(c.german));
        EXPECT_EQ(LookupQuantityText(c.quantity, c.field, 1), Ansi(c.english));
    }
    // The degree sign is the single byte B0, the cube sign B3.
    EXPECT_EQ(LookupQuantityText(8, 2, 0), std::string("[\xB0") + "C]");
    EXPECT_EQ(LookupQuantityText(5, 2, 0), "[kg/m\xB3]");
}

TEST(QuantityCatalogue, ApplicatorIndicesFollowTheResonatorAndApplicatorPatterns)
{
    // The third field of these quantities follows one sentence per language and kind, so the
    // expected text is built from the code alone.
    const struct {
        int quantity;
        const char* code;
        bool resonator;
    } cases[] = {
        {11, "AK1", true},   {12, "AK2", true},   {84, "QMM", true},   {13, "AWX", false},
        {27, "AVX", false},  {28, "AYX", false},  {29, "OKTA", false}, {32, "AQX", false},
        {33, "VERA", false}, {37, "AZX", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        const std::string code = c.code;
        const std::string german = std::string("Kennzahl der Absorption von Microwellen mit ")
            + (c.resonator ? "Resonator Typ " : "Applikator Typ ") + code;
        const std::string english = c.resonator ? "index for absorption of microwaves with resonator " + code
                                                : "index for absorption of microwaves with type " + code + " applicator";
        EXPECT_EQ(LookupQuantityText(c.quantity, 3, 0), german);
        EXPECT_EQ(LookupQuantityText(c.quantity, 3, 1), english);
        EXPECT_EQ(LookupQuantityText(c.quantity, 4, 0), "2");
        EXPECT_EQ(LookupQuantityText(c.quantity, 5, 0), "PsMs");
    }
}

TEST(QuantityCatalogue, LookupAnswersMissingKeysAndEmptyTexts)
{
    const struct {
        int quantity;
        int field;
        int language;
        const char* expected;
    } cases[] = {
        {0, 1, 0, "unbestimmt/prim\xE4re Messgr\xF6\xDF" "e"},
        {0, 1, 1, "FI moisture index/primary measured value"},
        {0, 1, 2, "unbestimmt/prim\xE4re Messgr\xF6\xDF" "e"},
        {0, 5, 0, "?5?"},
        {72, 3, 1, "?723?"},
        {72, 4, 0, "double"},
        {2, 5, 1, "SsSc"},
        {0, 0, 0, "??"},
        {86, 1, 0, "??"},
        {-1, 5, 0, "??"},
        {14, 2, 4, "??"},
        {14, 2, -1, "??"},
        {1, 11, 0, "Massenfeuchte (Feuchtegehalt [db])"},
        {84, 1, 0, "Feuchteindex QMM"},
        {84, 1, 1, "moist.-index [QMM]"},
        {17, 2, 0, "[Zoll]"},
        {17, 2, 1, "[inch]"},
        {2147483647, 1, 0, "??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupQuantityText(c.quantity, c.field, c.language), c.expected)
            << c.quantity << "/" << c.field << "/" << c.language;
}

// An external language file has no catalogue texts: the German ones stand in.
TEST(QuantityCatalogue, LanguageFileAnswersWithGermanTexts)
{
    // Runs up to the last key, 85 x 10 + 5, and also over gaps such as 10 or 16, where both
    // languages must give the same answer for a missing key.
    for (int key = 1; key <= 855; ++key)
        EXPECT_EQ(LookupQuantityText(key / 10, key % 10, 3), LookupQuantityText(key / 10, key % 10, 2)) << key;
    EXPECT_EQ(LookupQuantityText(0, 5, 3), "?5?");
}

TEST(QuantityCatalogue, RawWidthsAreByteCountsOrMinusOne)
{
    // 8, 10 and 25 are in the catalogue but have no byte count; 86 and -1 lie outside it. Both
    // situations answer -1.
    const struct {
        int quantity;
        int width;
    } cases[] = {
        {0, 2}, {2, 2}, {6, 10}, {7, 10}, {14, 4}, {18, 12}, {47, 13}, {82, 4},
        {8, -1}, {10, -1}, {25, -1}, {86, -1}, {-1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuantityRawWidth(c.quantity), c.width) << c.quantity;
}

} // namespace
