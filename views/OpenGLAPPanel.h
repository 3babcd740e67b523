#pragma once
// A panel that carries an OpenGL context: it asks for a pixel format from
// its properties when its window comes into being, optionally builds font
// display lists, and hands initialisation, painting and resizing to event
// handlers, each run with the context current. Every failure is reported
// through OnError with a message text (LastErrorText); nothing throws.
//
// On this platform the panel is a QOpenGLWidget: the context renders into the
// widget's framebuffer, which Qt puts on the screen. "Swapping" shows what
// was drawn: drawing outside a paint (from the mouse or the animation) is
// kept and shown by the next paint without running OnPaint again. Palettes
// do not exist here (no indexed visuals); an indexed format is refused.
#include "views/GLPixelFormat.h"

#include <QFont>
#include <QImage>
#include <QOpenGLWidget>

#include <functional>
#include <memory>
#include <string>

struct OpenGLAPFont2D;
struct OpenGLAPFont3D;

class TOpenGLAPPanel : public QOpenGLWidget {
public:
    using TNotifyEvent = std::function<void(TOpenGLAPPanel*)>;
    using TMouseEvent = std::function<void(TOpenGLAPPanel*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>;
    // Moves carry the buttons held.
    using TMouseMoveEvent =
        std::function<void(TOpenGLAPPanel*, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)>;
    // A key pressed while the panel has the focus; true when it was taken.
    using TKeyEvent = std::function<bool(TOpenGLAPPanel*, int key, Qt::KeyboardModifiers)>;

    explicit TOpenGLAPPanel(QWidget* owner);
    ~TOpenGLAPPanel() override;

    // Whether the platform can show the panel and give it an OpenGL context.
    // Without, a shown panel would take its window's painting down with it
    // (Qt composes such windows through OpenGL): create none then.
    static bool OpenGLAvailable();

    // Properties; a change takes effect when the window is next created.
    TPFDPixelTypes PixelType() const { return pixelType_; }
    void SetPixelType(TPFDPixelTypes type) { pixelType_ = type; }
    TPFDFlags PFDFlags() const { return flags_; }
    void SetPFDFlags(TPFDFlags flags) { flags_ = AdjustPFDFlags(flags_, flags); }
    uint8_t cColorBits = 32;
    uint8_t cDepthBits = 32;
    TOpenGLSwapBuffers GLSwapBuffers = TOpenGLSwapBuffers::Manual;
    int PixelsPerInch = 96;
    TOpenGLPrintScale PrintScale = pglProportional;
    bool Font3D_Enabled = false;
    const QFont& Font3D_Type() const { return font3D_; }
    void SetFont3D_Type(const QFont& font) { font3D_ = font; }
    int Font3D_FirstGylph = 32;
    int Font3D_NumGylph = 96;
    float Font3D_MaxDeviation = 1.0f;
    float Font3D_Extrustion = 0.1f;
    TFont3DFormat Font3D_Format() const { return font3DFormat_; }
    void SetFont3D_Format(TFont3DFormat format);
    bool Font2D_Enabled = false;
    const QFont& Font2D_Type() const { return font2D_; }
    void SetFont2D_Type(const QFont& font) { font2D_ = font; }
    int Font2D_FirstGylph = 32;
    int Font2D_NumGylph = 96;

    // Events.
    TNotifyEvent OnPreInit, OnInit, OnPaint, OnResize, OnError;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    // With a key handler the panel takes the focus (by Tab or a click) and
    // shows it by a frame along its edge, drawn over the picture and never
    // into it (the exported picture stays as drawn).
    TKeyEvent OnKeyDown;
    void TakeKeys(TKeyEvent handler);

    // The request the properties make.
    PixelFormatRequest Request() const;
    // True when the context is current on the calling thread, or after
    // making it current; otherwise "wglMakeCurrent:" is reported.
    bool MakeCurrent();
    // The paint: with an OnPaint handler, makes the context current, runs
    // it and, with GLSwapBuffers Auto on a double-buffered format, shows the
    // frame. Without a handler nothing happens.
    void Paint();
    // Shows what was drawn into the framebuffer.
    void SwapBuffers();
    // The panel's picture as it is now (empty without a context); the report
    // export takes it.
    QImage GLCanvas();
    bool HasContext() const { return initialised_ && !failed_; }
    bool Painting() const { return painting_; }
    int SwapCount() const { return swapCount_; }

    bool IsDoubleBuffered = false;
    int WglFontFormat = 1;
    std::unique_ptr<OpenGLAPFont3D> Font3DLists;
    std::unique_ptr<OpenGLAPFont2D> Font2DLists;
    std::string LastErrorText;

    void BuildFont3D();
    void BuildFont2D();

protected:
    bool event(QEvent* event) override;
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DoError(const std::string& text);
    // Chooses the format before the window's context is made; false when
    // the properties ask for one this platform cannot give.
    bool CreateRenderingContext();
    void ReportContextFailure(const std::string& text);
    void DestroyRenderingContext();

    TPFDPixelTypes pixelType_ = f_PFD_TYPE_RGBA;
    TPFDFlags flags_{f_PFD_DRAW_TO_WINDOW, f_PFD_DRAW_TO_BITMAP, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER};
    QFont font3D_;
    QFont font2D_;
    TFont3DFormat font3DFormat_ = f_WGL_FONT_POLYGONS;
    bool prepared_ = false;
    bool initialised_ = false;
    bool failed_ = false;
    bool painting_ = false;
    bool framePending_ = false;
    int swapCount_ = 0;
    QWidget* focusFrame_ = nullptr;
};

// The picture of a control that is an OpenGL panel (one read-back of its
// framebuffer, the panel's size); empty for any other control or a panel
// without a context. The report export of the 3D plot takes it.
QImage GLPanelPicture(QWidget* control);

// Writes the panel's picture, painted afresh, as a Windows bitmap of the
// panel's size. False when the panel has no picture or the file cannot be
// written.
bool SaveControlBitmap(TOpenGLAPPanel* panel, const std::string& fileName);
