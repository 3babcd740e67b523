#include "platform/Clock.h"
#include "platform/FileStamp.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/CoarseTimesDisk.h"
#include "tests/support/OutsideChange.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kText = "Messfeld Alpha 12.5 13.5\r\n";

// The file's modification time put a day back, as a copy that keeps its
// source's time leaves it: its two times differ.
void PutTimeBack(const std::string& path)
{
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= 86400;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

// A change of the file that leaves its bytes (rights, owner, access list,
// links, times, the same bytes put there again) is none; one of its bytes
// is, also after a harmless change was taken in, and so is a file that went
// or got another size.
TEST(FileStamp, TheBytesDecideWhetherAFileChanged)
{
    TempDir dir;
    const std::string backup = dir / "backup";
    ASSERT_EQ(::mkdir(backup.c_str(), 0755), 0);
    for (const HarmlessChange& change : HarmlessChanges(backup)) {
        SCOPED_TRACE(change.name);
        const std::string path = dir / (std::string("harmless") + ".qel");
        WriteTestFile(path, kText);
        const FileStamp stamp = StampFile(path, kText);
        change.make(path);
        EXPECT_FALSE(FileDiffersFrom(path, stamp));
        RewriteInPlaceKeepingTime(path, "Alpha", "Omega");
        EXPECT_TRUE(FileDiffersFrom(path, stamp));
    }
    const std::string path = dir / "changed.qel";
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } changes[] = {
        {"the same size, the time put back", [](const std::string& p) { RewriteInPlaceKeepingTime(p, "Alpha", "Omega"); }},
        {"another size", [](const std::string& p) { WriteTestFile(p, kText + "x"); }},
        {"gone", [](const std::string& p) { ::unlink(p.c_str()); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        WriteTestFile(path, kText);
        const FileStamp stamp = StampFile(path);
        ASSERT_TRUE(stamp.Printed);
        c.make(path);
        EXPECT_TRUE(FileDiffersFrom(path, stamp));
    }
}

// The system keeps a file's change time in steps: a change within the step
// of the file's last change leaves it as it was, and a writer may put the
// modification time back. A stamp taken within that step, whatever the
// modification time says, is not certain before the step is over: on a
// file system of short steps it waits for that, on one of whole seconds it
// looks at the bytes until a check made once the step is over finds them
// the same; a change made then shows either way.
TEST(FileStamp, AStampWithinATimeStepOfTheLastChangeLooksAtTheBytes)
{
    TempDir dir;
    const std::string path = dir / "copied.qel";
    ManualClock clock;
    SetClockSource(&clock);
    for (const bool timeBack : {false, true}) {
        SCOPED_TRACE(timeBack ? "a copy keeping its source's time" : "written");
        WriteTestFile(path, kText);
        if (timeBack)
            PutTimeBack(path);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        const bool wholeSeconds = st.st_ctim.tv_nsec == 0;
        const FileStamp stamp = StampFile(path, kText);
        EXPECT_EQ(stamp.Racy, wholeSeconds);
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        EXPECT_TRUE(wholeSeconds || now.tv_sec > st.st_ctim.tv_sec || now.tv_nsec > st.st_ctim.tv_nsec)
            << "the stamp waited for the step to pass";
        EXPECT_FALSE(FileDiffersFrom(path, stamp));
        clock.Advance(3000);
        EXPECT_FALSE(FileDiffersFrom(path, stamp));
        EXPECT_FALSE(stamp.Racy);
        RewriteInPlaceKeepingTime(path, "Alpha", "Omega");
        EXPECT_TRUE(FileDiffersFrom(path, stamp));
    }
    SetClockSource(nullptr);
}

// On a file system that keeps whole seconds, another program rewrites a
// file in place within the second of its last change, keeping its size,
// and puts its modification time back: the file's times are all as they
// were, and the stamp, taken within that second, finds the change in the
// bytes, whether the file's two times were alike (written) or not (a copy
// that kept its source's time).
TEST(FileStamp, OnAFileSystemOfWholeSecondsAChangeWithItsTimePutBackShows)
{
    CoarseTimesDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "no file system of whole seconds can be mounted here";
    for (const bool timeBack : {false, true}) {
        SCOPED_TRACE(timeBack ? "a copy keeping its source's time" : "written");
        const std::string path = disk / "copied.qel";
        WriteTestFile(path, kText);
        if (timeBack)
            PutTimeBack(path);
        const FileStamp stamp = StampFile(path, kText);
        EXPECT_TRUE(stamp.Racy);
        RewriteInPlaceKeepingTime(path, "Alpha", "Omega");
        EXPECT_TRUE(FileDiffersFrom(path, stamp));
    }
}
