/*
 * Turns a chosen method and the state of the field into lists of MethodRow values, without
 * touching a widget. The builders push their rows in a fixed order through MethodRowAt, and that
 * order is a contract, because the page and the run address the rows by index. Version, current
 * layer and quantities of the field decide which layout is built and whether a save row is
 * present, hidden or left out. KeepMethodRows is asked first and tells the page whether new rows
 * are needed at all. Nothing is remembered here between calls, so the page keeps the last method
 * and kind itself.
 */
#include "analysis/MethodRows.h"

#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"

#include <algorithm>

namespace {

constexpr int kSaveAsLayerTextId = 1848;
constexpr int kDoNotSaveTextId = 1849;
constexpr int kFirstTaggedVersion = 320;
constexpr int kSaturationOnlyVersion = 300;

// The save row shows only where the result can become a layer of a
// multi-layer field of a version that keeps derived layers.
bool MethodRowsCanSave(const CMessfeld* field, int kind)
{
    // The null test comes first because Version is read through the pointer; without a field the
    // answer is false.
    return field && field->Version >= kFirstTaggedVersion && kind != 0;
}

// The colour-profile rows of the filter and sequence methods, at top.
void AppendProfileRows(std::vector<MethodRow>& rows, int top)
{
    rows.push_back(MethodRowAt(10, top, 80, 1860, 1861, "", "index1", false));
    rows.push_back(MethodRowAt(90, top, 45, 1862, 1864, "", "0", false));
    // back() is the row just pushed, so the flag has to be set before the next push_back.
    rows.back().ComboEnabled = false;
    rows.push_back(MethodRowAt(135, top, 45, 1863, 1864, "", "100", false));
    rows.back().ComboEnabled = false;
}

// The smallest and largest value of a matrix (MF_NO_VALUE both where it
// holds none): one walk over its cells, without the counts and spreads of
// a layer's statistics.
void ValueRange(const CDoubleVectorVector& values, double& minimum, double& maximum)
{
    // MF_NO_VALUE in maximum doubles as the sign that no defined cell has been met yet. Cells 5,
    // 3, 7 give 5 and 5, then 3 and 5, then 3 and 7.
    minimum = maximum = MF_NO_VALUE;
    for (const CDoubleVector& column : values)
        for (const double cell : column) {
            if (!IsDefinedValue(cell))
                continue;
            if (maximum == MF_NO_VALUE) {
                minimum = maximum = cell;
            } else {
                minimum = std::min(minimum, cell);
                maximum = std::max(maximum, cell);
            }
        }
}

} // namespace

MethodRow MethodRowAt(int left, int top, int width, int captionId, int listId, std::string list, std::string value,
                      bool onExit)
{
    // Visible and ComboEnabled keep their default of true; a builder that wants otherwise changes
    // the returned row.
    MethodRow row;
    row.Left = left;
    row.Top = top;
    row.Width = width;
    row.CaptionId = captionId;
    row.ListId = listId;
    row.List = std::move(list);
    row.Value = std::move(value);
    row.OnExit = onExit;
    return row;
}

MethodKeep KeepMethodRows(int method, int kind, int lastMethod, int lastKind)
{
    MethodKeep result;
    // With method 4 shown, choosing item 0 of the same kind gives Keep true and LastMethod 4, so
    // choosing 4 again matches and keeps its rows. If the kind has changed, item 0 gives Keep
    // false and LastMethod 0, and the next method builds its rows anew.
    const bool infoScreen = method == 0 && kind == lastKind;
    result.Keep = (method == lastMethod && kind == lastKind) || infoScreen;
    result.LastMethod = infoScreen ? lastMethod : method;
    return result;
}

bool UsesSaturationLayout(const CMessfeld* field)
{
    if (!field || !field->CurrentLayer)
        return false;
    const int quantity = field->CurrentLayer->Quantity;
    static const int absoluteMoisture[] = {2, 3, 4, 48, 49, 50, 54, 55, 56};
    if (std::find(std::begin(absoluteMoisture), std::end(absoluteMoisture), quantity) != std::end(absoluteMoisture))
        return true;
    // The version must match exactly; quantity 0 in a field of any other version gets the linear
    // layout.
    return quantity == 0 && field->Version == kSaturationOnlyVersion;
}

std::vector<MethodRow> MoistureRows(CMessfeld* field, bool archive, int kind, const std::string& resultName)
{
    std::vector<MethodRow> rows;
    // Stricter than MethodRowsCanSave: kind 2 is required and an archive rules it out. The row is
    // left out instead of hidden, so the saturation layout has one or two rows and the linear
    // layout four or five.
    const bool saveRow = !archive && field && field->Version >= kFirstTaggedVersion && kind == 2;
    if (UsesSaturationLayout(field)) {
        const double saturation = field->SaturationWaterContent;
        const std::string value = IsDefinedValue(saturation) ? FormatFloat("0.0", saturation) : "??";
        rows.push_back(MethodRowAt(10, 20, 150, 1846, 1847, "", value, true));
        if (saveRow)
            rows.push_back(MethodRowAt(10, 60, 150, kSaveAsLayerTextId, 0,
                                       GetText(kDoNotSaveTextId) + "#" + resultName,
                                       "index0", true));
        return rows;
    }
    double minimum = MF_NO_VALUE;
    double maximum = MF_NO_VALUE;
    // The shown layer as the user left it: its working matrix, which holds
    // the changes not yet stored; the layer itself where that is let go.
    if (field && field->CurrentLayer)
        ValueRange(field->Values.empty() ? field->CurrentLayer->Values : field->Values, minimum, maximum);
    auto shown = [](double value) { return IsDefinedValue(value) ? FormatFloat("0.##", value) : std::string("??"); };
    // Rows 0 and 1 take the minimum and maximum; rows 2 and 3 stand beside them at the same
    // heights and start at 0 and 100. Whoever reads the rows depends on this order.
    rows.push_back(MethodRowAt(10, 20, 150, 1888, 1887, "", shown(minimum), true));
    rows.push_back(MethodRowAt(10, 60, 150, 1888, 1887, "", shown(maximum), true));
    rows.push_back(MethodRowAt(160, 20, 150, 1886, 1890, "", "0", true));
    rows.push_back(MethodRowAt(160, 60, 150, 1886, 1890, "", "100", true));
    if (saveRow)
        rows.push_back(MethodRowAt(10, 100, 150, kSaveAsLayerTextId, 0,
                                   GetText(kDoNotSaveTextId) + "#" + GetText(1889), "index0", true));
    return rows;
}

std::string FilterChoiceList(const TStringList& filterTexts)
{
    std::string list;
    for (int i = 0; i < filterTexts.Count(); ++i) {
        const std::string& text = filterTexts[i];
        // Without a blank, find returns npos and substr takes the whole text as the name.
        std::string name = text.substr(0, text.find(' '));
        int textId = 0;
        if (TryStrToInt(name, textId))
            name = GetText(textId);
        // The index is tested, not whether list is empty, so an empty first name still keeps its
        // place and item n stays filter n: the names "" and "Mean" give "#Mean".
        if (i > 0)
            list += '#';
        list += name;
    }
    return list;
}

bool FilterNameValid(const std::string& name)
{
    int number = 0;
    return !name.empty() && name.find_first_of(" |#") == std::string::npos && !TryStrToInt(name, number);
}

std::vector<MethodRow> SpatialFilterRows(const TStringList& filterTexts, const CMessfeld* field, int kind,
                                         const std::string& chosenFilter)
{
    std::vector<MethodRow> rows;
    rows.push_back(MethodRowAt(10, 20, 170, 1853, 0, FilterChoiceList(filterTexts), "index-1", false));
    rows.push_back(MethodRowAt(10, 60, 170, kSaveAsLayerTextId, 0, GetText(kDoNotSaveTextId) + "#" + chosenFilter,
                               "index0", true));
    // The save row is hidden but still created, so the profile rows are at indexes 2 to 4 whether
    // or not the result can be saved.
    rows.back().Visible = MethodRowsCanSave(field, kind);
    AppendProfileRows(rows, 100);
    return rows;
}

std::vector<MethodRow> PatchSkipRows()
{
    return {
        MethodRowAt(10, 20, 40, 1865, 0, ">#=#<#=?/?", "index0", false),
        MethodRowAt(60, 20, 80, 0, 1866, "", "65000", false),
        MethodRowAt(10, 60, 130, 1867, 1868, "", "index1", false),
    };
}

std::vector<MethodRow> SequenceRows(int stepCount, const CMessfeld* field, int kind)
{
    std::vector<MethodRow> rows;
    std::string saveChoices = GetText(kDoNotSaveTextId);
    // Steps are numbered from 0, so three steps offer the result of step 2. Without steps the list
    // holds only the choice not to save.
    if (stepCount > 0)
        saveChoices += "#" + GetText(2309) + " " + IntToStr(stepCount - 1);
    rows.push_back(MethodRowAt(10, 20, 170, kSaveAsLayerTextId, 0, saveChoices, "index0", true));
    rows.back().Visible = MethodRowsCanSave(field, kind);
    AppendProfileRows(rows, 60);
    // This hidden row has the same place as the last profile row and takes index 4.
    rows.push_back(MethodRowAt(135, 60, 45, 0, 0, "", "100", false));
    rows.back().Visible = false;
    return rows;
}

std::vector<MethodRow> ObjectCounterRows()
{
    return {
        MethodRowAt(10, 20, 40, 1879, 0, ">#<", "index0", false),
        MethodRowAt(60, 20, 80, 0, 1866, "", "2000", false),
    };
}

std::vector<int> ValueVectorRows(const CMessfeld& field)
{
    std::vector<int> rows;
    const auto quantity = [&field](int row) {
        // A row without an entry in RowQuantities counts as -1, which is neither a time stamp nor
        // an information text, so it is kept as a value row.
        return row < static_cast<int>(field.RowQuantities.size()) ? field.RowQuantities[static_cast<size_t>(row)] : -1;
    };
    // With five rows and the quantities 10, 7, 25 in rows 2 to 4, the walk starts at 3, keeps row
    // 3 and drops row 4.
    for (int row = quantity(2) == QUANTITY_TIME_STAMP ? 3 : 2; row < field.Rows; ++row)
        if (quantity(row) != QUANTITY_INFO_TEXT)
            rows.push_back(row);
    return rows;
}

MethodRow ValueVectorChoiceRow(const CMessfeld& field)
{
    std::string names;
    for (int row : ValueVectorRows(field)) {
        if (!names.empty())
            names += '#';
        names += row < field.RowNames.Count() ? field.RowNames[row] : std::string();
    }
    return MethodRowAt(10, 15, 100, 1838, 0, names, "index0", true);
}

std::vector<MethodRow> ValueVectorMethodRows(int method)
{
    switch (method) {
    case 1:
    case 2:
        // These rows start at top 50, below the choice row at 15, and are appended after it as row
        // 1 onwards.
        return {MethodRowAt(10, 50, 80, 1836, 1837, "", "50", true)};
    case 3:
        return {
            MethodRowAt(10, 50, 160, 1883, 1882, "", "index0", true),
            MethodRowAt(170, 50, 160, 1884, 1885, "", "index0", true),
        };
    default:
        return {};
    }
}
