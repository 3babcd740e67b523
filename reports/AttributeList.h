#pragma once
// The descriptive attributes of a measurement field (name, place, dates,
// company, editor, memo, measurand, climate, material constants) as they
// were when a view of the field went onto a report page. Each attribute is
// its value text with the text id of its caption, so the captions follow the
// user's language whenever the list is shown. Report elements of kinds 1, 2,
// 4, 8 and 128 carry one in their element line; a field-properties block is
// made from it by localising it.
#include <memory>
#include <string>
#include <vector>

class CMessfeld;

// A date and time as the report shows it (the date, and the time after a
// blank when there is one; a value below 1 is a time alone); "not
// available" for a value that is no date, such as the no-value mark.
std::string ReportDateText(double value);

// One line of a list with a text attached to it: an attribute's value with
// its caption id, or a property's caption with its value.
struct CTextItem {
    std::string Text;
    std::string Object;
    bool operator==(const CTextItem&) const = default;
};
using CTextItemVector = std::vector<CTextItem>;

class CAttributeList {
public:
    // The separators of the list inside a report element line.
    static constexpr char ElementItemSeparator = '\x1E';
    static constexpr char ElementValueSeparator = '\x1F';

    // The fifteen attributes of the field and its current layer.
    static std::unique_ptr<CAttributeList> FromMessfeld(const CMessfeld& field);
    // The list an attribute-list text describes; an empty text gives an
    // empty list.
    static std::unique_ptr<CAttributeList> FromText(const std::string& text, char itemSeparator,
                                                    char valueSeparator);

    // The attribute-list text: value, value separator and id per item, the
    // items joined by the item separator. Characters that would split the
    // text wrongly (either separator, '|', a line break) are written as
    // blanks, so a list without them keeps exactly its form.
    std::string ToText(char itemSeparator, char valueSeparator) const;

    // Caption (in the language: 0 the current one) and value per attribute,
    // for a field-properties block. An id that is no number, or has no text,
    // is shown as it is.
    CTextItemVector Localise(int language) const;

    // Item text = the attribute's value, object = its caption's text id.
    CTextItemVector Items;
};
