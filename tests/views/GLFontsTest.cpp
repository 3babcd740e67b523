// Glyph display lists drawn by the software renderer.
#include "tests/views/OsMesaContext.h"

#include "views/GLFonts.h"

#include "platform/Fonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace {

// Bitmap glyphs are placed by the raster position; polygon and line glyphs are geometry placed by
// the modelview matrix. That is why the loop sets up the two sorts differently.
enum class Kind { Bitmap, Polygons, Lines };

TEST(GLFonts, ListsDrawTheirGlyphsAndGoWithTheirOwner)
{
    OsMesaContext gl(200, 100);
    ASSERT_TRUE(gl.Ok());
    const QFont font = MakeFont("Arial", -40);
    // Without a letter H in the font the lists could draw nothing, and the pixel counts below
    // would fail for a reason that has nothing to do with the lists.
    if (!QFontMetrics(font).inFont(QChar('H')))
        GTEST_SKIP() << "no font face draws letters here";

    for (Kind kind : {Kind::Bitmap, Kind::Polygons, Kind::Lines}) {
        SCOPED_TRACE(static_cast<int>(kind));
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The projection matches the 200 x 100 context, so one unit is one pixel.
        glOrtho(0, 200, 0, 100, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(0, 0, 0);

        GLuint base = 0;
        std::unique_ptr<OpenGLAPFont2D> bitmaps;
        std::unique_ptr<OpenGLAPFont3D> outlines;
        if (kind == Kind::Bitmap) {
            bitmaps = BuildFont2DLists(font, 32, 96);
            ASSERT_NE(bitmaps, nullptr);
            EXPECT_EQ(bitmaps->GlyphCount, 96);
            base = bitmaps->ListBase;
            glRasterPos2i(10, 30);
        } else {
            outlines = BuildFont3DLists(font, 32, 96, 0.5f, 0.1f, kind == Kind::Polygons);
            ASSERT_NE(outlines, nullptr);
            ASSERT_EQ(outlines->GlyphMetrics.size(), 96u);
            // The first list stands for character 32, so 'H' (72) has its metrics at index 40.
            const GlyphMetricsFloat& h = outlines->GlyphMetrics['H' - 32];
            EXPECT_GT(h.CellIncX, 0.3f);
            EXPECT_LT(h.CellIncX, 1.5f);
            EXPECT_GT(h.BlackBoxY, 0.3f);
            base = outlines->ListBase;
            // Glyphs are one unit high: 40 pixels.
            glTranslatef(10, 30, 0);
            glScalef(40, 40, 1);
        }
        // glCallLists adds the list base to each byte: 'H' gives base - 32 + 72 = base + 40. If
        // base is below 32 the unsigned subtraction wraps, and the addition wraps back.
        glListBase(base - 32);
        glCallLists(3, GL_UNSIGNED_BYTE, "HHH");
        const int drawn = gl.CountNonWhite();
        EXPECT_GT(drawn, kind == Kind::Lines ? 50 : 200);
        // Three glyphs reach further than one: each list moves on.
        glClear(GL_COLOR_BUFFER_BIT);
        // The translation and scale of the first drawing must go, or the second would be applied
        // on top of them.
        glLoadIdentity();
        if (kind == Kind::Bitmap) {
            glRasterPos2i(10, 30);
        } else {
            glTranslatef(10, 30, 0);
            glScalef(40, 40, 1);
        }
        glCallLists(1, GL_UNSIGNED_BYTE, "H");
        // Had the three glyphs landed on one another, both counts would be equal and the doubled
        // one larger.
        EXPECT_LT(gl.CountNonWhite() * 2, drawn);

        EXPECT_TRUE(glIsList(base));
        bitmaps.reset();
        outlines.reset();
        EXPECT_FALSE(glIsList(base));
    }
}

} // namespace
