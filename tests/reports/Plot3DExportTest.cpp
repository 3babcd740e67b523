// The 3D plot's picture through the copy-to export: one read-back of a real
// OpenGL panel's frame, as an element and as a numbered bitmap file.
#include "reports/ExportDispatch.h"
#include "tests/support/WaitUntil.h"
#include "reports/ReportElement.h"
#include "reports/ReportSource.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TempDir.h"
#include "views/OpenGLAPPanel.h"

#include <GL/gl.h>

#include <QCoreApplication>
#include <QImage>
#include <QThread>

namespace {

using Plot3DExport = ReportTest;

// Shows a real OpenGL panel that paints itself green and sends its frame through
// ExportToReportElement twice: into a report element, then, with no element given, into a numbered
// bitmap file. The panel needs a context before it can be read, so the test first pumps events
// until it has one. Size and colour are checked on both results.
bool Plot3DPumpUntil(const std::function<bool()>& done)
{
    return WaitUntil(done);
}

TEST_F(Plot3DExport, ThePanelsFrameBecomesAKind8ElementOrAFileOfThePanelsSize)
{
    TOpenGLAPPanel panel(nullptr);
    panel.resize(160, 120);
    // A single plain colour makes the read-back easy to judge: whichever pixel is picked, it must
    // be pure green.
    panel.OnPaint = [](TOpenGLAPPanel* p) {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        p->SwapBuffers();
    };
    panel.show();
    ASSERT_TRUE(Plot3DPumpUntil([&] { return panel.HasContext(); }));

    CMessfeld field;
    MakeField(field);
    CReportSource source;
    source.SetControl(&panel);
    ASSERT_EQ(source.Kind(), ReportSourceKind::GlPanel);
    ExportContext context;
    context.CurrentField = &field;
    context.ProjectFile = "/data/site.qel";
    std::string target;
    CReportElement none;
    // PanelPicture is still unset here, and the export must fail without it; it is supplied only
    // for the calls below.
    EXPECT_FALSE(ExportToReportElement(source, &none, target, context)) << "no way to read the panel";

    context.PanelPicture = GLPanelPicture;
    CReportElement element;
    ASSERT_TRUE(ExportToReportElement(source, &element, target, context));
    EXPECT_EQ(element.Kind, rekPlot3D);
    EXPECT_EQ(element.Rect, (TRect{0, 0, 160, 120}));
    EXPECT_EQ(element.Parameter1, 7);
    // The caption joins the project file's name, without folder and extension, to the field's
    // name.
    EXPECT_EQ(element.Caption, "site->wall");
    const QImage* picture = element.Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(QColor(picture->pixel(80, 60)), QColor(Qt::green));

    TempDir dir;
    target = dir.Path();
    // A null element together with a folder in target selects the file, whose path replaces the
    // folder.
    ASSERT_TRUE(ExportToReportElement(source, nullptr, target, context));
    EXPECT_EQ(target, dir / "Export3DPlot0001.bmp");
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(target), "BMP"));
    EXPECT_EQ(saved.size(), QSize(160, 120));
    // A point near the lower left corner, where the element was checked at its centre.
    EXPECT_EQ(QColor(saved.pixel(10, 110)), QColor(Qt::green));
}

} // namespace
