// Table, text and 3D picture into elements, the clipboard and export files.
#include "platform/DialogScript.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "reports/ExportTargets.h"
#include "tests/reports/ReportTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Sends a small grid, a text list and a picture to report elements, the clipboard and numbered
// files, with scripted answers in place of the user's. The grid is 3 x 3 with one fixed row and
// column, and its selection covers the cells a and b. An answer has to be queued before the export
// that asks for it. The target string works both ways: empty means the clipboard, a folder means a
// numbered file, whose full path comes back in it.
struct ExportTargets : ReportTest {
    DialogScript script;
    TStringGrid grid;
    void SetUp() override
    {
        ReportTest::SetUp();
        SetDialogProvider(&script);
        grid.SetSize(3, 3);
        grid.SetFixedCols(1);
        grid.SetFixedRows(1);
        grid.SetCell(1, 1, "a");
        grid.SetCell(2, 1, "b");
        grid.SetSelection(TGridRect{1, 1, 2, 1});
    }
    // The script is a member of the fixture, so the provider is cleared while the script still
    // exists.
    void TearDown() override { SetDialogProvider(nullptr); }
};

} // namespace

TEST_F(ExportTargets, TableElementsCarryTheFieldOrTheFallbackAndCancelLeavesThemEmpty)
{
    CMessfeld field;
    MakeField(field);
    script.AnswerButton(MsgAnswer::No);
    CReportElement element;
    ASSERT_TRUE(TableToElement(grid, &field, "", element));
    EXPECT_EQ(element.Kind, rekTable);
    EXPECT_EQ(element.Caption, "->wall");
    ASSERT_EQ(element.Parameters.size(), 2u);
    // The first parameter is "3" with or without a field; the field adds the second one, so the
    // fallback below has a single entry.
    EXPECT_EQ(element.Parameters[0], "3");
    EXPECT_NE(element.AttributeList, nullptr);
    ASSERT_NE(element.Lines(), nullptr);
    EXPECT_EQ(element.Lines()->Text(), "a|b\r\n");

    script.AnswerButton(MsgAnswer::No);
    CReportElement fallback;
    ASSERT_TRUE(TableToElement(grid, nullptr, "/p/Hall.qel", fallback));
    EXPECT_EQ(fallback.Caption, "table");
    EXPECT_EQ(fallback.Parameters, std::vector<std::string>{"3"});

    // Cancel differs from No: the call returns false and the element keeps its initial kind 0 with
    // no data loaded.
    script.AnswerButton(MsgAnswer::Cancel);
    CReportElement cancelled;
    EXPECT_FALSE(TableToElement(grid, &field, "", cancelled));
    EXPECT_EQ(cancelled.Kind, 0);
    EXPECT_FALSE(cancelled.DataLoaded);
}

TEST_F(ExportTargets, ClipboardAndNumberedFilesForTableTextAndPicture)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    script.AnswerButton(MsgAnswer::No);
    std::string target;
    ASSERT_TRUE(TableToTarget(grid, target));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\tb\r\n");
    script.AnswerButton(MsgAnswer::No);
    // The same variable now goes in as a folder and comes back as a file path, so it has to be set
    // again before each further export.
    target = folder;
    ASSERT_TRUE(TableToTarget(grid, target));
    EXPECT_EQ(target, folder + "/ExportTable0001.txt");
    EXPECT_EQ(script.Asked().back().Caption, "copy to export file");

    auto list = std::make_unique<TStringList>();
    list->Add("info");
    target = folder;
    ASSERT_TRUE(TextToTarget(*list, target));
    EXPECT_EQ(target, folder + "/ExportText0001.txt");
    // The address is kept before the move, because list is null afterwards; comparing addresses
    // shows that the lines were not copied.
    TStringList* raw = list.get();
    CReportElement text;
    TextToElement(std::move(list), text);
    EXPECT_EQ(text.Kind, rekText);
    EXPECT_EQ(text.Caption, "info screen");
    EXPECT_EQ(text.Lines(), raw); // the very list, taken over

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    CReportElement plot;
    PictureToElement(picture, nullptr, "", plot);
    EXPECT_EQ(plot.Kind, rekPlot3D);
    EXPECT_EQ(plot.Caption, "3D - plot");
    // The rectangle starts at the origin and takes the picture's pixel size, 30 x 20.
    EXPECT_EQ(plot.Rect, (TRect{0, 0, 30, 20}));
    EXPECT_EQ(plot.Parameter1, 7);
    target = folder;
    ASSERT_TRUE(PictureToTarget(picture, "Export3DPlot", target));
    EXPECT_EQ(target, folder + "/Export3DPlot0001.bmp");

    target = folder + "/missing";
    EXPECT_FALSE(PictureToTarget(picture, "Export3DPlot", target)); // a message, no exception
    EXPECT_EQ(script.Asked().back().Kind, DialogKind::Message);
}
