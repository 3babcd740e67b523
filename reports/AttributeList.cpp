/*
 * Turns a measurement field into value texts paired with caption ids, carries that list through a
 * one-line text and back, and resolves the ids into captions. FromMessfeld builds the items,
 * ToText joins them, FromText splits them again, and Localise looks the captions up. The values
 * are fixed as text when the list is built, a "not available" included, so a later change of
 * language alters the captions alone. FromText must be given the separators that ToText was given,
 * or the items come apart wrongly.
 */
#include "reports/AttributeList.h"

#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/MaterialTable.h"
#include "modules/TextLookup.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "reports/ElementNumbers.h"

#include <cmath>

namespace {

constexpr int kNotAvailableTextId = 5039;

std::string NotAvailable() { return GetText(kNotAvailableTextId); }

// A measured value with its unit, or "not available" for either no-value
// marker.
std::string MeasuredText(double value, const char* unit)
{
    if (!IsDefinedValue(value) || !std::isfinite(value))
        return NotAvailable();
    return FloatToStr(value) + unit;
}

// The memo keeps its line breaks as "[NL]"; in the list it is one line.
std::string OneLineMemo(std::string memo)
{
    // The search goes on just behind the blank that was put in, so "a[NL]b" becomes "a b" and two
    // marks in a row become two blanks.
    for (std::size_t at = memo.find("[NL]"); at != std::string::npos; at = memo.find("[NL]", at + 1))
        memo.replace(at, 4, " ");
    return memo;
}

// Blanks in place of what would split the text: the two separators, '|'
// (the element line's own separator) and line breaks.
std::string Cleaned(std::string text, char itemSeparator, char valueSeparator)
{
    // One character is replaced by one blank, so the text keeps its length.
    for (char& c : text)
        if (c == itemSeparator || c == valueSeparator || c == '|' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

std::string ReportDateText(TDateTime value)
{
    try {
        return DateTimeToStr(value);
    } catch (const EConvertError&) {
        // A value that cannot be converted becomes a text here, so one bad date does not stop the
        // whole list from being built.
        return NotAvailable();
    }
}

std::unique_ptr<CAttributeList> CAttributeList::FromMessfeld(const CMessfeld& field)
{
    auto list = std::make_unique<CAttributeList>();
    // May be null; the quantity name is then empty and the material counts as 0.
    const CLayer* layer = field.CurrentLayer;
    auto add = [&](int id, std::string value) { list->Items.push_back({std::move(value), IntToStr(id)}); };

    add(5001, field.Name);
    add(5003, field.Location);
    add(5004, ReportDateText(field.Date));
    add(5005, field.Company);
    add(5006, field.Editor);
    // The day the list is built, unlike 5004 above, which is the field's own date.
    add(5544, ReportDateText(Date()));
    add(4986, OneLineMemo(field.Memo));
    add(5043, layer ? layer->QuantityName : std::string());
    // The literal is split because a hex escape takes in all hex digits that follow, and "C" is
    // one.
    add(5007, MeasuredText(field.RoomTemperature, "\xB0" "C"));
    add(5022, MeasuredText(field.SurfaceTemperature, "\xB0" "C"));
    add(5008, MeasuredText(field.AirHumidity, "%"));
    add(5013, field.Material);

    const char* const units[3] = {"kg/dm\xB3", "%", "%"};
    const int ids[3] = {5023, 5024, 5025};
    const double own[3] = {field.DryDensity, field.EquilibriumWaterContent, field.SaturationWaterContent};
    const unsigned material = layer ? layer->Material : 0;
    for (int k = 0; k < 3; ++k) {
        // Materials 1 to 13 take their three constants from the table, with k choosing the
        // constant; any other number, such as 0 without a layer, falls back to the field's own
        // values.
        if (material >= 1 && material <= 13) {
            const double constant = MaterialConstant(material, static_cast<unsigned>(k));
            add(ids[k], constant > 0 ? FloatToStr(constant) + units[k] : NotAvailable());
        } else {
            add(ids[k], MeasuredText(own[k], units[k]));
        }
    }
    // Values come from free text fields; keep them to one field of the line.
    for (CTextItem& item : list->Items)
        item.Text = Cleaned(item.Text, ElementItemSeparator, ElementValueSeparator);
    return list;
}

std::unique_ptr<CAttributeList> CAttributeList::FromText(const std::string& text, char itemSeparator,
                                                         char valueSeparator)
{
    auto list = std::make_unique<CAttributeList>();
    TStringList parts;
    SplitString(text, itemSeparator, parts);
    for (int i = 0; i < parts.Count(); ++i) {
        const std::string& part = parts[i];
        // The first value separator divides the part. A part without one is kept as an id with an
        // empty value, so nothing of the text is lost.
        const std::size_t at = part.find(valueSeparator);
        if (at == std::string::npos)
            list->Items.push_back({std::string(), part});
        else
            list->Items.push_back({part.substr(0, at), part.substr(at + 1)});
    }
    return list;
}

std::string CAttributeList::ToText(char itemSeparator, char valueSeparator) const
{
    std::string text;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        // The separator goes between items, not after the last, so FromText does not see an extra
        // empty part at the end.
        if (i > 0)
            text += itemSeparator;
        text += Cleaned(Items[i].Text, itemSeparator, valueSeparator);
        text += valueSeparator;
        text += Cleaned(Items[i].Object, itemSeparator, valueSeparator);
    }
    return text;
}

CTextItemVector CAttributeList::Localise(int language) const
{
    CTextItemVector properties;
    for (const CTextItem& item : Items) {
        std::string caption = item.Object;
        int id = 0;
        if (TruncatedNumber(item.Object, id)) {
            const std::string text = GetText(id, language);
            // GetText answers an id it has no text for with the id between question marks, such as
            // "?5001?"; the caption then stays the stored id.
            if (text != "?" + IntToStr(id) + "?")
                caption = text;
        }
        properties.push_back({caption, item.Text});
    }
    return properties;
}
