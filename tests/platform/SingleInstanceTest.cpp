// The lock of one running copy: a copy that holds it but never answers
// lets the next start give up after its wait, on the program's clock; a
// folder where no lock can be made keeps no start from running; and the
// holder's program folder can be read by another program.
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <QDataStream>
#include <QLocalSocket>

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

// A running copy takes the command line a start of a later version hands
// it, whose message carries entries and a field behind the three that this
// copy does not know: it passes them by and opens the command line.
TEST(SingleInstance, AMessageOfALaterVersionWithFieldsThisCopyDoesNotKnowIsTaken)
{
    TempDir dir;
    SingleInstance running(dir.Path(), "Prog", "3.25.2");
    ASSERT_EQ(running.Claim({}, "/home", "/opt/prog/", 0), SingleInstance::Start::First);
    struct Receiver : HandedCommandLineReceiver {
        std::vector<std::string> arguments;
        std::string folder;
        void OpenHandedCommandLine(const std::string& workingFolder, const std::vector<std::string>& handed) override
        {
            folder = workingFolder;
            arguments = handed;
        }
    } receiver;
    running.SetReceiver(&receiver);

    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << QStringLiteral("/home/anna") << QStringList {QStringLiteral("Wand.qel")}
            << QStringList {QStringLiteral("version=3.27.0"), QStringLiteral("exchange=3"), QStringLiteral("colour=blue")}
            << QStringLiteral("a field of a later version");
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out << message;
    }
    QLocalSocket later;
    later.connectToServer(QString::fromStdString(dir.Path() + "/Prog.socket"));
    ASSERT_TRUE(WaitUntil([&] { return later.state() == QLocalSocket::ConnectedState; }));
    later.write(framed);
    ASSERT_TRUE(WaitUntil([&] { return later.bytesAvailable() > 0 || later.state() != QLocalSocket::ConnectedState; }));
    char answer = 0;
    ASSERT_TRUE(later.getChar(&answer)) << "the copy answers instead of closing the connection";
    EXPECT_EQ(answer, 'K');
    later.putChar('C');
    later.flush();
    EXPECT_TRUE(WaitUntil([&] { return !receiver.arguments.empty(); }));
    EXPECT_EQ(receiver.arguments, std::vector<std::string> {"Wand.qel"});
    EXPECT_EQ(receiver.folder, "/home/anna");
}

} // namespace
