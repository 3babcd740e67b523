/*
 * Paints a field of values as coloured bands, cell by cell, with the colours and thresholds of a
 * profile. A cell is filled whole, filled with one polygon on top, or quartered until its pieces
 * are that simple. A cell with one corner marked for diagonal filling goes to the triangle
 * painter, which cuts a triangle into one polygon per band. The profile in use is a global that a
 * painter object sets and puts back when it ends; the cell painter and the level lookups both rely
 * on it. Rectangles go straight into image memory where the canvas allows it, polygons through
 * QPainter.
 */
#include "views/IsoBandPainter.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "platform/FiniteStatistics.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Borrowed, not owned: whoever sets it keeps the profile alive while it is current.
CFarbProfil* CurrentDrawProfile = nullptr;

namespace {

// The cell size DrawCellGrid falls back on when it is called with a zero width or height.
int gridCellWidth = 0;
int gridCellHeight = 0;

// Puts the previous current profile back however the call ends.
class DrawProfileScope {
public:
    explicit DrawProfileScope(CFarbProfil* profile) : saved_(CurrentDrawProfile)
    {
        // A null profile keeps the one already current, so a nested painter can go on with its
        // caller's colours.
        if (profile)
            CurrentDrawProfile = profile;
    }
    ~DrawProfileScope() { CurrentDrawProfile = saved_; }
    DrawProfileScope(const DrawProfileScope&) = delete;
    DrawProfileScope& operator=(const DrawProfileScope&) = delete;

private:
    CFarbProfil* saved_;
};

void DrawFilledPolygon(QPainter& canvas, const QPoint* points, int count, int colour)
{
    const QColor c = WindowsColour(colour);
    canvas.setBrush(c);
    // The outline takes the fill colour, so the polygon also covers its border pixels instead of
    // framing them with the canvas's previous pen.
    canvas.setPen(c);
    canvas.drawPolygon(points, count);
}

// A plain 32-bit image painted without clipping or blending, moved by
// whole pixels at most (a part of a larger picture): rectangles are filled
// straight into its memory, which matters when a field has about as many
// points as the image has pixels.
struct DirectImage {
    uchar* Bits = nullptr;
    qsizetype BytesPerLine = 0;
    int Width = 0;
    int Height = 0;
    int Dx = 0;
    int Dy = 0;
};

// Accepts the canvas only if writing pixels gives the same picture as fillRect would: an image
// device, no clipping, full opacity, plain painting over, at most a translation. The state is read
// once, so clip, transform and opacity must not change while the result is in use.
bool OpenDirect(QPainter& canvas, DirectImage& direct)
{
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image || canvas.hasClipping()
        || canvas.transform().type() > QTransform::TxTranslate || canvas.opacity() != 1.0
        || canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    // In these three formats an opaque pixel is the same 32-bit value, so one fill loop serves
    // them all.
    if (image->devicePixelRatio() != 1.0
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QTransform& move = canvas.transform();
    // A shift by part of a pixel has no exact counterpart in whole-pixel writes, so it is left to
    // QPainter.
    if (move.dx() != std::trunc(move.dx()) || move.dy() != std::trunc(move.dy()))
        return false;
    direct.Dx = static_cast<int>(move.dx());
    direct.Dy = static_cast<int>(move.dy());
    direct.Bits = image->bits();
    direct.BytesPerLine = image->bytesPerLine();
    direct.Width = image->width();
    direct.Height = image->height();
    return direct.Bits != nullptr;
}

void Fill(QPainter& canvas, const DirectImage* direct, int x, int y, int w, int h, int colour)
{
    if (!direct) {
        canvas.fillRect(x, y, w, h, WindowsColour(colour));
        return;
    }
    x += direct->Dx;
    y += direct->Dy;
    // Writes to memory are not clipped by QPainter, so the rectangle is cut to the image here. The
    // right and lower ends are exclusive; a rectangle wholly outside leaves an empty range.
    const int x0 = std::max(x, 0), x1 = std::min(x + w, direct->Width);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, direct->Height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Colours hold red in the lowest byte, QRgb holds it above green and blue: 0x0000FF is read as
    // red 255. qRgb also sets full alpha.
    const QRgb pixel = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    for (int row = y0; row < y1; ++row) {
        auto* line = reinterpret_cast<QRgb*>(direct->Bits + row * direct->BytesPerLine);
        std::fill(line + x0, line + x1, pixel);
    }
}

int ColourOfLevel(CFarbProfil& profile, int level)
{
    return profile.GetEntry(static_cast<unsigned>(level)).Colour;
}

// The cell painter proper; profile is the current draw profile.
void PaintCell(QPainter& canvas, const DirectImage* direct, int x, int y, int w, int h, double tl, double tr,
               double bl, double br, CFarbProfil& profile)
{
    // A corner beyond the largest real (an infinity, or NaN) holds no value:
    // it is painted as none, never as the top class, and no band runs to it.
    for (double* corner : {&tl, &tr, &bl, &br})
        if (!std::isfinite(*corner))
            *corner = MF_NO_VALUE;
    const double corners[4] = {tl, tr, bl, br};
    // The sum tells the mixtures apart: four plain gaps reach only 4, two marked corners 20, one
    // of each 11. So 10 means exactly one marked corner and three defined ones.
    int q = 0;
    for (double v : corners)
        q += v == MF_NO_VALUE ? 1 : v == MF_MARKED_NO_VALUE ? 10 : 0;
    if (q != 0) {
        Fill(canvas, direct, x, y, w, h, profile.BackgroundColour);
        if (q == 10) {
            // One corner marked for diagonal filling: the triangle of the others.
            if (tl == MF_MARKED_NO_VALUE)
                PaintIsoBandTriangle(canvas, x + w, y, x, y + h, x + w, y + h, tr, bl, br, profile);
            else if (tr == MF_MARKED_NO_VALUE)
                PaintIsoBandTriangle(canvas, x, y, x, y + h, x + w, y + h, tl, bl, br, profile);
            else if (bl == MF_MARKED_NO_VALUE)
                PaintIsoBandTriangle(canvas, x, y, x + w, y, x + w, y + h, tl, tr, br, profile);
            else
                PaintIsoBandTriangle(canvas, x, y, x + w, y, x, y + h, tl, tr, bl, profile);
            return;
        }
        // With a gap in the cell no band can be interpolated, so each defined corner only gets a
        // small square in its own colour. The side is an eighth of the cell but at least 3, the
        // smaller of both directions: 40 by 16 gives min(5, 3) = 3.
        const int s = std::min(std::max(3, w / 8), std::max(3, h / 8));
        const QPoint origins[4] = {{x, y}, {x + w - s, y}, {x, y + h - s}, {x + w - s, y + h - s}};
        for (int i = 0; i < 4; ++i) {
            if (IsDefinedValue(corners[i]))
                Fill(canvas, direct, origins[i].x(), origins[i].y(), s, s, profile.GetColor(corners[i]));
        }
        return;
    }

    const int lTL = profile.FindLevel(tl);
    // A cell a pixel thin shows its top left corner's band: the other
    // corners are not looked up (a large field's map is mostly such cells).
    if (std::min(w, h) <= 1) {
        Fill(canvas, direct, x, y, w, h, ColourOfLevel(profile, lTL));
        return;
    }
    const int lTR = profile.FindLevel(tr);
    const int lBL = profile.FindLevel(bl), lBR = profile.FindLevel(br);
    // One bit for each pair of corners in the same band. Equality carries over, so the sums below
    // are distinct shapes: 63 is all four alike; 7, 25, 42 and 52 leave one corner alone (7 = 4 +
    // 2 + 1 sets top left apart); 18 pairs the left and the right corners, 33 the upper and the
    // lower.
    const int pattern = (lTL == lTR ? 32 : 0) + (lTL == lBL ? 16 : 0) + (lTL == lBR ? 8 : 0) + (lTR == lBL ? 4 : 0)
        + (lTR == lBR ? 2 : 0) + (lBL == lBR ? 1 : 0);
    // Threshold crossings on the four edges: the lower bound of the higher band.
    auto top = [&] {
        return QPoint(x + IsoEdgeOffset(w, profile.GetEntry(std::max(lTL, lTR)).Threshold, tl, tr), y);
    };
    auto left = [&] {
        return QPoint(x, y + IsoEdgeOffset(h, profile.GetEntry(std::max(lTL, lBL)).Threshold, tl, bl));
    };
    auto right = [&] {
        return QPoint(x + w, y + IsoEdgeOffset(h, profile.GetEntry(std::max(lTR, lBR)).Threshold, tr, br));
    };
    auto bottom = [&] {
        return QPoint(x + IsoEdgeOffset(w, profile.GetEntry(std::max(lBL, lBR)).Threshold, bl, br), y + h);
    };
    const QPoint pTL(x, y), pTR(x + w, y), pBL(x, y + h), pBR(x + w, y + h);
    // A cell split in two halves gets one straight border only below 100 pixels; a larger one is
    // quartered, so that its border is worked out in shorter pieces.
    const bool small = std::max(w, h) < 100;

    int fill = -1, colour = -1, count = 0;
    QPoint polygon[4];
    switch (pattern) {
    case 63:
        fill = lTL;
        break;
    case 7:
        // Only neighbouring bands meet in a single line. If the levels differ by more than one,
        // the bands between them need room too, so fill stays -1 and the cell is quartered.
        if (std::abs(lTL - lBR) <= 1) {
            fill = lBR, colour = lTL, count = 3;
            polygon[0] = pTL, polygon[1] = top(), polygon[2] = left();
        }
        break;
    case 25:
        if (std::abs(lTR - lBL) <= 1) {
            fill = lBL, colour = lTR, count = 3;
            polygon[0] = pTR, polygon[1] = right(), polygon[2] = top();
        }
        break;
    case 42:
        if (std::abs(lBL - lTR) <= 1) {
            fill = lTR, colour = lBL, count = 3;
            polygon[0] = pBL, polygon[1] = left(), polygon[2] = bottom();
        }
        break;
    case 52:
        if (std::abs(lBR - lTL) <= 1) {
            fill = lTL, colour = lBR, count = 3;
            polygon[0] = pBR, polygon[1] = bottom(), polygon[2] = right();
        }
        break;
    case 18:
        if (std::abs(lTL - lTR) <= 1 && small) {
            fill = lTR, colour = lTL, count = 4;
            polygon[0] = pTL, polygon[1] = pBL, polygon[2] = bottom(), polygon[3] = top();
        }
        break;
    case 33:
        if (std::abs(lTL - lBL) <= 1 && small) {
            fill = lBL, colour = lTL, count = 4;
            polygon[0] = pTL, polygon[1] = pTR, polygon[2] = right(), polygon[3] = left();
        }
        break;
    default:
        break;
    }
    // The whole cell takes the first band, then the polygon covers the part that belongs to the
    // other one.
    if (fill >= 0) {
        Fill(canvas, direct, x, y, w, h, ColourOfLevel(profile, fill));
        if (count > 0)
            DrawFilledPolygon(canvas, polygon, count, ColourOfLevel(profile, colour));
        return;
    }

    // Crossings too complex for one polygon: quarter the cell.
    const int wl = w / 2, ht = h / 2;
    // Midpoints and centre of corners near the largest real stay finite.
    const double mTop = FiniteMidpoint(tl, tr), mLeft = FiniteMidpoint(tl, bl), mRight = FiniteMidpoint(tr, br),
                 mBottom = FiniteMidpoint(bl, br);
    const double centre = FiniteMean({tl, tr, bl, br});
    PaintCell(canvas, direct, x, y, wl, ht, tl, mTop, mLeft, centre, profile);
    PaintCell(canvas, direct, x + wl, y, w - wl, ht, mTop, tr, centre, mRight, profile);
    PaintCell(canvas, direct, x, y + ht, wl, h - ht, mLeft, centre, bl, mBottom, profile);
    PaintCell(canvas, direct, x + wl, y + ht, w - wl, h - ht, centre, mRight, mBottom, br, profile);
}

} // namespace

// This lookup and the two after it use the current profile without testing it: one must be set
// before they are called.
int CurrentLevel(double value)
{
    return CurrentDrawProfile->FindLevel(value);
}

double CurrentThreshold(int index)
{
    return CurrentDrawProfile->GetEntry(static_cast<unsigned>(index)).Threshold;
}

int CurrentLevelColour(int index)
{
    return CurrentDrawProfile->GetEntry(static_cast<unsigned>(index)).Colour;
}

int IsoEdgeOffset(double length, double level, double a, double b)
{
    // The share is counted from the smaller value, but the offset from a's end, so it is turned
    // round when a is the larger. With length 10 and a share of 0.75, a falling edge gives 0.25
    // and offset 3 after rounding.
    double t = FiniteShare(level, std::min(a, b), std::max(a, b));
    if (a > b)
        t = 1 - t;
    // The crossing lies on the edge; a share that compares with nothing
    // (equal corners) sits at its start.
    t = t >= 0 ? std::min(t, 1.0) : 0.0;
    return static_cast<int>(length * t + 0.5);
}

// What one painter object keeps between cells: the profile scope and the opened image. Scopes put
// back what they found, so painters that overlap must end in the reverse order of their creation.
struct CIsoBandCells::Session {
    explicit Session(CFarbProfil* profile) : Scope(profile) {}
    DrawProfileScope Scope;
    DirectImage Image;
    bool Direct = false;
};

CIsoBandCells::CIsoBandCells(QPainter& canvas, CFarbProfil* profile)
    : canvas_(canvas), session_(std::make_unique<Session>(profile))
{
    session_->Direct = OpenDirect(canvas, session_->Image);
}

// Defined here because the unique_ptr needs the complete Session to delete it.
CIsoBandCells::~CIsoBandCells() = default;

void CIsoBandCells::Paint(int x, int y, int width, int height, double tl, double tr, double bl, double br)
{
    // Without any current profile nothing is painted. It is read anew for each cell, so a change
    // made between two calls takes effect.
    if (CurrentDrawProfile)
        PaintCell(canvas_, session_->Direct ? &session_->Image : nullptr, x, y, width, height, tl, tr, bl, br,
                  *CurrentDrawProfile);
}

void PaintIsoBandCell(QPainter& canvas, int x, int y, int width, int height, double tl, double tr, double bl,
                      double br, CFarbProfil* profile)
{
    // Sets up and ends a whole session for one cell; for many cells one CIsoBandCells saves
    // repeating the canvas checks.
    CIsoBandCells(canvas, profile).Paint(x, y, width, height, tl, tr, bl, br);
}

// Collects the points where an edge enters a new band, between its two ends. With thresholds 0,
// 10, 20, 30 and values from 5 to 25, points are added at 10 and 20, a quarter and three quarters
// along. The values must not fall from v0 to v1: the loop climbs from v0's band and stops at the
// first threshold not below v1.
CColorStrips::CColorStrips(double x0, double y0, double v0, double x1, double y1, double v1,
                           const CFarbProfil& profile)
{
    Add(x0, y0, v0);
    const int a = profile.FindLevel(v0);
    const int b = profile.FindLevel(v1);
    const auto& thresholds = profile.Thresholds;
    if (a != b && thresholds[static_cast<size_t>(a) + 1] != v1) {
        for (unsigned k = static_cast<unsigned>(a) + 1; k < profile.Count; ++k) {
            const double t = thresholds[k];
            if (t >= v1)
                break;
            const double f = FiniteShare(t, v0, v1);
            Add(x0 + f * (x1 - x0), y0 + f * (y1 - y0), t);
        }
    }
    // Both ends are stored even when they are equal, so a new strip has at least two points.
    Add(x1, y1, v1);
}

void CColorStrips::Add(double x, double y, double value)
{
    Xs.push_back(x);
    Ys.push_back(y);
    Values.push_back(value);
    ++Count;
}

// Cuts a triangle into band polygons, written one after another into list without separators. The
// corners are sorted by value; the long edge runs from lowest to highest, the short path goes
// through the middle corner, and both are climbed together. For values 5, 15, 25 and thresholds 0,
// 10, 20 the polygons have 3, 5 and 3 points. PaintIsoBandTriangle finds their ends again from the
// levels, so the order of points here must match its reading.
void BuildBandPolygons(std::vector<C3DPoint>& list, double x1, double y1, double x2, double y2, double x3, double y3,
                       double z1, double z2, double z3, const CFarbProfil& profile)
{
    list.clear();
    struct Vertex {
        double x, y, z;
    };
    const Vertex p1{x1, y1, z1}, p2{x2, y2, z2}, p3{x3, y3, z3};
    Vertex lo, mid, hi;
    if (z1 <= z2 && z1 <= z3) {
        lo = p1;
        if (z2 > z3)
            mid = p3, hi = p2;
        else
            mid = p2, hi = p3;
    } else if (z1 >= z2 && z2 <= z3) {
        lo = p2;
        if (z1 > z3)
            mid = p3, hi = p1;
        else
            mid = p1, hi = p3;
    } else {
        lo = p3;
        if (z1 > z2)
            mid = p2, hi = p1;
        else
            mid = p1, hi = p2;
    }
    const CColorStrips longEdge(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, profile);
    CColorStrips shortPath(lo.x, lo.y, lo.z, mid.x, mid.y, mid.z, profile);
    {
        const CColorStrips rest(mid.x, mid.y, mid.z, hi.x, hi.y, hi.z, profile);
        // Only the inner crossings are taken over: the middle corner already ends shortPath, and
        // the highest corner comes from the long edge.
        for (unsigned i = 1; i + 1 < rest.GetCount(); ++i)
            shortPath.Add(rest.GetX(i), rest.GetY(i), rest.GetValue(i));
    }
    auto append = [&list](const CColorStrips& strip, unsigned i) {
        list.push_back({strip.GetX(i), strip.GetY(i), strip.GetValue(i), 0});
    };
    int lq = profile.FindLevel(shortPath.GetValue(0));
    unsigned j = 0;
    for (unsigned i = 1; i < longEdge.GetCount(); ++i) {
        // The upper long-edge point comes first and the lower one second; the reader takes the
        // band from the second.
        append(longEdge, i);
        append(longEdge, i - 1);
        const int lr = profile.FindLevel(longEdge.GetValue(i - 1));
        // A later polygon starts on the short path where the one before it ended. At j = 0 that
        // point is the lowest corner, which the long edge has just supplied.
        if (j > 0)
            append(shortPath, j);
        // Follows the short path through this band up to and including the first point of the next
        // one, which closes the polygon. The middle corner is picked up on the way if it lies in
        // the band.
        while (j + 1 < shortPath.GetCount() && lq == lr) {
            ++j;
            lq = profile.FindLevel(shortPath.GetValue(j));
            append(shortPath, j);
        }
    }
}

void PaintIsoBandTriangle(QPainter& canvas, int x1, int y1, int x2, int y2, int x3, int y3, double z1, double z2,
                          double z3, CFarbProfil& profile)
{
    const int l1 = profile.FindLevel(z1);
    // A triangle within one band needs no cutting.
    if (l1 == profile.FindLevel(z2) && l1 == profile.FindLevel(z3)) {
        const QPoint points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
        DrawFilledPolygon(canvas, points, 3, ColourOfLevel(profile, l1));
        return;
    }
    std::vector<C3DPoint> list;
    BuildBandPolygons(list, x1, y1, x2, y2, x3, y3, z1, z2, z3, profile);
    const size_t n = list.size();
    size_t p = 0;
    while (p + 2 < n) {
        // The second point is the lower one on the long edge, so its level is the band of the
        // whole polygon; the first may already lie on the next threshold.
        const int level = profile.FindLevel(list[p + 1].Z);
        size_t size = 3;
        // Recovers the polygon's length. A third point in the band means the short path goes on: a
        // fourth on the next level closes it with 4 points, while a fourth still in the band is
        // the middle corner and a fifth follows, unless the list ends there.
        if (p + 3 < n && profile.FindLevel(list[p + 2].Z) == level) {
            const int next = profile.FindLevel(list[p + 3].Z);
            if (next == level)
                size = p + 4 < n ? 5 : 4;
            else if (next == level + 1)
                size = 4;
        }
        QPoint points[5];
        for (size_t i = 0; i < size; ++i)
            points[i] = QPoint(static_cast<int>(list[p + i].X), static_cast<int>(list[p + i].Y));
        DrawFilledPolygon(canvas, points, static_cast<int>(size), ColourOfLevel(profile, level));
        p += size;
    }
}

void SetGridCellSize(int cellWidth, int cellHeight)
{
    gridCellWidth = cellWidth;
    gridCellHeight = cellHeight;
}

void DrawCellGrid(QPainter& canvas, int columns, int rows, int x0, int y0, int colour, int cellWidth, int cellHeight)
{
    // One zero is enough to replace both sizes by those of SetGridCellSize.
    if (cellWidth == 0 || cellHeight == 0) {
        cellWidth = gridCellWidth;
        cellHeight = gridCellHeight;
    }
    canvas.setPen(WindowsColour(colour));
    for (int i = 0; i <= columns; ++i)
        canvas.drawLine(x0 + i * cellWidth, y0, x0 + i * cellWidth, y0 + rows * cellHeight - 1);
    for (int i = 0; i <= rows; ++i) {
        // The other lines stop one pixel short of the far edge; the last horizontal one runs a
        // pixel further to close the lower right corner. With two columns of 10 from x0 = 0 it
        // ends at 20, the others at 19.
        const int end = x0 + columns * cellWidth + (i == rows ? 1 : 0);
        canvas.drawLine(x0, y0 + i * cellHeight, end - 1, y0 + i * cellHeight);
    }
}
