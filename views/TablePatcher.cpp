/*
 * Parses a layout name and its patch text into lists that run in parallel, one entry per patch
 * record, so a record number indexes each of them. The constructor does the work in order: the
 * name tells where the text items start, the records fill the lists, and the counts and the column
 * order are then derived from the column numbers. Constraint fields become a shown text plus a
 * rule to test input against. The accessors only look up the finished lists.
 */
#include "views/TablePatcher.h"

#include "modules/BasisDefs.h"
#include "platform/Numbers.h"

#include <cstdlib>
#include <limits>

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A field that is absent or "0" stands for nothing.
std::string FieldOrEmpty(const TStringList& fields, int index)
{
    if (index >= fields.Count() || fields[index] == "0")
        return {};
    return fields[index];
}

std::string Item(const TStringList& list, int index)
{
    return index >= 0 && index < list.Count() ? list[index] : std::string();
}

} // namespace

// Returns the text to show and fills the rule, which is cleared first so that nothing of an
// earlier one stays. A field that is neither a range nor a choice list comes back unchanged with
// an empty rule.
std::string ParseTableConstraint(const std::string& field, CTableConstraint& rule)
{
    rule = {};
    std::string text = Trim(field);
    if (!text.empty() && text.front() == '[')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ']')
        text.pop_back();
    const auto dots = text.find("..");
    // Dots are looked for before slashes, so a text with both is never a choice list. "[0..10]"
    // gives 0 and 10; if either end is no number there is no range, and the field is still shown.
    if (dots != std::string::npos) {
        double low = 0, high = 0;
        if (TryStrToFloat(Trim(text.substr(0, dots)), low) && TryStrToFloat(Trim(text.substr(dots + 2)), high)) {
            rule.HasRange = true;
            rule.Low = low;
            rule.High = high;
        }
        return field;
    }
    if (text.find('/') != std::string::npos) {
        TStringList choices;
        SplitString(text, '/', choices);
        rule.Choices = choices.Lines();
        // Two choices are shown as written; from three on only the ends are: "[a/b/c]" becomes
        // "[a/../c]". The rule keeps the whole list either way.
        if (rule.Choices.size() < 3)
            return field;
        return "[" + rule.Choices.front() + "/../" + rule.Choices.back() + "]";
    }
    return field;
}

CTablePatcher::CTablePatcher(const std::string& patchText, const std::string& layoutName)
{
    TStringList nameItems;
    SplitString(layoutName, '|', nameItems);
    int textItems = 0;
    bool hasTextRecord = false;
    for (int i = 0; i < nameItems.Count(); ++i) {
        const std::string& item = nameItems[i];
        if (item.compare(0, 3, "25-") == 0) {
            TextItemRecord = i;
            textItems = StrToIntDef(item.substr(3), 0);
            hasTextRecord = true;
        } else if (item == "25") {
            TextItemRecord = i;
            hasTextRecord = true;
        }
    }

    TStringList records;
    SplitString(patchText, '#', records);
    for (int r = 0; r < records.Count(); ++r) {
        TStringList fields;
        SplitString(records[r], '|', fields);
        int index = 0;
        // A column number that is no number, or one whose column cannot be
        // counted (the most negative int has no positive counterpart), shows
        // nowhere.
        if (fields.Count() > 0 && !TryStrToInt(Trim(fields[0]), index))
            index = 0;
        if (index == std::numeric_limits<int>::min())
            index = 0;
        ColumnIndex.push_back(index);
        Titles.Add(FieldOrEmpty(fields, 1));
        CTableConstraint rule;
        const std::string constraint = FieldOrEmpty(fields, 2);
        Constraints.Add(constraint.empty() ? std::string() : ParseTableConstraint(constraint, rule));
        // Added for a record without a constraint too, or the rules would no longer line up with
        // the records.
        ConstraintRules.push_back(rule);
        Defaults.Add(FieldOrEmpty(fields, 3));
    }
    // Without a text record every record describes a field row.
    if (!hasTextRecord)
        TextItemRecord = static_cast<int>(ColumnIndex.size());

    const int records0 = static_cast<int>(ColumnIndex.size());
    for (int r = 0; r < records0; ++r) {
        if (ColumnIndex[r] != 0)
            ++ShownCount;
        if (ColumnIndex[r] < 0)
            ++ReadOnlyCount;
        // With "6|7|10|2|25-3" the text items take records 4 to 6, so counting starts at record 7.
        if (hasTextRecord && r > TextItemRecord + textItems - 1)
            ++TrailingCount;
    }
    // Entries are record + 1 so that 0 can mean no record and the sign can mean read-only. Column
    // numbers 2, -1, 0 give the order -2, 1. If two records name one column, the first wins.
    for (int k = 1;; ++k) {
        int entry = 0;
        for (int r = 0; r < records0 && entry == 0; ++r) {
            if (ColumnIndex[r] == k)
                entry = r + 1;
            else if (ColumnIndex[r] == -k)
                entry = -(r + 1);
        }
        if (entry == 0)
            break;
        ColumnOrder.push_back(entry);
    }
}

std::string CTablePatcher::Title(int record) const { return Item(Titles, record); }
std::string CTablePatcher::Constraint(int record) const { return Item(Constraints, record); }
std::string CTablePatcher::Default(int record) const { return Item(Defaults, record); }
