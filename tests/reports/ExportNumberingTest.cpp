// Numbered export files: the first free number, never an overwrite.
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "reports/ExportNumbering.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/NameTaker.h"

#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace {

using ExportNumbering = ReportTest;

// Checks that a numbered export takes the lowest free four-digit number in its folder and leaves
// files already there as they were. Each test fills a temporary folder with small files, calls the
// text or bitmap writer and reads the bytes back to see which file was written. Both helpers work
// in binary mode, so line ends compare exactly as stored. Where an export has to fail, a
// DialogScript takes the place of the dialogs and records what was shown.
void TouchExportFile(const std::string& path, const std::string& text = "old")
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read right after.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadExportFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string, so a missing file fails the comparisons
    // below instead of stopping the test.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(ExportNumbering, TheFirstGapIsTakenAndTheFullPathComesBack)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    TouchExportFile(folder + "/ExportTable0001.txt");
    TouchExportFile(folder + "/ExportTable0003.txt");
    std::string path;
    ASSERT_TRUE(WriteExportText(folder, "ExportTable", "a\tb\r\n", path));
    EXPECT_EQ(path, folder + "/ExportTable0002.txt");
    EXPECT_EQ(ReadExportFile(path), "a\tb\r\n");
    EXPECT_EQ(ReadExportFile(folder + "/ExportTable0001.txt"), "old");
    // By now 0001 to 0003 exist, so 0004 is next. The folder ends in a slash here and the result
    // still holds just one.
    EXPECT_EQ(NextExportFileName(folder + "/", "ExportTable", ".txt"), folder + "/ExportTable0004.txt");
}

TEST_F(ExportNumbering, AllNumbersTakenOrAFolderThatTakesNoFileEndInAMessageNotAnOverwrite)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    char name[32];
    // Padding to four digits makes n = 7 into ExportText0007.txt. The loop stops at 9998 to leave
    // exactly one number free.
    for (int n = 1; n <= 9998; ++n) {
        std::snprintf(name, sizeof name, "/ExportText%04d.txt", n);
        TouchExportFile(folder + name);
    }
    DialogScript script;
    SetDialogProvider(&script);
    std::string path;
    ASSERT_TRUE(WriteExportText(folder, "ExportText", "new", path)); // 9999 is still free
    EXPECT_EQ(path, folder + "/ExportText9999.txt");
    EXPECT_FALSE(WriteExportText(folder, "ExportText", "newer", path));
    EXPECT_EQ(ReadExportFile(folder + "/ExportText9999.txt"), "new");
    // The successful export asked nothing, so the one message belongs to the failed one.
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].Kind, DialogKind::Message);

    QImage picture(4, 4, QImage::Format_RGB32);
    EXPECT_FALSE(WriteExportBitmap(folder + "/missing", "ExportDiagram", picture, path));
    EXPECT_EQ(script.Asked().size(), 2u);
    SetDialogProvider(nullptr);
}

// Another program creates the chosen name the moment the export begins to
// write it: text and picture exports (tables, texts, 2D pictures, diagrams,
// 3D pictures) take the next number and leave its file as it was.
TEST_F(ExportNumbering, ANameAnotherProgramTakesWhileTheExportIsWrittenStaysTheirs)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const NameTaker other(folder, "theirs");
    std::string path;
    ASSERT_TRUE(WriteExportText(folder, "ExportTable", "a\tb\r\n", path));
    EXPECT_EQ(path, folder + "/ExportTable0002.txt");
    EXPECT_EQ(ReadExportFile(folder + "/ExportTable0001.txt"), "theirs");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(WriteExportBitmap(folder, "ExportDiagram", picture, path));
    // Numbers count per base name: the diagram starts at 0001 again, loses it too and ends at
    // 0002, hence two names taken.
    EXPECT_EQ(path, folder + "/ExportDiagram0002.bmp");
    EXPECT_EQ(ReadExportFile(folder + "/ExportDiagram0001.bmp"), "theirs");
    EXPECT_EQ(other.Taken(), 2);
    EXPECT_EQ(QImage(QString::fromStdString(path)).pixel(1, 1), QColor(Qt::red).rgb());
}
