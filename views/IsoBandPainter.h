#pragma once
// The iso-band painter: colours one rectangular cell of a measurement field
// from the values at its four corners. Inside the cell the value varies
// smoothly between the corners; where it crosses a threshold of the colour
// profile the colour changes with a sharp edge, so a field painted cell by
// cell shows continuous colour bands. Cells with corners that lack values
// get the profile's background colour with small squares at the valued
// corners. The 2D colour map, the live 2D page and the 3D textures paint
// every cell through here.
//
// Painting runs on the window thread only: a call that names a profile makes
// it CurrentDrawProfile for the call and its sub-cells.
#include <memory>
#include <vector>

#include <QColor>

class CFarbProfil;
class QPainter;

// The profile painting uses when a call names none. The main window sets it
// once to the settings' current profile; tests and tools set their own.
extern CFarbProfil* CurrentDrawProfile;

// Windows colour value (red in the low byte) as a Qt colour.
inline QColor WindowsColour(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Level, threshold and colour through CurrentDrawProfile.
int CurrentLevel(double value);
double CurrentThreshold(int index);
int CurrentLevelColour(int index);

// Pixel offset from an edge's start at which the value, going linearly from
// a to b over length pixels, reaches level (rounded to the nearest pixel).
int IsoEdgeOffset(double length, double level, double a, double b);

// Paints the cell x .. x+width-1, y .. y+height-1 from its corner values
// (top left, top right, bottom left, bottom right). The brush and pen keep
// the colours last set; callers set their own before drawing anything else.
void PaintIsoBandCell(QPainter& canvas, int x, int y, int width, int height, double tl, double tr, double bl,
                      double br, CFarbProfil* profile = nullptr);

// Paints many cells onto one canvas with one profile (none: the current
// draw profile), as PaintIsoBandCell paints each: what the canvas allows is
// looked up once, not at every cell. Lives no longer than the drawing.
class CIsoBandCells {
public:
    explicit CIsoBandCells(QPainter& canvas, CFarbProfil* profile = nullptr);
    ~CIsoBandCells();
    CIsoBandCells(const CIsoBandCells&) = delete;
    CIsoBandCells& operator=(const CIsoBandCells&) = delete;
    void Paint(int x, int y, int width, int height, double tl, double tr, double bl, double br);

private:
    struct Session;
    QPainter& canvas_;
    std::unique_ptr<Session> session_;
};

// Paints a triangle whose corners carry values, band by band.
void PaintIsoBandTriangle(QPainter& canvas, int x1, int y1, int x2, int y2, int x3, int y3, double z1, double z2,
                          double z3, CFarbProfil& profile);

struct C3DPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    int Colour = 0;
};

// One triangle edge from its lower-valued end to its higher-valued end: the
// start, a point at every threshold strictly between the two values, the end.
class CColorStrips {
public:
    CColorStrips(double x0, double y0, double v0, double x1, double y1, double v1, const CFarbProfil& profile);
    void Add(double x, double y, double value);
    double GetX(unsigned index) const { return index < Count ? Xs[index] : 0; }
    double GetY(unsigned index) const { return index < Count ? Ys[index] : 0; }
    double GetValue(unsigned index) const { return index < Count ? Values[index] : 0; }
    unsigned GetCount() const { return Count; }

private:
    std::vector<double> Xs, Ys, Values;
    unsigned Count = 0;
};

// The band polygons of a triangle as one flat list: per band two points on
// the long edge (minimum to maximum), then the points of the short path in
// that band and the first point of the next band (groups of 3, 4 or 5).
void BuildBandPolygons(std::vector<C3DPoint>& list, double x1, double y1, double x2, double y2, double x3, double y3,
                       double z1, double z2, double z3, const CFarbProfil& profile);

// Grid lines of columns x rows cells from (x0, y0). A cell size of 0 takes
// the one the live 2D page stored at its last drawing (SetGridCellSize).
void DrawCellGrid(QPainter& canvas, int columns, int rows, int x0, int y0, int colour, int cellWidth, int cellHeight);
void SetGridCellSize(int cellWidth, int cellHeight);
