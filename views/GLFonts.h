#pragma once
// Display lists of text glyphs for an OpenGL panel: one list per character
// code, so that glCallLists draws a text whose bytes index the lists. Bitmap
// glyphs are rasterised with QPainter and drawn with glBitmap; outline
// glyphs are Qt's glyph outlines, tessellated with GLU into polygons (or
// drawn as line loops), extruded into the depth. Each list moves the raster
// position or the model-view origin on by the glyph's advance. Building and
// deleting need a current OpenGL context.
#include <GL/gl.h>

#include <memory>
#include <vector>

class QFont;

// What the outline lists give back per glyph, in em units.
struct GlyphMetricsFloat {
    float BlackBoxX = 0;
    float BlackBoxY = 0;
    float OriginX = 0;
    float OriginY = 0;
    float CellIncX = 0;
    float CellIncY = 0;
};

struct OpenGLAPFont3D {
    ~OpenGLAPFont3D();
    int FirstGlyph = 0;
    int GlyphCount = 0;
    GLuint ListBase = 0;
    float Extrusion = 0;
    std::vector<GlyphMetricsFloat> GlyphMetrics;
};

struct OpenGLAPFont2D {
    ~OpenGLAPFont2D();
    int FirstGlyph = 0;
    int GlyphCount = 0;
    GLuint ListBase = 0;
};

// The lists of count character codes (Windows-1252) from first; none when
// no lists can be reserved.
std::unique_ptr<OpenGLAPFont2D> BuildFont2DLists(const QFont& font, int first, int count);
// polygons: filled, extruded glyphs; else outlines as line loops.
std::unique_ptr<OpenGLAPFont3D> BuildFont3DLists(const QFont& font, int first, int count, float maxDeviation,
                                                 float extrusion, bool polygons);
