/*
 * Keeps the editing state behind a chart and table of one calibration curve or of the device's
 * measuring range. Points are held by rising X, rows by table order, next to a selection and one
 * pending operation. Show loads the values and has Undo build rows and points from Original. User
 * actions go through Change, which sets up or carries out an operation, lets Step move points, and
 * calls Commit to write 16-bit words back to the curve or range. Steps alter points and rows at
 * once but reach the set with the commit, so a pending operation has to be closed before the shown
 * curve is replaced.
 */
#include "devicesetup/CurveEditModel.h"
#include "devicesetup/CurveAssembly.h"

#include "devicesetup/CalibrationSet.h"
#include "devicesetup/ParaSet.h"
#include "app/Optionen.h"
#include "modules/BasisDefs.h"
#include "modules/QuantityCatalogue.h"
#include "modules/TextLookup.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CurveStepWidthText = 5853;
constexpr int CurveValueLabelText = 5854;
constexpr int CurveConversionFailedText = 5895;
constexpr int CurveErrorCaptionText = 827;
// Markers in the list of changed addresses for the two range words, not real positions. Cast to
// unsigned they become 0xFFFFFFFF and 0xFFFFFFFD.
constexpr int CurveRangePseudoLow = -1;
constexpr int CurveRangePseudoHigh = -3;

// The whole distance between two curve values, kept as a real: a value far
// beyond a word (a converted point) still gives its distance, never an
// overflowed integer.
double WholeDistance(double a, double b)
{
    // The difference is cut, not the operands: 10.9 and 8.2 give 2. A distance below 1 becomes 0,
    // which the set-up methods treat as no distance at all.
    return std::fabs(std::trunc(a - b));
}

// A committed value: rounded half up, and kept inside a 16-bit word (the
// curve block and the parameter words hold nothing else); a value beyond
// any whole number stands at the word's end on its side.
long long CommittedCurveWord(double value)
{
    // 12.5 becomes 13, -3 becomes 0 and 70000 becomes 65535.
    long long v = 0;
    if (!TruncFits(value + 0.5, v))
        v = value > 0 ? 65535 : 0;
    return std::clamp<long long>(v, 0, 65535);
}

bool IsStepwiseCurveOp(int op)
{
    // These operations stay pending over several steps until they are closed; the three turn
    // variants are pending as plain Turn.
    return op == CurveOp::MoveY || op == CurveOp::MoveX || op == CurveOp::Turn;
}

void NoteCurveRangeAddress(CParaSet& set, int address)
{
    set.NoteChangedAddress(static_cast<uint32_t>(address));
}

// The measuring range into the last two parameter words, the changed
// addresses and the parameter-file lines.
void StoreMeasuringRange(CParaSet& set, uint32_t low, uint32_t high)
{
    // Members, words, changed addresses and file lines are kept in step here, so the range should
    // be changed through this function. The low value is the last word but one, the high value the
    // last; with fewer than two words that part is skipped.
    set.FiMValueLow = low;
    set.FiMValueHigh = high;
    if (set.Words.size() >= 2) {
        set.Words[set.Words.size() - 2] = static_cast<int32_t>(low);
        set.Words[set.Words.size() - 1] = static_cast<int32_t>(high);
    }
    NoteCurveRangeAddress(set, CurveRangePseudoLow);
    NoteCurveRangeAddress(set, CurveRangePseudoHigh);
    SetKeyValue("Para_FI_MVALUE_LOW", set.ParaLines, std::to_string(low));
    SetKeyValue("Para_FI_MVALUE_HIGH", set.ParaLines, std::to_string(high));
}

// Factor and converted code of a dry/wet quantity code; k 0 for any other.
struct DryWetCode {
    int Code, Factor, Converted;
    bool FromDry;
};
// The codes come in pairs with the same factor, so converting twice leads back to the first code
// (48 to 49 to 48).
constexpr DryWetCode DryWetCodes[] = {
    {2, 100, 3, true},    {48, 1000, 49, true},  {68, 10000, 69, true},
    {3, 100, 2, false},   {49, 1000, 48, false}, {69, 10000, 68, false},
};

const DryWetCode* FindDryWetCode(int code)
{
    for (const DryWetCode& c : DryWetCodes)
        if (c.Code == code)
            return &c;
    return nullptr;
}

// Inserts point after every point whose X is not above its X (the order a
// chart series kept by X gives); returns its index.
int InsertCurvePointByX(std::vector<CurvePoint>& points, CurvePoint point)
{
    // The search relies on the points already being sorted by X. A point with an equal X lands
    // behind those present, so equal ones keep their order of insertion.
    auto at = std::upper_bound(points.begin(), points.end(), point.X,
                               [](double x, const CurvePoint& q) { return x < q.X; });
    const auto index = at - points.begin();
    points.insert(at, point);
    return static_cast<int>(index);
}

int QuantityCodeOf(int languageWord)
{
    // The quantity code sits in bits 2 to 9: a language word of 1216 gives 304, and its low byte
    // is 48.
    return (languageWord >> 2) & 0xFF;
}

} // namespace

CurveMenuVisibility CurveMenuItemsShown(int userLevel, bool curveShown)
{
    CurveMenuVisibility v;
    const bool master = userLevel >= 3;
    // Rights build up with the level: 1 allows moving in Y and turning, 2 adds moving in X, 3 adds
    // the rest. Turning also needs a curve, as the measuring range has just its two ends.
    v.WetDry = v.Bits12To16 = v.AddLeft = v.AddRight = v.Delete = v.Import = v.Export = master;
    v.MoveX = userLevel >= 2;
    v.MoveY = userLevel >= 1;
    v.Turn = userLevel >= 1 && curveShown;
    return v;
}

bool ParseImportCaption(const std::string& caption, int& fields, int& lines)
{
    // The first parenthesis counts, so the menu text in front of the appended size must not
    // contain one itself.
    const size_t open = caption.find('(');
    if (open == std::string::npos || caption.size() < open + 2)
        return false;
    const std::string tail = caption.substr(open + 1);
    const size_t x = tail.find('x');
    if (x == std::string::npos || tail.size() < x + 2)
        return false;
    // "->sek.(1x3)": the number before 'x' is the last digits in front of it.
    size_t start = x;
    // Walks back over the digits before the 'x', whatever text stands between the parenthesis and
    // them.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(tail[start - 1])))
        --start;
    // The last character is dropped as the closing parenthesis: a tail of "1x3)" gives 1 field and
    // 3 lines. Without digits on either side the parse fails.
    return TryStrToInt(tail.substr(start, x - start), fields)
           && TryStrToInt(tail.substr(x + 1, tail.size() - x - 2), lines);
}

std::vector<std::vector<std::string>> CurveClipboardLines(const std::string& text)
{
    std::vector<std::vector<std::string>> result;
    size_t pos = 0;
    // A line break at the very end of the text adds no further line, because the position then
    // equals the size.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Windows line ends leave a carriage return behind, which would spoil the number in the
        // last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        TStringList parts;
        SplitString(line, '\t', parts);
        std::vector<std::string> fields;
        for (int i = 0; i < parts.Count(); ++i)
            fields.push_back(parts[i]);
        result.push_back(std::move(fields));
        pos = end + 1;
    }
    return result;
}

// A null host is replaced by the built-in one, so the methods can call host_ without a check. The
// pointer is kept, so a host passed in has to live as long as the model uses it.
CCurveEditModel::CCurveEditModel(CurveEditHost* host) : host_(host ? host : &noHost_) {}

CCalibrationCurve* CCurveEditModel::ShownCurve() const
{
    // The focus counts curves from 1; 0 means the measuring range and a negative value nothing,
    // and both give null here.
    if (curveInFocus_ < 1 || !set_)
        return nullptr;
    return set_->Curve(curveInFocus_ - 1);
}

uint32_t CCurveEditModel::RangeLow() const
{
    return paraSet_ ? paraSet_->FiMValueLow : 0;
}

uint32_t CCurveEditModel::RangeHigh() const
{
    return paraSet_ ? paraSet_->FiMValueHigh : 4095;
}

int CCurveEditModel::EndPointIndex() const
{
    // Gives the last point within the full scale, since converted points may lie beyond it. With X
    // values 0, 2000, 4095 and 5000 and a range up to 4095 the end point is index 2. An empty
    // curve gives -1.
    const double fullScale = NewCurveFullScale(RangeHigh());
    int end = static_cast<int>(Points.size()) - 1;
    while (end > 0 && Points[static_cast<size_t>(end)].X > fullScale)
        --end;
    return end;
}

// ---------------------------------------------------------------- showing

void CCurveEditModel::Show(CCalibrationSet* set, CParaSet* paraSet, int curveInFocus)
{
    // The curve shown again by the rebuild of its branch after a commit
    // keeps the way back to the curve as it was first shown.
    const bool again = reshowing_ && set && set == set_ && paraSet == paraSet_ && curveInFocus == curveInFocus_;
    std::vector<CurvePoint> shownFirst = again ? Original : std::vector<CurvePoint>();
    const int shownLanguageWord = originalLanguageWord_;
    const bool undoEnabled = UndoEnabled;
    // A change still pending belongs to the curve shown so far.
    if (Pending != CurveOp::Idle)
        Change(CurveSender::OkButton);
    // Switched after the commit above, because Commit writes through the old parameter set, set
    // and focus.
    paraSet_ = paraSet;
    curveInFocus_ = curveInFocus;
    if (curveInFocus < 0) {
        set_ = nullptr;
        SelectedCurvePoint = -1;
        return;
    }
    ClearHelp();
    // Nothing is pending any more at this point, so this resets the buttons and labels without
    // committing.
    Change(CurveSender::OkButton);
    set_ = set;
    Selected.clear();
    if (curveInFocus == 0) {
        ShowRange();
        return;
    }
    CCalibrationCurve* curve = ShownCurve();
    Original.clear();
    nameQuantity_ = -1;
    if (!curve) {
        nameTextId_ = 5849;
        CurveName = GetText(5849);
        Points.clear();
        Rows.clear();
        return;
    }
    nameTextId_ = 0;
    CurveName = curve->Name;
    // The stored point count may disagree with the lists, so the smallest of the three is used; a
    // negative count gives no points.
    const size_t n = std::min({static_cast<size_t>(std::max(curve->PointCount, 0)), curve->PrimaryValues.size(),
                               curve->SecondaryValues.size()});
    for (size_t j = 0; j < n; ++j) {
        InsertCurvePointByX(Original, {static_cast<double>(curve->SecondaryValues[j]),
                                       static_cast<double>(curve->PrimaryValues[j])});
    }
    // Taken over before Undo, which compares it with the curve; loading therefore sees no change
    // of quantity and asks for no rebuild.
    originalLanguageWord_ = curve->LanguageWord;
    // Undo also serves as the loader: it fills rows and points from Original and writes the
    // curve's lists back in row order.
    Undo();
    // The load has just replaced Original with the committed values; putting the saved ones back
    // lets a later Undo reach the curve as first shown.
    if (again) {
        Original = std::move(shownFirst);
        originalLanguageWord_ = shownLanguageWord;
        UndoEnabled = undoEnabled;
    }
}

void CCurveEditModel::ShowRange()
{
    uint32_t low = RangeLow();
    uint32_t high = RangeHigh();
    if (paraSet_) {
        if (paraSet_->DeviceType == "PQT720") {
            const int quantity = static_cast<int>(paraSet_->GetPrimaryQuantity());
            nameTextId_ = 0;
            // Remembered so that RelabelTexts can look the name up again.
            nameQuantity_ = quantity;
            CurveName = Optionen ? Optionen->GetQuantityText(quantity, 1) : LookupQuantityText(quantity, 1, 0);
        } else {
            nameTextId_ = 5828;
            nameQuantity_ = -1;
            CurveName = GetText(5828);
        }
        // A range without width is replaced by 0 to 65535 and stored at once, so merely showing it
        // can change the parameter set.
        if (low == high) {
            low = 0;
            high = 0xFFFF;
            StoreMeasuringRange(*paraSet_, low, high);
        }
    } else {
        nameTextId_ = 5828;
        nameQuantity_ = -1;
        CurveName = GetText(5828);
    }
    // The primary column rises while the secondary column keeps the device's order. Low 3000 and
    // high 1000 give the rows (1000, 3000) and (3000, 1000), a falling line.
    Rows = {{0, std::min(low, high), low}, {1, std::max(low, high), high}};
    Points.clear();
    Original.clear();
    for (const CurveTableRow& row : Rows) {
        InsertByX({static_cast<double>(row.Secondary), static_cast<double>(row.Primary), CurvePointKind::Range});
        InsertCurvePointByX(Original, {static_cast<double>(row.Secondary), static_cast<double>(row.Primary)});
    }
}

// Restores rows, points, curve, quantity and range to Original. It also resets the pending
// operation, so a step not yet committed is lost.
void CCurveEditModel::Undo()
{
    const size_t m = Original.size();
    Rows.assign(m, CurveTableRow{});
    // The direction is judged by the two ends alone; a level curve counts as falling.
    const bool rising = m > 0 && Original[m - 1].Y > Original[0].Y;
    for (size_t r = 0; r < m; ++r) {
        Rows[r].Number = static_cast<long long>(r + 1);
        // Rows run from the smallest primary value down, so a falling curve is filled in from the
        // bottom: with three points, the one with the smallest X goes to the third row.
        CurveTableRow& row = rising ? Rows[r] : Rows[m - 1 - r];
        // A value beyond a whole number leaves its cell empty (0).
        TruncFits(Original[r].Y, row.Primary);
        TruncFits(Original[r].X, row.Secondary);
    }
    // The rows now hold the values, so Original can be rebuilt from them below as whole numbers.
    Original.clear();
    Points.clear();
    CCalibrationCurve* curve = ShownCurve();
    // What the set held before: a change already taken into it (and maybe
    // written into the device since) is undone in the set too.
    std::vector<int> heldPrimary, heldSecondary;
    if (curve) {
        heldPrimary = curve->PrimaryValues;
        heldSecondary = curve->SecondaryValues;
        curve->PrimaryValues.clear();
        curve->SecondaryValues.clear();
    }
    for (const CurveTableRow& row : Rows) {
        const CurvePoint p{static_cast<double>(row.Secondary), static_cast<double>(row.Primary)};
        InsertByX(p);
        InsertCurvePointByX(Original, p);
        if (curve) {
            curve->PrimaryValues.push_back(static_cast<int>(row.Primary));
            curve->SecondaryValues.push_back(static_cast<int>(row.Secondary));
        }
    }
    // The secondary quantity goes back too: the points as shown are values
    // of the quantity as shown; the curve's node then shows it again.
    const bool quantityBack = curve && curve->LanguageWord != originalLanguageWord_;
    // Without a curve this stays false, and the measuring range is compared separately below.
    bool setChanged = quantityBack
                      || (curve && (curve->PrimaryValues != heldPrimary || curve->SecondaryValues != heldSecondary));
    if (curve) {
        curve->PointCount = static_cast<int>(m);
        curve->LanguageWord = originalLanguageWord_;
    }
    // The measuring range has no curve object: a committed change lives in
    // the parameter set, which goes back to the range as shown, so that the
    // write carries what the table shows.
    if (curveInFocus_ == 0 && paraSet_ && Rows.size() == 2) {
        // The row order above puts the low value first again, also for a falling range: low 3000
        // and high 1000 come back as 3000 and 1000.
        const auto low = static_cast<uint32_t>(Rows[0].Secondary);
        const auto high = static_cast<uint32_t>(Rows[1].Secondary);
        if (paraSet_->FiMValueLow != low || paraSet_->FiMValueHigh != high) {
            StoreMeasuringRange(*paraSet_, low, high);
            setChanged = true;
        }
    }
    // The set now differs from what was written or saved: it is marked so,
    // and the write buttons offer to carry it.
    if (setChanged)
        MarkSetChanged();
    ClearHelp();
    Selected.clear();
    UndoEnabled = false;
    // Has to come before Change: with an operation still pending, the OK sender would commit what
    // has just been undone.
    Pending = CurveOp::Idle;
    Change(CurveSender::OkButton);
    // The curve already carries the original language word here, so showing it again during the
    // rebuild finds no difference and does not come back to this line.
    if (quantityBack)
        ReturnToIdle(true);
}

int CCurveEditModel::InsertByX(CurvePoint point)
{
    return InsertCurvePointByX(Points, point);
}

void CCurveEditModel::ClearHelp()
{
    HelpA.clear();
    HelpB.clear();
    HelpPoints.clear();
}

// ---------------------------------------------------------------- selection

bool CCurveEditModel::TableReversed() const
{
    // True when the secondary values fall from the top row to the bottom one. The table then runs
    // against the points, which are sorted by rising X.
    return !Rows.empty() && Rows.back().Secondary < Rows.front().Secondary;
}

int CCurveEditModel::SeriesIndexOfRow(int row) const
{
    const int m = static_cast<int>(Rows.size());
    // Rows count from 1, points from 0. With five rows, row 1 is point 0, or point 4 when the
    // table is reversed; RowOfSeriesIndex is the inverse.
    return TableReversed() ? m - row : row - 1;
}

int CCurveEditModel::RowOfSeriesIndex(int index) const
{
    const int m = static_cast<int>(Rows.size());
    return TableReversed() ? m - index : index + 1;
}

int CCurveEditModel::SelectionTopRow() const
{
    return selectionTop_;
}

int CCurveEditModel::SelectionBottomRow() const
{
    return selectionBottom_;
}

void CCurveEditModel::RebuildSelection(int top, int bottom)
{
    const int m = static_cast<int>(Rows.size());
    // Rows outside the table are pulled to its nearest end; an empty table is treated as one row,
    // which then matches no point.
    top = std::clamp(top, 1, std::max(m, 1));
    bottom = std::clamp(bottom, top, std::max(m, 1));
    selectionTop_ = top;
    selectionBottom_ = bottom;
    int first = -1;
    int last = -1;
    for (int r = top; r <= bottom; ++r) {
        const int i = SeriesIndexOfRow(r);
        if (i < 0 || i >= static_cast<int>(Points.size()))
            continue;
        // A reversed table yields falling indices, so the smallest and largest are collected and
        // the selection always runs by rising X.
        first = first < 0 ? i : std::min(first, i);
        last = std::max(last, i);
    }
    Selected.clear();
    SelectedCurvePoint = first;
    if (first < 0)
        return;
    // Selected holds copies, not references. Whatever changes Points otherwise must refresh or
    // clear them.
    for (int i = first; i <= last; ++i)
        Selected.push_back(Points[static_cast<size_t>(i)]);
}

void CCurveEditModel::SelectRows(int top, int bottom)
{
    // The pending operation belongs to the old selection and is committed before that selection
    // goes. The two rows may come in either order.
    if (Pending != CurveOp::Idle)
        Change(CurveSender::OkButton);
    RebuildSelection(std::min(top, bottom), std::max(top, bottom));
}

void CCurveEditModel::SelectAll()
{
    if (Pending != CurveOp::Idle)
        Change(CurveSender::OkButton);
    if (Points.empty()) {
        ClearSelection();
        return;
    }
    RebuildSelection(1, static_cast<int>(Rows.size()));
    SelectedCurvePoint = 0;
}

void CCurveEditModel::ClearSelection()
{
    SelectedCurvePoint = -1;
    Selected.clear();
    selectionTop_ = selectionBottom_ = 0;
}

void CCurveEditModel::ClickPoint(int index)
{
    if (index < 0 || index >= static_cast<int>(Points.size()))
        return;
    SelectedCurvePoint = index;
    selectionTop_ = selectionBottom_ = RowOfSeriesIndex(index);
    Selected = {Points[static_cast<size_t>(index)]};
    // Without a sender Change just returns to idle; unlike in SelectRows, a pending operation is
    // not committed.
    Change(CurveSender::NoSender);
}

void CCurveEditModel::ClickSelectedPoint(int k)
{
    // k counts from the first selected point. During a pending operation the click leaves the
    // selection as it is, so that the selected points can be dragged.
    if (Pending == CurveOp::Idle && SelectedCurvePoint >= 0)
        ClickPoint(SelectedCurvePoint + k);
    DragDx = DragDy = 0;
}

void CCurveEditModel::ApplyDrag(int dx, int dy)
{
    // The distances hold for this one call: Step reads them through Change, and they are cleared
    // again afterwards.
    DragDx = dx;
    DragDy = dy;
    if (Pending != CurveOp::Idle)
        Change(CurveSender::Chart);
    DragDx = DragDy = 0;
}

CurveMenuState CCurveEditModel::MenuState(const std::string& clipboard)
{
    CurveMenuState m;
    const int s = static_cast<int>(Selected.size());
    const int c = static_cast<int>(Points.size());
    const int first = SelectedCurvePoint;
    const bool curveShown = curveInFocus_ >= 1;
    // Conversions and export act on the whole curve, so they need every point selected.
    m.Bits12To16 = m.Export = s == c;
    if (const CCalibrationCurve* curve = ShownCurve())
        m.WetDry = s == c && FindDryWetCode(QuantityCodeOf(curve->LanguageWord)) != nullptr;
    // An import may not touch either end, so the selection has to lie strictly between them.
    const bool inner = first > 0 && s < c - 1 && first + s < c;
    // Neither the first point nor the curve's end point goes; points beyond
    // the end may.
    const int end = EndPointIndex();
    // With five points and the end point at index 3, points 1 to 2 may go, points 2 to 3 may not,
    // and point 4 beyond the end may.
    m.Delete = first > 0 && s > 0 && s < c - 1 && (first + s - 1 < end || first > end);
    m.MoveY = m.MoveX = c > 2;
    m.AddLeft = s == 1 && first > 0 && curveShown;
    m.AddRight = s == 1 && first < c - 1 && curveShown;
    m.Turn = s > 1;
    m.ImportCaption = GetText(CurveOp::Import);
    if (inner && !clipboard.empty()) {
        auto lines = CurveClipboardLines(clipboard);
        // Surplus clipboard lines are ignored; fewer lines than selected points are allowed.
        if (static_cast<int>(lines.size()) > s)
            lines.resize(static_cast<size_t>(s));
        // Values must lie strictly inside the range, 1 to 4094 for a range of 0 to 4095. One field
        // that is no such number rules out the whole import.
        const long long top = static_cast<long long>(std::max(RangeLow(), RangeHigh())) - 1;
        size_t columns = lines.empty() ? 0 : lines.front().size();
        bool ok = !lines.empty();
        for (const auto& line : lines) {
            columns = std::min(columns, line.size());
            for (const std::string& field : line) {
                int value = 0;
                if (!TryStrToInt(field, value) || value < 1 || value > top)
                    ok = false;
            }
        }
        if (ok && columns >= 1) {
            m.Import = true;
            // The caption is data as well as text: three lines of one column give "->sek.(1x3)",
            // of two or more "(2x3)". MenuState therefore has to run before the import.
            const std::string k = std::to_string(lines.size());
            m.ImportCaption += columns == 1 ? "->sek.(1x" + k + ")" : "(2x" + k + ")";
        }
    }
    // The import reads what to take from the caption.
    ImportCaption = m.ImportCaption;
    return m;
}

// ---------------------------------------------------------------- the change handler

void CCurveEditModel::SetTrackPosition(int position)
{
    TrackPosition = std::clamp(position, 0, TrackMax);
}

void CCurveEditModel::Change(CurveSender sender, int itemTag)
{
    const bool stepSender =
        sender == CurveSender::UpButton || sender == CurveSender::DownButton || sender == CurveSender::Chart;
    // Single steps keep the help lines drawn by the set-up; other senders start without them.
    if (!stepSender)
        ClearHelp();
    if (sender == CurveSender::NoSender) {
        ReturnToIdle(false);
        return;
    }
    if (sender == CurveSender::StepLess || sender == CurveSender::StepMore || sender == CurveSender::TrackBar) {
        if (Pending == CurveOp::Idle)
            return;
        // The track length doubles or halves between 9 and 144 (9, 18, 36, 72, 144), and the
        // position is pulled back when it no longer fits.
        if (sender == CurveSender::StepMore)
            TrackMax = std::max(9, TrackMax / 2);
        else if (sender == CurveSender::StepLess)
            TrackMax = std::min(144, TrackMax * 2);
        TrackPosition = std::min(TrackPosition, TrackMax);
        // Only the top-level items carry a pending operation's tag.
        static constexpr int TopLevel[] = {CurveOp::DryWet, CurveOp::Bits12To16, CurveOp::MoveY,   CurveOp::Turn,
                                           CurveOp::MoveX,  CurveOp::AddRight,   CurveOp::AddLeft, CurveOp::Delete,
                                           CurveOp::Import, CurveOp::Export};
        if (std::find(std::begin(TopLevel), std::end(TopLevel), Pending) == std::end(TopLevel))
            return;
        // Goes on as if the pending item had been chosen again, so MoveX and MoveY work out limits
        // and step width anew.
        sender = CurveSender::MenuItem;
        itemTag = Pending;
    }
    if (sender == CurveSender::MenuItem && itemTag >= 1)
        Pending = itemTag == CurveOp::TurnLeft || itemTag == CurveOp::TurnMiddle || itemTag == CurveOp::TurnRight
                      ? CurveOp::Turn
                      : itemTag;

    // Operations that act at once set this and are written in the same call; the stepwise ones
    // leave it false and wait for OK.
    bool commit = false;
    bool rebuildNode = false;
    const int item = sender == CurveSender::MenuItem ? itemTag : 0;
    switch (item) {
    case CurveOp::Export: ExportToClipboard(); break;
    case CurveOp::Import:
        ImportFromClipboard();
        commit = true;
        break;
    case CurveOp::DryWet:
        ConvertDryWet();
        // The selected copies still hold the values from before the conversion.
        Selected.clear();
        commit = true;
        // The quantity code in the language word may have changed, and the curve's node shows that
        // quantity.
        rebuildNode = true;
        break;
    case CurveOp::Bits12To16:
        Convert12To16();
        commit = true;
        break;
    case CurveOp::MoveX: SetUpMoveX(); break;
    case CurveOp::MoveY: SetUpMoveY(); break;
    case CurveOp::TurnLeft:
    case CurveOp::TurnMiddle:
    case CurveOp::TurnRight: SetUpTurn(item); break;
    case CurveOp::Delete:
        // The commit flag is provisional here: ConfirmDelete below asks the user and can take it
        // back.
        PreviewDelete();
        commit = true;
        break;
    case CurveOp::AddLeft:
    case CurveOp::AddRight:
        AddPoint(item == CurveOp::AddRight);
        commit = true;
        break;
    default:
        if (IsStepwiseCurveOp(Pending))
            RefreshValueLabel();
        break;
    }
    if (stepSender)
        Step(sender);

    if (sender == CurveSender::OkButton || commit) {
        // Asked after the preview is on show. A "no" clears the flag, so nothing is written and
        // Undo is not enabled.
        if (item == CurveOp::Delete)
            commit = ConfirmDelete();
        if (commit)
            UndoEnabled = true;
        // OK with nothing pending writes nothing, which is what lets Show and Undo use it as a
        // plain reset.
        if (commit || (sender == CurveSender::OkButton && Pending != CurveOp::Idle))
            Commit();
        ReturnToIdle(rebuildNode);
    } else {
        // The operation is still open: the tree stays locked until OK or another way back to idle.
        TreeEnabled = false;
        OkEnabled = true;
    }
    host_->Refresh();
}

void CCurveEditModel::ReturnToIdle(bool rebuildNode)
{
    if (rebuildNode) {
        // Marks the rebuild for Show, which then keeps Original if it is handed the same curve
        // again. The flag must be cleared right after, or a later normal Show would keep outdated
        // values.
        reshowing_ = true;
        host_->RebuildCalibrationNode();
        reshowing_ = false;
    }
    OkEnabled = UpEnabled = DownEnabled = false;
    TrackMax = 9;
    TrackPosition = std::min(TrackPosition, TrackMax);
    SetStepWidthValue(" ???");
    SetValueValue(" ???");
    Pending = CurveOp::Idle;
    TreeEnabled = true;
    host_->Refresh();
}

void CCurveEditModel::RefreshValueLabel()
{
    const bool x = Pending == CurveOp::MoveX;
    // MoveX shows secondary values, the other operations primary ones; several points show as
    // first to last, such as "100-250".
    auto value = [x](const CurvePoint& p) { return TruncatedText(x ? p.X : p.Y); };
    if (Selected.empty())
        SetValueValue(" ???");
    else if (Selected.size() == 1)
        SetValueValue(value(Selected.front()));
    else
        SetValueValue(value(Selected.front()) + "-" + value(Selected.back()));
}

void CCurveEditModel::SetStepWidthValue(std::string value)
{
    // The value is kept apart from its caption, so RelabelTexts can join it to a newly looked-up
    // text.
    stepWidthValue_ = std::move(value);
    StepWidthLabel = GetText(CurveStepWidthText) + stepWidthValue_;
}

void CCurveEditModel::SetValueValue(std::string value)
{
    valueValue_ = std::move(value);
    ValueLabel = GetText(CurveValueLabelText) + valueValue_;
}

void CCurveEditModel::RelabelTexts()
{
    // A text id wins, then a quantity; with neither set the name is the curve's own and stays as
    // it is.
    if (nameTextId_ != 0)
        CurveName = GetText(nameTextId_);
    else if (nameQuantity_ >= 0)
        CurveName = Optionen ? Optionen->GetQuantityText(nameQuantity_, 1) : LookupQuantityText(nameQuantity_, 1, 0);
    SetStepWidthValue(stepWidthValue_);
    SetValueValue(valueValue_);
}

void CCurveEditModel::SetStepWidthLabel()
{
    // Committed values are whole words, so a calculated width of 0.4 is raised to 1.
    StepWidth = std::max(StepWidth, 1.0);
    SetStepWidthValue(" " + TruncatedText(StepWidth));
    RefreshValueLabel();
}

// ---------------------------------------------------------------- set-up of the stepwise operations

bool CCurveEditModel::BeginStepwise(int upText, int downText)
{
    // Texts and buttons are set even when there is nothing to move; the return value tells the
    // caller whether to go on with limits and step width.
    UpText = upText;
    DownText = downText;
    UpEnabled = DownEnabled = true;
    return !Points.empty() && !Selected.empty() && SelectedCurvePoint >= 0;
}

void CCurveEditModel::SetUpMoveY()
{
    const int n = static_cast<int>(Points.size());
    const int s = static_cast<int>(Selected.size());
    const int f = SelectedCurvePoint;
    if (!BeginStepwise(5844, 5845))
        return;
    // The neighbours just outside the selection bound the move; where there is none, the curve's
    // own end stands in.
    const double after = Points[static_cast<size_t>(std::min(n - 1, f + s))].Y;
    const double before = Points[static_cast<size_t>(std::max(0, f - 1))].Y;
    // On a falling curve the point before the selection is the higher one: neighbours at 3000 and
    // 1000 give 3000 as the upper limit.
    LimitHigh = TableReversed() ? before : after;
    LimitLow = TableReversed() ? after : before;
    // Several points get a line along each limit, a single point two marks above and below it.
    if (s >= 2) {
        HelpA = {{Selected.front().X, LimitHigh}, {Selected.back().X, LimitHigh}};
        HelpB = {{Selected.front().X, LimitLow}, {Selected.back().X, LimitLow}};
    } else {
        HelpPoints = {{Selected.front().X, LimitHigh}, {Selected.front().X, LimitLow}};
    }
    // Larger selections move in finer steps: two or three points divide by 1, four by 2, six by 3.
    StepWidth = WholeDistance(LimitHigh, LimitLow)
                / (std::max(1, s / 2) * Steps());
    SetStepWidthLabel();
}

void CCurveEditModel::SetUpMoveX()
{
    const int n = static_cast<int>(Points.size());
    const int s = static_cast<int>(Selected.size());
    const int f = SelectedCurvePoint;
    if (!BeginStepwise(5841, 5838))
        return;
    // At the ends a point may go up to the largest and down to the smallest
    // word value, exclusive.
    if (f + s == n) {
        LimitHigh = WordTop;
    } else {
        // The limits are the neighbours' X values and Step refuses to reach them, which keeps the
        // points sorted by X.
        LimitHigh = Points[static_cast<size_t>(std::min(n - 1, f + s))].X;
        HelpA = {{LimitHigh, Selected.front().Y}, {LimitHigh, Selected.back().Y}};
    }
    if (f == 0) {
        LimitLow = 0.0;
    } else {
        LimitLow = Points[static_cast<size_t>(f - 1)].X;
        HelpB = {{LimitLow, Selected.front().Y}, {LimitLow, Selected.back().Y}};
    }
    // The wider of the free gaps on both sides sets the step width, so a tight side does not make
    // the steps needlessly small.
    const double gap = std::max(WholeDistance(Selected.front().X, LimitLow),
                                WholeDistance(Selected.back().X, LimitHigh));
    StepWidth = gap / Steps();
    // With less than 1 free on both sides, the width comes from a fifth of the curve's whole X
    // span.
    if (StepWidth == 0)
        StepWidth = WholeDistance(Points.front().X, Points.back().X) / (5 * Steps());
    SetStepWidthLabel();
}

void CCurveEditModel::SetUpTurn(int item)
{
    const int n = static_cast<int>(Points.size());
    const int s = static_cast<int>(Selected.size());
    const int f = SelectedCurvePoint;
    if (!BeginStepwise(5847, 5846))
        return;
    const CurvePoint first = Selected.front();
    const CurvePoint last = Selected.back();
    if (HelpA.empty())
        HelpA = {first, last};
    // A selection touching an end of the curve turns about that end, whichever turn item was
    // chosen, because the end keeps its primary value.
    if (f == 0) {
        PivotX = first.X;
        PivotY = first.Y;
        // The whole curve turns about the middle between its second and last but one points, as
        // both ends stay fixed. Below four points the first point remains the pivot.
        if (s == n && n >= 4) {
            const CurvePoint& a = Points[1];
            const CurvePoint& b = Points[static_cast<size_t>(n - 2)];
            PivotX = FiniteMidpoint(a.X, b.X);
            PivotY = FiniteMidpoint(a.Y, b.Y);
            HelpA.push_back(a);
            HelpA.push_back(b);
        }
    } else if (f + s == n) {
        PivotX = last.X;
        PivotY = last.Y;
    } else if (item == CurveOp::TurnRight) {
        PivotX = last.X;
        PivotY = last.Y;
    } else if (item == CurveOp::TurnLeft) {
        PivotX = first.X;
        PivotY = first.Y;
    } else {
        // The middle turn uses half the distance, with the sign of the slope: Y values of 100 and
        // 300 as well as 300 and 100 give a pivot at 200.
        const double dy = WholeDistance(first.Y, last.Y) * 0.5;
        PivotX = first.X + WholeDistance(first.X, last.X) * 0.5;
        PivotY = first.Y - last.Y > 0 ? first.Y - dy : first.Y + dy;
        HelpPoints = {{PivotX, PivotY}};
    }
    const double a = Points[static_cast<size_t>(std::min(n - 1, f + s + 1))].Y;
    const double b = Points[static_cast<size_t>(std::max(0, f - 1))].Y;
    // Sorted by size, so Step needs no separate case for falling curves.
    LimitHigh = std::max(a, b);
    LimitLow = std::min(a, b);
    StepWidth = WholeDistance(first.Y, last.Y) / Steps();
    if (StepWidth == 0)
        StepWidth = WholeDistance(Points.front().Y, Points.back().Y) / (5 * Steps());
    SetStepWidthLabel();
}

// ---------------------------------------------------------------- one step

void CCurveEditModel::Step(CurveSender sender)
{
    // Both buttons come back before each step; one that hit its limit works again after a move the
    // other way.
    UndoEnabled = UpEnabled = DownEnabled = true;
    const int n = static_cast<int>(Points.size());
    const int f = SelectedCurvePoint;
    const int s = static_cast<int>(Selected.size());
    if (f < 0 || s == 0 || f + s > n || !IsStepwiseCurveOp(Pending))
        return;
    const bool up = sender == CurveSender::UpButton;
    const bool chart = sender == CurveSender::Chart;
    // The new values go into a copy: a refused step leaves every point.
    std::vector<CurvePoint> moved = Selected;
    bool refused = false;
    bool refusedUp = false;
    const double turnSpan = WholeDistance(Selected.front().Y, Selected.back().Y);
    for (int i = 0; i < s && !refused; ++i) {
        CurvePoint& p = moved[static_cast<size_t>(i)];
        // The curve's own ends skip the Y checks, since their primary value is put back when the
        // step is applied.
        const bool inner = f + i != 0 && f + i != n - 1;
        if (Pending == CurveOp::MoveY) {
            const double y = chart ? p.Y + DragDy : up ? p.Y + StepWidth : p.Y - StepWidth;
            if (inner && y >= LimitHigh) {
                refused = refusedUp = true;
            } else if (inner && y <= LimitLow) {
                refused = true;
            } else {
                p.Y = y;
            }
        } else if (Pending == CurveOp::MoveX) {
            // For MoveX the up button means left, so it subtracts. Meeting the lower limit
            // therefore disables Up, meeting the upper one Down.
            const double x = chart ? p.X + DragDx : up ? p.X - StepWidth : p.X + StepWidth;
            if (x >= LimitHigh) {
                refused = true; // "to the right" met its limit
            } else if (x <= LimitLow) {
                refused = refusedUp = true;
            } else {
                p.X = x;
            }
        } else {
            // Turning needs a first and a last point that differ in their
            // primary values; a selection without a span cannot be turned.
            if (turnSpan == 0) {
                refused = true;
                refusedUp = up;
                break;
            }
            // The shift grows with the distance from the pivot: 500 away, with a step width of 10
            // and a span of 200, gives 25.
            double delta = WholeDistance(p.X, PivotX) * StepWidth / turnSpan;
            if (p.X < PivotX)
                delta = -delta;
            else if (p.X == PivotX)
                delta = 0;
            // Points left of the pivot move the opposite way, and a falling curve flips the sign
            // once more, so up makes the curve steeper in both directions.
            if (Selected.front().Y - Selected.back().Y > 0)
                delta = -delta;
            if (up) {
                const double y = p.Y + delta;
                // Steepening drives points away from the pivot, so those above it are checked
                // against the upper limit and those below against the lower one.
                if (inner && ((p.Y >= PivotY && y >= LimitHigh) || (p.Y < PivotY && y <= LimitLow)))
                    refused = refusedUp = true;
                else
                    p.Y = y;
            } else {
                const double y = p.Y - delta;
                if (inner) {
                    // Flattening draws the points together. The new value is held against each
                    // earlier selected point and must stay at least 1 away on its side: 200 before
                    // and 200.4 now is refused on a rising curve.
                    for (int k = 1; k <= i && !refused; ++k) {
                        const double before = moved[static_cast<size_t>(k - 1)].Y;
                        const double present = moved[static_cast<size_t>(k)].Y;
                        if (before - present > 0 ? before - y < 1 : y - before < 1)
                            refused = true;
                    }
                }
                if (!refused)
                    p.Y = y;
            }
        }
    }
    if (refused) {
        // A refused drag leaves the buttons usable, as a smaller step may still fit.
        if (!chart) {
            if (refusedUp)
                UpEnabled = false;
            else
                DownEnabled = false;
        }
        return;
    }
    // Reached when every selected point was accepted, so points, selection and table change
    // together or not at all.
    for (int i = 0; i < s; ++i) {
        const size_t k = static_cast<size_t>(f + i);
        CurvePoint& sel = Selected[static_cast<size_t>(i)];
        sel = moved[static_cast<size_t>(i)];
        const int row = RowOfSeriesIndex(f + i);
        // A point without a matching row is moved all the same; its missing cells are skipped.
        CurveTableRow* cells = row >= 1 && row <= static_cast<int>(Rows.size()) ? &Rows[static_cast<size_t>(row - 1)]
                                                                               : nullptr;
        const bool inner = f + i != 0 && f + i != n - 1;
        if (inner) {
            Points[k].Y = sel.Y;
            if (cells)
                TruncFits(sel.Y, cells->Primary); // beyond a whole number: the cell keeps its last
        } else {
            // The copy is corrected as well, otherwise the value label would show a primary value
            // the curve does not have.
            sel.Y = Points[k].Y; // end points keep their primary value
        }
        Points[k].X = sel.X;
        if (cells)
            TruncFits(sel.X, cells->Secondary);
    }
}

// ---------------------------------------------------------------- commit

bool CCurveEditModel::Commit()
{
    // Has to be read before the rows are replaced, since it is derived from them.
    const bool reversed = TableReversed();
    const int n = static_cast<int>(Points.size());
    Rows.assign(static_cast<size_t>(n), CurveTableRow{});
    for (int r = 1; r <= n; ++r) {
        const CurvePoint& p = Points[static_cast<size_t>(reversed ? n - r : r - 1)];
        // The rows take rounded, clamped words, while Points keep their exact values.
        Rows[static_cast<size_t>(r - 1)] = {r, CommittedCurveWord(p.Y), CommittedCurveWord(p.X)};
    }
    if (curveInFocus_ >= 1 && set_) {
        CCalibrationCurve* curve = ShownCurve();
        if (curve) {
            curve->PrimaryValues.clear();
            curve->SecondaryValues.clear();
            for (const CurveTableRow& row : Rows) {
                curve->PrimaryValues.push_back(static_cast<int>(row.Primary));
                curve->SecondaryValues.push_back(static_cast<int>(row.Secondary));
            }
            curve->PointCount = n;
        }
    } else if (paraSet_ && Rows.size() >= 2) {
        // The first row holds the low value and the second the high one, the order in which
        // ShowRange and Undo fill them.
        StoreMeasuringRange(*paraSet_, static_cast<uint32_t>(Rows[0].Secondary),
                            static_cast<uint32_t>(Rows[1].Secondary));
    }
    MarkSetChanged();
    return true;
}

void CCurveEditModel::MarkSetChanged()
{
    // State and offsets belong to the calibration set; a change of the measuring range goes past
    // them and just reaches the write buttons.
    if (curveInFocus_ >= 1 && set_) {
        set_->State = 2;
        set_->UpdateOffsets();
        if (paraSet_)
            paraSet_->Modified = true;
    }
    // The argument is false for a parameter set loaded from a file and true otherwise, also when
    // there is none.
    host_->EnableWriteButtons(!paraSet_ || !paraSet_->FromFile);
}

// ---------------------------------------------------------------- the operations that act at once

void CCurveEditModel::ExportToClipboard()
{
    const int n = static_cast<int>(Points.size());
    if (n == 0)
        return;
    // Lines are written by rising primary value, the order ImportFromClipboard expects.
    const bool ascending = Points.back().Y >= Points.front().Y;
    auto number = [](double v) { return TruncatedText(std::round(v)); };
    std::string text = "prim.\tsek.\r\n";
    for (int j = 0; j < n; ++j) {
        const int i = ascending ? j : n - 1 - j;
        const CurvePoint& p = Points[static_cast<size_t>(i)];
        // The ends are marked as fixed and are then no plain numbers. MenuState offers no import
        // for text holding such lines or the heading, so just the inner lines can go back in.
        if (i == 0 || i == n - 1)
            text += "(fix:" + number(p.Y) + ")\t(fix:" + number(p.X) + ")\r\n";
        else
            text += number(p.Y) + "\t" + number(p.X) + "\r\n";
    }
    host_->SetClipboardText(text);
}

void CCurveEditModel::ImportFromClipboard()
{
    int fields = 0;
    int count = 0;
    const int n = static_cast<int>(Points.size());
    const int f = SelectedCurvePoint;
    if (!ParseImportCaption(ImportCaption, fields, count) || f < 1 || n == 0)
        return;
    const auto lines = CurveClipboardLines(host_->ClipboardText());
    const bool falling = Points.back().Y < Points.front().Y;
    // The clipboard is read anew and may differ from what the menu saw, so the count is limited
    // again by its lines and by the selection.
    count = std::min({count, static_cast<int>(lines.size()), static_cast<int>(Selected.size())});
    for (int j = 0; j < count; ++j) {
        // On a falling curve the smallest primary value has the largest index: from point 2 with
        // three lines, the first goes to point 4 and the last to point 2.
        const int i = falling ? f + count - 1 - j : f + j;
        // The two ends of the curve keep their values even if the selection reaches them.
        if (i <= 0 || i >= n - 1)
            continue;
        const auto& line = lines[static_cast<size_t>(j)];
        CurvePoint& p = Points[static_cast<size_t>(i)];
        int a = 0;
        int b = 0;
        if (fields == 1) {
            // One column replaces the secondary value and leaves the primary one; a field that is
            // no number leaves its point unchanged.
            if (!line.empty() && TryStrToInt(line[0], a))
                p.X = a;
        } else if (line.size() >= 2 && TryStrToInt(line[0], a) && TryStrToInt(line[1], b)) {
            p.Y = a;
            p.X = b;
        }
    }
}

bool CCurveEditModel::ConvertDryWet()
{
    CCalibrationCurve* curve = ShownCurve();
    const DryWetCode* code = curve ? FindDryWetCode(QuantityCodeOf(curve->LanguageWord)) : nullptr;
    const int n = static_cast<int>(Points.size());
    bool ok = code != nullptr;
    std::vector<CurvePoint> converted = Points;
    // Works on a copy and leaves out both ends. The first value that cannot be converted stops the
    // loop, so no half-converted curve reaches Points.
    for (int i = 1; ok && i < n - 1; ++i) {
        const double x = converted[static_cast<size_t>(i)].X;
        const double k = code->Factor;
        // A wet-base value is a fraction below 1; at or above it there is no
        // dry-base value. The table converts its cells the same way.
        if (x == 0 || !OtherBaseShare(x, k, code->FromDry, converted[static_cast<size_t>(i)].X)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        // On failure the curve goes back to Original, which also drops changes committed since it
        // was first shown.
        host_->ShowError(GetText(CurveConversionFailedText), GetText(CurveErrorCaptionText));
        Undo();
        return false;
    }
    Points = std::move(converted);
    // Replaces bits 2 to 9 and keeps the others: going from code 48 to 49 turns 1216 into 1220.
    curve->LanguageWord = (curve->LanguageWord & ~(0xFF << 2)) | (code->Converted << 2);
    return true;
}

void CCurveEditModel::Convert12To16()
{
    const int n = static_cast<int>(Points.size());
    if (n < 2)
        return;
    CurvePoint& p0 = Points.front();
    CurvePoint& pn = Points.back();
    // Compared and scaled as whole reals: a point beyond a word scales as
    // any other, without passing through an integer.
    const bool to16 = std::trunc(std::max(p0.Y, pn.Y)) <= 4096;
    const double top = to16 ? WordTop : 4095.0;
    const bool yFalls = std::trunc(p0.Y) >= std::trunc(pn.Y);
    const bool xFalls = std::trunc(p0.X) >= std::trunc(pn.X);
    // The ends are set to exact values instead of scaled, because 4095 times 16 is 65520 and would
    // miss the full scale of 65535.
    p0.Y = yFalls ? top : 0;
    pn.Y = yFalls ? 0 : top;
    p0.X = xFalls ? top : 0;
    pn.X = xFalls ? 0 : top;
    const bool rising = pn.Y > p0.Y;
    for (int i = 1; i < n - 1; ++i) {
        CurvePoint& p = Points[static_cast<size_t>(i)];
        if (to16) {
            p.Y = std::trunc(p.Y) * 16;
            p.X = std::trunc(p.X) * 16;
        } else {
            // Dividing can make neighbours equal: 1600 and 1605 both become 100. The checks below
            // then shift the later one by 1, to 101 when rising or 99 when falling, so the primary
            // values stay distinct.
            p.Y = std::floor(std::trunc(p.Y) / 16);
            p.X = std::floor(std::trunc(p.X) / 16);
            const double previous = Points[static_cast<size_t>(i - 1)].Y;
            if (rising && p.Y <= previous)
                p.Y = previous + 1;
            else if (!rising && p.Y >= previous)
                p.Y = previous - 1;
        }
    }
    // Every point has changed, so the selected copies are out of date.
    Selected.clear();
}

void CCurveEditModel::AddPoint(bool right)
{
    const int n = static_cast<int>(Points.size());
    const int f = SelectedCurvePoint;
    const int g = right ? f + 1 : f - 1;
    // Needs a neighbour on the chosen side, so nothing is added left of the first point or right
    // of the last.
    if (f < 0 || f >= n || g < 0 || g >= n)
        return;
    const CurvePoint a = Points[static_cast<size_t>(f)];
    const CurvePoint b = Points[static_cast<size_t>(g)];
    // The new point lies halfway: (100, 200) and (300, 600) give (200, 400). Sorting by X puts it
    // between the two.
    InsertByX({FiniteMidpoint(a.X, b.X), FiniteMidpoint(a.Y, b.Y), CurvePointKind::Range});
    Selected.clear();
}

void CCurveEditModel::PreviewDelete()
{
    const int n = static_cast<int>(Points.size());
    const int f = SelectedCurvePoint;
    const int s = static_cast<int>(Selected.size());
    HelpA.clear();
    const int end = EndPointIndex();
    // Collects the points that will remain. The first point and the end point stay even if they
    // are selected.
    for (int i = 0; i < n; ++i)
        if (i == 0 || i == end || i < f || i > f + s - 1)
            HelpA.push_back(Points[static_cast<size_t>(i)]);
    DeletePreview = true;
    // Draws the preview now, before ConfirmDelete puts its question.
    host_->Refresh();
}

bool CCurveEditModel::ConfirmDelete()
{
    const bool yes = host_->AskDeletePoints();
    if (yes) {
        Points.clear();
        // HelpA from PreviewDelete becomes the new curve, so nothing may clear or refill it
        // between the two calls.
        for (CurvePoint p : HelpA) {
            p.Kind = CurvePointKind::Range;
            Points.push_back(p);
        }
        // The indices and rows of the old selection no longer match the shortened curve.
        ClearSelection();
        HelpB.clear();
        HelpPoints.clear();
    }
    // Cleared for either answer; after a "no" Points are still untouched and just the preview
    // goes.
    HelpA.clear();
    DeletePreview = false;
    return yes;
}
