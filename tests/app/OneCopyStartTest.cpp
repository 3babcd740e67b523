// A start whose lock cannot be made: it says once, in both languages, what
// could not be made and the system's reason, then goes on without the lock,
// holding its program file all the same.
#include "app/OneCopyStart.h"
#include "app/Texts.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/SingleInstance.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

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
        EXPECT_EQ(ClaimOneCopy({}, QString::fromStdString(home), HandOverWaitMs, instance), std::nullopt)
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

} // namespace
