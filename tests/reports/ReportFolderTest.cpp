// Report folders: root.rpt and the resources, read and written; the swap
// of the old state for the new one.
#include "data/QelDatei.h"
#include "modules/FolderHelpers.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "reports/BitmapFile.h"
#include "reports/Report.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <filesystem>

namespace {

// Each test gets a fresh temporary directory whose direct children are the report folders. A save
// works beside the report's folder, so Names(reports_) shows a buffer or an old state left behind
// as an extra entry, which is why many tests compare that list exactly.
class ReportFolder : public ReportTest {
protected:
    void SetUp() override
    {
        // The base class is set up first, and only then is reports_ taken from dir_, which already
        // exists since it is a member.
        ReportTest::SetUp();
        reports_ = dir_.Path();
    }

    // Names in a folder, in order; hidden ones too.
    std::vector<std::string> Names(const std::string& folder) const
    {
        std::vector<std::string> names;
        // Throws when the folder does not exist, so a test that lists a missing folder fails
        // instead of seeing an empty list. Folders below are listed by name and not entered.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no defined order, so the exact comparisons in
        // the tests need them sorted.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A text element holding lines in memory.
    static std::unique_ptr<CReportElement> TextElement(const std::string& text, int top = 0)
    {
        // The third field, the resource name, is empty because no file exists yet; a save fills it
        // in. TextElement("two") starts as "32|two||0|0|100|150|16777215|3" and stands in root.rpt
        // as "32|two|resource0002.txt|0|0|100|150|16777215|3".
        auto element = ElementOf("32|" + text + "||0|" + std::to_string(top) + "|100|150|16777215|3");
        element->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
        element->Lines()->Add(text);
        // The content was put in by hand and has no resource file behind it, so the element is
        // marked as loaded already.
        element->DataLoaded = true;
        return element;
    }

    // A report of two pages with 3 and 0 elements in a new folder.
    std::unique_ptr<CReport> TwoPages(const std::string& component)
    {
        // The folder has to exist before the first save, but it gets no root.rpt here: until
        // Save() the report lives in memory only.
        ForceDirectories(reports_ + "/" + component);
        auto report = std::make_unique<CReport>();
        report->Folder = reports_ + "/" + component;
        // The name is "old" whatever the component, so a test whose folder ends differently must
        // set Name first, or its first save already renames the folder.
        report->Name = "old";
        report->Date = EncodeDate(2024, 3, 1);
        report->CurrentPage->Width = 1000;
        for (const char* text : {"one", "two", "three"})
            report->CurrentPage->Elements.push_back(TextElement(text));
        // A new report brings its first page along, so only the second is added. Its width is left
        // unset and is saved as -1. PageCount is a field of its own and has to be raised with the
        // list.
        report->Pages.push_back(std::make_unique<CPage>(nullptr));
        report->PageCount = 2;
        return report;
    }

    TempDir dir_;
    std::string reports_;
    // Pins the format settings to English, so that the dates in these tests do not depend on the
    // machine's own settings.
    LocaleGuard locale_{FormatSettings::English()};
};

TEST_F(ReportFolder, SavesAndLoadsPagesElementsAndResources)
{
    auto report = TwoPages("Report0007_old");
    ASSERT_TRUE(report->Save());
    const std::string folder = reports_ + "/Report0007_old";
    EXPECT_EQ(report->Folder, folder);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"resource0001.txt", "resource0002.txt", "resource0003.txt",
                                                       "root.rpt"}));
    EXPECT_EQ(Names(reports_), std::vector<std::string>{"Report0007_old"});
    TStringList root;
    ASSERT_TRUE(root.LoadFromFile(folder + "/root.rpt"));
    // Four lines describe the report: the header, then element counts, flags and widths with one
    // field per page. The three element lines follow, so 4 + 3 = 7, and root[5] is the second
    // element.
    ASSERT_EQ(root.Count(), 7);
    // The header carries the date with dots although English settings are in force, and ends with
    // the full path of the report's own folder.
    EXPECT_EQ(root[0], "100|old|01.03.2024|" + folder);
    EXPECT_EQ(root[1], "3|0");
    EXPECT_EQ(root[2], "4098|4098");
    EXPECT_EQ(root[3], "1000|-1");
    EXPECT_EQ(root[5], "32|two|resource0002.txt|0|0|100|150|16777215|3");
    EXPECT_EQ(ReadTestFile(folder + "/resource0002.txt"), "two\r\n");

    CReport loaded;
    ASSERT_TRUE(loaded.Load(folder, nullptr));
    EXPECT_FALSE(loaded.Modified);
    // Load() selects no page, unlike the constructor, so code that works on a loaded report must
    // go through Pages until a page is chosen.
    EXPECT_EQ(loaded.CurrentPage, nullptr);
    EXPECT_EQ(loaded.PageCount, 2);
    EXPECT_EQ(loaded.Name, "old");
    EXPECT_EQ(loaded.Date, EncodeDate(2024, 3, 1));
    ASSERT_EQ(loaded.Pages[0]->Elements.size(), 3u);
    CReportElement& third = *loaded.Pages[0]->Elements[2];
    EXPECT_EQ(third.BaseFolder, folder + "/");
    // Load() reads the index; the text itself comes from the resource file through LoadData(),
    // which finds it by way of BaseFolder, hence the slash at its end.
    ASSERT_TRUE(third.LoadData());
    EXPECT_EQ(third.Lines()->Lines(), std::vector<std::string>{"three"});

    // Saving again without changes rewrites the same files.
    const std::string before = ReadTestFile(folder + "/root.rpt");
    // Only the third element has been loaded by now. The save must carry the other two resources
    // over without their contents ever having been in memory.
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), before);
    EXPECT_EQ(Names(reports_), std::vector<std::string>{"Report0007_old"});
}

TEST_F(ReportFolder, RenamedReportRenamesItsFolder)
{
    auto report = TwoPages("Report0007_old");
    ASSERT_TRUE(report->Save());
    report->Name = "new";
    // The name replaces what follows the "_" in the folder's name, so Report0007_old becomes
    // Report0007_new. The report's Folder, its elements' BaseFolder and the path in the header
    // must all follow, or later loads would look in a folder that is gone.
    ASSERT_TRUE(report->Save());
    const std::string folder = reports_ + "/Report0007_new";
    EXPECT_EQ(report->Folder, folder);
    EXPECT_EQ(Names(reports_), std::vector<std::string>{"Report0007_new"});
    // The old folder held nothing but the report's own files, so it could be removed whole and
    // there is nothing to tell the user.
    EXPECT_TRUE(report->KeptFolder.empty());
    EXPECT_EQ(report->Pages[0]->Elements[0]->BaseFolder, folder + "/");
    const std::string root = ReadTestFile(folder + "/root.rpt");
    EXPECT_EQ(root.substr(0, root.find("\r\n")), "100|new|01.03.2024|" + folder);

    struct Case {
        const char* component;
        const char* name;
        const char* result;
    };
    // How a folder name comes from the old one and the report's name: the part up to "_" stays and
    // each slash in the name turns into "_". So "Report0008_" with "a/../b" gives one folder,
    // Report0008_a_.._b, still directly below reports_.
    const Case cases[] = {
        {"Plain", "named", "named"},                 // no "_": the bare name
        {"Report0008_", "a/../b", "Report0008_a_.._b"}, // separators never make a path
        {"Loose", "..", "Loose"},                    // nor a parent
        {"Report0009_x", "", "Report0009_"},
    };
    for (const Case& c : cases) {
        auto other = TwoPages(c.component);
        other->Name = c.name;
        ASSERT_TRUE(other->Save()) << c.component;
        EXPECT_EQ(other->Folder, reports_ + "/" + c.result);
        EXPECT_TRUE(FileExists(other->Folder + "/root.rpt")) << c.component;
    }
}

TEST_F(ReportFolder, SaveLeavesTheOldStateWhenItCannotComplete)
{
    auto report = TwoPages("Report0001_a");
    // Matches the folder's ending, so this first save stays in place and Report0001_a is the state
    // the failures below must preserve.
    report->Name = "a";
    ASSERT_TRUE(report->Save());
    const std::string root = ReadTestFile(reports_ + "/Report0001_a/root.rpt");
    // A folder of the new name exists: nothing is written over it.
    ForceDirectories(reports_ + "/Report0001_b");
    report->Name = "b";
    // Even an empty folder blocks the new name. The report keeps its old Folder, so the caller can
    // choose another name and save again.
    EXPECT_FALSE(report->Save());
    EXPECT_EQ(report->Folder, reports_ + "/Report0001_a");
    EXPECT_EQ(ReadTestFile(reports_ + "/Report0001_a/root.rpt"), root);
    EXPECT_TRUE(Names(reports_ + "/Report0001_b").empty());
    EXPECT_EQ(Names(reports_), (std::vector<std::string>{"Report0001_a", "Report0001_b"}));
    // Nor can a report without folder, or one of more than 9999 elements
    // (whose resource names would repeat), be saved.
    CReport unstored;
    EXPECT_FALSE(unstored.Save());
    // Back to the name that fits the folder; otherwise the existing Report0001_b would make the
    // save fail and the element limit would go untested.
    report->Name = "a";
    // The limit counts the report as a whole: the second page gets exactly MaxElements, and the
    // three on the first page push the sum over it.
    for (int i = 0; i < CReport::MaxElements; ++i)
        report->Pages[1]->Elements.push_back(ElementOf("0|x||0|0|1|1|0"));
    EXPECT_FALSE(report->Save());
    EXPECT_EQ(ReadTestFile(reports_ + "/Report0001_a/root.rpt"), root);
}

TEST_F(ReportFolder, OtherFilesInTheFolderAreNeverDeleted)
{
    auto report = TwoPages("Report0002_x");
    report->Name = "x";
    WriteTestFile(reports_ + "/Report0002_x/notes.doc", "mine");
    WriteTestFile(reports_ + "/Report0002_x/resource0009.txt", "stale");
    // The link has the form of a resource name but leads out of the folder. Writing through it
    // would change outside.txt, whose bytes are compared after the save.
    std::filesystem::create_symlink(reports_ + "/outside.txt", reports_ + "/Report0002_x/resource0008.txt");
    WriteTestFile(reports_ + "/outside.txt", "keep");
    // A buffer an interrupted save left behind does not join the report.
    ForceDirectories(reports_ + "/Report_Buffer");
    WriteTestFile(reports_ + "/Report_Buffer/resource0004.txt", "stale buffer");

    // A resource name the report never read or wrote is not its file: the
    // stale one and the link stay.
    ASSERT_TRUE(report->Save());
    EXPECT_EQ(Names(reports_ + "/Report0002_x"),
              (std::vector<std::string>{"notes.doc", "resource0001.txt", "resource0002.txt", "resource0003.txt",
                                        "resource0008.txt", "resource0009.txt", "root.rpt"}));
    EXPECT_EQ(ReadTestFile(reports_ + "/outside.txt"), "keep");
    // The buffer name was taken, so the save had to work elsewhere, and it neither emptied nor
    // removed the folder it found.
    EXPECT_EQ(Names(reports_ + "/Report_Buffer"), std::vector<std::string>{"resource0004.txt"});

    // Renamed: the old folder keeps the other file and is reported.
    report->Name = "y";
    ASSERT_TRUE(report->Save());
    // Only root.rpt and the three resources the first save wrote are taken out of the old folder.
    // What remains keeps the folder alive, and KeptFolder gives its path so that the user can be
    // told.
    EXPECT_EQ(report->KeptFolder, reports_ + "/Report0002_x");
    EXPECT_EQ(Names(reports_ + "/Report0002_x"),
              (std::vector<std::string>{"notes.doc", "resource0008.txt", "resource0009.txt"}));
    EXPECT_EQ(Names(reports_ + "/Report0002_y").size(), 4u);
}

TEST_F(ReportFolder, RefusesMalformedIndexFiles)
{
    const std::string folder = reports_ + "/Report0005_bad";
    ForceDirectories(folder);
    struct Case {
        const char* root;
        bool loads;
    };
    // The first case is the smallest sound index with an element: header, count, flags, width and
    // one element line of nine fields. The refused ones each break one such rule, so a failure
    // points at the check concerned.
    const Case cases[] = {
        {"100|a|01/03/2024|f\r\n1\r\n4098\r\n1000\r\n32|t||0|0|1|1|0|3\r\n", true},
        {"100|a|b|01/03/2024|f\r\n0\r\n\r\n\r\n", false},               // five fields: a name with '|'
        {"100|a|01/03/2024|f\r\n2\r\n4098\r\n1000\r\n32|t||0|0|1|1|0|3\r\n", false}, // too few element lines
        {"100|a|01/03/2024|f\r\n1|1\r\n4098\r\n1000|1000\r\n\r\n\r\n", false},       // a page without flags
        {"100|a|01/03/2024|f\r\n1\r\n4098\r\n\r\n\r\n", false},                       // nor width
        {"100|a|someday|f\r\n0\r\n\r\n\r\n", false},                                  // no date
        {"100|a|01/03/2024|f\r\n-1\r\n4098\r\n1000\r\n", false},
        {"100|a|01/03/2024|f\r\n0\r\n", false},
        {"100|a|01/03/2024|f\r\n1\r\n4098\r\n1000\r\n32|t||0|0|1|1|weiss|3\r\n", false}, // a colour, no number
        {"100|a|01.03.2024 10:00:00|f\r\n0\r\n4098\r\n1000\r\n", true}, // the other convention reads too
    };
    for (const Case& c : cases) {
        WriteTestFile(folder + "/root.rpt", c.root);
        // A new report for each case, so nothing a refused load may have filled in reaches the
        // next one.
        CReport report;
        EXPECT_EQ(report.Load(folder, nullptr), c.loads) << c.root;
    }
    std::filesystem::remove(folder + "/root.rpt");
    CReport missing;
    EXPECT_FALSE(missing.Load(folder, nullptr));

    // A line that can't be read costs its element only.
    WriteTestFile(folder + "/root.rpt", "7|a|01/03/2024|f\r\n3|0\r\n1|2\r\nx|5\r\n"
                                        "32|one||0|0|1|1|0|3\r\n32|short||0|0|1|1\r\n32|three||0|0|1|1|0|3\r\n");
    CReport report;
    ASSERT_TRUE(report.Load(folder, nullptr));
    EXPECT_EQ(report.Number, 7);
    ASSERT_EQ(report.Pages.size(), 2u);
    // The line "short" has seven fields instead of nine and is dropped. The count of 3 still
    // covers it, so "three" is read from its own line and moves up to index 1.
    ASSERT_EQ(report.Pages[0]->Elements.size(), 2u);
    EXPECT_EQ(report.Pages[0]->Elements[1]->Caption, "three");
    EXPECT_EQ(report.Pages[0]->Flags, 1);
    // A width that is present but no number, here "x", falls back to -1, whereas a missing width
    // field refuses the whole report in the cases above.
    EXPECT_EQ(report.Pages[0]->Width, -1);
    EXPECT_EQ(report.Pages[1]->Width, 5);
}

TEST_F(ReportFolder, KeepsDiagramDataAndResourcesItDidNotLoad)
{
    const std::string folder = reports_ + "/Report0004_d";
    ForceDirectories(folder);
    WriteTestFile(folder + "/root.rpt", "100|d|01/03/2024|f\r\n4\r\n4098\r\n1000\r\n"
                                        "2|chart|resource0007.tbl|0|0|9|9|0|0\r\n"
                                        "32|t|resource0001.txt|0|0|9|9|0|3\r\n"
                                        "32|gone|resource0005.txt|0|0|9|9|0|3\r\n"
                                        "32|escape|../../etc/passwd|0|0|9|9|0|3\r\n");
    WriteTestFile(folder + "/resource0007.tbl", "diagram data");
    WriteTestFile(folder + "/resource0001.txt", "text\r\n");
    // Resources are numbered by the element's place in the report. The first round turns 0007.tbl
    // into 0001.tbl and 0001.txt into 0002.txt; the next two start from these names and must leave
    // them as they are. LoadData() is not called, so the files are carried over unread.
    for (int round = 0; round < 3; ++round) {
        CReport report;
        ASSERT_TRUE(report.Load(folder, nullptr));
        // Two of the four elements have no usable resource, one missing and one pointing outside
        // the folder; neither may make the save fail.
        ASSERT_TRUE(report.Save()) << round;
        EXPECT_EQ(report.Folder, folder);
    }
    EXPECT_EQ(ReadTestFile(folder + "/resource0001.tbl"), "diagram data");
    EXPECT_EQ(ReadTestFile(folder + "/resource0002.txt"), "text\r\n");
    // What had no source stays absent; nothing was fetched from outside.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"resource0001.tbl", "resource0002.txt", "root.rpt"}));
    EXPECT_EQ(Names(reports_), std::vector<std::string>{"Report0004_d"});
}

TEST_F(ReportFolder, PicturesAndFieldsTravelThroughTheFolder)
{
    auto report = TwoPages("Report0006_p");
    report->Pages[0]->Elements.clear();
    for (int kind : {rekPlot3D, rekPicture, rekDiagramSection}) {
        auto element = ElementOf(std::to_string(kind) + "|pic||0|0|30|20|0|0");
        auto* picture = new QImage(5, 3, QImage::Format_RGB32);
        picture->fill(qRgb(kind, 100, 200));
        // One odd pixel in the last column and last row, with three different channel values: a
        // picture saved upside down, mirrored or with swapped colours would not match. The fill
        // carries the kind, so pictures swapped between elements show too.
        picture->setPixel(4, 2, qRgb(1, 2, 3));
        // The element owns the picture from here on; the bare pointer served only to draw into it.
        element->AdoptContent(ReportContent::OfPicture(std::unique_ptr<QImage>(picture)));
        element->DataLoaded = true;
        report->Pages[0]->Elements.push_back(std::move(element));
    }
    auto plot = ElementOf("1|plot||0|0|30|20|0|0");
    auto* field = new CMessfeld;
    MakeField(*field, 10);
    plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
    plot->DataLoaded = true;
    report->Pages[0]->Elements.push_back(std::move(plot));
    ASSERT_TRUE(report->Save());

    const std::string folder = report->Folder;
    for (int n = 1; n <= 3; ++n) {
        // Read back by Qt's own BMP reader, so an error that the program's writer and reader share
        // cannot cancel itself out.
        QImage byQt(QString::fromStdString(folder + "/resource000" + std::to_string(n) + ".bmp"), "BMP");
        ASSERT_FALSE(byQt.isNull()) << n;
        EXPECT_EQ(byQt.size(), QSize(5, 3));
        EXPECT_EQ(byQt.pixel(4, 2), qRgb(1, 2, 3));
    }
    CReport loaded;
    ASSERT_TRUE(loaded.Load(folder, nullptr));
    const auto& elements = loaded.Pages[0]->Elements;
    ASSERT_EQ(elements.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(elements[i]->LoadData());
        EXPECT_EQ(elements[i]->Picture()->pixel(0, 0), qRgb(elements[i]->Kind, 100, 200));
    }
    ASSERT_TRUE(elements[3]->LoadData());
    // Saving changes the report in memory as well: a field that had no file before now belongs to
    // a project, which must name the file in the final folder and not one in the buffer.
    EXPECT_EQ(elements[3]->Field()->Values[1][1], 13);
    // The saved report's own field now lives in the folder's project file.
    ASSERT_NE(report->Pages[0]->Elements[3]->Project(), nullptr);
    EXPECT_EQ(report->Pages[0]->Elements[3]->Project()->FileName,
              folder + "/resource0004.qel");
}

TEST_F(ReportFolder, RootFileMatchesTheGoldenFile)
{
    ForceDirectories(reports_ + "/Report0003_");
    CReport report;
    report.Folder = reports_ + "/Report0003_";
    // The literal is split because a hex escape takes in every hex digit that follows: "\xFCfung"
    // would swallow the "f". The table line below is split for the same reason.
    report.Name = "Pr\xFC" "fung";
    report.Date = EncodeDate(2024, 3, 1) + EncodeTime(14, 5, 0, 0);
    report.CurrentPage->Width = 1000;
    report.CurrentPage->Elements.push_back(TextElement("Notiz"));
    auto table = ElementOf("4|Werte||0|200|500|400|255|3|wall\x1F" "5001\x1E" "21.5\xB0" "C\x1F" "5007");
    table->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    table->DataLoaded = true;
    report.CurrentPage->Elements.push_back(std::move(table));
    report.Pages.push_back(std::make_unique<CPage>(nullptr));
    // Differs from the 4098 a page starts with, so the golden file also shows that flags are
    // written page by page.
    report.Pages[1]->Flags = 4099;
    report.Pages[1]->Width = 1000;
    report.PageCount = 2;
    ASSERT_TRUE(report.Save());
    std::string root;
    ASSERT_TRUE(ReadWholeFile(report.Folder + "/root.rpt", root));
    // The path is different in each run, so it is replaced by a fixed mark before comparing.
    // Folder is read after the save, which has appended the name to "Report0003_".
    const std::size_t at = root.find(report.Folder);
    ASSERT_NE(at, std::string::npos);
    root.replace(at, report.Folder.size(), "<folder>");
    EXPECT_EQ(root, ReadTestFile(std::string(KELMO_REPORTS_GOLDEN) + "/root.rpt"));
}

} // namespace
