// The lock of one running copy: a copy that holds it but never answers
// lets the next start give up after its wait, on the program's clock; a
// folder where no lock can be made keeps no start from running; and the
// holder's program folder can be read by another program.
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

TEST(SingleInstance, ACopyThatHoldsTheLockButNeverAnswersLetsTheNextStartGiveUpAfterItsWait)
{
    TempDir dir;
    InstanceLock holder(dir.Path(), "Prog");
    ASSERT_TRUE(holder.TryTake("/opt/prog/"));
    std::string folder;
    EXPECT_TRUE(InstanceLock::HeldElsewhere(dir.Path(), "Prog", &folder));
    EXPECT_EQ(folder, "/opt/prog/");

    ManualClock clock;
    SetClockSource(&clock);
    const uint64_t start = clock.TickMs();
    SingleInstance second(dir.Path(), "Prog");
    EXPECT_EQ(second.Claim({"a.qel"}, "/home", "/opt/prog/", 3000), SingleInstance::Start::NoAnswer);
    EXPECT_GE(clock.TickMs() - start, 3000u);
    SetClockSource(nullptr);

    // Once the holder lets go, the next start is the running copy.
    holder.Release();
    EXPECT_FALSE(InstanceLock::HeldElsewhere(dir.Path(), "Prog"));
    SingleInstance third(dir.Path(), "Prog");
    EXPECT_EQ(third.Claim({}, "/home", "/opt/prog/", 0), SingleInstance::Start::First);
    EXPECT_TRUE(InstanceLock::HeldElsewhere(dir.Path(), "Prog"));
}

// Uninstall asks whether a copy holds the lock: a named pipe where the
// lock file belongs is no holder and never holds the question up.
TEST(SingleInstance, ANamedPipeWhereTheLockFileBelongsIsNoHolder)
{
    TempDir dir;
    InstanceLock holder(dir.Path(), "Prog");
    ASSERT_TRUE(holder.TryTake("/opt/prog/"));
    holder.Release();
    const std::string lockFile = dir.Path() + "/" + "Prog.lock";
    struct stat st;
    ASSERT_EQ(::stat(lockFile.c_str(), &st), 0) << "the lock file is " << lockFile;
    ASSERT_EQ(::unlink(lockFile.c_str()), 0);
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
    std::string folder = "left over";
    EXPECT_FALSE(InstanceLock::HeldElsewhere(dir.Path(), "Prog", &folder));
    EXPECT_EQ(folder, "");
}

TEST(SingleInstance, AFolderWhereNoLockCanBeMadeKeepsNoStartFromRunning)
{
    TempDir dir;
    OpenToOthers(dir.Path());
    const std::string folder = dir / "closed";
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    EXPECT_TRUE(RunUnprivileged([&] {
        SingleInstance start(folder, "Prog");
        return start.Claim({}, "/home", "/opt/prog/", 60000) == SingleInstance::Start::Unguarded
               && start.Failure().Path == folder + "/Prog.lock" && start.Failure().Error == EACCES;
    }));
}

} // namespace
