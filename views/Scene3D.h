#pragma once
// The scene of the 3D view: a measurement field as textured layer planes or
// as depth columns on a base plate, with the view's position, turn and tilt.
// Everything here needs only a current OpenGL 1.1 context (with GLU), not a
// window: the 3D view draws it into its panel, tests into an offscreen
// buffer. Textures are painted once from the field's colour maps with the
// iso-band painter; each render draws the whole scene in immediate mode.
//
// All of it runs on the window thread.
#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CMessfeld;
class QImage;

// True while any 3D view renders: a render that processes pending messages
// must not be re-entered by the paints, resizes and mouse moves they bring.
extern bool RenderBusy;

// The texels of one texture while it is built, row after row.
struct BMPTexture {
    std::vector<unsigned char> Pixels;
    int BytesPerPixel = 3; // 3: red, green, blue; 4: with alpha
    int Width = 0;
    int Height = 0;
    GLenum Format = GL_RGB;
    GLenum Type = GL_UNSIGNED_BYTE;

    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    const unsigned char* GetPixels() const { return Pixels.data(); }
};

// Fills texture from a square bitmap: texel row m is the bitmap's row
// edge - 1 - m (the bottom row first); with 4 bytes per texel the alpha is
// alpha.
void FillTexture(BMPTexture& texture, const QImage& bitmap, int bytesPerPixel, unsigned char alpha = 200);

// Texture edge of a depth column: 64 doubled for each of the limits 64, 128
// and 256 that five texels per depth entry exceed.
int DepthTextureEdge(int depthEntries);

// At most this many textures per view; points or layers beyond are drawn
// untextured.
constexpr int kMax3DTextures = 512;
constexpr int kPlaneTextureEdge = 512;

// What a left-button drag does (see C3DScene::DragStep).
enum class C3DDragAction { Move, Zoom, Spread, Tilt, SpinSpeed };

class C3DScene {
public:
    enum : unsigned char { kNothingToDraw = 0, kDepthColumns = 1, kLayerPlanes = 3 };

    C3DScene() = default;
    ~C3DScene();
    C3DScene(const C3DScene&) = delete;
    C3DScene& operator=(const C3DScene&) = delete;

    // View kind and start values from the field's type and layers and the
    // stored start position (-90, 0 or 90 degrees of tilt; any other value
    // starts as 0 does). StartLayer becomes the field's current layer.
    void SetStartValues(const CMessfeld& field, int startPosition);

    // Paints the colour map of the field's current layer (types 0 and 2) or
    // the depth profile of one point (type 1) into the rectangle left, top ..
    // right, bottom of bitmap. Refuses with code 53 a missing bitmap, a bad
    // rectangle or a point outside the X ruler, with 100 a field of type 3;
    // other types give false with code 0.
    // Cells without a value take noValueColour (a Windows colour value), as
    // on the 2D map, where they show the page; -1 leaves them the profile's
    // own background.
    static bool PaintTextureImage(CMessfeld& field, QImage* bitmap, int left, int top, int right, int bottom, int point,
                                  int& errorCode, int noValueColour = -1);

    // The fixed OpenGL state of the view and the projection for a viewport
    // of width x height pixels.
    static void SetupGL(int width, int height);
    // Viewport, a perspective of 30 degrees, width / height, 0.1 .. 100, and
    // an identity model-view matrix.
    static void SetProjection(int width, int height);

    // Builds the textures of the view kind. For layer planes progress gets
    // the percentage after each texture row (the caller shows it and keeps
    // the window alive). False when a texture image cannot be painted; the
    // field's current layer is the one it was before either way. False also
    // when progress sets StopBuild; the field is then left alone.
    bool BuildTextures(CMessfeld& field, const std::function<void(unsigned percent)>& progress = {});
    void DeleteTextures();

    // One frame: nothing when a render is running (RenderBusy) or the scene
    // is not ready (BuildProgress != -2); otherwise the spin advances by
    // SpinStep when the animation runs and the frame comes from a paint, the
    // scene is drawn and show is called (to present the frame and keep the
    // window alive) before RenderBusy is cleared. True when drawn.
    bool Render(const CMessfeld& field, bool fromPaint, const std::function<void()>& show = {});
    // Clears the buffers and draws the scene at the current position.
    void DrawScene(const CMessfeld& field) const;

    // The action of a left-button drag for the modes on and the keys held.
    C3DDragAction DragActionFor(bool ctrl, bool alt, bool shift) const;
    // One drag step from LastMouseX/Y to x, y on a panel of width x height
    // pixels; LastMouseX/Y stay.
    void DragStep(int x, int y, int width, int height, bool ctrl, bool alt, bool shift);

    unsigned char ViewKind = kNothingToDraw;
    int StartLayer = 0;
    int BuildProgress = 0; // texture rows built; -2 once the scene is ready
    float Tilt = 0;
    float RenderTilt = 0;
    float Spin = -30;
    float SpinStep = -0.5f;
    float PanX = 0;
    float PanY = 0;
    float Distance = -4.5f;
    float LayerDistanceA = 1;
    float LayerDistanceB = 1;
    int LastMouseX = 0;
    int LastMouseY = 0;
    std::array<GLuint, kMax3DTextures> Textures{};
    int TextureCount = 0;
    int RenderCount = 0; // frames drawn
    // Set (from within progress) when the field goes while its planes are
    // built: the build ends at once and touches the field no more.
    bool StopBuild = false;
    // The colour of cells without a value in the textures (-1: the
    // profile's background); the view sets it to its page's colour.
    int NoValueColour = -1;
    bool ZoomMode = false;
    bool LayerDistanceMode = false;
    bool Animating = false;
    bool TiltMode = false;

private:
    bool BuildColumnTextures(CMessfeld& field);
    bool BuildPlaneTextures(CMessfeld& field, const std::function<void(unsigned)>& progress);
    void LoadTexture(int index, const BMPTexture& texture);
    void DrawLayerPlanes(const CMessfeld& field) const;
    void DrawDepthColumns(const CMessfeld& field) const;
};
