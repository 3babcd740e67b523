// The text table's fixed layout (language files address it by position),
// its quoted texts and the grammar of the device-parameter catalogue.
#include "app/TextTable.h"
#include "app/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Both positions are inclusive. A position's id is FirstId + position - FirstPosition: in {12, 27,
// 709} position 15 carries 712.
struct IndexRun {
    int FirstPosition;
    int LastPosition;
    int FirstId;
};

// Every served position: runs of positions whose ids count up by one.
const IndexRun Runs[] = {
    {1, 2, 600}, {4, 4, 701}, {6, 7, 703}, {10, 10, 707}, {12, 27, 709}, {28, 30, 6253}, {31, 33, 728}, {34, 43, 6243}, {44, 58, 741},
    {59, 59, 6256}, {60, 61, 6241}, {63, 66, 760}, {67, 93, 800}, {94, 108, 826}, {109, 111, 970}, {112, 116, 980}, {117, 118, 990},
    {119, 134, 1001}, {135, 143, 1020}, {144, 157, 1030}, {158, 158, 6261}, {159, 167, 1045}, {168, 186, 1201}, {187, 187, 6262},
    {188, 200, 1221}, {201, 204, 5594}, {205, 205, 1238}, {206, 206, 5598}, {207, 207, 1277}, {208, 208, 1241}, {209, 209, 1278},
    {210, 220, 1243}, {221, 222, 6257}, {223, 223, 1256}, {224, 225, 6259}, {226, 226, 1276}, {227, 231, 1260}, {232, 236, 6209},
    {237, 240, 1270}, {241, 241, 2922}, {242, 242, 1275}, {243, 243, 1400}, {244, 247, 1403}, {248, 249, 1411},
    {250, 255, 1420}, {256, 275, 1430}, {276, 276, 2923}, {277, 295, 1451}, {296, 350, 1500}, {351, 385, 1556},
    {386, 418, 1600}, {419, 476, 1700}, {477, 484, 1800}, {485, 567, 1809}, {568, 571, 1900},
    {572, 605, 2000}, {606, 606, 1808}, {607, 631, 2035}, {632, 638, 2100}, {639, 642, 2120}, {643, 648, 2130},
    {649, 664, 2200}, {665, 674, 2300}, {675, 705, 4983}, {706, 707, 5015}, {708, 741, 5019},
    {742, 742, 5056}, {743, 746, 5066}, {747, 777, 5073}, {778, 812, 5105}, {813, 831, 5200},
    {832, 844, 5300}, {845, 852, 5400}, {853, 919, 5500}, {920, 945, 5568}, {946, 958, 5600},
    {959, 961, 5700}, {962, 1110, 5800}, {1111, 1171, 5950}, {1172, 1198, 6100}, {1199, 1207, 6200},
    {1208, 1210, 6300}, {1211, 1216, 10000}, {1217, 1225, 10100}, {1226, 1230, 10200},
    {1231, 1233, 10300}, {1234, 1244, 10400}, {1245, 1247, 10800}, {1248, 1262, 10900},
    {1263, 1282, 11000}, {1283, 1295, 12000}, {1296, 1312, 12030}, {1313, 1324, 13000},
    {1325, 1327, 13020}, {1328, 1355, 13034}, {1356, 1369, 13200}, {1370, 1371, 13220},
    {1372, 1376, 13400}, {1377, 1378, 13410}, {1379, 1390, 13416}, {1391, 1395, 13434},
    {1396, 1400, 13450}, {1401, 1408, 13461}, {1409, 1415, 14000}, {1416, 1419, 14022},
    {1420, 1427, 14030}, {1428, 1435, 14062}, {1436, 1459, 14100}, {1460, 1462, 15000},
    {1463, 1468, 15020}, {1469, 1480, 18000}, {1481, 1492, 18020}, {1493, 1504, 18040},
    {1505, 1516, 18060}, {1517, 1528, 18080}, {1529, 1540, 18100}, {1541, 1552, 18120},
    {1553, 1564, 18200}, {1565, 1569, 18220}, {1570, 1587, 19000}, {1588, 1592, 19020},
    {1593, 1599, 19030}, {1600, 1601, 19040}, {1602, 1604, 19050}, {1605, 1633, 19054},
    {1634, 1666, 19090}, {1667, 1669, 19130}, {1670, 1675, 19135}, {1676, 1699, 19150},
    {1700, 1712, 19193},
};

// Positions that serve no text.
const int FreePositions[] = {3, 5, 8, 9, 11,
    62};

// Position 0 is not in the list although it is empty as well, so loops that use this test start at
// 1.
bool IsFree(int position)
{
    return std::find(std::begin(FreePositions), std::end(FreePositions), position) != std::end(FreePositions);
}

// Splits at each '#' and keeps empty items. The list starts with one item, so an empty text gives
// one empty item and a trailing '#' adds one: "nein#0#ja#1" gives four items.
std::vector<std::string> Items(const std::string& text)
{
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == '#')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

// Accepts blanks around the digits and one leading minus: " -12 " is a number, while "-", "1 2"
// and an empty text are not. The copy is taken by value because it is trimmed.
bool IsNumber(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    if (text[i] == '-')
        ++i;
    // The size check rejects a lone "-", since all_of is true for an empty range. The cast is
    // needed because isdigit is undefined for negative char values, which bytes above 0x7F can be.
    return i < text.size() && std::all_of(text.begin() + i, text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

TEST(TextTable, PositionsFollowTheIndexOrder)
{
    // Asserted, because the loops below index the table up to position 1712 and would read past
    // the end of a shorter one.
    ASSERT_EQ(TextTableSize, 1713);
    EXPECT_EQ(TextTable[0].Id, 0);
    EXPECT_STREQ(TextTable[0].German, "");
    EXPECT_STREQ(TextTable[0].English, "");
    int served = 0;
    for (const IndexRun& run : Runs)
        for (int position = run.FirstPosition; position <= run.LastPosition; ++position, ++served)
            EXPECT_EQ(TextTable[position].Id, run.FirstId + position - run.FirstPosition) << "position " << position;
    // Counts what the runs cover, so a run made too long or too short shows here even where its
    // ids match.
    EXPECT_EQ(served, 1706);
    // Served and free positions together make up the whole table except position 0: 1706 + 6 =
    // 1712.
    EXPECT_EQ(served + static_cast<int>(std::size(FreePositions)), 1712);
}

TEST(TextTable, FreePositionsStayEmptyAndOutOfTheMap)
{
    CTexts texts;
    EXPECT_EQ(static_cast<int>(texts.TextIndexMap.size()), 1705); // 1706 served, 826 twice
    // A free position keeps its place with id 0 and empty texts. Removing it would shift the
    // positions behind it.
    for (int position : FreePositions) {
        EXPECT_EQ(TextTable[position].Id, 0) << position;
        EXPECT_STREQ(TextTable[position].German, "") << position;
        EXPECT_STREQ(TextTable[position].English, "") << position;
    }
    // Checks the map backwards: an entry must lead to a served position that carries the entry's
    // own id.
    for (const auto& [id, position] : texts.TextIndexMap) {
        EXPECT_FALSE(IsFree(position)) << id;
        EXPECT_EQ(TextTable[position].Id, id);
    }
}

TEST(TextTable, IdStandingTwiceAnswersWithItsLaterPosition)
{
    // Two runs meet here: the one from 800 at position 67 reaches 826 at position 93, and the next
    // starts with 826 at position 94.
    EXPECT_EQ(TextTable[93].Id, 826);
    EXPECT_EQ(TextTable[94].Id, 826);
    EXPECT_STREQ(TextTable[93].German, " ist kein g\xFCltiger Flie\xDFkommawert");
    EXPECT_STREQ(TextTable[93].English, " is no valid floating point value");
    EXPECT_STREQ(TextTable[94].German, "Der Name darf kein '=' enthalten!");
    EXPECT_STREQ(TextTable[94].English, "The name must not contain the '=' character!");
    CTexts texts;
    // The later position wins, so the text at position 93 cannot be reached through its id.
    EXPECT_EQ(texts.TextIndexMap.Get(826), 94);
}

TEST(TextTable, CatalogueFillsTheLastPositions)
{
    EXPECT_EQ(CatalogueFirstPosition, 1211);
    EXPECT_EQ(TextTable[1211].Id, 10000);
    EXPECT_EQ(TextTable[1712].Id, 19205);
    int records = 0;
    // From here to the end of the table there are 1712 - 1211 + 1 = 502 records with no free
    // position between them.
    for (int position = 1211; position < TextTableSize; ++position) {
        EXPECT_GE(TextTable[position].Id, 10000);
        EXPECT_LE(TextTable[position].Id, 19205);
        // The first record has its predecessor outside the catalogue, so the comparison starts
        // with the second.
        if (position > 1211) {
            // Strictly rising, so no id stands twice within the catalogue.
            EXPECT_GT(TextTable[position].Id, TextTable[position - 1].Id);
        }
        ++records;
    }
    EXPECT_EQ(records, 502);
    // The entry just before has an id below 10000, which fixes the catalogue's start from the
    // other side.
    EXPECT_LT(TextTable[1210].Id, 10000);
}

// Counts by id range and not by position, so an entry that moves to another block is noticed
// wherever it stands. Entries can be fewer than the ids in the range, as 701 to 763 has gaps, or
// more: 800 to 840 are 41 ids but 42 entries, because 826 stands twice.
TEST(TextTable, BlocksHoldTheirNumberOfEntries)
{
    struct Block {
        int First, Last, Entries;
    };
    const Block blocks[] = {{600, 601, 2}, {701, 763, 42}, {800, 840, 42}, {970, 972, 3}, {980, 984, 5},
        {990, 991, 2}, {1001, 1016, 16}, {1020, 1028, 9}, {1030, 1053, 23}, {1201, 1275, 56},
        {1400, 1469, 52}, {1500, 1590, 90}, {1600, 1632, 33}, {1700, 1757, 58}, {1800, 1891, 92},
        {1900, 1903, 4}, {2000, 2059, 59}, {2100, 2135, 17}, {2200, 2215, 16}, {2300, 2309, 10},
        {4983, 4999, 17}, {5000, 5103, 86}, {5105, 5139, 35}, {5200, 5218, 19}, {5300, 5312, 13},
        {5400, 5407, 8}, {5500, 5598, 98}, {5600, 5612, 13}, {5700, 5702, 3}, {5800, 5899, 100},
        {5900, 6010, 110}, {6100, 6126, 27}, {6200, 6260, 34}, {6300, 6302, 3}, {10000, 10914, 52},
        {11000, 19205, 450}};
    int total = 0;
    for (const Block& block : blocks) {
        int entries = 0;
        for (int position = 1; position < TextTableSize; ++position)
            if (TextTable[position].Id >= block.First && TextTable[position].Id <= block.Last)
                ++entries;
        EXPECT_EQ(entries, block.Entries) << block.First << "-" << block.Last;
        total += entries;
    }
    // Seven short of the 1706 served positions: the ids 1276 to 1278, 2922, 2923, 6261 and 6262
    // lie in none of the ranges.
    EXPECT_EQ(total, 1699);
}

TEST(TextTable, EveryServedPositionHasAGermanAndAnEnglishText)
{
    for (int position = 1; position < TextTableSize; ++position) {
        // Free positions are empty on purpose; each other position must have a text in both
        // languages.
        if (IsFree(position))
            continue;
        const int id = TextTable[position].Id;
        EXPECT_STRNE(TextTable[position].German, "") << id;
        EXPECT_STRNE(TextTable[position].English, "") << id;
    }
}

TEST(TextTable, TextsAreWindows1252)
{
    // Bytes the code page leaves undefined, control characters other than
    // CR LF line breaks, and a CR without its LF would show as garbage.
    for (int position = 1; position < TextTableSize; ++position)
        for (const char* text : {TextTable[position].German, TextTable[position].English}) {
            // Measured once, so that text[length] is known to be the closing zero. A CR as last
            // character is compared with that zero and fails without reading past the text.
            const std::size_t length = std::strlen(text);
            for (std::size_t i = 0; i < length; ++i) {
                // Plain char may be signed; without the cast an umlaut would be negative and fail
                // the test for control characters.
                const unsigned char c = static_cast<unsigned char>(text[i]);
                // These five byte values have no character in Windows-1252.
                EXPECT_TRUE(c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) << TextTable[position].Id;
                if (c == '\r')
                    EXPECT_EQ(text[i + 1], '\n') << TextTable[position].Id;
                else if (c == '\n')
                    EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << TextTable[position].Id;
                else
                    EXPECT_GE(c, 0x20) << TextTable[position].Id;
            }
        }
}

// The spelling is part of the test: changing even one letter in the table means changing it here
// as well.
TEST(TextTable, QuotedTextsStandByteForByte)
{
    struct Quoted {
        int Id;
        const char* German;
        const char* English;
    };
    // Some literals are split after a hex escape because the escape swallows all hex digits that
    // follow. In "\xDC" "bersicht" the b would otherwise become part of the number; before a
    // letter such as n no split is needed.
    const Quoted quoted[] = {
        {600, "L\xE4ngeneinheitsauswahl ...", "select length unit ..."},
        {742, "Desktopverkn\xFCpfung", "desktop link "},
        {971, "Wert zu gro\xDF; Maximum: ", "value to big; maximum: "},
        {972, "Wert zu klein; Minimum:", "value to smal: minimum: "},
        {1036, "nachladbare Sprachdatei : Optionen >Sprache>[andere ...]",
            "reloadable language file: options>language>[other...]"},
        {1209,
            "Um eine andere Sprache zu benutzen k\xF6nnen Sie nachfolgend eine spezielle Sprachdatei w\xE4hlen. "
            "Eine \xDC" "bersicht der lieferbaren Sprachfiles erhalten Sie beim Hersteller des Programms.",
            "To use another language choose afterwards a special language file. To get a list of supported "
            "languages please contact the program manufacturer."},
        {1243, "Die gew\xE4hle Sprachresourcen weist Fehler auf ! Die Standardsprache wurde eingestellt.",
            "The choosen language resources cause errors.The default language is choosen now."},
        {1244,
            "Messwerte werden zu Demonstrationszwecken simuliert! Eingestellter Messmodus ist ung\xFCltig! "
            "Schalten Sie die Kommunikationsaufzeichnng aus!",
            "Measurements are a result of simulation for demonstration purpose! Selected measurement mode is not "
            "valid! Please switch off communication mode."},
        {1270, "KelmoTools", "KelmoTools"},
        {1625, "nie;wenn innerhalb;wenn au\xDF" "erhalb;wenn kleiner;wenn gr\xF6\xDF" "er",
            "never;if in;if out;if smaller;if larger"},
        {1632, "Haupdiagrammexport && Druck", "main digram export && print"},
        {1903, "Modul ", "module "},
        {5521, "2DPlot#Diagramm#Tabelle#3DPlot#Bild#Text#Bezeichner#Diagrammausschnitt#Signatur",
            "2D plot#diagram#table#3D plot#picture#text#label#diagram section#signature"},
        {5552, "auf Reportseite einf\xFCgen", "insert in report page"},
        {5553, "in Reportelementablage einf\xFCgen", "insert in report element clipboard"},
        {5581, "Folgende Exportdatei wurde angelegt:", "following export file was created:"},
        {5592, "an exterene Dokumentvorlage \xFC" "bergeben", "transfer to extern document template"},
        {5895,
            "Umwandlung nicht m\xF6glich! \r\n   \xDC" "berpr\xFC" "fen Sie den sekund\xE4ren Messgr\xF6\xDF"
            "enindex!\r\n   on dry base: Werte >=100%?",
            "Conversion not possible!\r\n   Please check the secundary measurand index!\r\n   on dry base: values >=100%?"},
        {6003, "Kopftemperatur [\xB0" "C]", "sensor head temperature [\xB0" "C]"},
        {10802, "*#1.0.0#*#18000#0", "*#1.0.0#*#18000#0"},
        {11005, "11011#Master_Dez#0#Para_SNR#FFFFFFFF#11012#0", "11011#Master_Dez#0#Para_SNR#FFFFFFFF#11012#0"},
        {11011, "Seriennummer:#Gibt die Seriennummer des Ger\xE4tes an.", "serial no.:#Shows the serial no. of the device."},
        {13204,
            "keine Messung#0#Einzelmsg. bei Messfreq.#1#period. Einzelmsg. bei Messfreq.#2#(autak) Input-getrigg. "
            "Einzelmsg. bei Messfreq.#3#Einzelmsg. bei Testfreq.#4#Einzel ADC bei Messfreq.#5#Direkt Multi-ADC 0-x#6#"
            "Indirekt Multi-ADC 0-x#7#Transmision Empf\xE4nger#8#FI @Minimum#9#(autak)FI @ Minimum#10#FI @Min.(genauer)#11#"
            "(autak)FI @ Min.(genauer)#12#Freq. @ Min.#13#(autak)Freq. @ Min.#14#Min.Zeigerl\xE4nge#15#"
            "Anstieg Min zu Luft#16#Halbwertsbreite#17",
            "no measurement#0#single@fixed frequency#1#period. single @fixed freq.#2#(autarchic) Input-trigg. single "
            "@fixed frequency#3#single @ test frequency#4#single ADC @ fixed freq.#5#direct multi-ADC 0-x#6#"
            "Indirect multi-ADC 0-x#7#transmision receiver#8#MI @minimum#9#(autarchic)MI @ Minimum#10#"
            "MI @min.(small steps)#11#(autarchic)MI @ min.(small steps)#12#frequ. @ min.#13#(autarchic)frequ. @ min.#14#"
            "min.pointer length#15#ascent min to air#16#width at half-height#17"},
        {13049, "Einzelwertmessung#0#Multiwertmessung#1", "single value measurement#multi value measurement"},
        {14114, "nein#0#ja#1", "no#0#yes#1"},
    };
    CTexts texts;
    for (const Quoted& q : quoted) {
        // Asked by id, so the lookup through the map is tested along with the bytes.
        EXPECT_EQ(texts.GetText(q.Id, CTexts::German), q.German) << q.Id;
        EXPECT_EQ(texts.GetText(q.Id, CTexts::English), q.English) << q.Id;
    }
}

// The device setup reads the catalogue as data; a record that breaks its
// grammar stops building a device's parameter tree.
TEST(ParameterCatalogue, DefinitionsListsAndRowsReferToExistingRecords)
{
    CTexts texts;
    // The records are read once per language, since either text of a record could break the
    // grammar by itself.
    for (int language : {CTexts::German, CTexts::English}) {
        const auto text = [&](int id) { return texts.GetText(id, language); };
        // A definition has at least three items: a number, a name with an underscore, and another
        // number. Record 11005, "11011#Master_Dez#0#Para_SNR#FFFFFFFF#11012#0", is one. Other
        // records in the same id range, such as captions and choice lists, fail this test and are
        // skipped.
        const auto isDefinition = [&](int id) {
            const std::vector<std::string> items = Items(text(id));
            return items.size() >= 3 && IsNumber(items[0]) && IsNumber(items[2])
                && items[1].find('_') != std::string::npos;
        };
        // Rebuilt for each language, because a record may be a definition in one and not in the
        // other. The group rows are checked against it further down.
        std::set<int> definitions;
        for (int position = CatalogueFirstPosition; position < TextTableSize; ++position) {
            const int id = TextTable[position].Id;
            // Ids below 11000 are group rows with a grammar of their own, checked after this loop.
            if (id < 11000 || !isDefinition(id))
                continue;
            definitions.insert(id);
            const std::vector<std::string> items = Items(text(id));
            // Split at the first underscore: "Master_Dez" gives the level Master and the type Dez.
            const std::string level = items[1].substr(0, items[1].find('_'));
            const std::string type = items[1].substr(items[1].find('_') + 1);
            EXPECT_TRUE(level == "None" || level == "User" || level == "Profi" || level == "Master") << id;
            static const std::set<std::string> types = {"None", "Dez", "SignedDez", "Hex", "String", "Bit",
                "IndexDez", "IndexHex", "IndexBit"};
            EXPECT_TRUE(types.count(type)) << id;
            // The first item is the id of the caption. For 11005 that is 11011, whose text holds a
            // label and an explanation with '#' between them.
            const std::string caption = text(std::stoi(items[0]));
            EXPECT_NE(caption.find('#'), std::string::npos) << id << " caption " << items[0];
            // A definition of level None needs a known type and a caption; its further items are
            // not examined.
            if (level == "None")
                continue;
            // Items from the fifth on are optional, so the count is checked before each use. Here
            // hex digits and blanks are allowed, as in FFFFFFFF.
            if (type != "String" && items.size() > 4) {
                EXPECT_TRUE(!items[4].empty() && items[4].find_first_not_of("0123456789ABCDEFabcdef ") == std::string::npos) << id;
            }
            if (type != "String" && items.size() > 5) {
                // Asserted, because stoi throws on a text without a number and would end the test
                // without naming the record.
                ASSERT_TRUE(IsNumber(items[5])) << id;
                const int options = std::stoi(items[5]);
                // Zero refers to no text. Record 11005 names 11012 here, so 11012 must exist.
                if (options >= 1) {
                    // An unknown id is answered with the id between question marks, such as
                    // "?11012?", so a different answer means the text is there.
                    EXPECT_NE(text(options), "?" + std::to_string(options) + "?") << id;
                }
            }
            // Items from the eighth on each name a list record, whose text is a row of definition
            // ids joined by '#'.
            for (std::size_t k = 7; k < items.size(); ++k) {
                ASSERT_TRUE(IsNumber(items[k])) << id;
                for (const std::string& child : Items(text(std::stoi(items[k])))) {
                    ASSERT_TRUE(IsNumber(child)) << id << " list " << items[k];
                    const int childId = std::stoi(child);
                    // Zero in a list stands for no child.
                    if (childId != 0) {
                        // Asks the record itself and not the set, which is still being filled: a
                        // child may stand later in the table than its parent.
                        EXPECT_TRUE(isDefinition(childId)) << id << " list " << items[k] << " child " << childId;
                    }
                }
            }
        }
        // Guards against an empty pass: if isDefinition matched next to nothing, the checks above
        // would hardly run and still succeed.
        EXPECT_GT(definitions.size(), 150u);
        // Group rows: type#from#to#first id#count#(index#id)...
        for (int position = CatalogueFirstPosition; TextTable[position].Id < 11000; ++position) {
            // A missing text comes back as "?id?", so the first character is enough to recognise
            // it.
            const std::string row = text(TextTable[position].Id);
            if (row.front() == '?')
                continue; // a row missing in this language ends its block
            const std::vector<std::string> fields = Items(row);
            // Asserted before fields 3 and 4 are read.
            ASSERT_GE(fields.size(), 5u) << TextTable[position].Id;
            // Five fixed fields plus pairs always make an odd number; an even one means that half
            // a pair is missing.
            ASSERT_EQ(fields.size() % 2, 1u) << TextTable[position].Id;
            std::vector<int> ids;
            // Starts with count ids in a row. First id 11000 and count 3 give 11000, 11001, 11002;
            // record 10802 has count 0 and no pairs, so its list stays empty.
            for (int k = 0; k < std::stoi(fields[4]); ++k)
                ids.push_back(std::stoi(fields[3]) + k);
            // The pairs change that list afterwards, in the order they stand in the row.
            for (std::size_t k = 5; k + 1 < fields.size(); k += 2) {
                const std::size_t index = std::stoul(fields[k]);
                const int id = std::stoi(fields[k + 1]);
                // An index inside the list replaces that id, so the pair 1#0 turns the example
                // into 11000, 0, 11002. An index past the end adds the id as the next one,
                // whatever its value, and a zero there adds nothing.
                if (index < ids.size())
                    ids[index] = id;
                else if (id != 0)
                    ids.push_back(id);
            }
            // Zero marks a place left empty by a pair. The set is complete by now, so it can be
            // asked directly.
            for (int id : ids) {
                if (id != 0) {
                    EXPECT_TRUE(definitions.count(id)) << "row " << TextTable[position].Id << " names " << id;
                }
            }
        }
    }
}

TEST(ParameterCatalogue, LanguagesDifferWhereTheDeviceTablesDo)
{
    CTexts texts;
    // rfind with start 0 tests whether the text begins this way, without searching the rest.
    EXPECT_EQ(texts.GetText(10000, CTexts::German).rfind("Kelmo640#", 0), 0u);
    // A device gets the same groups in either language: the group rows name
    // the device types as the devices do.
    for (int row : {10000, 10106, 10200, 10300, 10400})
        EXPECT_EQ(texts.GetText(row, CTexts::English), texts.GetText(row, CTexts::German)) << row;
    // The two languages name different records in the first item. The difference is expected, so
    // making them equal fails here.
    EXPECT_EQ(Items(texts.GetText(13422, CTexts::German))[0], "13426");
    EXPECT_EQ(Items(texts.GetText(13422, CTexts::English))[0], "13423");
    EXPECT_EQ(Items(texts.GetText(19020, CTexts::German))[3], "Para_Messzyklus(1-9)");
    // Differs from the German name just in the case of its first word, and the comparison is
    // case-sensitive.
    EXPECT_EQ(Items(texts.GetText(19020, CTexts::English))[3], "PARA_Messzyklus(1-9)");
    EXPECT_EQ(Items(texts.GetText(19065, CTexts::English))[3], "Para_Curve3toHead");
    EXPECT_EQ(texts.GetText(13059, CTexts::German), "0#bis#65535");
    // The English ranges end where the German ones do.
    EXPECT_EQ(texts.GetText(13059, CTexts::English), "0#to#65535");
    EXPECT_EQ(texts.GetText(19052, CTexts::German).front(), '1');
    EXPECT_EQ(texts.GetText(19052, CTexts::English).front(), '1');
    // Two ids with one text: a change to one has to be made to the other.
    EXPECT_EQ(texts.GetText(19098), texts.GetText(19099));
}

// The colour editor's caption is text 800 followed by one of these; each
// starts with its blank in both languages, so the words stay apart.
TEST(TextTable, CaptionSuffixesBringTheirBlank)
{
    CTexts texts;
    // Taking the first character needs a text that is not empty; these ids are served ones, which
    // another test requires to have text in both languages.
    for (int id : {832, 833, 835})
        for (int language : {CTexts::German, CTexts::English})
            EXPECT_EQ(texts.GetText(id, language).front(), ' ') << id << " in language " << language;
}
