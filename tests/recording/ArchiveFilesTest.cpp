// The archive files of a recording: which ring window is due when, the exact
// text of the files of each view under both decimal separators, the
// sub-folders of 1000 files, reading back through the project-file and
// archive readers, and folders that cannot be made or already exist.
#include "recording/ArchiveFiles.h"

#include "app/Texts.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "modules/DblVec.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using recordingtest::FakeHost;

// Keeps the last text and colour it was given, overwriting earlier ones, so a test sees the label
// as the final call left it.
class ArchiveLabelRecord : public CArchiveFileLabel {
public:
    void ShowNextArchiveFile(const std::string& text, ArchiveLabelColour colour) override
    {
        Text = text;
        Colour = colour;
    }
    std::string Text;
    ArchiveLabelColour Colour = ArchiveLabelColour::Black;
};

// Puts the quantity number and the field number into the text itself. Where an expected file shows
// "q10.2", the writer must have asked for field 2 of quantity 10, so a mixed-up lookup shows in
// the comparison.
std::string ArchiveTestQuantity(int quantity, int field)
{
    return "q" + std::to_string(quantity) + "." + std::to_string(field);
}

// Drives CArchiveFiles through a shared CRecordingState: Start builds ring and writer, then Cycle,
// or a direct call of WriteDueFiles, makes files fall due. The tests change the state after the
// writer is built and count on the writer seeing that.
class ArchiveFilesTest : public ::testing::Test {
protected:
    // The day number 45000.5 is 15.03.2023 12:00:00, which is where the folder names and the date
    // columns expected below come from.
    ArchiveFilesTest() : clock_(1000, 45000.5)
    {
        texts_.Language = CTexts::English;
        texts_.Install();
        SetClockSource(&clock_);
        settings.ProjectPath = dir.Path();
        settings.Material = "Ziegel\xE4";
        settings.Location = "Halle 3";
        settings.Firma = "Firma";
        settings.Person = "Person";
        // With three columns and two rows these give the ruler lines "0 100 200" and "50 0", and
        // the extents 200 and 50 in front of them.
        settings.Geometry.RasterX = 100;
        settings.Geometry.RasterY = 50;
    }
    ~ArchiveFilesTest() override
    {
        // Clock and texts are installed globally but are members of this fixture, so both must be
        // taken out before the members are destroyed.
        SetClockSource(nullptr);
        SetTextProvider(nullptr);
    }
    // A ring for dim_x and overlap of the settings, each column dim_y zeros.
    CArchiveFiles& Start(int dimX, int dimY, int overlap, int visualisation)
    {
        // The geometry goes into the settings before the writer is built from them further down.
        settings.Geometry.DimX = dimX;
        settings.Geometry.DimY = dimY;
        settings.Geometry.Visualisation = visualisation;
        // Must come first: it sets RingLength, which sizes the columns on the next line. For dim_x
        // 10 and overlap 5 that is 3 * 5 = 15.
        state.SetRingGeometry(dimX, overlap);
        state.PrepareColumns(state.RingLength, dimY);
        state.FreshStart = true;
        files = std::make_unique<CArchiveFiles>(state, host, label, settings, ArchiveTestQuantity);
        files->SetProfileLine("P|16777215 10 255");
        files->PrepareTexts({"ch1", "ch2"}, {"u1", "u2"});
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // reference. A case that makes no folder must also get true here.
        EXPECT_TRUE(files->CreateFolder(Now()));
        return *files;
    }
    // One cycle of the recording loop with n data sets, numbered on from
    // the last one, as the loop runs it: ring restart, acquisition, new
    // pass, files due.
    void Cycle(int n)
    {
        // Read before a restart changes the index, so WriteDueFiles below still gets the position
        // at which the previous cycle ended.
        const int i0 = state.RingIndex;
        if (i0 >= state.RingWrapAt) {
            state.RingIndex = 0;
            state.RingWrapped = 1;
        }
        for (int k = 0; k < n; ++k) {
            // Row 0 carries the running number of the data set. FileStarts reads it back to tell
            // which window a file holds.
            state.RingColumns[static_cast<size_t>(state.RingIndex)]->Set(0, sequence++);
            // A block wraps in its middle: in a ring of 15, a block of four from 12 fills 12, 13,
            // 14 and 0 and leaves the index at 1. A single data set does not wrap here; the index
            // stays at RingLength until the next cycle restarts it.
            if (++state.RingIndex == state.RingLength && n > 1) {
                state.RingIndex = 0;
                ++state.RingWrapped;
            }
        }
        // A new pass begins whether the restart above or a wrap inside the block caused it. The
        // flags are reset before files are written, so that the windows can fall due again in this
        // pass.
        if (state.RingWrapped > 0) {
            state.RingWrapped = 0;
            state.FreshStart = false;
            files->ResetFlags();
        }
        files->WriteDueFiles(i0, n);
    }
    std::string FilePath(const std::string& sub, const std::string& name) const
    {
        return files->FolderPath() + "/" + sub + "/" + name;
    }
    // The first sequence number of each file written so far.
    std::vector<int> FileStarts()
    {
        // Holds for view 1 and fewer than 1000 files: it looks in sub-folder 000000 alone and
        // expects a data line to start with a value.
        std::vector<int> starts;
        for (int k = 0; k < state.ArchiveFileNumber; ++k) {
            TStringList lines;
            EXPECT_TRUE(lines.LoadFromFile(FilePath("000000", CArchiveFiles::FileNumberText(k) + ".qel")));
            starts.push_back(std::stoi(lines[6]));
        }
        return starts;
    }

    ManualClock clock_;
    CTexts texts_;
    TempDir dir;
    ArchiveFileSettings settings;
    CRecordingState state;
    FakeHost host;
    ArchiveLabelRecord label;
    // Declared after the state, host and label it works with, so it is destroyed before them.
    std::unique_ptr<CArchiveFiles> files;
    int sequence = 0;
};

TEST_F(ArchiveFilesTest, WindowsFallDueOncePerPassAndShareTheOverlap)
{
    // dim_x 10: windows at 0, N and 2N of a ring of 3N (N = 10 - overlap),
    // so consecutive files share exactly overlap data sets and, without
    // overlap, every data set lies in one file.
    struct Case {
        int overlap;
        int n;
        int cycles;
        std::vector<int> starts;
    };
    // A window is written later than its last data set. Without overlap, 80 data sets already
    // include 60 to 69, but the window at 0 falls due in the cycle that starts at RingMark2 = 20,
    // which would be the 81st. With overlap 5, the file from 35 needs the 46th cycle, the one that
    // restarts the ring.
    const std::vector<Case> cases = {
        // One data set per cycle.
        {5, 1, 46, {0, 5, 10, 15, 20, 25, 30, 35}},
        {0, 1, 80, {0, 10, 20, 30, 40, 50}},
        // Blocks of four: the windows follow the block ends.
        {5, 4, 13, {0, 5, 10, 15, 20, 25, 30, 35, 40}},
    };
    for (const Case& c : cases) {
        // Numbering starts again for every case, as the expected starts count from 0.
        sequence = 0;
        Start(10, 2, c.overlap, 1);
        ASSERT_EQ(state.RingMark1, 10 - c.overlap);
        ASSERT_EQ(state.RingMark2, 2 * (10 - c.overlap));
        for (int k = 0; k < c.cycles; ++k)
            Cycle(c.n);
        EXPECT_EQ(FileStarts(), c.starts) << "overlap " << c.overlap << ", blocks of " << c.n;
        EXPECT_TRUE(files->AnyFileWritten());
        RemoveTestFile(files->FolderPath());
    }
}

TEST_F(ArchiveFilesTest, ArchivingOffOrTheTableWritesNothing)
{
    for (int visualisation : {3, 1}) {
        // The first round archives the table, view 3; the second has a view that can be archived,
        // but archiving is off.
        settings.Archiving = visualisation == 3;
        Start(3, 2, 0, visualisation);
        // 30 cycles go round the ring of 9 more than three times, so every window would have had
        // its turn.
        for (int k = 0; k < 30; ++k)
            Cycle(1);
        EXPECT_EQ(state.ArchiveFileNumber, 0);
        EXPECT_FALSE(files->AnyFileWritten());
        EXPECT_TRUE(files->Flag(0) && files->Flag(1) && files->Flag(2));
    }
    TSearchRec rec;
    // A result other than 0 means that no entry was found.
    EXPECT_NE(FindFirst(dir.Path() + "/*.*", faDirectory, rec), 0) << "no folder is made";
    FindClose(rec);
}

// One view under one decimal separator. The header leaves out the version line, the layer line,
// the name and the material, which the test puts in front itself.
struct ArchiveGolden {
    int visualisation;
    int dimY;
    bool german;
    std::string header; // from the field type on; '@' stands for the layer caption
    std::string body;
};

class ArchiveGoldenTest : public ArchiveFilesTest, public ::testing::WithParamInterface<ArchiveGolden> {};

// The table of cases is built before a fixture installs the texts, so the caption is looked up
// here, while the test runs. Searching on from at + 1 keeps a caption that starts with '@' from
// being replaced again.
std::string ArchiveTestExpand(std::string text)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
        text.replace(at, 1, GetText(1810));
    return text;
}

TEST_P(ArchiveGoldenTest, FileReadsBackAsOneField)
{
    const ArchiveGolden& g = GetParam();
    // Stays in force to the end of the test, so the file is also read back under the separator it
    // was written with.
    LocaleGuard locale(g.german ? FormatSettings::German() : FormatSettings::English());
    Start(3, g.dimY, 0, g.visualisation);
    // Three columns, the last with a missing value in row 0.
    const double values[3][4] = {{1.5, -2, 3, 4}, {2.25, 0, 7, 8}, {MF_NO_VALUE, 1, 2, 3.5}};
    for (int k = 0; k < 3; ++k) {
        // Takes the first dimY values of each column; a view with three rows leaves the fourth
        // unused.
        for (int r = 0; r < g.dimY; ++r)
            state.RingColumns[static_cast<size_t>(k)]->Set(static_cast<unsigned>(r), values[k][r]);
        // Columns lie six hours apart: 12:00, 18:00 and 00:00 of the next day. The last time is
        // the whole number 45001 and shows no separator.
        state.RingTimes[static_cast<size_t>(k)] = 45000.5 + k * 0.25;
    }
    // A cycle starting at RingMark2, here 6 in a ring of 9, makes the window at 0 due, so one call
    // writes one file without running the loop.
    files->WriteDueFiles(state.RingMark2, 1);
    ASSERT_EQ(state.ArchiveFileNumber, 1);
    const std::string path = FilePath("000000", "000000.qel");
    const std::string name = GetText(1562) + "0";
    const std::string expected =
        "322 1\r\n" + name + "|2|\r\n" + name + "|Ziegel\xE4|" + g.header + ArchiveTestExpand(g.body);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(path, written));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(label.Text, "000001.qel");
    EXPECT_EQ(label.Colour, ArchiveLabelColour::Teal);

    int code = 0;
    std::string reason;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, code, &reason, CQelDatei::UnreadReport::Keep));
    ASSERT_TRUE(file) << code << reason;
    EXPECT_EQ(file->UnreadFieldsText(), "");
    ASSERT_EQ(file->Fields.size(), 1u);
    EXPECT_TRUE(file->UnreadFields.empty());
    EXPECT_EQ(file->Fields[0]->Material, "Ziegel\xE4");
    // View 4 splits its four rows into two layers of two, view 5 its three rows into three layers
    // of one; the other views keep one layer.
    const size_t layers = g.visualisation == 4 ? 2 : g.visualisation == 5 ? 3 : 1;
    EXPECT_EQ(file->Fields[0]->Layers.size(), layers);
    CQelArchiv archive(files->FolderPath());
    EXPECT_GT(archive.State, 0) << archive.Caption;
    EXPECT_EQ(archive.Files.Count(), 1);
}

// The six numbers are the same text that the body shows for a missing value.
const std::string kArchiveMarkers =
    "|Firma|Person|2147483649|2147483649|2147483649|2147483649|2147483649|2147483649\r\n";
const std::string kArchiveProfile = "P|16777215 10 255\r\n";
const std::string kArchiveRulers = "200 50 0 0\r\n0 100 200\r\n50 0\r\n";
// Names, units and quantity numbers of the table columns; the two extra channels have the number
// 0.
const std::string kArchiveChannels = "q6.1|q7.1|q10.1|ch1|ch2\r\nq6.2|q7.2|q10.2|u1|u2\r\n6|7|10|0|0\r\n";
const std::string kArchiveQuantity = "1|q1.1|q1.2|q1.3\r\n0\r\n";

// For k = 2 the caption becomes the text 1810 followed by "2:q1.1".
std::string ArchiveTestLayer(int k)
{
    return kArchiveProfile + "1|@" + std::to_string(k) + ":q1.1|q1.2|q1.3\r\n0\r\n";
}

// The dates keep their points under both separators; the day numbers and values change. View 5 has
// one row in a layer, hence the extent 0 and the single ruler entry 0.
INSTANTIATE_TEST_SUITE_P(
    Views, ArchiveGoldenTest,
    ::testing::Values(
        ArchiveGolden {1, 2, false, "2|0|Halle 3|45000.5" + kArchiveMarkers + kArchiveRulers,
                       "1.5 -2\r\n2.25 0\r\n2147483649 1\r\n" + kArchiveProfile + kArchiveQuantity},
        ArchiveGolden {1, 2, true, "2|0|Halle 3|45000,5" + kArchiveMarkers + kArchiveRulers,
                       "1,5 -2\r\n2,25 0\r\n2147483649 1\r\n" + kArchiveProfile + kArchiveQuantity},
        ArchiveGolden {2, 2, false, "3|0|Halle 3|45000.5" + kArchiveMarkers + kArchiveChannels,
                       "15.03.2023 12:00:00 45000.5 1.5 -2\r\n15.03.2023 18:00:00 45000.75 2.25 0\r\n"
                       "16.03.2023 00:00:00 45001 2147483649 1\r\n" + kArchiveProfile + "9|q9.1|q9.2|q9.3\r\n0\r\n"},
        ArchiveGolden {2, 2, true, "3|0|Halle 3|45000,5" + kArchiveMarkers + kArchiveChannels,
                       "15.03.2023 12:00:00 45000,5 1,5 -2\r\n15.03.2023 18:00:00 45000,75 2,25 0\r\n"
                       "16.03.2023 00:00:00 45001 2147483649 1\r\n" + kArchiveProfile + "9|q9.1|q9.2|q9.3\r\n0\r\n"},
        ArchiveGolden {4, 4, false, "2|0|Halle 3|45000.5" + kArchiveMarkers + kArchiveRulers,
                       "1.5 -2\r\n2.25 0\r\n2147483649 1\r\n" + ArchiveTestLayer(1) + "3 4\r\n7 8\r\n2 3.5\r\n"
                           + ArchiveTestLayer(2)},
        ArchiveGolden {5, 3, true, "2|0|Halle 3|45000,5" + kArchiveMarkers + "200 0 0 0\r\n0 100 200\r\n0\r\n",
                       "1,5\r\n2,25\r\n2147483649\r\n" + ArchiveTestLayer(1) + "-2\r\n0\r\n1\r\n" + ArchiveTestLayer(2)
                           + "3\r\n7\r\n2\r\n" + ArchiveTestLayer(3)}),
    [](const ::testing::TestParamInfo<ArchiveGolden>& info) {
        // gtest needs unique names of letters, digits and underscores; view and separator together
        // differ in every case, as in "View1Comma".
        return "View" + std::to_string(info.param.visualisation) + (info.param.german ? "Comma" : "Point");
    });

TEST_F(ArchiveFilesTest, SubFolderPerThousandFilesAndNoNameReused)
{
    Start(3, 2, 0, 1);
    for (int number : {999, 1000, 999000, 1000000}) {
        // Setting the number directly reaches the folder limits without writing a million files.
        state.ArchiveFileNumber = number;
        files->WriteDueFiles(state.RingMark2, 1);
        // The same window is written every time, so its flag must be reset before the next number.
        files->ResetFlags();
    }
    EXPECT_TRUE(FileExists(FilePath("000000", "000999.qel")));
    EXPECT_TRUE(FileExists(FilePath("001000", "001000.qel")));
    EXPECT_TRUE(FileExists(FilePath("999000", "999000.qel"))) << "six digits below 1000000";
    EXPECT_TRUE(FileExists(FilePath("1000000", "1000000.qel")));
    EXPECT_FALSE(FileExists(FilePath("000000", "000000.qel"))) << "file 1000000 overwrote file 0";
    TStringList lines;
    ASSERT_TRUE(lines.LoadFromFile(FilePath("1000000", "1000000.qel")));
    EXPECT_EQ(lines[1], GetText(1562) + "1000000|2|");
    EXPECT_EQ(label.Text, "1000001.qel");
}

TEST_F(ArchiveFilesTest, FolderNamedByStartAndMaterialNeverLeavesTheDataFolder)
{
    // Outer blanks are dropped and slashes become underscores. The dots stay, but without a slash
    // they are part of one folder name and no step upwards.
    settings.Material = " ../../evil/x ";
    Start(3, 2, 0, 1);
    EXPECT_EQ(files->FolderName(), "20230315_120000_.._.._evil_x");
    EXPECT_EQ(files->FolderPath(), dir.Path() + "/20230315_120000_.._.._evil_x");
    EXPECT_TRUE(DirectoryExists(files->FolderPath()));
    // A second recording in the same second gets a folder of its own.
    CArchiveFiles second(state, host, label, settings, ArchiveTestQuantity);
    ASSERT_TRUE(second.CreateFolder(Now()));
    EXPECT_EQ(second.FolderName(), "20230315_120000_.._.._evil_x_2");
    // A name already taken is solved by the suffix and is not reported as a failure.
    EXPECT_TRUE(host.Memo.empty());
}

// Texts of a settings file edited by hand, with the header's separator and
// line breaks in them: each stays in its own header field, and the file
// reads back as one field of the archive.
TEST_F(ArchiveFilesTest, HeaderTextsWithSeparatorsStayInTheirFields)
{
    // Each separator or line-break character becomes one blank, so "\r\n" leaves two in "Halle
    // 3".
    settings.Material = "Zie|gel";
    settings.Location = "Halle\r\n3";
    settings.Firma = "A|B";
    settings.Person = "X\nY";
    Start(3, 2, 0, 1);
    files->WriteDueFiles(state.RingMark2, 1);
    int code = 0;
    std::unique_ptr<CQelDatei> file(
        CQelDatei::Open(FilePath("000000", "000000.qel"), code, nullptr, CQelDatei::UnreadReport::Keep));
    ASSERT_TRUE(file) << code;
    ASSERT_EQ(file->Fields.size(), 1u);
    const CMessfeld& field = *file->Fields[0];
    EXPECT_EQ(field.Material, "Zie gel");
    EXPECT_EQ(field.Location, "Halle  3");
    EXPECT_EQ(field.Company, "A B");
    EXPECT_EQ(field.Editor, "X Y");
    // The column count shows that the lines after the header were still read at their places.
    EXPECT_EQ(field.Columns, 3);
    CQelArchiv archive(files->FolderPath());
    EXPECT_GT(archive.State, 0) << archive.Caption;
}

TEST_F(ArchiveFilesTest, FolderThatCannotBeMadeStopsTheRecording)
{
    WriteTestFile(dir / "file", "x");
    // The data folder is a plain file, so no folder can be made below it.
    settings.ProjectPath = dir / "file";
    settings.Geometry.Visualisation = 1;
    // Built directly and not by Start, which expects the folder to be made.
    CArchiveFiles archive(state, host, label, settings, ArchiveTestQuantity);
    EXPECT_FALSE(archive.CreateFolder(Now()));
    EXPECT_TRUE(state.StopRequested);
    ASSERT_EQ(host.Memo.size(), 1u);
    EXPECT_EQ(host.Memo[0], "<now>" + GetText(1227));
    EXPECT_FALSE(archive.AnyFileWritten());
}

} // namespace
