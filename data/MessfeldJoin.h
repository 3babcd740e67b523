#pragma once
// Joining several measurement fields of one project file into one new field.
//
// The fields are placed on a placement image, 3 pixels per cell: the first
// field checked is the base, and every other field checked must have the
// base's layer count, quantities and grid steps (or the steps swapped, then
// it starts turned by 90 degrees). Each cell of the joined field is the mean
// of the defined values that the placed fields have at that spot.
//
// CMessfeldJoin is the whole state of the join dialog without its window:
// the entries of the field list, the placed items, the selection, the drag
// and the result box. The dialog (data/JoinMessfeldForm.h) forwards its
// events here and draws what this holds.
#include "data/Messfeld.h"

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

// Pixels per cell on the placement image.
constexpr int JoinCellPixels = 3;

// Text ids of the join dialog.
enum JoinText {
    TXT_JOIN_CAPTION = 6100,
    TXT_JOIN_HINT_START = 6101,
    TXT_JOIN_HINT_PLACE = 6102,
    TXT_JOIN_EXTENT = 6103,
    TXT_JOIN_FIELDS = 6104,
    TXT_JOIN_PREVIEW = 6105,
    TXT_JOIN_CREATE = 6106,
    TXT_JOIN_BASE = 6107,
    TXT_JOIN_UNFIT_TITLE = 6108,
    TXT_JOIN_UNFIT = 6109,
    TXT_JOIN_LAYER_COUNT = 6110,
    TXT_JOIN_STEP_X = 6111,
    TXT_JOIN_STEP_Y = 6112,
    TXT_JOIN_QUANTITY = 6113,
    TXT_JOIN_EQUAL_ONLY = 6114,
    TXT_JOIN_TURN = 6115,
    TXT_JOIN_NAME_PROPOSAL = 6116,
    TXT_JOIN_NAME_PROMPT = 6117,
    TXT_JOIN_NAME_RULE = 6118,
    TXT_JOIN_ORIGIN = 6119,
    TXT_JOIN_UPPER_LEFT = 6120,
    TXT_JOIN_UPPER_RIGHT = 6121,
    TXT_JOIN_LOWER_LEFT = 6122,
    TXT_JOIN_LOWER_RIGHT = 6123,
    TXT_JOIN_UNEVEN_X = 6124,
    TXT_JOIN_UNEVEN_Y = 6125,
    TXT_JOIN_REFUSED = 6126,
    TXT_JOIN_PROJECT_FILE = 1051,
    TXT_JOIN_ABORT = 1004,
    TXT_JOIN_CONTINUE = 1034,
};

// Origin corner of the joined field; the value is the field's Flags.
enum JoinCorner { JOIN_UPPER_LEFT = 0, JOIN_UPPER_RIGHT = 1, JOIN_LOWER_LEFT = 2, JOIN_LOWER_RIGHT = 3 };

// Grid step of a ruler: the distance between its first two entries; 0 when
// it has fewer than two entries or either of them is not set.
int JoinRulerStep(const std::vector<int>& ruler);
// True when the ruler can carry a join: at least two entries, none unset,
// and every entry the same non-zero step on from the one before.
bool JoinRulerEven(const std::vector<int>& ruler);

// A length of mm millimetres in the length unit (the setting dimfactor100mym:
// 10 millimetre, 100 centimetre, 254 inch, 10000 metre), formatted "0.###".
std::string JoinLength(double mm, int lengthUnit);
// The suffix of the length unit ("mm", "cm", the inch unit text, "m").
std::string JoinUnitSuffix(int lengthUnit);
// The length unit itself, any other value read as centimetre.
int JoinLengthUnit(int lengthUnit);

// A name a joined field may bear: not empty and without '|'.
bool JoinNameValid(const std::string& name);

// One placed field.
class MFJoinItem {
public:
    // Takes the field (owned by the project file) at 0, 0, turned by 90
    // degrees when its X step is not the base's.
    void Setup(CMessfeld* field, int baseStepX);

    // Size on the image as displayed (turned by 90 or 270: width and height
    // swap).
    int DisplayedWidth() const;
    int DisplayedHeight() const;
    int DisplayedColumns() const { return DisplayedWidth() / JoinCellPixels; }
    int DisplayedRows() const { return DisplayedHeight() / JoinCellPixels; }
    // The point lies on the displayed rectangle, edges included.
    bool Hit(int x, int y) const;

    // Next angle: 0, 90, 180, 270, 0 ... in steps of 90, or in steps of 180.
    void Turn();

    // Displayed cell of source cell (c, r) by the field's orientation flags
    // and the rotation, and back.
    void DisplayedCell(int c, int r, int& dc, int& dr) const;
    void SourceCell(int dc, int dr, int& c, int& r) const;
    // The source field's layer value under pixel (x, y) of the image; false
    // (value MF_NO_VALUE) outside the displayed rectangle (right and bottom
    // edges excluded) or where the layer has no such cell.
    bool SourceValue(int x, int y, int layer, double& value) const;

    // Draws the part of the item at (X, Y) that lies in area (image pixels;
    // the rest of the canvas is left alone): its outline, a dot for every
    // cell with a value in any layer and a circle on the cell of source cell
    // (0, 0); highlighted on the colour brush with a red frame, otherwise
    // transparent between the dots.
    void Draw(QPainter& canvas, const QRect& area, const QColor& brush, bool highlighted);

    // The field's own picture, read from its layers once: one pixel per
    // source cell (column c, row r at pixel c, r), opaque where any layer
    // holds a value. Each drawing takes the cells in view from it; a turn
    // only changes which of its pixels a displayed cell takes.
    QImage Picture;
    // Turned since the item was last drawn.
    bool Changed = false;
    CMessfeld* Field = nullptr;
    int X = 0;
    int Y = 0;
    int PixelWidth = 0;
    int PixelHeight = 0;
    int Rotation = 0;
    int TurnStep = 90;

private:
    // Columns and rows of the source field (its ruler sizes) and its
    // orientation flags (bit 0 columns reversed, bit 1 rows reversed).
    int SourceColumns() const { return PixelWidth / JoinCellPixels; }
    int SourceRows() const { return PixelHeight / JoinCellPixels; }
    unsigned Orientation() const;
    void ReadPicture();
    // The item's pixels within part, which lies on it.
    void DrawPart(QPainter& canvas, const QRect& part, const QColor& brush, bool highlighted);
};

// A pair of corners of two items and their distance in pixels. Corners of
// the displayed rectangle: 0 upper right, 1 upper left, 2 lower right,
// 3 lower left.
struct JoinCornerPair {
    double Distance = 0;
    int PreviousCorner = 0;
    int SelectedCorner = 0;
};
// Pixel position of a corner of an item's displayed rectangle.
void JoinCornerPoint(const MFJoinItem& item, int corner, int& x, int& y);
// The 16 corner pairs of two items, nearest first.
std::array<JoinCornerPair, 16> JoinCornerPairs(const MFJoinItem& previous, const MFJoinItem& selected);

// A message for the user: the prompt box's title and text.
struct JoinMessage {
    std::string Title;
    std::string Text;
};

// What UpdateResultSize changed on the image, for the view to follow.
struct JoinImageChange {
    bool Resized = false;      // the image has a new size
    bool ScrollToRight = false; // show its right end
    bool ScrollToBottom = false;
    bool ScrollToLeft = false;  // show its left edge (items moved right)
    bool ScrollToTop = false;
};

class CMessfeldJoin {
public:
    // One line of the field list: its field, and its item while checked.
    struct Entry {
        CMessfeld* Field = nullptr;
        std::unique_ptr<MFJoinItem> Item;
        std::string Text;
    };

    // The fields to choose from, in file order (not owned), on an image of
    // the given size.
    CMessfeldJoin(const std::vector<CMessfeld*>& fields, int imageWidth, int imageHeight);
    ~CMessfeldJoin();
    CMessfeldJoin(const CMessfeldJoin&) = delete;
    CMessfeldJoin& operator=(const CMessfeldJoin&) = delete;

    // Checking entry index. Without a base the entry is the candidate: a
    // field whose rulers are not evenly spaced is refused and leaves the
    // list; otherwise it becomes the base, centred on the image, and every
    // entry that does not fit it leaves the list. With a base the entry gets
    // an item at 0, 0, which becomes the selected one. Returns the messages
    // to show, in order.
    std::vector<JoinMessage> Check(int index);
    // Unchecking entry index: the base stays checked (false); another entry
    // loses its item and the selection is cleared (true).
    bool Uncheck(int index);
    // Clicking entry index (-1 none): a checked entry's item becomes the
    // selected one, anything else clears the selection. Nothing before a base.
    void Select(int index);
    void ClearSelection();
    // Turns the selected item; false without one.
    bool TurnSelected();

    // The mouse on the image (left button). Down returns true when the view
    // changed; Move returns true when the selected item moved (whole cells
    // of 3 pixels, only at 3 pixels or more); Up ends the drag, a press
    // without a move steps to the next corner pair.
    bool MouseDown(int x, int y);
    bool MouseMove(int x, int y);
    void MouseUp();
    bool Dragging() const { return Held; }

    // The keyboard's road to the same: the selected item moves by whole
    // cells (false without one or while a drag runs); the next (or
    // previous) checked item in list order becomes the selected one (false
    // without any); the corner pair steps on, as after a press without a
    // move.
    bool MoveSelected(int columns, int rows);
    bool SelectNextChecked(bool backwards);
    void NextCornerPair();

    // The bounding box of the checked items into ResultLeft .. ResultBottom
    // (false when none is checked); the image grows to hold it, and items
    // left of or above 0 move right or down with every other item.
    bool UpdateResultSize(JoinImageChange* change = nullptr);
    int ResultColumns() const { return (ResultRight - ResultLeft) / JoinCellPixels; }
    int ResultRows() const { return (ResultBottom - ResultTop) / JoinCellPixels; }

    // The corner pairs of the previous and the selected item, rebuilt after
    // a press without a move (or when there are none yet); the pair at
    // CornerPairIndex.
    JoinCornerPair CurrentCornerPair();

    // The joined field (owned by the caller) over the result box with its
    // origin at corner; every cell the mean of the defined values of the
    // checked items there, MF_MARKED_NO_VALUE where only marked cells lie,
    // MF_NO_VALUE where nothing lies. progress, when given, is called with
    // the percentage done each time it changes. Null without a base, and
    // where the extent is beyond a ruler (ResultExtentFits).
    std::unique_ptr<CMessfeld> BuildResult(int corner, const std::function<void(int)>& progress = {});

    // Whether the joined field's width and height, in millimetres, are
    // positions a ruler holds; BuildResult makes no field where they are not.
    bool ResultExtentFits() const;
    // Why the joined field cannot be made at its present extent (text 6126,
    // its size and what a ruler holds, in the length unit); empty where it fits.
    std::string ExtentRefusal(int lengthUnit) const;

    // The name proposed for the joined field: text 6116 and "(WxH)".
    std::string ProposedName() const;

    // The checked items in list order.
    std::vector<MFJoinItem*> CheckedItems() const;

    std::vector<Entry> Entries;
    bool BaseChosen = false;
    MFJoinItem* BaseItem = nullptr;
    MFJoinItem* PreviousItem = nullptr;
    MFJoinItem* SelectedItem = nullptr;
    int SelectedIndex = -1;
    int DragX = -1;
    int DragY = -1;
    // The button is held since a press on the image: DragX and DragY follow
    // the dragged item and may take any value then.
    bool Held = false;
    bool PressedWithoutMove = true;
    int CornerPairIndex = 0;
    int BaseStepX = 0;
    int BaseStepY = 0;
    int ImageWidth = 0;
    int ImageHeight = 0;
    int ResultLeft = 0;
    int ResultTop = 0;
    int ResultRight = 0;
    int ResultBottom = 0;

private:
    std::vector<JoinMessage> ChooseBase(int index);
    // Reason text ids why field does not fit the base, in message order.
    std::vector<int> Misfits(const CMessfeld& field) const;
    void SelectItem(MFJoinItem* item, int index);
    void RemoveEntry(int index);

    std::array<JoinCornerPair, 16> cornerPairs_{};
    bool haveCornerPairs_ = false;
};
