// The parameter catalogue of the text tables, in both languages: every group
// row and definition parses, every id it refers to has a text, and a
// definition means the same in German and English, so that the language of
// the interface never changes what is read or written.
#include "app/Texts.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "modules/BasisDefs.h"
#include "platform/Numbers.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Walks the text tables in German and then English and checks that the parameter catalogue in them
// is consistent. Rows are split at '#' into fields, and the ids found there are followed to
// captions, option texts, dependent lists and children. Each definition is also built as a CPara.
// In the English pass, Meaning reduces both versions of a definition to a comparable string.
// German has to come first, because its rows are then already checked when Meaning converts their
// fields.
std::vector<std::string> Fields(const std::string& text)
{
    TStringList list;
    SplitString(text, '#', list);
    return list.Lines();
}

std::string Trim(const std::string& text)
{
    // Text of nothing but spaces gives npos for both searches and has to be caught before substr,
    // which would throw for that start.
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

bool Integer(const std::string& text, int& value)
{
    return TryStrToInt(Trim(text), value);
}

// A text of the catalogue, not the lookup's answer for a missing id.
bool Exists(const CTexts& texts, int id, int language)
{
    const std::string text = texts.GetText(id, language);
    return text != "?" + std::to_string(id) + "?";
}

bool IsDefinition(const std::vector<std::string>& f)
{
    if (f.size() < 3)
        return false;
    const size_t underscore = f[1].find('_');
    int number = 0;
    // Captions and option lists share the id range with definitions; the underscore in the second
    // field and the integers around it tell them apart.
    return underscore != std::string::npos && Integer(f[0], number) && Integer(f[2], number);
}

// What a definition means: level and type, address, key (one spelling),
// mask, default, option range limits and dependent lists.
std::string Meaning(const CTexts& texts, const std::vector<std::string>& f, int language)
{
    std::string key = f.size() > 3 ? f[3] : "";
    if (key.rfind("PARA_", 0) == 0)
        key.replace(0, 5, "Para_");
    std::string meaning = f[1] + "|" + Trim(f[2]) + "|" + key;
    if (f.size() > 4)
        meaning += "|" + Trim(f[4]);
    if (f.size() > 6)
        meaning += "|" + Trim(f[6]);
    int options = 0;
    // Option texts may differ between the languages, so they are left out of the meaning unless
    // they form a range: three fields with integers at both ends. Fields 1, x and 5 would add
    // "range 1..5".
    if (f.size() > 5 && Integer(f[5], options) && options >= 1) {
        const std::vector<std::string> o = Fields(texts.GetText(options, language));
        int low = 0;
        int high = 0;
        if (o.size() == 3 && Integer(o[0], low) && Integer(o[2], high))
            meaning += "|range " + std::to_string(low) + ".." + std::to_string(high);
    }
    // The text of the dependent list is compared, not its id. std::stoi throws on a field that is
    // no number, so the caller checks these fields first.
    for (size_t i = 7; i < f.size(); ++i)
        meaning += "|dep " + texts.GetText(std::stoi(Trim(f[i])), language);
    return meaning;
}

TEST(Catalogue, RowsAndDefinitionsHoldInBothLanguages)
{
    CTexts texts;
    texts.Install();
    int definitions = 0;
    for (int language : {CTexts::German, CTexts::English}) {
        for (int block = 10000; block < 11000; block += 100) {
            // A group block is read up to its first missing id, so rows after a gap would not be
            // seen. The definitions further down are scanned across gaps.
            for (int id = block; id < block + 100 && Exists(texts, id, language); ++id) {
                const std::vector<std::string> f = Fields(texts.GetText(id, language));
                if (f.empty())
                    continue; // the English table has no row 10106
                ASSERT_GE(f.size(), 5u) << id;
                int first = 0;
                int count = 0;
                ASSERT_TRUE(Integer(f[3], first) && Integer(f[4], count)) << id;
                for (int k = 0; k < count; ++k)
                    EXPECT_TRUE(Exists(texts, first + k, language)) << id << " lists " << first + k;
                // From field 5 on, the fields are pairs of index and entry id. An entry that is 0
                // or no number is not looked up, and a last field without a partner is ignored.
                for (size_t i = 5; i + 1 < f.size(); i += 2) {
                    int index = 0;
                    int entry = 0;
                    EXPECT_TRUE(Integer(f[i], index)) << id;
                    if (Integer(f[i + 1], entry) && entry != 0) {
                        EXPECT_TRUE(Exists(texts, entry, language)) << id << " adds " << entry;
                    }
                }
            }
        }
        for (int id = 11000; id <= 19205; ++id) {
            if (!Exists(texts, id, language))
                continue;
            const std::vector<std::string> f = Fields(texts.GetText(id, language));
            if (!IsDefinition(f))
                continue;
            ++definitions;
            int number = 0;
            EXPECT_TRUE(Exists(texts, std::stoi(Trim(f[0])), language)) << id << " caption";
            if (f.size() > 5 && Integer(f[5], number) && number >= 1) {
                EXPECT_TRUE(Exists(texts, number, language)) << id << " options";
            }
            for (size_t i = 7; i < f.size(); ++i) {
                ASSERT_TRUE(Integer(f[i], number)) << id;
                ASSERT_TRUE(Exists(texts, number, language)) << id << " dependents";
                for (const std::string& entry : Fields(texts.GetText(number, language))) {
                    int child = 0;
                    ASSERT_TRUE(Integer(entry, child)) << id << " dependent list " << number;
                    // A 0 in a dependent list stands for no child, so there is no text to look
                    // for.
                    if (child != 0) {
                        EXPECT_TRUE(Exists(texts, child, language)) << id << " child " << child;
                    }
                }
            }
            // Every definition builds a parameter, with its children.
            {
                texts.Language = language;
                CParaSet set(ParaSetSource::Device, "KLab 1.4.1 2.1 1.4.1U", 3, nullptr, nullptr);
                set.Words.assign(64, 0);
                // The node is the parent for tree items made during construction. It is declared
                // after the set and so destroyed before it.
                QTreeWidgetItem node;
                EXPECT_NO_THROW(CPara(texts.GetText(id, language), &set, &node)) << id;
            }
            if (language == CTexts::English) {
                const std::vector<std::string> german = Fields(texts.GetText(id, CTexts::German));
                // An id defined in English must be a definition in German too; the reverse is not
                // checked.
                ASSERT_TRUE(IsDefinition(german)) << id;
                EXPECT_EQ(Meaning(texts, f, CTexts::English), Meaning(texts, german, CTexts::German)) << id;
            }
        }
    }
    // Both passes add to the counter, hence the factor 2. Without this check the test would pass
    // even if the scan found no definitions.
    EXPECT_GT(definitions, 2 * 150);
}

} // namespace
