#pragma once
// The moving image of a recording on the 2D page: the lines in view from
// the recording ring, newest first, painted as colour bands between
// neighbouring values (with gaps between layers), the file marks that tell
// which ring third a line belongs to, grid and values. The full drawing
// paints every line in view; the live drawing, called after each measured
// line, scrolls the picture by the new lines and paints only those. Both
// keep the live minimum, maximum and mean in the recording state and count
// every value into the page's colour classes.
#include "recording/RecordingGeometry.h"

#include <QPixmap>

class CRecordingState;
class CViewPages;
class QPainter;

class CLiveFieldImage {
public:
    // What the drawing reads of the settings.
    struct Settings {
        RecordingGeometry Geometry;
        int StartPoint = 0;
        int RasterView = 1;
        int ValueView = 1;
    };

    CLiveFieldImage(CRecordingState& recording, CViewPages& pages);

    // layers: extra layers (0 for one), -1 keeps the last count.
    void DrawFieldImage(int layers, const Settings& settings);
    // 0, 1, 2: a new line of a one, two or three layer image; -2 while
    // paused (forget the image, keep the picture); -3 at the end (forget
    // and clear the picture).
    void DrawLiveFieldImage(int code, const Settings& settings);

    // The newest slot the live drawing has painted (-1: none).
    int RememberedSlot() const { return rememberedSlot_; }

private:
    struct Geometry {
        int cellWidth = 0, cellHeight = 0, xOffset = 0, yOffset = 0, ringLength = 0;
        bool newestRight = false, firstAtBottom = false;
    };
    bool Applies(const Settings& settings) const;
    Geometry Measure(const Settings& settings, const QPixmap& picture) const;
    // The cells between line k and line k + 1 (k = 1 the newest) with the
    // file mark of line k.
    void PaintLine(QPainter& canvas, QPainter& marks, int k, int layers, const Settings& settings, const Geometry& g);
    // Counts the readings of line k and widens the live range by them.
    void ProcessLine(int k, const Settings& settings, const Geometry& g);
    // Lines 1 to count painted with their file marks, the oldest line in
    // view processed, then grid and values.
    void PaintNewestLines(QPainter& canvas, QPixmap& marksPicture, int count, int layers, const Settings& settings,
                          const Geometry& g);
    void DrawGridAndValues(QPainter& canvas, const Settings& settings, const Geometry& g);
    const class CDblVec* Line(int k, const Geometry& g) const;
    int ColumnX(int column, const Settings& settings, const Geometry& g) const;
    void ClearFileMarks();

    CRecordingState& recording_;
    CViewPages& pages_;
    int fullLayers_ = 0;
    int liveLayers_ = 0;
    int rememberedSlot_ = -1;
    // The ring's line count at the last live drawing.
    long long rememberedTaken_ = 0;
    int newLines_ = -1;
    QPixmap cache_;
    double meanSum_ = 0;
};
