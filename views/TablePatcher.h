#pragma once
// Column layout of a time-vector table: which field rows and text items the
// table shows in which grid column, with their titles, input rules and the
// default items of records after the text block. Built from a table patch
// text that the settings keep under a layout name (section "table").
//
// Layout name: the field's row quantity ids joined by '|', with "-" and the
// number of text items per column after it when there is more than one
// ("6|7|10|2|25-3"). The "25" item marks the record where the text items
// start.
//
// Patch text: records separated by '#', fields by '|': column index (n > 0
// editable in grid column n, n < 0 read-only in column -n, 0 not shown),
// title, constraint ("[a..b]" a range, "[x/y/z]" a choice list, else free
// text), default text item.
#include "platform/StringList.h"

#include <string>
#include <vector>

// The input rule of one record.
struct CTableConstraint {
    bool HasRange = false;
    double Low = 0;
    double High = 0;
    std::vector<std::string> Choices; // empty: no choice list
};

class CTablePatcher {
public:
    CTablePatcher(const std::string& patchText, const std::string& layoutName);

    TStringList Titles;
    TStringList Constraints; // the shown constraint texts
    std::vector<CTableConstraint> ConstraintRules;
    TStringList Defaults;
    std::vector<int> ColumnIndex;
    int ShownCount = 0;
    int ReadOnlyCount = 0;
    // Record at which the text items start; the number of records when the
    // name has no "25" item (then every record is a field row).
    int TextItemRecord = 0;
    int TrailingCount = 0;
    // Entry c for grid column c: the record (+1) shown there, negative when
    // read-only; ends before the first column no record names.
    std::vector<int> ColumnOrder;

    // The record's field, or empty beyond the records.
    std::string Title(int record) const;
    std::string Constraint(int record) const;
    std::string Default(int record) const;
};

// Reads one constraint field into its shown text and rule.
std::string ParseTableConstraint(const std::string& field, CTableConstraint& rule);
