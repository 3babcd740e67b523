#include "platform/Clock.h"
#include "platform/FileStamp.h"
#include "tests/platform/ServicesTestSupport.h"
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
    for (const HarmlessChange& change : HarmlessChanges(dir.Path())) {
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
// modification time back. A stamp taken within that step looks at the
// bytes, whatever the modification time says, until a check made once the
// step is over finds them the same.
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
        const FileStamp stamp = StampFile(path, kText);
        EXPECT_TRUE(stamp.Racy);
        EXPECT_FALSE(FileDiffersFrom(path, stamp));
        EXPECT_TRUE(stamp.Racy) << "the step is not over";
        clock.Advance(3000);
        EXPECT_FALSE(FileDiffersFrom(path, stamp));
        EXPECT_FALSE(stamp.Racy);
        RewriteInPlaceKeepingTime(path, "Alpha", "Omega");
        EXPECT_TRUE(FileDiffersFrom(path, stamp));
    }
    SetClockSource(nullptr);
}
