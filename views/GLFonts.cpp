/*
 * Turns a run of single-byte character codes into consecutive OpenGL display lists, one per glyph,
 * either as bitmaps or as filled or outlined geometry with optional depth. Both builders first
 * reserve the list names in an owning object, then compile glyph i into list base + i, and end
 * each list by moving the drawing position on by the glyph's advance, so calling lists in sequence
 * sets text. Building and destroying the owner both issue OpenGL calls, so the context that holds
 * the lists must be current each time.
 */
#include "views/GLFonts.h"

#include "platform/Cp1252.h"

#include <GL/glu.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <cmath>
#include <deque>

// GLU declares its callbacks with the Windows calling-convention macro.
#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

// Only the low byte of the code counts, so a range running past 255 wraps: 0x141 gives the same
// glyph as 0x41.
QString GlyphText(int code)
{
    return QString(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(code & 0xFF)))));
}

// Rows bottom-up, one bit per pixel, most significant bit first, byte-aligned.
std::vector<GLubyte> BitmapBits(const QImage& glyph)
{
    // Rounds up to whole bytes: a 10-pixel row takes 2 bytes, and its pixel x = 9 lands in byte 1
    // as 0x80 >> 1 = 0x40.
    const int bytesPerRow = (glyph.width() + 7) / 8;
    std::vector<GLubyte> bits(static_cast<size_t>(bytesPerRow) * glyph.height(), 0);
    for (int row = 0; row < glyph.height(); ++row) {
        const int y = glyph.height() - 1 - row;
        for (int x = 0; x < glyph.width(); ++x)
            if (qGray(glyph.pixel(x, y)) >= 128)
                bits[static_cast<size_t>(row) * bytesPerRow + x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
    }
    return bits;
}

using Vertex = std::array<GLdouble, 3>;

// GLU calls this where contours cross and it needs a vertex that was not supplied. The new vertex
// goes into the caller's deque because GLU keeps the pointer until the polygon ends.
void CALLBACK CombineVertex(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4], void** out, void* store)
{
    auto* vertices = static_cast<std::deque<Vertex>*>(store);
    vertices->push_back({coords[0], coords[1], coords[2]});
    *out = vertices->back().data();
}

void TessellateFace(GLUtesselator* tess, const QList<QPolygonF>& contours, double z, double normal)
{
    // A deque keeps its elements in place when it grows at the end; a vector could reallocate and
    // leave GLU with dangling pointers.
    std::deque<Vertex> vertices;
    // The normal sets which side the triangles wind counter-clockwise for, so front and back faces
    // can share the same contours.
    gluTessNormal(tess, 0, 0, normal);
    gluTessBeginPolygon(tess, &vertices);
    for (const QPolygonF& contour : contours) {
        gluTessBeginContour(tess);
        // Drops a closing point that repeats the first, since GLU closes each contour itself.
        const int n = contour.size() > 1 && contour.first() == contour.last() ? contour.size() - 1 : contour.size();
        for (int i = 0; i < n; ++i) {
            vertices.push_back({contour[i].x(), contour[i].y(), z});
            gluTessVertex(tess, vertices.back().data(), vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

void OutlineLoops(const QList<QPolygonF>& contours, double z)
{
    for (const QPolygonF& contour : contours) {
        glBegin(GL_LINE_LOOP);
        for (const QPointF& p : contour)
            glVertex3d(p.x(), p.y(), z);
        glEnd();
    }
}

// Joins the outline at z = 0 to the one at -depth with one quad per edge. There is no wrap-around,
// so the last edge is drawn only if the contour repeats its first point.
void ExtrusionSides(const QList<QPolygonF>& contours, double depth)
{
    glBegin(GL_QUADS);
    for (const QPolygonF& contour : contours) {
        for (int i = 0; i + 1 < contour.size(); ++i) {
            const QPointF a = contour[i];
            const QPointF b = contour[i + 1];
            // Points to the right of the direction of travel, matching the quad's winding: an edge
            // from (0,0) to (0,1) gives (1,0,0).
            glNormal3d(b.y() - a.y(), a.x() - b.x(), 0);
            glVertex3d(a.x(), a.y(), 0);
            glVertex3d(a.x(), a.y(), -depth);
            glVertex3d(b.x(), b.y(), -depth);
            glVertex3d(b.x(), b.y(), 0);
        }
    }
    glEnd();
}

// count consecutive display lists for the glyphs from first; none when
// they cannot be had.
template <class Lists>
std::unique_ptr<Lists> ReserveLists(int first, int count)
{
    if (count <= 0)
        return nullptr;
    const GLuint base = glGenLists(count);
    // glGenLists returns 0 when it cannot reserve the whole range.
    if (base == 0)
        return nullptr;
    auto lists = std::make_unique<Lists>();
    lists->FirstGlyph = first;
    lists->GlyphCount = count;
    lists->ListBase = base;
    return lists;
}

} // namespace

OpenGLAPFont3D::~OpenGLAPFont3D()
{
    if (ListBase != 0 && GlyphCount > 0)
        glDeleteLists(ListBase, GlyphCount);
}

OpenGLAPFont2D::~OpenGLAPFont2D()
{
    if (ListBase != 0 && GlyphCount > 0)
        glDeleteLists(ListBase, GlyphCount);
}

std::unique_ptr<OpenGLAPFont2D> BuildFont2DLists(const QFont& font, int first, int count)
{
    auto lists = ReserveLists<OpenGLAPFont2D>(first, count);
    if (!lists)
        return nullptr;
    const GLuint base = lists->ListBase;

    const QFontMetricsF metrics(font);
    const int ascent = static_cast<int>(std::ceil(metrics.ascent()));
    const int descent = static_cast<int>(std::ceil(metrics.descent()));
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // BitmapBits packs rows to single bytes. With an alignment of 4, a 9-pixel row of 2 bytes
    // would be read as 4 and the glyph would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < count; ++i) {
        const QString text = GlyphText(first + i);
        const QRectF box = metrics.boundingRect(text);
        const int left = static_cast<int>(std::floor(box.left()));
        // Rounding outwards keeps partly covered columns: a box from -0.4 to 7.2 gives left = -1
        // and width 9. An empty box, as for a space, still gets one column.
        const int width = std::max(1, static_cast<int>(std::ceil(box.right())) - left);
        QImage glyph(width, std::max(1, ascent + descent), QImage::Format_RGB32);
        glyph.fill(Qt::black);
        {
            QPainter painter(&glyph);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QPointF(-left, ascent), text);
        }
        const std::vector<GLubyte> bits = BitmapBits(glyph);
        glNewList(base + static_cast<GLuint>(i), GL_COMPILE);
        // The origin puts the baseline back at the raster position: with ascent 12 and descent 3,
        // the 3 lowest rows fall below it. The pixels are copied into the list as it compiles, so
        // bits may go afterwards.
        glBitmap(glyph.width(), glyph.height(), static_cast<GLfloat>(-left), static_cast<GLfloat>(descent),
                 static_cast<GLfloat>(metrics.horizontalAdvance(text)), 0, bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return lists;
}

std::unique_ptr<OpenGLAPFont3D> BuildFont3DLists(const QFont& font, int first, int count, float maxDeviation,
                                                 float extrusion, bool polygons)
{
    auto lists = ReserveLists<OpenGLAPFont3D>(first, count);
    if (!lists)
        return nullptr;
    const GLuint base = lists->ListBase;
    lists->Extrusion = extrusion;
    lists->GlyphMetrics.resize(static_cast<size_t>(count));

    // Glyphs in em units (the font's pixel height is 1), y upwards.
    const QFontMetricsF metrics(font);
    // At least 1, so the scale below never divides by zero.
    const double em = std::max(1, QFontInfo(font).pixelSize());
    const double scale = 1.0 / em;
    const QTransform toEm(scale, 0, 0, -scale, 0, 0);
    // Qt flattens the glyph curves itself, finely enough for any deviation
    // a panel asks for; maxDeviation is not needed beyond that.
    (void)maxDeviation;

    // If GLU cannot allocate a tessellator, this stays null and the glyphs come out as outlines
    // even when polygons were asked for.
    GLUtesselator* tess = polygons ? gluNewTess() : nullptr;
    if (tess) {
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&glBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&glVertex3dv));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&glEnd));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&CombineVertex));
        // Overlapping strokes that run the same way stay filled, while contours running the
        // opposite way cut holes.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    }
    for (int i = 0; i < count; ++i) {
        const QString text = GlyphText(first + i);
        QPainterPath path;
        path.addText(0, 0, font, text);
        const QList<QPolygonF> contours = path.toSubpathPolygons(toEm);
        // Measured before toEm is applied, so still in pixels with y downwards; hence the sign
        // change for OriginY. A top of -15 at 20 pixels per em gives 0.75.
        const QRectF box = path.boundingRect();
        const double advance = metrics.horizontalAdvance(text) * scale;
        GlyphMetricsFloat& m = lists->GlyphMetrics[static_cast<size_t>(i)];
        m.BlackBoxX = static_cast<float>(box.width() * scale);
        m.BlackBoxY = static_cast<float>(box.height() * scale);
        m.OriginX = static_cast<float>(box.left() * scale);
        m.OriginY = static_cast<float>(-box.top() * scale);
        m.CellIncX = static_cast<float>(advance);

        glNewList(base + static_cast<GLuint>(i), GL_COMPILE);
        // The tessellator runs at once, and the glBegin, glVertex3dv and glEnd calls it makes
        // through its callbacks are what the open list records.
        if (tess) {
            glNormal3d(0, 0, 1);
            TessellateFace(tess, contours, 0, 1);
            if (extrusion > 0) {
                glNormal3d(0, 0, -1);
                TessellateFace(tess, contours, -extrusion, -1);
                ExtrusionSides(contours, extrusion);
            }
        } else {
            OutlineLoops(contours, 0);
            if (extrusion > 0)
                OutlineLoops(contours, -extrusion);
        }
        // Changes the current matrix and does not restore it, so a caller that needs the old
        // position must save the matrix around the text.
        glTranslated(advance, 0, 0);
        glEndList();
    }
    if (tess)
        gluDeleteTess(tess);
    return lists;
}
