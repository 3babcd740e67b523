// The copy-to menu's handlers on the report part: a table or chart onto the
// page (a new report when none is open), into the pool, onto the clipboard,
// into an export file, and to the export template.
#include "tests/reports/ReportPartFixture.h"
#include "tests/reports/ReportTestSupport.h"

#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Files.h"
#include "platform/StringGrid.h"
#include "reports/ExportDispatch.h"
#include "reports/PrintGeometry.h"
#include "reports/PrintView.h"
#include "reports/ReportSource.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Calls the copy-to handlers directly, with a source that points at a filled grid or a chart, and
// looks at what arrives in the report, the pool, the clipboard or a file. Answers to the table
// question are set before a click, because the handler asks while it runs. The recorded dialogs
// then show what the user was told and in which order. The last test also goes through the print
// view and a save and reopen.
class CopyToMenu : public ReportPartTest {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so the base has to be called by hand before the
        // grid is prepared.
        ReportPartTest::SetUp();
        MakeExportGrid(grid);
        source.SetControl(&grid);
    }

    TStringGrid grid;
    CReportSource source;
    ExportContext context;
};

TEST_F(CopyToMenu, WithoutAReportATableBecomesA400SquareOnPageOneOfANewReport)
{
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->Menue_copyto_activReportPageClick(source, context);
    ASSERT_TRUE(Part->CurrentReport);
    ASSERT_EQ(Part->CurrentReport->Pages.size(), 1u);
    const CPage& page = *Part->CurrentReport->Pages[0];
    ASSERT_EQ(page.Elements.size(), 1u);
    const CReportElement& element = *page.Elements[0];
    EXPECT_EQ(element.Kind, rekTable);
    EXPECT_EQ(element.Rect, (TRect{0, 0, 400, 400}));
    EXPECT_EQ(element.Caption, "table");
    // Answering No gives the two value rows, with columns parted by a bar. Yes, further down,
    // gives three lines for the same grid.
    EXPECT_EQ(element.Lines()->Text(), "2.3|3.3\r\n2.4|3.4\r\n");
    EXPECT_EQ(page.SelectedElement, nullptr);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    EXPECT_GT(PrintViewShown, 0);
    EXPECT_EQ(Mode, 3);

    // Cancel in the table question adds nothing to the open report.
    Dialogs.AnswerButton(MsgAnswer::Cancel);
    // The counter is remembered so that the check after Cancel can tell that the print view was
    // not shown again.
    const int shown = PrintViewShown;
    Part->Menue_copyto_activReportPageClick(source, context);
    EXPECT_EQ(Part->CurrentReport->Pages[0]->Elements.size(), 1u);
    EXPECT_EQ(PrintViewShown, shown);

    Dialogs.AnswerButton(MsgAnswer::Yes);
    Part->Menue_copyto_activReportPageClick(source, context);
    ASSERT_EQ(Part->CurrentReport->Pages[0]->Elements.size(), 2u);
    EXPECT_EQ(Part->CurrentReport->Pages[0]->Elements[1]->Lines()->Count(), 3);
}

TEST_F(CopyToMenu, TheNewElementsSquareFollowsThePage)
{
    // Without a report, or with a page width of -1, the side is 400. Otherwise it is the page
    // width, or 3/5 of it when flag bit 1 is set: 999 x 3 / 5 = 599.4, cut to 599.
    const struct {
        bool Report;
        int Width;
        int Flags;
        int Side;
    } cases[] = {
        {false, 1000, 0, 400},
        {true, -1, CPage::DefaultFlags, 400},
        {true, 1000, CPage::DefaultFlags, 1000},   // portrait
        {true, 1000, CPage::DefaultFlags | 1, 600}, // landscape: 3/5
        {true, 999, 1, 599},
    };
    for (const auto& c : cases) {
        Part->CurrentReport.reset();
        if (c.Report) {
            // A new report already has a current page, so width and flags can be set on it at
            // once.
            Part->CurrentReport = std::make_unique<CReport>();
            Part->CurrentReport->CurrentPage->Width = c.Width;
            Part->CurrentReport->CurrentPage->Flags = c.Flags;
        }
        EXPECT_EQ(Part->NewCopyElementSide(), c.Side) << c.Width << " " << c.Flags;
    }
    Part->CurrentReport.reset();
}

TEST_F(CopyToMenu, ThePoolTakesAChartAsPictureAndATableAsTable)
{
    CChart chart;
    chart.resize(200, 100);
    CChartSeries series(SeriesKind::Line);
    series.AddXY(1, 2);
    series.AddXY(2, 3);
    chart.AddSeries(&series);
    CReportSource chartSource;
    chartSource.SetControl(&chart);
    Part->Menue_copyto_ReportElementPoolClick(chartSource, context);
    // Set only after the chart copy, so the answer is there for the table.
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->Menue_copyto_ReportElementPoolClick(source, context);
    const std::vector<CReportElement*> pool = Part->PoolElements();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0]->Kind, rekDiagramSection);
    EXPECT_EQ(pool[1]->Kind, rekTable);
    EXPECT_EQ(pool[1]->Rect, (TRect{0, 0, 400, 400}));
    // Filling the pool opens no report, unlike the copy onto a page.
    EXPECT_FALSE(Part->CurrentReport);
}

TEST_F(CopyToMenu, APoolThatCannotTakeTheElementSaysSo)
{
    // The report folder holds the pool's files; one that is gone takes none.
    const std::string gone = Tmp / "gone";
    // The folder is named but never made, so the pool has nowhere to store its files. The element
    // must then be absent from the pool, and the message must name the folder.
    Optionen->ReportFolder = gone;
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->Menue_copyto_ReportElementPoolClick(source, context);
    EXPECT_TRUE(Part->PoolElements().empty());
    EXPECT_FALSE(DirectoryExists(gone)) << "nothing made in its place";
    ASSERT_FALSE(Dialogs.Asked().empty());
    const DialogRecord& told = Dialogs.Last();
    EXPECT_NE(told.Text.find("pool of report elements"), std::string::npos) << told.Text;
    EXPECT_NE(told.Text.find(gone), std::string::npos) << told.Text;
    EXPECT_EQ(told.Caption, Text(1726));
}

TEST_F(CopyToMenu, AnExportFileIsNamedAndAMissingFolderFallsBackToTheClipboard)
{
    const std::string missing = Tmp / "no such folder";
    Optionen->ExportPath = missing;
    // Emptied first, so that text found there later can only come from this click.
    QGuiApplication::clipboard()->clear();
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->Menue_copyto_ClipboardClick(source, context, true);
    // Two dialogs are expected: the notice about the missing folder, then the table question,
    // whose caption already names the clipboard as the target.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], Text(5583) + missing + Text(5584));
    EXPECT_EQ(Dialogs.Asked()[0].Caption, "export file");
    EXPECT_EQ(Dialogs.Asked()[1].Caption, "copy to windows clipboard"); // the table question
    // The clipboard and the export file get tabs between the columns, where the report element has
    // bars.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2.3\t3.3\r\n2.4\t3.4\r\n");
    EXPECT_FALSE(DirectoryExists(missing));

    const std::string folder = Tmp / "exports";
    ForceDirectories(folder);
    // Takes number 0001, so the export has to move on to 0002 and leave this file as it was.
    WriteTestFile(folder + "/ExportTable0001.txt", "older");
    Optionen->ExportPath = folder;
    // Empties the record of dialogs, so that the indices below count from this click.
    Dialogs.Clear();
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->Menue_copyto_ClipboardClick(source, context, true);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Dialogs.Asked()[0].Caption, "copy to export file");
    EXPECT_EQ(Messages()[1], "following export file was created:\r\n" + folder + "/ExportTable0002.txt");
    EXPECT_EQ(ReadTestFile(folder + "/ExportTable0002.txt"), "2.3\t3.3\r\n2.4\t3.4\r\n");
    EXPECT_EQ(ReadTestFile(folder + "/ExportTable0001.txt"), "older");

    // The clipboard entry asks no folder.
    Dialogs.Clear();
    Dialogs.AnswerButton(MsgAnswer::Cancel);
    Part->Menue_copyto_ClipboardClick(source, context, false);
    // The one dialog is the table question; Cancel there ends the copy with no further message.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Dialogs.Asked()[0].Caption, "copy to windows clipboard");
}

TEST_F(CopyToMenu, TheTemplateEntryNeedsExactlyOneTemplateThatExists)
{
    const std::string first = Tmp / "letter.odt";
    WriteTestFile(first, "template");
    QGuiApplication::clipboard()->setText("before");
    Optionen->ExportTemplates.Add(first);
    // The same file twice counts as two templates: entries are counted, not different names. The
    // click then does nothing, without a message.
    Optionen->ExportTemplates.Add(first);
    Part->Menue_copyto_extern_templateClick(source);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");

    Optionen->ExportTemplates.Clear();
    Optionen->ExportTemplates.Add("missing.odt");
    // A template name without a folder is looked up under ProgPath, which is why the message shows
    // the full path in the temporary folder.
    Optionen->ProgPath = Tmp.Path();
    Part->Menue_copyto_extern_templateClick(source);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], Text(1241) + "\r\n " + std::string(Tmp / "missing.odt"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    Optionen->ExportTemplates.Clear();
}

} // namespace

namespace {

// The dark pixels of the sheet inside the rectangle (sheet pixels).
int DarkPixels(const QImage& sheet, const QRect& inside)
{
    int dark = 0;
    // QRect's bottom and right are the last pixels inside, hence <=. The rectangle must lie within
    // the sheet, as each pixel is read without a check.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

// A diagram inserted into the page shows on the print view, and the saved
// report brings it back as it was inserted.
TEST_F(CopyToMenu, AnInsertedDiagramIsDrawnAndComesBackFromTheSavedReport)
{
    CChart chart;
    chart.resize(200, 100);
    CChartSeries series(SeriesKind::Line);
    // The y values run 0, 1, 2 and start again, so the line zigzags across the plot and leaves
    // enough dark pixels to count.
    for (int i = 0; i < 10; ++i)
        series.AddXY(i, i % 3);
    chart.AddSeries(&series);
    CReportSource chartSource;
    chartSource.SetControl(&chart);
    Part->Menue_copyto_activReportPageClick(chartSource, context);
    ASSERT_TRUE(Part->CurrentReport);
    ASSERT_EQ(Part->CurrentReport->CurrentPage->Elements.size(), 1u);

    CPrintView& view = *Part->PrintView;
    view.PrintPageViewPanel->resize(716, 500);
    view.LayoutPrintView();
    const CPage& page = *Part->CurrentReport->CurrentPage;
    // Element rectangles are in page units and the sheet image is in pixels. The scale comes from
    // the laid-out sheet's width, so the layout has to run first.
    const ViewScale scale = ViewScale::Of(view.SheetImage().width(), page.Width);
    const TRect shown = scale.ToView(page.Elements[0]->Rect);
    // Drawn in by two pixels on each side, so that dark pixels on the element's edge do not pass
    // for the diagram.
    const QRect inside(shown.Left + 2, shown.Top + 2, shown.Width() - 4, shown.Height() - 4);
    ASSERT_GT(inside.width(), 10);
    EXPECT_GT(DarkPixels(view.SheetImage(), inside), 20) << "the diagram is drawn";

    ASSERT_TRUE(Part->SaveReport());
    // Folder and kind are copied because OpenReport puts another report in place of the current
    // one; page still refers to the old report and must not be used after it.
    const std::string folder = Part->CurrentReport->Folder;
    const int kind = page.Elements[0]->Kind;
    ASSERT_TRUE(Part->OpenReport(folder));
    ASSERT_EQ(Part->CurrentReport->CurrentPage->Elements.size(), 1u);
    CReportElement& back = *Part->CurrentReport->CurrentPage->Elements[0];
    EXPECT_EQ(back.Kind, kind);
    view.LayoutPrintView();
    // Uses the rectangle worked out before saving, so the diagram must come back at the same place
    // as well.
    EXPECT_GT(DarkPixels(view.SheetImage(), inside), 20) << "the diagram is drawn after reopening";
}
