#include "data/QelArchiv.h"

#include "data/ReadFailure.h"
#include "platform/Numbers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

const char* const ArchiveName = "20130521_143005_Estrich";

// An archive file: line 0, the index, the first field's header and padding.
std::string ArchiveFile(double date, const std::string& company = "Firma", const std::string& line0 = "322 3",
                        int lines = 8)
{
    std::string text = line0 + "\r\nA|2|\r\nA|Estrich|0|0|Ort|" + FloatToStr(date) + "|" + company
                       + "|Bearbeiter|0|0\r\n";
    for (int i = 3; i < lines; ++i)
        text += "0 \r\n";
    return text;
}

std::string SubFolder(const std::string& archive, int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "%06d", number);
    const std::string path = archive + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

void AddFile(const std::string& archive, int number, const std::string& text)
{
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.qel", number);
    WriteTestFile(SubFolder(archive, number / 1000 * 1000) + name, text);
}

TEST(QelArchiv, FifteenHundredFilesInTwoSubFolders)
{
    TempDir dir;
    const std::string archive = dir / ArchiveName;
    for (int i = 0; i < 1500; ++i)
        AddFile(archive, i, ArchiveFile(41415 + i * 0.001));
    SubFolder(archive, 1500); // not a multiple of 1000: ignored
    WriteTestFile(archive + "/000000/000001.txt", "x");

    CQelArchiv a(archive);
    EXPECT_EQ(a.State, 3);
    ASSERT_EQ(a.Files.Count(), 1500);
    EXPECT_EQ(a.Files[0], archive + "/000000/000000.qel");
    EXPECT_EQ(a.Files[999], archive + "/000000/000999.qel");
    EXPECT_EQ(a.Files[1000], archive + "/001000/001000.qel");
    EXPECT_EQ(a.StartTime, EncodeDate(2013, 5, 21) + EncodeTime(14, 30, 5, 0));
    EXPECT_NEAR(a.EndTime, 41415 + 1499 * 0.001, 1e-9);
    EXPECT_EQ(a.Version, 322);
    EXPECT_EQ(a.Type, 0);
    EXPECT_EQ(a.Caption, std::string("Estrich/Ort/Firma/Bearbeiter[") + ArchiveName + " x 1500]");

    EXPECT_EQ(a.CheckFiles(), 0);
    ASSERT_EQ(a.FileStartTimes.size(), 1500u);
    EXPECT_EQ(a.FileStartTimes[0], a.StartTime);
    EXPECT_EQ(a.FileStartTimes[1], a.FileEndTimes[0]);
    EXPECT_EQ(a.CheckFiles(), 0);
}

TEST(QelArchiv, SevenDigitNumbersFollowSixDigitOnes)
{
    // From file 1 000 000 on the recording writes seven digits; as text
    // "1000000" would come before "999000" and "999999".
    TempDir dir;
    const std::string archive = dir / ArchiveName;
    const int numbers[] = {998999, 999000, 999999, 1000000, 1000001, 1001000};
    for (int i = 0; i < 6; ++i)
        AddFile(archive, numbers[i], ArchiveFile(41415 + i));

    CQelArchiv a(archive);
    EXPECT_EQ(a.State, 3);
    ASSERT_EQ(a.Files.Count(), 6);
    EXPECT_EQ(a.Files[0], archive + "/998000/998999.qel");
    EXPECT_EQ(a.Files[1], archive + "/999000/999000.qel");
    EXPECT_EQ(a.Files[2], archive + "/999000/999999.qel");
    EXPECT_EQ(a.Files[3], archive + "/1000000/1000000.qel");
    EXPECT_EQ(a.Files[4], archive + "/1000000/1000001.qel");
    EXPECT_EQ(a.Files[5], archive + "/1001000/1001000.qel");
    // The end time comes from the file numbered last.
    EXPECT_EQ(a.EndTime, 41415 + 5);
    EXPECT_EQ(a.CheckFiles(), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.FileEndTimes[static_cast<size_t>(i)], 41415 + i) << "record " << i;
}

TEST(QelArchiv, FolderStates)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        int state;
        std::string caption;
    };
    const std::string good = dir / ArchiveName;
    std::filesystem::create_directories(good);
    const std::string words = dir / "20130521_143005_a";
    SubFolder(words, 0);
    std::filesystem::create_directories(words + "/Bilder");
    const std::string badFile = dir / "20130521_143005_b";
    WriteTestFile(SubFolder(badFile, 0) + "/eins.qel", ArchiveFile(1));
    const Case cases[] = {
        {"empty", good, 0, std::string("(") + ArchiveName + ")[0]"},
        {"word sub-folder", words, -3, "(20130521_143005_a)[-3]"},
        {"word file name", badFile, -4, "(20130521_143005_b)[-4]"},
        {"trailing delimiter", good + "/", -2, "(" + good + "/)[-2]"},
        {"missing, date name", dir / "20130522_101010", -1, "(20130522_101010)"},
        {"missing, other name", dir / "Aufnahme", -2, "(Aufnahme)[-2]"},
        {"impossible date", dir / "20131341_143005", -2, "(20131341_143005)[-2]"},
        {"name cut short", dir / "20130521_1430", -2, "(20130521_1430)[-2]"},
    };
    for (const auto& c : cases) {
        CQelArchiv a(c.path);
        EXPECT_EQ(a.State, c.state) << c.what;
        EXPECT_EQ(a.Caption, c.caption) << c.what;
        EXPECT_EQ(a.SelectionStart, -1);
        EXPECT_EQ(a.LoadedFile, nullptr);
    }
}

// Records 0, 1, ... of an archive folder from texts; the text pipe puts a
// named pipe in a record's place. The records' paths.
std::vector<std::string> AddRecords(const std::string& archive, const std::vector<std::string>& texts,
                                    const std::string& pipe)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/000000/%06d.qel", static_cast<int>(i));
        paths.push_back(archive + name);
        AddFile(archive, static_cast<int>(i), texts[i] == pipe ? ArchiveFile(2) : texts[i]);
        if (texts[i] == pipe) {
            std::filesystem::remove(paths.back());
            EXPECT_EQ(::mkfifo(paths.back().c_str(), 0600), 0);
        }
    }
    return paths;
}

TEST(QelArchiv, FirstFileDecidesTheState)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string first;
        int state;
        int version;
    };
    const Case cases[] = {
        {"count not a number", ArchiveFile(1, "Firma", "322 viele"), 32767, 322},
        {"five lines", ArchiveFile(1, "Firma", "322 3", 5), 32767, -1},
        // A record whose head does not read is passed over whole: with
        // nothing left, the archive holds no data.
        {"header of seven pieces", "322 3\r\nA|2|\r\nA|E|0|0|O|1|F\r\n0\r\n0\r\n0\r\n", -5, -1},
        // The last record's bad date passes it over; the first stays.
        {"unreadable date in the last file", ArchiveFile(1) + "", 3, 322},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string archive = dir / ("20130521_143005_" + std::to_string(n++));
        AddFile(archive, 0, c.first);
        if (std::string(c.what).find("last") != std::string::npos)
            AddFile(archive, 1, "322 3\r\nA|2|\r\nA|E|0|0|O|gestern|F|B|0|0\r\n0\r\n0\r\n0\r\n");
        CQelArchiv a(archive);
        EXPECT_EQ(a.State, c.state) << c.what;
        EXPECT_EQ(a.Version, c.version) << c.what;
    }
}

TEST(QelArchiv, CheckFilesFindsTheFirstDisagreement)
{
    TempDir dir;
    const std::string archive = dir / ArchiveName;
    AddFile(archive, 0, ArchiveFile(1));
    AddFile(archive, 1, ArchiveFile(2));
    AddFile(archive, 2, ArchiveFile(3, "Andere"));
    AddFile(archive, 3, ArchiveFile(4));
    CQelArchiv a(archive);
    EXPECT_EQ(a.CheckFiles(), -10);
    EXPECT_EQ(a.FileStartTimes.size(), 3u);
    EXPECT_EQ(a.FileEndTimes, (std::vector<TDateTime>{1, 2, 3}));
    // Asked again, it answers the same without reading.
    EXPECT_EQ(a.CheckFiles(), -10);

    const std::string versions = dir / "20130521_143005_v";
    AddFile(versions, 0, ArchiveFile(1));
    AddFile(versions, 1, ArchiveFile(2, "Firma", "321 3"));
    CQelArchiv c(versions);
    EXPECT_EQ(c.CheckFiles(), -6);
}

// A file that cannot be read at all (here one whose every read fails) is not
// "no measurement data": the archive gets a state and a text of its own.
TEST(QelArchiv, UnreadableFileHasAStateOfItsOwn)
{
    TempDir dir;
    const std::string archive = dir / ArchiveName;
    AddFile(archive, 0, ArchiveFile(1));
    AddFile(archive, 1, ArchiveFile(2));
    AddFile(archive, 2, ArchiveFile(3));
    // A named pipe in a record's place: nothing can be read from it.
    const auto unreadable = [](const std::string& path) {
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
    unreadable(archive + "/000000/000001.qel");
    CQelArchiv a(archive);
    EXPECT_EQ(a.State, 3);
    // Among the records it is passed over and named (see below).
    EXPECT_EQ(a.CheckFiles(), 0);

    unreadable(archive + "/000000/000000.qel");
    unreadable(archive + "/000000/000002.qel");
    CQelArchiv b(archive);
    EXPECT_EQ(b.State, ARCHIVE_UNREADABLE);
    EXPECT_EQ(b.Caption, std::string("(") + ArchiveName + ")[-12]");

    EXPECT_EQ(ArchiveStateTextId(ARCHIVE_UNREADABLE), 1808);
    EXPECT_EQ(ArchiveStateTextId(ARCHIVE_NO_DATA), 1816);
    EXPECT_EQ(ArchiveStateTextId(ARCHIVE_MISSING), 1812);
    EXPECT_EQ(ArchiveStateTextId(ARCHIVE_EDITOR_DIFFERS), 1817);
    EXPECT_EQ(ArchiveStateTextId(3), 0);
}

// Links in an archive handed over lead anywhere: a record that is a link
// (out of the folder, or to another record) and a sub-folder that is a
// link are no part of the archive; its own files read as before.
TEST(QelArchiv, LinksAreNoRecords)
{
    TempDir dir;
    const std::string archive = dir / ArchiveName;
    const std::string outside = dir / "elsewhere";
    AddFile(outside, 1, ArchiveFile(7, "Fremd"));
    AddFile(outside, 1000, ArchiveFile(8, "Fremd"));
    AddFile(archive, 0, ArchiveFile(1));
    AddFile(archive, 2, ArchiveFile(3));
    std::filesystem::create_symlink(outside + "/000000/000001.qel", archive + "/000000/000001.qel");
    std::filesystem::create_symlink(archive + "/000000/000000.qel", archive + "/000000/000003.qel");
    std::filesystem::create_symlink(outside + "/001000", archive + "/001000");

    CQelArchiv a(archive);
    EXPECT_EQ(a.State, 3);
    ASSERT_EQ(a.Files.Count(), 2);
    EXPECT_EQ(a.Files[0], archive + "/000000/000000.qel");
    EXPECT_EQ(a.Files[1], archive + "/000000/000002.qel");
    EXPECT_EQ(a.Company, "Firma");
    EXPECT_EQ(a.CheckFiles(), 0);
    EXPECT_NEAR(a.EndTime, 3, 1e-9);
}

// A file among the records that is none (another program's, too short, or
// unreadable) is passed over and named; the archive holds the others, in
// their order and with their times. Only an archive of nothing but such
// files fails, with the reason of the first.
TEST(QelArchiv, AFileAmongTheRecordsThatIsNoneIsPassedOverAndNamed)
{
    struct Case {
        const char* what;
        std::vector<std::string> files; // "" a named pipe
        int check;
        std::vector<int> skipped;
        std::vector<TDateTime> ends;
    };
    const std::string shortFile = "322 3\r\nA|2|\r\n";
    const Case cases[] = {
        {"five lines between", {ArchiveFile(1), shortFile, ArchiveFile(3)}, 0, {1}, {1, 3}},
        {"a pipe between", {ArchiveFile(1), "", ArchiveFile(3)}, 0, {1}, {1, 3}},
        {"two foreign, last too", {ArchiveFile(1), shortFile, ArchiveFile(3), shortFile}, 0, {1, 3}, {1, 3}},
        {"nothing but foreign", {shortFile, shortFile}, ARCHIVE_NO_DATA, {0, 1}, {}},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = dir / ("20130521_143005_" + std::to_string(n++));
        const std::vector<std::string> paths = AddRecords(archive, c.files, "");
        CQelArchiv a(archive);
        EXPECT_EQ(a.CheckFiles(), c.check);
        std::vector<std::string> skipped, named;
        for (int i : c.skipped)
            skipped.push_back(paths[static_cast<std::size_t>(i)]);
        for (const CQelArchiv::SkippedRecord& record : a.Skipped)
            named.push_back(record.File);
        EXPECT_EQ(named, skipped);
        EXPECT_EQ(a.Files.Count(), static_cast<int>(c.files.size() - c.skipped.size()));
        EXPECT_EQ(a.FileEndTimes, c.ends);
        // Asked again, it answers the same and names nothing twice.
        EXPECT_EQ(a.CheckFiles(), c.check);
        EXPECT_EQ(a.Skipped.size(), skipped.size());
    }
}

// A record damaged into gigabytes (grown far past its end, or gigabytes
// without a line break): the check of the records reads each one's head
// only, so it answers at once, keeps a record whose head reads and passes
// over, naming it, one that holds no head.
TEST(QelArchiv, TheCheckReadsTheHeadOfARecordDamagedIntoGigabytes)
{
    constexpr std::uintmax_t kDamaged = std::uintmax_t(3) << 30;
    TempDir dir;
    const std::string archive = dir / ArchiveName;
    const std::vector<std::string> paths =
        AddRecords(archive, {ArchiveFile(1), ArchiveFile(2), ArchiveFile(3), std::string(1, '\0'), ArchiveFile(5)}, "pipe");
    // Sparse files: the gigabytes take no room on the disk.
    std::filesystem::resize_file(paths[2], kDamaged);
    std::filesystem::resize_file(paths[3], kDamaged);
    CQelArchiv a(archive);
    EXPECT_EQ(a.CheckFiles(), 0);
    ASSERT_EQ(a.Skipped.size(), 1u);
    EXPECT_EQ(a.Skipped[0].File, paths[3]);
    EXPECT_EQ(a.Skipped[0].Cause, "It has fewer than 6 lines.");
    EXPECT_EQ(a.FileEndTimes, (std::vector<TDateTime>{1, 2, 3, 5}));
}

// A record that does not read at either end of the archive (a named pipe
// in the last one's place, a date that does not read in the last header, a
// first record whose header is cut short) is passed over as one between
// them is: the archive holds the others, and each file passed over is named
// with its cause, once. Only an archive of nothing but such records fails.
TEST(QelArchiv, ADamagedFirstOrLastRecordIsPassedOverAndNamedWithItsCause)
{
    const std::string badDate = "322 3\r\nA|2|\r\nA|Estrich|0|0|Ort|gestern|Firma|Bearbeiter|0|0\r\n0\r\n0\r\n0\r\n";
    const std::string cutHeader = "322 3\r\nA|2|\r\nA|Estrich|0\r\n0\r\n0\r\n0\r\n";
    const std::string pipe = "pipe";
    const std::string pipeCause = FileFailureReason(EINVAL);
    const std::string headerCause = "The header line of its first field does not read.";
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int state;
        std::vector<std::pair<int, std::string>> skipped; // file, cause
        TDateTime end;
    };
    const Case cases[] = {
        {"a pipe as the last record", {ArchiveFile(1), ArchiveFile(2), pipe}, 3, {{2, pipeCause}}, 2},
        {"a bad date in the last header", {ArchiveFile(1), ArchiveFile(2), badDate}, 3, {{2, headerCause}}, 2},
        {"a six-line first record with its header cut", {cutHeader, ArchiveFile(2), ArchiveFile(3)}, 3,
         {{0, headerCause}}, 3},
        {"both ends", {pipe, ArchiveFile(2), badDate}, 3, {{0, pipeCause}, {2, headerCause}}, 2},
        {"nothing readable", {pipe, cutHeader}, ARCHIVE_UNREADABLE, {{0, pipeCause}, {1, headerCause}}, 0},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = dir / ("20130521_143005_" + std::to_string(n++));
        const std::vector<std::string> paths = AddRecords(archive, c.files, pipe);
        CQelArchiv a(archive);
        EXPECT_EQ(a.State, c.state);
        std::vector<CQelArchiv::SkippedRecord> skipped;
        for (const auto& [i, cause] : c.skipped)
            skipped.push_back({paths[static_cast<std::size_t>(i)], cause});
        EXPECT_EQ(a.Skipped, skipped);
        const std::string told = a.UntoldSkippedText();
        for (const auto& record : skipped)
            EXPECT_NE(told.find(record.File + ": " + record.Cause), std::string::npos) << told;
        EXPECT_EQ(a.UntoldSkippedText(), "") << "each file is named once";
        if (c.state > 0) {
            EXPECT_EQ(a.Company, "Firma");
            EXPECT_NEAR(a.EndTime, c.end, 1e-9);
            EXPECT_EQ(a.CheckFiles(), 0);
            EXPECT_EQ(a.Files.Count(), static_cast<int>(c.files.size() - c.skipped.size()));
            EXPECT_EQ(a.UntoldSkippedText(), "");
        }
    }
}

} // namespace
