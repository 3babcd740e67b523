#pragma once
// The 2D colour map of a measurement field: the grid of measuring points
// with the cells between them painted as colour bands, optionally with grid
// lines, rulers in the settings' length unit, the values at the points and a
// colour legend. It draws either on a picture control lying on a sheet, with
// four edit boxes around the map in which the user types the field's extent,
// or on any canvas within a rectangle (report pages, printers).
//
// On a picture control larger than what its parent shows (a large field's
// map in a scroll box), only the part in sight is drawn, and the part that
// comes into sight is drawn when the control moves or its parent grows:
// pixel for pixel the same region of the whole picture, which WholePicture
// draws.
//
// The creator owns the plot; the plot owns its edit boxes but not the field,
// the profile, the image, the sheet or the menu.
#include "views/OwnedChild.h"
#include "views/ViewObjects.h"

#include "data/FarbProfil.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <memory>

#include <string>
#include <cstddef>
#include <vector>

class CMessfeld;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QPainter;
class QWidget;

using PlotChangeCallback = bool (*)(int);

// Draw flags.
enum : int {
    kPlotKeepEdits = 1,       // do not write the field's extent into the edits
    kPlotHideEdits = 2,
    kPlotNoGrid = 4,
    kPlotNoRulers = 8,
    kPlotLegend = 0x10,
    kPlotKeepBackground = 0x20,
    kPlotValues = 0x40,
    kPlotPrinting = 0x8000,   // black grid, grey value texts on dark cells
};

// The length unit from the settings' dimfactor100mym (tenths of a millimetre
// per unit: 10 mm, 100 cm, 254 inch, 10000 m). A value other than these four
// (only a hand-edited settings file has one) is taken as cm, the default.
struct PlotLengthUnit {
    int Factor = 100;           // the dimfactor100mym taken
    double PerMillimetre = 0.1; // display units per millimetre
    std::string Text;           // unit text, "[cm]"
    std::string Format;         // number format of the unit
    int TickStep = 50;          // scale tick step in display units
};
PlotLengthUnit LengthUnitOf(int dimfactor100mym);
// The settings' length unit (cm without settings).
PlotLengthUnit CurrentLengthUnit();
// The refusal of a typed position that no ruler holds (RulerPosition): the
// typed text and the range, in display units of millimetresPerUnit written
// with format, in the interface's language.
std::string RulerRangeText(const std::string& typed, double millimetresPerUnit, const std::string& format);

// Scale tick values: the whole display values from trunc(first) toward
// trunc(last), the last excluded, that are multiples of step. With most
// above 0, a step that would give more ticks than most grows to a whole
// multiple of itself (2, 5, 10, 20, 50 ... times) that gives at most most.
std::vector<int> ScaleTickValues(double first, double last, int step, int most = 0);
// How many scale ticks an axis of the given length in pixels can show.
int ReadableTicks(int pixels);
// Of the ascending pixel positions, the indices of those that stand at least
// gap pixels from the one taken before and from the last: the first and the
// last always.
std::vector<std::size_t> PositionsApart(const std::vector<int>& positions, int gap);
// Colour of a value text on a cell of the given colour.
QColor ValueTextColour(int cellColour, bool printing);
// The colour value of a point with depth: the mean of its depth values that
// are neither marker, MF_UNDEF_INT when none.
double PointMeanValue(const std::vector<double>& depthValues);

class CMessfeld2DPlot : public CFieldView {
public:
    // Drawing on a picture control on a sheet. With both a report-source slot
    // and a report menu, a right click on the image opens the menu.
    CMessfeld2DPlot(QWidget* owner, QWidget* sheet, QLabel* image, CMessfeld* field, QWidget** reportSlot = nullptr,
                    QMenu* reportMenu = nullptr);
    // Drawing on a canvas (no image, no edits).
    CMessfeld2DPlot(QWidget* owner, QPainter* canvas, CMessfeld* field);
    // A plot on a sheet without a picture control yet; draws nothing.
    CMessfeld2DPlot(QWidget* sheet, CMessfeld* field);
    ~CMessfeld2DPlot() override;

    // Draws the field. A given callback replaces the stored one; without a
    // profile the field's own draws; without a target the whole image (or
    // the canvas's clip rectangle).
    void Draw(int flags, PlotChangeCallback callback = nullptr, CFarbProfil* profile = nullptr,
              const QRect* target = nullptr);
    // Between BeginParts and EndParts each Draw on the canvas draws a part
    // of one picture, the canvas clipped to it: the values at the points
    // are placed as for the whole picture, laid in stripes as the parts
    // reach them and kept for the parts after, so that the parts together
    // cost what the whole does.
    void BeginParts();
    void EndParts();

    // The whole picture of the last drawing on the picture control, as the
    // control shows it part by part (a null image before any drawing).
    QImage WholePicture();
    // The part of the picture control's picture that its pixmap holds.
    QRect PictureInHand() const { return piece_; }
    // A key of the picture the control shows: the same while it shows this
    // plot's last drawing, whichever parts of it were drawn since.
    long long ShownPictureKey() const;

    // The typed extent into the field's header dimensions and rulers; false,
    // and nothing written, where RulersStorable is false.
    bool StoreRulersToField();
    // Whether the four ends are an extent: numbers, none below 0 or beyond
    // what a ruler holds, the two ends of an axis at different millimetres.
    // The edits turn red by the same check. False with the reason for the
    // first end refused in StoreError.
    bool RulersStorable();
    // Hides the image and the edits.
    void HideControls();
    // The change handler of the four edits.
    void DimensionEditChange();
    // Right button: the plot becomes the report source and the report menu
    // opens (under a button sender, else at the screen point at).
    void ShowMenu(QObject* sender, int button, QPoint at = QPoint());

    int LayerIndex = -1;
    std::vector<int> ColumnPixels;
    std::vector<int> RowPixels;
    QWidget* OwnerForm = nullptr;
    QWidget** ReportSourceSlot = nullptr;
    QLabel* Image = nullptr;
    QLineEdit* EditLeft = nullptr;
    QLineEdit* EditRight = nullptr;
    QLineEdit* EditTop = nullptr;
    QLineEdit* EditBottom = nullptr;
    double EditedLeft = -1;
    double EditedTop = -1;
    double EditedRight = -1;
    double EditedBottom = -1;
    std::string StoreError;
    bool Drawing = false;
    // The picture of the field could not be made (the memory for it was not
    // to be had): the user was told once, and nothing is drawn.
    bool PictureFailed = false;
    QRect PlotRect;
    // Where the last drawing wrote the length unit and the ruler numbers
    // (in the picture's or the canvas's coordinates): the extent edits stand
    // clear of them.
    QRect UnitTextRect;
    std::vector<QRect> RulerTextRects;
    int MarginLeft = 80;
    int MarginBottom = 40;
    QPainter* Canvas = nullptr;
    CMessfeld* Messfeld = nullptr;
    PlotChangeCallback ChangeCallback = nullptr;
    bool Changed = false;
    QMenu* ReportMenu = nullptr;
    // The length unit's dimfactor100mym; 0 takes the settings' (the normal
    // case; a report or test may fix its own).
    int LengthFactor = 0;

private:
    // The four ends (left, top, right, bottom) as the edits show them, or
    // as last read where there are no edits: which were read as numbers,
    // their values and ruler positions, which are refused and why the first.
    struct ExtentCheck {
        bool Read[4] = {};
        bool Refused[4] = {};
        double Values[4] = {};
        int Positions[4] = {};
        std::string Reason;
    };
    ExtentCheck CheckExtent() const;
    friend class PictureInSightWatch;
    PlotLengthUnit Unit() const;
    // The part of the picture control that its parent shows (the whole
    // control when the picture is small or has no parent).
    QRect PictureInSight() const;
    // Draws the part piece of the picture control's picture of area.
    void DrawPicture(const QRect& area, const QRect& piece, int flags, CFarbProfil& profile);
    // Draws the picture of area onto picture, which holds its part from
    // origin; false when the picture cannot be painted on.
    bool DrawOnto(QImage& picture, const QPoint& origin, const QRect& area, int flags, CFarbProfil& profile);
    // Draws the part that came into sight, when the control still has the
    // size of the last drawing.
    void FollowSight();
    // Paints the part held at its place; false when the control paints its
    // pixmap itself (the whole picture, or a pixmap not of this plot).
    bool PaintPiece();
    void CreateEdits();
    void DrawOn(QPainter& canvas, const QRect& area, bool imageDrawing, int flags, CFarbProfil& profile);
    void FillEditTexts(const PlotLengthUnit& unit);
    void FillPointEditTexts(const PlotLengthUnit& unit);
    void PlaceEdits(int kind);
    // The edits as high as their font needs and as wide as their texts.
    void SizeEdits();
    // An edit's place on the picture (empty when it is not shown).
    QRect EditPlace(const QLineEdit* edit);

    // The four edit boxes on the sheet; a sheet deleted first takes them.
    OwnedChild<QLineEdit> edits_[4];

    // The last drawing on the picture control: its flags and a copy of its
    // profile (a part drawn later draws with these), the part its pixmap
    // holds and the pixmap's key, and the edits' places it kept clear of.
    int pictureFlags_ = 0;
    CFarbProfil pictureProfile_;
    QRect piece_;
    QSize pictureSize_;
    long long pieceKey_ = 0;
    long long drawingKey_ = 0;
    bool drawingPiece_ = false;
    std::array<QRect, 4> editPlaces_;
    std::unique_ptr<QObject> sightWatch_;
    // The values written at the points, as the whole picture places them,
    // in stripes of rows laid as they come into sight: a part drawn later
    // writes those in its sight.
    struct ValueText {
        QRect Place;
        double Value;
    };
    struct ValueStripe {
        bool Laid = false;
        std::vector<ValueText> Texts;
    };
    std::vector<ValueStripe> valueStripes_;
    bool valueTextsLaid_ = false;
    bool drawingParts_ = false;
};
