#pragma once
// The editing state of the curve page without its widgets: the working curve
// (the chart's curve series, points by rising secondary value X with their
// primary value Y), the curve as it was shown (the undo state), the point
// table (rows by rising primary value), the selection, the pending change
// operation with its step controls, and the commit into the calibration set
// or, for the measuring-range curve, into the parameter set.
//
// The page draws what this model holds and passes every click on to it; what
// needs the user or the desktop (the question before points are removed, the
// error message, the clipboard, the tree) goes through CurveEditHost.
#include <cstdint>
#include <string>
#include <vector>

class CCalibrationCurve;
class CCalibrationSet;
class CParaSet;

// What a point is drawn as in the working curve.
enum class CurvePointKind { Curve, Range };

struct CurvePoint {
    double X = 0; // secondary value
    double Y = 0; // primary value
    CurvePointKind Kind = CurvePointKind::Curve;
};

// One row of the point table: its number and the two values as shown.
struct CurveTableRow {
    long long Number = 0;
    long long Primary = 0;
    long long Secondary = 0;
};

// Who asks the curve editor for a change.
enum class CurveSender {
    NoSender,   // return to idle without a commit
    OkButton,   // commit the pending operation, or return to idle
    StepLess,   // step range "less"
    StepMore,   // step range "more"
    TrackBar,   // the step track bar moved
    UpButton,   // one step up / left / steeper
    DownButton, // one step down / right / flatter
    Chart,      // one step by the last mouse drag
    MenuItem,   // an item of the change menu, given by its text id
};

// Text ids of the change operations (the items of the change menu).
namespace CurveOp {
inline constexpr int Idle = 5852;
inline constexpr int MoveY = 5835;
inline constexpr int MoveX = 5836;
inline constexpr int Turn = 5837;
inline constexpr int TurnLeft = 6206;
inline constexpr int TurnMiddle = 6207;
inline constexpr int TurnRight = 6208;
inline constexpr int AddLeft = 5839;
inline constexpr int AddRight = 5840;
inline constexpr int Delete = 5842;
inline constexpr int Bits12To16 = 5843;
inline constexpr int DryWet = 5894;
inline constexpr int Import = 5896;
inline constexpr int Export = 5897;
} // namespace CurveOp

// Which items of the change menu are enabled for the selection.
struct CurveMenuState {
    bool WetDry = false, Bits12To16 = false, MoveY = false, Turn = false, MoveX = false;
    bool AddRight = false, AddLeft = false, Delete = false, Import = false, Export = false;
    // The import item's caption: its text, followed by what the clipboard holds.
    std::string ImportCaption;
};

// Which items of the change menu the user's level shows.
struct CurveMenuVisibility {
    bool WetDry = false, Bits12To16 = false, MoveY = false, Turn = false, MoveX = false;
    bool AddRight = false, AddLeft = false, Delete = false, Import = false, Export = false;
};
CurveMenuVisibility CurveMenuItemsShown(int userLevel, bool curveShown);

class CurveEditHost {
public:
    virtual ~CurveEditHost() = default;
    // The question before points are removed; true for Yes.
    virtual bool AskDeletePoints() { return false; }
    // A message box with an OK button.
    virtual void ShowError(const std::string& /*text*/, const std::string& /*caption*/) {}
    virtual std::string ClipboardText() { return {}; }
    virtual void SetClipboardText(const std::string& /*text*/) {}
    // After a dry/wet conversion the curve nodes show the new quantity.
    virtual void RebuildCalibrationNode() {}
    // A commit enables the write buttons (into the device only for a set
    // that does not come from a file).
    virtual void EnableWriteButtons(bool /*device*/) {}
    // The model's state changed: redraw.
    virtual void Refresh() {}
};

class CCurveEditModel {
public:
    // The largest value a 16-bit curve word holds.
    static constexpr double WordTop = 65535.0;

    explicit CCurveEditModel(CurveEditHost* host = nullptr);

    // --- showing
    // Shows the set's curve curveInFocus (from 1), the measuring range of
    // paraSet (0) or nothing (negative). paraSet may be null for a set shown
    // on its own (then the range is 0 .. 4095 and level 3 is assumed).
    void Show(CCalibrationSet* set, CParaSet* paraSet, int curveInFocus);
    // Puts the curve as shown back into the table, the working curve and the
    // curve object (its points and its secondary quantity); returns to idle.
    void Undo();

    // --- selection
    // Data rows top .. bottom (from 1) of the table.
    void SelectRows(int top, int bottom);
    void SelectAll();
    void ClearSelection();
    // A click on point index of the working curve (resets a pending change).
    void ClickPoint(int index);
    // A press on selected point k: returns where the drag starts (always).
    void ClickSelectedPoint(int k);
    // The end of a drag on the chart: the distance in axis units.
    void ApplyDrag(int dx, int dy);
    // The series index of a data row and the data row of a series index,
    // decided on the table as it is now.
    int SeriesIndexOfRow(int row) const;
    int RowOfSeriesIndex(int index) const;
    bool TableReversed() const;
    // Selected data rows (top, bottom), both 0 when none.
    int SelectionTopRow() const;
    int SelectionBottomRow() const;

    // The change menu's enabled items for the present selection and the
    // clipboard's text; keeps the import caption for the import.
    CurveMenuState MenuState(const std::string& clipboard);

    // --- changing
    void Change(CurveSender sender, int itemTag = 0);
    // Steps per step-range setting: 5 x (maximum - position + 1).
    int Steps() const { return 5 * (TrackMax - TrackPosition + 1); }
    void SetTrackPosition(int position);

    // --- state (read by the page)
    std::vector<CurvePoint> Points;   // working curve, by rising X
    std::vector<CurvePoint> Original; // the curve as shown
    std::vector<CurveTableRow> Rows;  // the table's data rows
    std::vector<CurvePoint> Selected; // copies of the selected points
    std::vector<CurvePoint> HelpA, HelpB, HelpPoints;
    // The preview of a removal draws HelpA as a solid yellow line and hides
    // the curve and the selection.
    bool DeletePreview = false;
    int SelectedCurvePoint = -1;
    int Pending = CurveOp::Idle;
    int TrackMax = 9;
    int TrackPosition = 5;
    double StepWidth = 1.0;
    double LimitHigh = 0, LimitLow = 0;
    double PivotX = 0, PivotY = 0;
    bool UpEnabled = false, DownEnabled = false, OkEnabled = false, UndoEnabled = false;
    bool TreeEnabled = true;
    int UpText = 5844, DownText = 5845;
    std::string StepWidthLabel;
    std::string ValueLabel;
    std::string CurveName;
    // Composes the three texts above again in the current language, for
    // what they show now (after a language switch).
    void RelabelTexts();
    // The import item's caption as the last menu check left it.
    std::string ImportCaption;
    int DragDx = 0, DragDy = 0;

    CCalibrationSet* Set() const { return set_; }
    CParaSet* ParaSet() const { return paraSet_; }
    int CurveInFocus() const { return curveInFocus_; }
    // The shown curve object; null for the measuring range or none.
    CCalibrationCurve* ShownCurve() const;
    uint32_t RangeLow() const;
    uint32_t RangeHigh() const;
    // The index of the curve's end point in Points: the last point not
    // beyond the full scale of the raw values. Points after it lie off the
    // curve (a curve written so elsewhere) and may be deleted as inner
    // points may; the first point and the end point stay.
    int EndPointIndex() const;

private:
    void ShowRange();
    void ReturnToIdle(bool rebuildNode);
    void ClearHelp();
    void RefreshValueLabel();
    void SetStepWidthLabel();
    // The up and down buttons' texts, both enabled; false when there is no
    // selection to set up.
    bool BeginStepwise(int upText, int downText);
    void SetUpMoveY();
    void SetUpMoveX();
    void SetUpTurn(int item);
    void Step(CurveSender sender);
    bool Commit();
    // The set holds a change not yet written or saved: its calibration set
    // is marked changed (a curve shown) and the write buttons light.
    void MarkSetChanged();
    void ExportToClipboard();
    void ImportFromClipboard();
    bool ConvertDryWet();
    void Convert12To16();
    void AddPoint(bool right);
    void PreviewDelete();
    bool ConfirmDelete();
    int InsertByX(CurvePoint point);
    void RebuildSelection(int top, int bottom);

    CurveEditHost* host_;
    CurveEditHost noHost_;
    // The shown curve's language word as it was shown (its secondary
    // quantity), which Undo puts back with the points.
    int originalLanguageWord_ = 0;
    // Set while the branch is rebuilt after a commit: the curve shown again
    // then is the one being edited, and the way back to the curve as it was
    // first shown stays.
    bool reshowing_ = false;
    CCalibrationSet* set_ = nullptr;
    CParaSet* paraSet_ = nullptr;
    int curveInFocus_ = -1;
    int selectionTop_ = 0, selectionBottom_ = 0;
    // What the texts are made of: the name's text id (0: the curve's own
    // name or a quantity's), the quantity, and the values behind the labels.
    int nameTextId_ = 5849;
    int nameQuantity_ = -1;
    std::string stepWidthValue_ = " ???";
    std::string valueValue_ = " ???";
    void SetStepWidthValue(std::string value);
    void SetValueValue(std::string value);
};

// The import caption's numbers: N fields per line and M lines; false when
// the caption carries none.
bool ParseImportCaption(const std::string& caption, int& fields, int& lines);
// The clipboard lines the import check looks at, split at tabs.
std::vector<std::vector<std::string>> CurveClipboardLines(const std::string& text);
