// One running copy per user: a second start of the built program hands its
// command line to the running copy, which opens what it names as its own
// command line would and comes to the front, and the second start ends; a
// copy that was killed leaves its lock behind without blocking the next
// start.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/RunningProgram.h"

#include "data/QelDatei.h"
#include "platform/Cp1252.h"
#include "platform/SingleInstance.h"

#include <QDir>

#include <filesystem>

namespace {

using OneCopyWindow = MainWindowTest;

TEST_F(OneCopyWindow, ASecondStartHandsItsCommandLineToTheRunningCopyWhichOpensItAndComesToTheFront)
{
    TMainForm* form = CreateAndShow();
    PrivateProgramEnvironment environment;
    // This window is the running copy, made so as the program entry makes it.
    SingleInstance instance(environment.Runtime(), "KelmoTools");
    ASSERT_EQ(instance.Claim({}, QDir::currentPath(), prog_ + "/", 0), SingleInstance::Start::First);
    instance.SetReceiver(form);
    form->showMinimized();
    Application->ProcessMessages();

    // A project in a folder with a blank, named relative to the folder the
    // second start runs in: the blank splits it into two arguments.
    const std::string folder = environment.Projects() + "/Meine Daten";
    std::filesystem::create_directories(folder);
    {
        CQelDatei file(folder + "/Wand.qel");
        ASSERT_TRUE(file.AddField());
    }
    ProgramRun second(environment, KELMO_PROGRAM, {"Meine", "Daten/Wand.qel"}, environment.Projects());
    EXPECT_EQ(second.WaitForExit(), 0) << "the second start ends";
    for (int i = 0; i < 10 && !form->DeviceFile(); ++i)
        Application->ProcessMessages();

    ASSERT_NE(form->DeviceFile(), nullptr) << "the running copy opened the project";
    EXPECT_EQ(form->DeviceFile()->FileName, folder + "/Wand.qel");
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1053));
    EXPECT_FALSE(form->isMinimized()) << "the running copy came to the front";
    EXPECT_TRUE(form->isVisible());
}

// Names with characters beyond Windows-1252, as the file system holds
// them: each opens from the command line.
TEST_F(OneCopyWindow, ACommandLineNamingAFileWithCharactersBeyond1252OpensIt)
{
    TMainForm* form = CreateAndShow();
    PrivateProgramEnvironment environment;
    SingleInstance instance(environment.Runtime(), "KelmoTools");
    ASSERT_EQ(instance.Claim({}, QDir::currentPath(), prog_ + "/", 0), SingleInstance::Start::First);
    instance.SetReceiver(form);
    for (const char* name : {"Messung \xF0\x9F\x98\x80.qel", "Zm\xC4\x9B\xC5\x99en\xC3\xAD \xC4\x8D\xC5\x82\xC5\x91.qel"}) {
        SCOPED_TRACE(name);
        const std::string path = environment.Projects() + "/" + name;
        {
            CQelDatei file(FileNameToAnsi(path));
            ASSERT_TRUE(file.AddField());
        }
        ASSERT_TRUE(std::filesystem::exists(path));
        dialogs_.Clear();
        ProgramRun second(environment, KELMO_PROGRAM, {QString::fromUtf8(path.c_str())});
        EXPECT_EQ(second.WaitForExit(), 0);
        for (int i = 0; i < 10 && (!form->DeviceFile() || form->DeviceFile()->FileName != FileNameToAnsi(path)); ++i)
            Application->ProcessMessages();
        ASSERT_NE(form->DeviceFile(), nullptr);
        EXPECT_EQ(form->DeviceFile()->FileName, FileNameToAnsi(path));
        ASSERT_FALSE(dialogs_.Asked().empty());
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1053));
    }
}

TEST(OneRunningCopy, TheBuiltProgramStartedTwiceRunsOnceAndACopyThatWasKilledBlocksNoStart)
{
    PrivateProgramEnvironment environment;
    // Left behind by a copy that ended long ago: a lock file and a socket
    // file that nobody holds or serves.
    const std::string lock = environment.Runtime() + "/KelmoTools.lock";
    const std::string socket = environment.Runtime() + "/KelmoTools.socket";
    WriteTestFile(lock, "/gone/\n");
    WriteTestFile(socket, "");
    const std::string project = environment.Projects() + "/wand.qel";
    {
        CQelDatei file(project);
        ASSERT_TRUE(file.AddField());
    }

    ProgramRun first(environment, KELMO_PROGRAM);
    ASSERT_TRUE(environment.WaitForRunningCopy(first.Process())) << "the leftovers block no start";
    ProgramRun second(environment, KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(second.WaitForExit(), 0) << "the second start hands over and ends";
    EXPECT_TRUE(first.Running());

    // Killed, it cleans nothing up; the system lets go of its lock.
    first.Kill();
    EXPECT_TRUE(std::filesystem::exists(lock));
    EXPECT_TRUE(std::filesystem::exists(socket));
    ProgramRun third(environment, KELMO_PROGRAM);
    ASSERT_TRUE(environment.WaitForRunningCopy(third.Process())) << "the killed copy blocks no start";
    ProgramRun fourth(environment, KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(fourth.WaitForExit(), 0) << "the start after it hands over to the new running copy";
    EXPECT_TRUE(third.Running());
}

} // namespace
