#include "app/Texts.h"

#include "app/MaterialRecords.h"
#include "app/TextTable.h"
#include "modules/BasisDefs.h"
#include "modules/MaterialTable.h"
#include "modules/QuantityCatalogue.h"

#include <cctype>
#include <vector>

namespace {

std::string BetweenQuestionMarks(long long number)
{
    return "?" + std::to_string(number) + "?";
}

// Blanks and control characters cut from both ends.
std::string Stripped(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

bool IsWholeNumber(const std::string& item)
{
    const std::string text = Stripped(item);
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Items of a record split at every '#', empty ones kept, so that a record
// and its translation can be compared item by item.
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

// Catalogue records that only the program and the devices read: group
// rows, parameter definitions (caption id, level_type, address, ...) and
// dependent lists of ids. A language file has nothing to translate in them.
bool IsCatalogueData(int id, const std::vector<std::string>& items)
{
    if (id >= 10000 && id <= 10999)
        return true;
    if (items.size() >= 3 && IsWholeNumber(items[0]) && IsWholeNumber(items[2])
        && items[1].find('_') != std::string::npos)
        return true;
    for (const std::string& item : items)
        if (!IsWholeNumber(item))
            return false;
    return true;
}

} // namespace

namespace {
// The table that Install made the text provider.
const CTexts* installedTexts = nullptr;
} // namespace

CTexts::CTexts()
{
    LanguageList.Add("[default]");
    LanguageList.Add("english");
    LanguageList.Add("deutsch");
    LanguageList.Add("[other...]");
    FillMaps();
}

CTexts::~CTexts()
{
    if (installed_)
        SetTextProvider(nullptr);
    if (installedTexts == this)
        installedTexts = nullptr;
}

void CTexts::Install()
{
    SetTextProvider(this);
    installed_ = true;
    installedTexts = this;
}

const CTexts* CTexts::Installed()
{
    return installedTexts;
}

void CTexts::FillMaps()
{
    // A later position wins, so the id that stands twice (826) answers with
    // its second text. Free positions carry id 0 and stay out of the map.
    TextIndexMap.clear();
    for (int position = 1; position < TextTableSize; ++position)
        if (TextTable[position].Id != 0)
            TextIndexMap.Set(TextTable[position].Id, position);
    MaterialIndexMap.clear();
    for (int position = 1; position < MaterialTableCount; ++position)
        MaterialIndexMap.Set(MaterialTable[position].MaterialId, position);
    QuantityIndexMap.clear();
    for (int position = 1; position < QuantityCatalogueCount; ++position)
        QuantityIndexMap.Set(QuantityCatalogue[position].Key, position);
}

int CTexts::EffectiveLanguage(int language) const
{
    const int effective = language > 0 ? language : Language;
    // A number no language has (a damaged store) gives the default texts
    // rather than the ids between question marks on every label.
    return effective >= DefaultLanguage && effective <= LanguageFile ? effective : DefaultLanguage;
}

std::string CTexts::FileText(int position) const
{
    const std::string& line = LanguageFileLines[position];
    if (position < CatalogueFirstPosition)
        return line;
    // The catalogue defines what device setup writes into devices (word
    // addresses, masks, option values, ranges). A language file may only
    // translate its words: captions, hints and the texts of option lists.
    // Numbers stay those of the table, and a line that does not keep the
    // record's shape leaves the German record in force.
    const std::string german = TextTable[position].German;
    const std::vector<std::string> table = Items(german);
    if (IsCatalogueData(TextTable[position].Id, table))
        return german;
    const std::vector<std::string> translated = Items(line);
    if (translated.size() != table.size())
        return german;
    std::string text;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0)
            text += '#';
        text += IsWholeNumber(table[i]) ? table[i] : translated[i];
    }
    return text;
}

std::string CTexts::GetText(int id, int language) const
{
    if (id >= 10000 && DeviceSetupPatches && DeviceSetupPatches->Count() > 0) {
        const std::string patch = GetKeyValue(std::to_string(id), *DeviceSetupPatches);
        if (patch != "?")
            return patch;
    }
    return PositionText(TextIndexMap.Get(id, 0), id, language);
}

std::string CTexts::GetFirstText(int id, int language) const
{
    for (int position = 1; position < CatalogueFirstPosition; ++position)
        if (TextTable[position].Id == id)
            return PositionText(position, id, language);
    return GetText(id, language);
}

std::string CTexts::PositionText(int position, int id, int language) const
{
    std::string text;
    switch (EffectiveLanguage(language)) {
    case DefaultLanguage:
    case German:
        text = TextTable[position].German;
        break;
    case English:
        text = TextTable[position].English;
        break;
    case LanguageFile:
        text = position < LanguageFileLines.Count() ? FileText(position) : TextTable[position].German;
        break;
    default:
        break;
    }
    if (text.empty())
        text = BetweenQuestionMarks(id);
    return text;
}

std::string CTexts::GetMaterialName(int material, int language) const
{
    const int lang = language == 0 ? Language : language;
    const int position = MaterialIndexMap.Get(material, 0);
    std::string text;
    switch (lang) {
    case DefaultLanguage:
    case German:
        text = MaterialTable[position].German;
        break;
    case English:
        text = MaterialTable[position].English;
        break;
    case LanguageFile:
        // Language files carry no material names: the German name stands in.
        text = MaterialTable[position].German;
        break;
    default:
        break;
    }
    if (text.empty())
        text = BetweenQuestionMarks(material);
    return text;
}

std::string CTexts::GetQuantityText(int quantity, int field, int language) const
{
    const long long key = static_cast<long long>(quantity) * 10 + field;
    if (key < 0)
        return "??";
    const int lang = language == 0 ? Language : language;
    const int position = key <= 0x7FFFFFFF ? QuantityIndexMap.Get(static_cast<int>(key), 0) : 0;
    std::string text = "??";
    switch (lang) {
    case DefaultLanguage:
    case German:
        text = QuantityCatalogue[position].German;
        break;
    case English:
        text = QuantityCatalogue[position].English;
        break;
    case LanguageFile:
        // Language files carry no quantity texts: the German text stands in.
        text = QuantityCatalogue[position].German;
        break;
    default:
        break;
    }
    if (text.empty())
        text = BetweenQuestionMarks(key);
    return text;
}

int CTexts::FindMaterial(const std::string& name) const
{
    const std::string wanted = Stripped(name);
    int result = -1;
    for (int material = 1; material < MaterialTableCount; ++material)
        if (Stripped(GetMaterialName(material, German)) == wanted)
            result = material;
    if (result == -1 || Language == English)
        for (int material = 1; material < MaterialTableCount; ++material)
            if (Stripped(GetMaterialName(material, English)) == wanted)
                result = material;
    if (MaterialRecords)
        for (int position = CCalDataVector::BuiltInCount; position < MaterialRecords->Count(); ++position)
            if (Stripped(MaterialRecords->At(position)->Name) == wanted)
                result = position;
    return result;
}

std::string CTexts::GetLengthUnitText() const
{
    switch (DimFactor100mym ? *DimFactor100mym : 0) {
    case 10:
        return GetQuantityText(14, 2);
    case 100:
        return GetQuantityText(15, 2);
    case 10000:
        return GetQuantityText(16, 2);
    case 254:
        return GetQuantityText(17, 2);
    default:
        return "[??]";
    }
}
