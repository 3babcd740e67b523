// The OpenGL panel as a widget on a display with OpenGL (a virtual X server).
#include "views/OpenGLAPPanel.h"

#include "views/GLFonts.h"

#include "platform/Fonts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QThread>

#include <string>
#include <vector>

namespace {

// Runs the event loop on the test's own thread, because showing a window and creating its context
// happen through events handled there. The round limit turns a condition that never comes true
// into a false result instead of a hang. The condition is asked once more at the end, so a success
// in the last round still counts.
bool PumpUntil(const std::function<bool()>& done, int rounds = 200000)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return done();
}

// A panel as a window of its own, with its events recorded.
struct ShownPanel {
    // The set-up function runs before show(), so handlers and pixel format are in place when the
    // window gets its context.
    explicit ShownPanel(const std::function<void(TOpenGLAPPanel&)>& setUp = {})
    {
        panel.resize(160, 120);
        // The text is copied out at each report, so earlier errors survive later ones and tests
        // can check their order. The handler holds this, so the object must stay where it was
        // built.
        panel.OnError = [this](TOpenGLAPPanel* p) { errors.push_back(p->LastErrorText); };
        if (setUp)
            setUp(panel);
        panel.show();
    }
    bool WaitReady() { return PumpUntil([this] { return panel.HasContext(); }); }

    TOpenGLAPPanel panel{nullptr};
    std::vector<std::string> errors;
};

// The null test comes first because currentContext() is null too when nothing is current, and two
// nulls would compare as equal.
bool ContextCurrent(TOpenGLAPPanel* panel)
{
    return panel->context() && QOpenGLContext::currentContext() == panel->context();
}

TEST(OpenGLAPPanel, ConstructorValues)
{
    TOpenGLAPPanel panel(nullptr);
    const PixelFormatRequest request = panel.Request();
    EXPECT_EQ(request.Flags, 45u);
    EXPECT_EQ(request.PixelType, 0);
    EXPECT_EQ(request.ColorBits, 32);
    EXPECT_EQ(request.DepthBits, 32);
    EXPECT_EQ(request.StencilBits, 8);
    EXPECT_EQ(panel.GLSwapBuffers, TOpenGLSwapBuffers::Manual);
    EXPECT_EQ(panel.PixelsPerInch, 96);
    EXPECT_EQ(panel.PrintScale, pglProportional);
    EXPECT_FALSE(panel.Font3D_Enabled);
    EXPECT_FALSE(panel.Font2D_Enabled);
    EXPECT_EQ(FontFace(panel.Font3D_Type()), "Arial");
    EXPECT_EQ(FontSize(panel.Font2D_Type()), -9);
    EXPECT_EQ(panel.Font3D_FirstGylph, 32);
    EXPECT_EQ(panel.Font3D_NumGylph, 96);
    EXPECT_FLOAT_EQ(panel.Font3D_MaxDeviation, 1.0f);
    EXPECT_FLOAT_EQ(panel.Font3D_Extrustion, 0.1f);
    EXPECT_EQ(panel.Font3D_Format(), f_WGL_FONT_POLYGONS);
    EXPECT_EQ(panel.WglFontFormat, 1);
    panel.SetFont3D_Format(f_WGL_FONT_LINES);
    EXPECT_EQ(panel.WglFontFormat, 0);
    // The panel was never shown, so the values above are read and set without a context.
    EXPECT_FALSE(panel.HasContext());
    // The setter keeps one of GDI support and double buffering.
    panel.SetPFDFlags(TPFDFlags{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER});
    // Both flags were requested; GDI support wins and double buffering is dropped.
    EXPECT_TRUE(panel.PFDFlags().Contains(f_PFD_SUPPORT_GDI));
    EXPECT_FALSE(panel.PFDFlags().Contains(f_PFD_DOUBLEBUFFER));
}

TEST(OpenGLAPPanel, HandlersRunWithTheContextCurrent)
{
    // Declared before the panel, so it outlives the handlers that write to it by reference.
    std::vector<std::string> calls;
    ShownPanel shown([&](TOpenGLAPPanel& p) {
        p.OnPreInit = [&](TOpenGLAPPanel*) { calls.push_back("preinit"); };
        // A missing context changes the logged word, so the comparisons below check order and
        // context together.
        p.OnInit = [&](TOpenGLAPPanel* panel) { calls.push_back(ContextCurrent(panel) ? "init" : "init, no context"); };
        p.OnResize = [&](TOpenGLAPPanel* panel) {
            calls.push_back(ContextCurrent(panel) ? "resize" : "resize, no context");
        };
    });
    ASSERT_TRUE(shown.WaitReady()) << (shown.errors.empty() ? "" : shown.errors.front());
    // The indexing below needs three entries. More are allowed, since a window may be resized
    // again.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "preinit");
    EXPECT_EQ(calls[1], "init");
    EXPECT_EQ(calls[2], "resize");
    EXPECT_TRUE(shown.panel.IsDoubleBuffered);

    // No paint handler: a paint does nothing at all.
    shown.panel.Paint();
    EXPECT_EQ(shown.panel.SwapCount(), 0);

    // Manual: the panel never swaps by itself, the handler must.
    int paints = 0;
    shown.panel.OnPaint = [&](TOpenGLAPPanel* panel) {
        EXPECT_TRUE(ContextCurrent(panel));
        ++paints;
    };
    shown.panel.Paint();
    // Paint() calls the handler directly, while repaint() goes through the widget's own paint
    // event. Pumping until two paints have come covers both ways.
    shown.panel.repaint();
    PumpUntil([&] { return paints >= 2; });
    EXPECT_GE(paints, 2);
    EXPECT_EQ(shown.panel.SwapCount(), 0);

    shown.panel.GLSwapBuffers = TOpenGLSwapBuffers::Auto;
    shown.panel.Paint();
    // No events are pumped after the switch to Auto, so the count goes from 0 to exactly 1 through
    // this single call.
    EXPECT_EQ(shown.panel.SwapCount(), 1);
    EXPECT_TRUE(shown.errors.empty());
}

TEST(OpenGLAPPanel, SingleBufferedFormatsNeverSwap)
{
    ShownPanel shown([](TOpenGLAPPanel& p) {
        p.SetPFDFlags(TPFDFlags{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_SUPPORT_GDI});
        p.GLSwapBuffers = TOpenGLSwapBuffers::Auto;
        // An empty handler is still needed: without one a paint does nothing, and the zero swap
        // count would prove nothing about single buffering.
        p.OnPaint = [](TOpenGLAPPanel*) {};
    });
    ASSERT_TRUE(shown.WaitReady());
    EXPECT_FALSE(shown.panel.IsDoubleBuffered);
    shown.panel.Paint();
    EXPECT_EQ(shown.panel.SwapCount(), 0);
}

TEST(OpenGLAPPanel, AFormatThatCannotBeHadIsReportedTwiceAndNothingRuns)
{
    bool initialised = false;
    int paints = 0;
    ShownPanel shown([&](TOpenGLAPPanel& p) {
        p.SetPixelType(f_PFD_TYPE_COLORINDEX);
        p.cColorBits = 8;
        p.OnInit = [&](TOpenGLAPPanel*) { initialised = true; };
        p.OnPaint = [&](TOpenGLAPPanel*) { ++paints; };
    });
    // WaitReady() would run through all its rounds here, as no context ever comes; the two error
    // reports are the sign that the attempt is over.
    PumpUntil([&] { return shown.errors.size() >= 2; });
    ASSERT_GE(shown.errors.size(), 2u);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // has this prefix. The next check wants a reason after it.
    EXPECT_EQ(shown.errors[0].rfind("ChoosePixelFormat:", 0), 0u) << shown.errors[0];
    EXPECT_GT(shown.errors[0].size(), std::string("ChoosePixelFormat:").size());
    EXPECT_EQ(shown.errors[1], "Open GL Context Create Failed");
    // Afterwards every paint fails to make a context current.
    shown.panel.repaint();
    shown.panel.Paint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(initialised);
    EXPECT_EQ(paints, 0);
    EXPECT_FALSE(shown.panel.MakeCurrent());
    // The first two reports are checked above. How many follow depends on the paint events, so
    // only their prefix is fixed.
    for (size_t i = 2; i < shown.errors.size(); ++i)
        EXPECT_EQ(shown.errors[i].rfind("wglMakeCurrent:", 0), 0u) << shown.errors[i];
}

TEST(OpenGLAPPanel, SavedBitmapIsThePanelsFrame)
{
    ShownPanel shown([](TOpenGLAPPanel& p) {
        p.OnPaint = [](TOpenGLAPPanel* panel) {
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 0, 0);
            glBegin(GL_QUADS);
            // The quad spans -1 to 0 on both axes, the bottom left quarter. On the 160 by 120
            // panel that is columns 0 to 79 and, counted from the top, rows 60 to 119.
            glVertex2f(-1, -1);
            glVertex2f(0, -1);
            glVertex2f(0, 0);
            glVertex2f(-1, 0);
            glEnd();
            // The panel is in its default Manual mode, so the handler has to swap the finished
            // frame itself.
            panel->SwapBuffers();
        };
    });
    ASSERT_TRUE(shown.WaitReady());
    TempDir dir;
    const std::string path = (dir / "Export3DPlot0001.bmp");
    ASSERT_TRUE(SaveControlBitmap(&shown.panel, path));
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(path), "BMP"));
    EXPECT_EQ(saved.size(), shown.panel.size());
    EXPECT_EQ(QColor(saved.pixel(120, 30)), QColor(Qt::blue));
    // Row 100 lies in the lower half. Had the rows been saved bottom first, as OpenGL delivers
    // them, this pixel would be blue.
    EXPECT_EQ(QColor(saved.pixel(20, 100)), QColor(Qt::red)) << "bottom left quarter, top row first";
    const QImage canvas = shown.panel.GLCanvas();
    // QImage compares formats as well as pixels, so both pictures are brought to one format first.
    EXPECT_EQ(canvas.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(SaveControlBitmap(nullptr, path));
}

TEST(OpenGLAPPanel, FontListsOnlyWithAnInitHandler)
{
    // Both fonts are enabled in either round, so the init handler is the only difference. The
    // handler itself checks that the 2D lists exist before it is called.
    for (const bool withInit : {true, false}) {
        SCOPED_TRACE(withInit);
        ShownPanel shown([&](TOpenGLAPPanel& p) {
            p.Font2D_Enabled = true;
            p.Font3D_Enabled = true;
            if (withInit)
                p.OnInit = [](TOpenGLAPPanel* panel) { EXPECT_NE(panel->Font2DLists, nullptr); };
        });
        ASSERT_TRUE(shown.WaitReady());
        EXPECT_EQ(shown.panel.Font2DLists != nullptr, withInit);
        EXPECT_EQ(shown.panel.Font3DLists != nullptr, withInit);
        // Without a handler both pointers stay null and must not be followed.
        if (withInit) {
            EXPECT_EQ(shown.panel.Font2DLists->GlyphCount, 96);
            EXPECT_EQ(shown.panel.Font3DLists->GlyphMetrics.size(), 96u);
        }
    }
}

} // namespace
