// A start whose lock cannot be made: it says once, in both languages, what
// could not be made and the system's reason, then goes on without the lock,
// holding its program file all the same.
#include "app/OneCopyStart.h"
#include "platform/Clock.h"
#include "app/Texts.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/SingleInstance.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(OneCopyStart, AStartThatCannotLockSaysOnceWhatItCouldNotMakeAndWhyAndRuns)
{
    struct Reason {
        const char* german;
        const char* english;
    };
    const Reason notAFolder {"Es ist kein Verzeichnis", "Not a directory"};
    const Reason full {"Auf dem Datentr\xE4ger ist kein Speicherplatz mehr frei", "No space left on device"};
    const struct {
        const char* what;
        bool fullDisk;
        // Prepares the home; gives what cannot be made there.
        std::function<std::string(const std::string& home)> prepare;
        Reason reason;
    } cases[] = {
        {"a file where the lock folder belongs", false,
         [](const std::string& home) {
             std::filesystem::create_directories(home + "/.local/state");
             WriteTestFile(home + "/.local/state/Quendra", "");
             return home + "/.local/state/Quendra";
         },
         notAFolder},
        {"a full home", true, [](const std::string& home) { return home + "/.local"; }, full},
        {"a lock folder on a full disk", true,
         [](const std::string& home) {
             std::filesystem::create_directories(home + "/.local/state/Quendra");
             return home + "/.local/state/Quendra/KelmoTools.lock";
         },
         full},
    };
    const CTexts texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        FullDisk disk(16);
        if (c.fullDisk && !disk.Available()) {
            std::cout << "skipped (needs root to mount a small file system): " << c.what << "\n";
            continue;
        }
        const std::string home = c.fullDisk ? disk.Path() : dir.Path();
        disk.Free();
        const std::string unmade = c.prepare(home);
        disk.Fill();
        EnvGuard homeGuard("HOME", home.c_str());

        ScopedDialogScript dialogs;
        std::unique_ptr<SingleInstance> instance;
        EXPECT_EQ(ClaimOneCopy({}, home, HandOverWaitMs, instance), std::nullopt)
            << "the start goes on";
        EXPECT_EQ(instance, nullptr) << "without a lock";
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
        EXPECT_EQ(dialogs.Last().Text, texts.GetText(1277, CTexts::German) + "\r\n" + unmade + ": " + c.reason.german
                                           + "\r\n\r\n" + texts.GetText(1277, CTexts::English) + "\r\n" + unmade
                                           + ": " + c.reason.english);
        EXPECT_TRUE(ProgramFileInUse(ProgramFilePath())) << "it holds its program file";
    }
}

// A copy of another version runs (its lock names version 3.27.0 and an
// exchange this start does not speak) and closes every connection without
// taking what it was handed. A start meets it: it says at once which
// version runs, that it cannot take over this start's file and what the
// user can do, and ends with 1, rather than waiting out its time and saying
// that the copy does not answer.
TEST(OneCopyStart, AStartThatMeetsACopyOfAnotherVersionThatCannotTakeItSaysSoAtOnce)
{
    TempDir home;
    EnvGuard homeGuard("HOME", home.Path().c_str());
    const std::string lockFolder = UserLockFolder();
    ASSERT_FALSE(lockFolder.empty());
    InstanceLock other(lockFolder, "KelmoTools");
    ASSERT_TRUE(other.TryTake("/opt/kelmo327/"));
    const int text = ::open((lockFolder + "/KelmoTools.lock").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(text, 0);
    const std::string lines = "/opt/kelmo327/\n\n3.27.0\n3\n";
    ASSERT_EQ(::write(text, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(text);
    // Its socket: each connection is read a little, then closed.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = lockFolder + "/KelmoTools.socket";
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    std::thread copy([listener] {
        for (int connection; (connection = ::accept(listener, nullptr, nullptr)) >= 0;) {
            char some[64];
            (void)::read(connection, some, sizeof some);
            ::close(connection);
        }
    });

    ManualClock clock;
    SetClockSource(&clock);
    const uint64_t start = clock.TickMs();
    ScopedDialogScript dialogs;
    std::unique_ptr<SingleInstance> instance;
    const std::string project = home.Path() + "/Wand.qel";
    EXPECT_EQ(ClaimOneCopy({project}, home.Path(), HandOverWaitMs, instance), 1);
    EXPECT_LT(clock.TickMs() - start, HandOverWaitMs) << "said at once";
    SetClockSource(nullptr);
    ::shutdown(listener, SHUT_RDWR);
    copy.join();
    ::close(listener);

    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text,
              "KelmoTools l\xE4uft bereits, in der Version 3.27.0 (diese: 3.25.2). Jene Version kann nicht \xFC"
              "bernehmen, was dieser Start \xF6" "ffnen sollte. \xD6" "ffnen Sie es dort \xFC" "ber das Men\xFC, oder "
              "beenden Sie das laufende Programm und starten Sie dann erneut.\r\n" + project + "\r\n\r\n"
              "KelmoTools is already running, in version 3.27.0 (this one: 3.25.2). That version cannot take over "
              "what this start was to open. Open it there through the menu, or end the running program and then "
              "start again.\r\n" + project);
}

} // namespace
