#include "views/OpenGLAPPanel.h"

#include "views/GLFonts.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Fonts.h"
#include "platform/KeyCanvas.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

namespace {

// What the system says about each failure; there is no error-code table
// behind a GL context here, so the panel names the cause itself.
constexpr const char* kNoIndexedFormats = "colour-index pixel formats are not available on this display";
constexpr const char* kNoContext = "no OpenGL context could be created on this display";
constexpr const char* kNotCreated = "the panel has no rendering context";
constexpr const char* kCreateFailed = "Open GL Context Create Failed";

void ChannelSizes(QSurfaceFormat& format, int colorBits)
{
    if (colorBits >= 32) {
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setAlphaBufferSize(8);
    } else if (colorBits >= 24) {
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
    } else if (colorBits >= 15) {
        format.setRedBufferSize(5);
        format.setGreenBufferSize(colorBits >= 16 ? 6 : 5);
        format.setBlueBufferSize(5);
    }
}

// The panel's focus: a dotted frame along its edge in a child widget over
// the picture, which lets the mouse through to the panel.
class PanelFocusFrame : public QWidget {
public:
    explicit PanelFocusFrame(QWidget* panel) : QWidget(panel)
    {
        setObjectName("PanelFocusFrame");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    void Follow(const QRect& area)
    {
        setGeometry(area);
        // Only the frame itself covers the picture.
        const QRect inner = rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
        setMask(QRegion(rect()).subtracted(QRegion(inner)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        PaintFocusFrame(painter, *this, rect());
    }

private:
    static constexpr int kFrameWidth = 3;
};

} // namespace

TOpenGLAPPanel::TOpenGLAPPanel(QWidget* owner) : QOpenGLWidget(owner)
{
    // Frames drawn outside a paint stay in the framebuffer until shown.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    font3D_ = MakeFont("Arial", -9);
    font2D_ = MakeFont("Arial", -9);
}

TOpenGLAPPanel::~TOpenGLAPPanel()
{
    // The base class destroys the context after this part of the panel is
    // gone: its announcement must not reach the panel's handler then.
    if (QOpenGLContext* current = context())
        disconnect(current, &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
    if (initialised_) {
        makeCurrent();
        DestroyRenderingContext();
        doneCurrent();
    }
}

bool TOpenGLAPPanel::OpenGLAvailable()
{
    static const bool available = [] {
        // The panel is shown through the window's OpenGL composition. A
        // platform without it (offscreen, even where an X display lets it
        // make contexts) cannot host the panel: showing one there takes the
        // window's painting down. Qt's own widget asks the same.
        const QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
        if (!platform || !platform->hasCapability(QPlatformIntegration::OpenGL)
            || !platform->hasCapability(QPlatformIntegration::RhiBasedRendering))
            return false;
        QOpenGLContext probe;
        return probe.create();
    }();
    return available;
}

void TOpenGLAPPanel::SetFont3D_Format(TFont3DFormat format)
{
    font3DFormat_ = format;
    WglFontFormat = format == f_WGL_FONT_POLYGONS ? 1 : 0;
}

PixelFormatRequest TOpenGLAPPanel::Request() const
{
    return DescribePixelFormat(flags_, pixelType_, cColorBits, cDepthBits);
}

void TOpenGLAPPanel::DoError(const std::string& text)
{
    LastErrorText = text;
    if (OnError)
        OnError(this);
}

bool TOpenGLAPPanel::CreateRenderingContext()
{
    const PixelFormatRequest request = Request();
    IsDoubleBuffered = (request.Flags & PFD_DOUBLEBUFFER) != 0;
    if (request.PixelType != 0) {
        DoError(std::string("ChoosePixelFormat:") + kNoIndexedFormats);
        return false;
    }
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    ChannelSizes(format, request.ColorBits);
    format.setDepthBufferSize(request.DepthBits);
    format.setStencilBufferSize(request.StencilBits);
    format.setStereo((request.Flags & PFD_STEREO) != 0);
    format.setSwapBehavior(IsDoubleBuffered ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    setFormat(format);
    return true;
}

void TOpenGLAPPanel::ReportContextFailure(const std::string& text)
{
    failed_ = true;
    DoError(text);
    DoError(kCreateFailed);
}

void TOpenGLAPPanel::TakeKeys(TKeyEvent handler)
{
    OnKeyDown = std::move(handler);
    setFocusPolicy(OnKeyDown ? Qt::StrongFocus : Qt::NoFocus);
    if (OnKeyDown && !focusFrame_) {
        auto* frame = new PanelFocusFrame(this);
        frame->Follow(rect());
        focusFrame_ = frame;
    }
}

void TOpenGLAPPanel::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown && OnKeyDown(this, event->key(), event->modifiers()))
        event->accept();
    else
        QOpenGLWidget::keyPressEvent(event);
}

bool TOpenGLAPPanel::event(QEvent* event)
{
    if (focusFrame_) {
        if (event->type() == QEvent::Resize)
            static_cast<PanelFocusFrame*>(focusFrame_)->Follow(rect());
        else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            focusFrame_->setVisible(event->type() == QEvent::FocusIn);
            focusFrame_->raise();
        }
    }
    // The window's creation: the handler may still change the properties,
    // then the format is chosen before Qt makes the context.
    if (!prepared_
        && (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::Paint
            || event->type() == QEvent::Polish)) {
        prepared_ = true;
        if (OnPreInit)
            OnPreInit(this);
        if (!CreateRenderingContext()) {
            failed_ = true;
            DoError(kCreateFailed);
        }
    }
    const bool handled = QOpenGLWidget::event(event);
    // A paint of a visible panel is where Qt makes its context; none means
    // the display has no OpenGL for it.
    if (event->type() == QEvent::Paint && !initialised_ && !failed_ && isVisible() && !context())
        ReportContextFailure(std::string("wglRenderingContext:") + kNoContext);
    return handled;
}

void TOpenGLAPPanel::initializeGL()
{
    if (failed_)
        return;
    initialised_ = true;
    // Moving the panel to another window makes a new context: the lists of
    // the old one go with it, and initialisation runs again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
            [this] {
                if (!initialised_)
                    return;
                DestroyRenderingContext();
                initialised_ = false;
            },
            Qt::DirectConnection);
    if (!OnInit || !MakeCurrent())
        return;
    try {
        if (Font3D_Enabled)
            BuildFont3D();
        if (Font2D_Enabled)
            BuildFont2D();
        OnInit(this);
    } catch (...) {
        // Initialisation that fails leaves a panel that paints what it can.
    }
}

void TOpenGLAPPanel::DestroyRenderingContext()
{
    Font3DLists.reset();
    Font2DLists.reset();
}

bool TOpenGLAPPanel::MakeCurrent()
{
    if (!HasContext()) {
        DoError(std::string("wglMakeCurrent:") + kNotCreated);
        return false;
    }
    if (!painting_)
        makeCurrent();
    if (QOpenGLContext::currentContext() != context()) {
        DoError(std::string("wglMakeCurrent:") + kNoContext);
        return false;
    }
    return true;
}

void TOpenGLAPPanel::BuildFont3D()
{
    Font3DLists.reset();
    Font3DLists = BuildFont3DLists(font3D_, Font3D_FirstGylph, Font3D_NumGylph, Font3D_MaxDeviation,
                                   Font3D_Extrustion, WglFontFormat == 1);
}

void TOpenGLAPPanel::BuildFont2D()
{
    Font2DLists.reset();
    Font2DLists = BuildFont2DLists(font2D_, Font2D_FirstGylph, Font2D_NumGylph);
}

void TOpenGLAPPanel::Paint()
{
    if (!OnPaint || !MakeCurrent())
        return;
    OnPaint(this);
    if (GLSwapBuffers == TOpenGLSwapBuffers::Auto && IsDoubleBuffered)
        SwapBuffers();
}

void TOpenGLAPPanel::SwapBuffers()
{
    ++swapCount_;
    // Inside a paint Qt shows the frame when the paint ends.
    if (!painting_) {
        framePending_ = true;
        update();
    }
}

void TOpenGLAPPanel::paintGL()
{
    painting_ = true;
    if (framePending_)
        framePending_ = false; // the frame is drawn already
    else
        Paint();
    painting_ = false;
}

void TOpenGLAPPanel::resizeGL(int width, int height)
{
    // The framebuffer is new and empty: the next paint draws again.
    framePending_ = false;
    if (OnResize && MakeCurrent())
        OnResize(this);
}

QImage TOpenGLAPPanel::GLCanvas()
{
    if (!HasContext())
        return {};
    const bool pending = framePending_;
    framePending_ = true;
    QImage picture = grabFramebuffer();
    framePending_ = pending;
    if (!picture.isNull() && picture.size() != size())
        picture = picture.scaled(size());
    return picture;
}

void TOpenGLAPPanel::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TOpenGLAPPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

void TOpenGLAPPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(this, event->buttons(), event->modifiers(), event->position().toPoint().x(), event->position().toPoint().y());
}

QImage GLPanelPicture(QWidget* control)
{
    auto* panel = dynamic_cast<TOpenGLAPPanel*>(control);
    return panel ? panel->GLCanvas() : QImage();
}

bool SaveControlBitmap(TOpenGLAPPanel* panel, const std::string& fileName)
{
    if (!panel)
        return false;
    panel->raise();
    panel->Paint();
    const QImage picture = panel->GLCanvas();
    if (picture.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return false;
    // The previous file stays until the new one is complete, and keeps who
    // may read and write it.
    return WriteFileAtomic(fileName, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
