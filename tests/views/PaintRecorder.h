/*
 * Collects paint calls in memory so that a test can inspect them afterwards. A QPainter opened on
 * the device reaches the engine through paintEngine(); state changes update the remembered brush
 * colour, and each drawing call appends to the lists in paint order. Tests read the same engine
 * through Engine(). Nothing empties the lists, so several painters on one device add up.
 */
#pragma once
// A paint device that records what is drawn on it instead of drawing: the
// filled rectangles and the polygons with their brush colours, and the
// texts. Painting tests count fills, polygons and labels with it.
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

// Polygon tells which of the two geometries is filled in; the other stays empty.
struct RecordedShape {
    bool Polygon = false;
    QRect Rect;       // a fill
    QPolygon Points;  // a polygon
    QRgb Colour = 0;  // brush colour
};

class RecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating transforms, and updateState() ignores
    // them, so coordinates are recorded without the painter's translation or scaling.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter refuses to start on an engine whose begin() returns false.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the colour is kept, not the brush style, so a rectangle drawn as a bare outline is
    // counted as a fill too.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyBrush)
            brush_ = state.brush().color().rgb();
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Shapes.push_back({false, rects[i], {}, brush_});
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Shapes.push_back({false, rects[i].toRect(), {}, brush_});
    }
    // The points are copied because they are only lent for the call. The mode is ignored, so an
    // open polyline is recorded as a polygon as well.
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override
    {
        Shapes.push_back({true, {}, QPolygon(QList<QPoint>(points, points + count)), brush_});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        QPolygon polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i].toPoint();
        Shapes.push_back({true, {}, polygon, brush_});
    }
    void drawLines(const QLine* lines, int count) override { Lines.insert(Lines.end(), lines, lines + count); }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            Lines.push_back(lines[i].toLine());
    }
    // The base class requires this method; pixmaps leave no trace in the lists.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // Both lists grow together, so the font at an index belongs to the text at that index.
        Texts.push_back({at, item.text()});
        TextFonts.push_back(item.font());
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<RecordedShape> Shapes;
    // The lines drawn.
    std::vector<QLine> Lines;
    // The texts written, where their base lines start.
    std::vector<std::pair<QPointF, QString>> Texts;
    // The font of each text written.
    std::vector<QFont> TextFonts;

    int Fills() const
    {
        int n = 0;
        for (const auto& s : Shapes)
            n += s.Polygon ? 0 : 1;
        return n;
    }
    int Polygons() const { return static_cast<int>(Shapes.size()) - Fills(); }

private:
    QRgb brush_ = 0;
};

class PaintRecorder : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingEngine& Engine() const { return engine_; }

protected:
    // Fixed values make layouts independent of the screen: at 96 dots per inch a 9 point font is
    // 12 pixels high.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1000;
        }
    }

private:
    // Mutable because paintEngine() is const in Qt yet must hand out an engine that can be written
    // to.
    mutable RecordingEngine engine_;
};
