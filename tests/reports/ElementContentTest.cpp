// An element's content: loading it from its resource, copying it.
#include "data/QelDatei.h"
#include "platform/StringList.h"
#include "reports/BitmapFile.h"
#include "tests/reports/ReportFolderFixture.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TempDir.h"

#include "app/Optionen.h"

#include <QImage>
#include <QMessageBox>

#include <filesystem>
#include <functional>

namespace {

using ElementContent = ReportTest;

// One resource per tested kind is written to a temporary folder, then an element made from a
// report line loads it by name from its base folder. The kind number that opens the line decides
// where the content lands: Lines, Properties, Picture or Field.
TEST_F(ElementContent, LoadsEachKindFromItsResource)
{
    TempDir folder;
    WriteTestFile(folder / "resource0001.txt", "line one\r\nline two\r\n");
    WriteTestFile(folder / "resource0002.txt", "Name|wall\r\nno bar here\r\nMemo|a|b\r\n");
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(WriteBitmapFile(picture, folder / "resource0003.bmp"));
    {
        // The inner block ends the project's life before the plot element below opens the same
        // file.
        CMessfeld* field = new CMessfeld;
        MakeField(*field);
        CQelDatei project(folder / "resource0004.qel");
        ASSERT_TRUE(project.AddField(field));
    }
    WriteTestFile(folder / "resource0005.tbl", "diagram");
    // This file exists, so its refusal further down comes from its name and not from a failed
    // open.
    WriteTestFile(folder / "secret.txt", "outside\r\n");

    const std::string base = folder.Path() + "/";
    auto text = ElementOf("32|t|resource0001.txt|0|0|9|9|0|3", base);
    ASSERT_TRUE(text->LoadData());
    // Line ends are stripped, and the break after the last line adds no empty third entry.
    EXPECT_EQ(text->Lines()->Lines(), (std::vector<std::string>{"line one", "line two"}));

    // A property line without '|' is a value without caption.
    auto properties = ElementOf("256|p|resource0002.txt|0|0|9|9|0|0|1", folder.Path());
    ASSERT_TRUE(properties->LoadData());
    // A line is split at its first '|', so Memo|a|b keeps a|b as its value.
    EXPECT_EQ(*properties->Properties(), (CTextItemVector{{"Name", "wall"}, {"", "no bar here"}, {"Memo", "a|b"}}));

    auto bitmap = ElementOf("16|p|resource0003.bmp|0|0|9|9|0|0", base);
    ASSERT_TRUE(bitmap->LoadData());
    EXPECT_EQ(bitmap->Picture()->pixel(2, 1), qRgb(10, 20, 30));

    auto plot = ElementOf("1|p|resource0004.qel|0|0|9|9|0|0", base);
    ASSERT_TRUE(plot->LoadData());
    EXPECT_EQ(plot->Field()->Values[1][1], 4);

    EXPECT_TRUE(ElementOf("2|d|resource0005.tbl|0|0|9|9|0|0", base)->LoadData());

    // Nothing to load: a missing file, a kind without resource, a name that
    // is not a resource's (which might lead out of the folder).
    for (const char* line : {"32|t|resource0009.txt|0|0|9|9|0|3", "512|x|resource0001.txt|0|0|9|9|0",
                             "32|t|secret.txt|0|0|9|9|0|3", "32|t|../resource0001.txt|0|0|9|9|0|3",
                             "4|t|resource0003.bmp|0|0|9|9|0|3", "1|p|resource0001.txt|0|0|9|9|0|0"})
        EXPECT_FALSE(ElementOf(line, base)->LoadData()) << line;
    // A picture file that is no bitmap.
    WriteTestFile(folder / "resource0006.bmp", "BM broken");
    // The text starts with the two letters of a bitmap's signature, so a check of those alone
    // would let it through.
    EXPECT_FALSE(ElementOf("8|p|resource0006.bmp|0|0|9|9|0|0", base)->LoadData());
}

TEST_F(ElementContent, CopiesAreIndependentOfTheirSource)
{
    // A field owned directly by the element, as an export makes it.
    CReportElement plot;
    // The literal is split after \x1F because a hex escape takes in all hex digits that follow,
    // and 5001 would become part of it.
    plot.FromText("1|plot|resource0001.qel|0|0|50|50|0|3|wall\x1F" "5001", "/r/", ReportChangeCallback());
    auto* field = new CMessfeld;
    MakeField(*field);
    // The element owns the field from here on; the raw pointer stays as a second way to reach the
    // source's values, valid while the element keeps this content.
    plot.AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
    plot.DataLoaded = true;
    CReportElement copy;
    ASSERT_TRUE(plot.CopyTo(copy));
    // The source names a file and a folder, but the copy carries its content in memory and refers
    // to neither.
    EXPECT_EQ(copy.ResourceFile, "");
    EXPECT_EQ(copy.BaseFolder, "");
    EXPECT_TRUE(copy.DataLoaded);
    EXPECT_EQ(copy.Project(), nullptr);
    ASSERT_NE(copy.Field(), nullptr);
    // The copy must hold a second field object: writing 99 into the source would otherwise show in
    // the copy, which has to keep 1.
    EXPECT_NE(copy.Field(), field);
    field->Values[0][0] = 99;
    EXPECT_EQ(copy.Field()->Values[0][0], 1);
    EXPECT_EQ(copy.AttributeList->Items[0].Text, "wall");

    CReportElement block;
    block.FromText("256|props||0|0|50|50|0|0|2", "", ReportChangeCallback());
    block.AdoptContent(ReportContent::OfProperties(std::make_unique<CTextItemVector>(CTextItemVector{{"Name", "wall"}, {"Ort", "Halle"}})));
    block.DataLoaded = true;
    CReportElement blockCopy;
    ASSERT_TRUE(block.CopyTo(blockCopy));
    // Object is the value half of an item, so this overwrites "wall" in the source.
    block.Properties()->at(0).Object = "changed";
    EXPECT_EQ(*blockCopy.Properties(), (CTextItemVector{{"Name", "wall"}, {"Ort", "Halle"}}));
    EXPECT_EQ(blockCopy.ExtraParameters, std::vector<int>{2});

    CReportElement picture;
    picture.FromText("8|3D||0|0|50|50|0|0", "", ReportChangeCallback());
    picture.AdoptContent(ReportContent::OfPicture(std::make_unique<QImage>(4, 4, QImage::Format_RGB32)));
    picture.Picture()->fill(Qt::red);
    picture.DataLoaded = true;
    CReportElement pictureCopy;
    ASSERT_TRUE(picture.CopyTo(pictureCopy));
    picture.Picture()->fill(Qt::blue);
    EXPECT_EQ(pictureCopy.Picture()->pixel(0, 0), QColor(Qt::red).rgb());

    // A diagram as data, and content that can't be loaded, are not copied.
    CReportElement target;
    EXPECT_FALSE(ElementOf("2|d|resource0001.tbl|0|0|9|9|0|0")->CopyTo(target));
    EXPECT_FALSE(ElementOf("32|t|resource0001.txt|0|0|9|9|0|3", "/missing/")->CopyTo(target));
}

// A report element whose resource file is damaged: the print view names the
// element, the file and why it does not read, once; the element stays empty.
TEST_F(ReportFolderGuard, AResourceThatDoesNotReadIsNamedWithItsElementAndWhy)
{
    struct Case {
        const char* report;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"Report0001_cut",
         [](const std::string& path) {
             // A third of the file keeps its valid beginning, so reading fails part of the way in,
             // while the garbage case is wrong from the first byte.
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
         }},
        {"Report0001_garbage", [](const std::string& path) { WriteTestFile(path, "garbage\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const std::string folder = WritePlotReport(c.report);
        const std::string resource = folder + "/resource0001.qel";
        c.spoil(resource);
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowPrintView();
        ASSERT_EQ(Notices().size(), 1u);
        // The notice has to begin with this text. Searching backwards from position 0 can match
        // nowhere else, so a result of 0 means a prefix.
        const std::string lead = Optionen->GetText(6262) + "\r\nplot: " + resource + "\r\n";
        EXPECT_EQ(Notices().front().rfind(lead, 0), 0u) << Notices().front();
        EXPECT_GT(Notices().front().size(), lead.size()) << "the reason follows";
        EXPECT_FALSE(Part->CurrentReport->Pages[0]->Elements[0]->DataLoaded);
        // The element is still not loaded when the view is laid out again, and this second pass
        // must not add another notice.
        Part->PrintView->LayoutPrintView();
        EXPECT_EQ(Notices().size(), 1u) << "named once";
        // The next case again expects exactly one notice, so the boxes of this one go first. The
        // list is a separate copy, which allows deleting while walking it.
        for (QMessageBox* box : Part->PagePrintView->window()->findChildren<QMessageBox*>())
            delete box;
        CloseWithoutSaving();
    }
}

} // namespace
