// Looking texts, materials and quantities up by id in every language.
#include "app/MaterialRecords.h"
#include "app/TextTable.h"
#include "app/Texts.h"
#include "data/DataServices.h"
#include "data/Messfeld.h"
#include "modules/TextLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Lines "L0", "L1", ... as a language file of count lines.
TStringList FileLines(int count)
{
    TStringList lines;
    for (int i = 0; i < count; ++i)
        lines.Add("L" + std::to_string(i));
    return lines;
}

// Gives the position of an id's record in TextTable, which is also the line number that record has
// in a language file. An unmapped id yields 0, the same answer as the first record, so callers
// should pass ids that have a text.
int PositionOf(const CTexts& texts, int id)
{
    return texts.TextIndexMap.Get(id, 0);
}

} // namespace

TEST(TextLookup, AnswersByLanguage)
{
    CTexts texts;
    ASSERT_EQ(texts.Language, CTexts::German);
    EXPECT_EQ(texts.GetText(1411), "[andere...]");
    // A language passed as argument wins over the Language field, in both directions: English is
    // asked for here while German is set, and German further down while English is set.
    EXPECT_EQ(texts.GetText(1411, CTexts::English), "[other...]");
    EXPECT_EQ(texts.GetText(826), "Der Name darf kein '=' enthalten!");
    texts.Language = CTexts::English;
    EXPECT_EQ(texts.GetText(1411), "[other...]");
    EXPECT_EQ(texts.GetText(1411, CTexts::German), "[andere...]");
    texts.Language = CTexts::DefaultLanguage;
    EXPECT_EQ(texts.GetText(1411), "[andere...]");
}

TEST(TextLookup, IdWithoutTextGivesTheIdBetweenQuestionMarks)
{
    CTexts texts;
    // 0 to 3 is the range of valid language numbers. One of them is the language file, with no
    // lines loaded here, and even then the id is shown.
    for (int language : {0, 1, 2, 3}) {
        texts.Language = language;
        EXPECT_EQ(texts.GetText(602), "?602?") << language;
        EXPECT_EQ(texts.GetText(0), "?0?") << language;
        EXPECT_EQ(texts.GetText(-5), "?-5?") << language;
    }
}

TEST(TextLookup, LanguageNumberOutsideTheListGivesTheDefaultTexts)
{
    CTexts texts;
    // One number just past the range, one further off and one negative. The fallback replaces the
    // language alone: an id without text still comes back between question marks.
    for (int language : {4, 7, -1}) {
        texts.Language = language;
        EXPECT_EQ(texts.GetText(1411), "[andere...]") << language;
        EXPECT_EQ(texts.GetText(602), "?602?") << language;
    }
    texts.Language = CTexts::English;
    // An invalid argument leads to the default texts and not back to the Language field, which is
    // English here.
    EXPECT_EQ(texts.GetText(1411, 9), "[andere...]");
}

TEST(TextLookup, LanguageFileAnswersByPositionAndGermanBeyondItsEnd)
{
    CTexts texts;
    texts.Language = CTexts::LanguageFile;
    EXPECT_EQ(texts.GetText(1411), "[andere...]"); // no file loaded
    // Lines are matched by record position and not by id. With 100 lines, positions 0 to 99 are
    // covered, so record 99 gets the last line and record 100 is the first one past the end.
    texts.LanguageFileLines = FileLines(100);
    const int inside = TextTable[99].Id;
    const int beyond = TextTable[100].Id;
    EXPECT_EQ(texts.GetText(inside), "L99");
    EXPECT_EQ(texts.GetText(TextTable[1].Id), "L1");
    EXPECT_EQ(texts.GetText(beyond), TextTable[100].German);
    // Asking for English explicitly bypasses the file, although Language still selects it.
    EXPECT_EQ(texts.GetText(beyond, CTexts::English), TextTable[100].English);
    // An id without text falls to position 0, that is line 0.
    EXPECT_EQ(texts.GetText(602), "L0");
    texts.LanguageFileLines.Put(0, "");
    EXPECT_EQ(texts.GetText(602), "?602?");
    // An empty line shows the id, not the German text.
    texts.LanguageFileLines.Put(50, "");
    EXPECT_EQ(texts.GetText(TextTable[50].Id), "?" + std::to_string(TextTable[50].Id) + "?");
}

TEST(TextLookup, PatchLinesReplaceCatalogueRecordsInEveryLanguage)
{
    CTexts texts;
    TStringList patches;
    // The table keeps a pointer to the list, so each Clear and Add below takes effect at the next
    // lookup without being set again.
    texts.DeviceSetupPatches = &patches;
    // Read straight from the table, past any patch. The same string is expected for languages 1 to
    // 3 below, so this record must read alike in them.
    const std::string table = TextTable[PositionOf(texts, 10802)].German;

    struct Case {
        const char* Line;
        std::string Expected;
    };
    // The key has to match up to the '='. Whether a patch exists is decided before blanks are
    // trimmed: "10802=" has nothing behind the sign and is ignored, while "10802=   " has three
    // blanks, counts as a patch and trims to an empty text.
    const Case cases[] = {
        {"10802=  KLab#1.0.0#*#18000#12  ", "KLab#1.0.0#*#18000#12"},
        {"10802=", table},      // nothing behind '=': the table stays in force
        {"10802", table},       // no '=' at all
        {"10802=   ", ""},      // only blanks: an empty text
        {"108020=x", table},    // another key
    };
    for (const Case& c : cases) {
        patches.Clear();
        patches.Add(c.Line);
        for (int language : {1, 2, 3})
            EXPECT_EQ(texts.GetText(10802, language), c.Expected) << c.Line << " language " << language;
    }
    patches.Clear();
    // A patch replaces a record but does not create one: 9999 stays unknown despite its line.
    patches.Add("9999=never");
    EXPECT_EQ(texts.GetText(9999), "?9999?");
    // Without a matching line an unknown language reads the default texts.
    EXPECT_EQ(texts.GetText(10802, 9), table);
}

TEST(TextLookup, LanguageFileTranslatesOnlyTheWordsOfCatalogueRecords)
{
    CTexts texts;
    texts.Language = CTexts::LanguageFile;
    // One line per record, so that every position put writes to exists and no lookup runs past the
    // end of the file.
    texts.LanguageFileLines = FileLines(TextTableSize);
    const auto put = [&](int id, const std::string& line) { texts.LanguageFileLines.Put(PositionOf(texts, id), line); };

    // Definitions, group rows and dependent lists decide what is written to
    // a device: the file has no say in them.
    put(11005, "11011#Master_Dez#2#Para_SNR#FFFFFFFF#11012#0");
    EXPECT_EQ(texts.GetText(11005), "11011#Master_Dez#0#Para_SNR#FFFFFFFF#11012#0");
    put(10000, "*#0.0.0#*#11000#6");
    EXPECT_EQ(texts.GetText(10000), TextTable[PositionOf(texts, 10000)].German);
    put(13207, "0#13208#13208#13208#13211");
    EXPECT_EQ(texts.GetText(13207), "0#13208#13208#13211#13211");
    // Captions are the file's; option texts too, but values and range
    // limits stay those of the table.
    put(11011, "N\xBA de s\xE9rie:#Num\xE9ro de s\xE9rie de l'appareil.");
    EXPECT_EQ(texts.GetText(11011), "N\xBA de s\xE9rie:#Num\xE9ro de s\xE9rie de l'appareil.");
    put(14114, "non#5#oui#7");
    // Texts and values alternate in this record. The words "non" and "oui" come from the file, the
    // values 0 and 1 from the table, so the file's 5 and 7 are dropped.
    EXPECT_EQ(texts.GetText(14114), "non#0#oui#1");
    put(13034, "5#\xE0#9999");
    EXPECT_EQ(texts.GetText(13034), "0#\xE0#700");
    // A line that breaks the record's shape leaves the German record.
    put(14114, "non#oui");
    // Two fields cannot be paired with the four of the table, so the whole German record is used
    // instead of a mixture.
    EXPECT_EQ(texts.GetText(14114), "nein#0#ja#1");
    // Display texts below the catalogue are taken as they stand.
    put(1411, "[autre...]");
    EXPECT_EQ(texts.GetText(1411), "[autre...]");
}

TEST(TextLookup, InstalledTableServesTheLowerLayers)
{
    {
        CTexts texts;
        texts.Install();
        EXPECT_EQ(GetText(1411), "[andere...]");
        EXPECT_EQ(GetText(1411, 1), "[other...]");
    }
    // The installation ends with the object's lifetime. After the block the free function finds no
    // table and answers with the id.
    EXPECT_EQ(GetText(1411), "?1411?");
}

namespace {

// Keeps the questions the field reader asks, and answers Yes.
class QuestionRecorder : public DataServices {
public:
    // Installs itself for its lifetime. The destructor sets null and does not restore a
    // predecessor, so two recorders must not overlap; the loop below creates a fresh one per pass.
    QuestionRecorder() { SetDataServices(this); }
    ~QuestionRecorder() override { SetDataServices(nullptr); }
    bool AskYesNo(const std::string& text, const std::string& caption) const override
    {
        asked.push_back({text, caption});
        return true;
    }
    // Mutable because AskYesNo is const in the interface but has to record its call.
    mutable std::vector<std::pair<std::string, std::string>> asked;
};

} // namespace

TEST(TextLookup, PointCellThatIsNotANumberIsAskedInTheUsersLanguage)
{
    // A point field whose third depth step of point 0 holds "x".
    TStringList lines;
    lines.SetText("F|M|1|0|L|0|||0|0\r\n10 20 30 \r\n0 \r\n0 0 0\r\n1 2 x \r\n16777215 \r\n0|a|b|c|0|-1|0|0|0\r\n0\r\n");
    CTexts texts;
    texts.Install();
    const std::pair<int, const char*> cases[] = {{CTexts::German, "(Punkt 0, Tiefenstufe 2)"},
                                                 {CTexts::English, "(point 0, depth step 2)"}};
    for (const auto& [language, where] : cases) {
        SCOPED_TRACE(language);
        // The reader takes its words from the installed table at the time of asking, so changing
        // the language between two reads is enough.
        texts.Language = language;
        QuestionRecorder recorder;
        CMessfeld field;
        ASSERT_TRUE(field.ReadFromText(lines, 0, lines.Count() - 1, 321));
        // Must hold before the entries are looked at, since the checks below index the first
        // question.
        ASSERT_EQ(recorder.asked.size(), 1u);
        EXPECT_NE(recorder.asked[0].first.find(where), std::string::npos) << recorder.asked[0].first;
        // A text missing from the table would show up as its id between question marks, here one
        // beginning with 29 like the caption's 2923.
        EXPECT_EQ(recorder.asked[0].first.find("?29"), std::string::npos);
        EXPECT_EQ(recorder.asked[0].second, texts.GetText(2923));
        EXPECT_EQ(recorder.asked[0].second.find("?29"), std::string::npos);
    }
}

TEST(QuantityText, FieldsByKeyAndLanguage)
{
    CTexts texts;
    EXPECT_EQ(texts.GetQuantityText(-1, 5), "??");
    EXPECT_EQ(texts.GetQuantityText(0, 0), "?0?");
    EXPECT_EQ(texts.GetQuantityText(14, 2), "[mm]");
    EXPECT_EQ(texts.GetQuantityText(17, 2, CTexts::English), "[inch]");
    // The lookup key is quantity times ten plus field: 86 and 1 give 861, and a key without text
    // is shown like a missing id.
    EXPECT_EQ(texts.GetQuantityText(86, 1), "?861?");  // no such quantity
    EXPECT_EQ(texts.GetQuantityText(0, 5), "?5?");     // empty text
    EXPECT_EQ(texts.GetQuantityText(72, 4), "double");
    EXPECT_EQ(texts.GetQuantityText(0, 1, CTexts::English), "FI moisture index/primary measured value");
    EXPECT_EQ(texts.GetQuantityText(0, 1, CTexts::LanguageFile), "unbestimmt/prim\xE4re Messgr\xF6\xDF" "e");
    // Unlike GetText, an unknown language does not fall back to the default texts here.
    EXPECT_EQ(texts.GetQuantityText(14, 2, 4), "??");  // no such language
    // 214748364 * 10 + 9 is 2147483649, two above the largest 32-bit int, so the key has to be
    // computed in a wider type to be shown correctly.
    EXPECT_EQ(texts.GetQuantityText(214748364, 9), "?2147483649?");
    texts.Language = CTexts::English;
    EXPECT_EQ(texts.GetQuantityText(17, 2), "[inch]");
}

TEST(MaterialName, NamesByIdAndLanguage)
{
    CTexts texts;
    for (int language : {0, 1, 2, 3})
        EXPECT_EQ(texts.GetMaterialName(0, language), "?0?") << language;
    EXPECT_EQ(texts.GetMaterialName(14), "?14?");
    EXPECT_EQ(texts.GetMaterialName(-1), "?-1?");
    EXPECT_EQ(texts.GetMaterialName(3), "Zementestrich");
    EXPECT_EQ(texts.GetMaterialName(3, CTexts::English), "cement floor");
    EXPECT_EQ(texts.GetMaterialName(12, CTexts::English), "Moist.-Index");
    EXPECT_EQ(texts.GetMaterialName(3, CTexts::LanguageFile), "Zementestrich");
    // An unknown language gives the id, not the German name.
    EXPECT_EQ(texts.GetMaterialName(3, 5), "?3?");
}

TEST(MaterialName, FindMaterialSearchesBothLanguagesAndTheUsersRecords)
{
    CTexts texts;
    // Blanks and tabs around the name are ignored, but upper and lower case must match, as the
    // lower-case search below shows.
    EXPECT_EQ(texts.FindMaterial("  Zementestrich \t"), 3);
    EXPECT_EQ(texts.FindMaterial("cement floor"), 3); // German is the current language
    EXPECT_EQ(texts.FindMaterial("zementestrich"), -1);
    EXPECT_EQ(texts.FindMaterial("Marmor"), -1);
    EXPECT_EQ(texts.FindMaterial(""), -1);

    CCalDataVector records;
    records.AddBuiltInRecords();
    records.AddUserRecords({"Marmor|2,7|0,1|1", "Zementestrich|2,3|2|6"});
    texts.MaterialRecords = &records;
    // The two user records follow 14 built-in ones, so they take the indices 14 and 15 expected
    // below.
    ASSERT_EQ(records.Count(), 16);
    EXPECT_EQ(texts.FindMaterial("Marmor"), 14);
    // The name also belongs to built-in material 3, which was found before the records were
    // attached. The user's record now takes precedence.
    EXPECT_EQ(texts.FindMaterial("Zementestrich"), 15);
}

TEST(LengthUnit, TextOfTheConfiguredUnit)
{
    CTexts texts;
    EXPECT_EQ(texts.GetLengthUnitText(), "[??]"); // no unit configured
    int unit = 254;
    // The unit is read through the pointer at each call, so assigning to the variable in the loop
    // below is enough to switch it.
    texts.DimFactor100mym = &unit;
    EXPECT_EQ(texts.GetLengthUnitText(), "[Zoll]");
    texts.Language = CTexts::English;
    EXPECT_EQ(texts.GetLengthUnitText(), "[inch]");
    // Sizes count tenths of a millimetre: 10 is a millimetre, 254 the inch of 25.4 mm. A size that
    // matches no unit, such as 50 or 0, reads like no unit at all.
    const std::pair<int, const char*> units[] = {{10, "[mm]"}, {100, "[cm]"}, {10000, "[m]"}, {50, "[??]"}, {0, "[??]"}};
    for (const auto& [size, text] : units) {
        unit = size;
        EXPECT_EQ(texts.GetLengthUnitText(), text) << size;
    }
}
