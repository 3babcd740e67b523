#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/InPlaceSave.h"
#include "platform/IniStore.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/SaveSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOwner = 4001, kSaver = 4002;

// The names in folder that begin with prefix.
std::vector<std::string> NamesBeginning(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

void PutFile(const std::string& path, const std::string& bytes, uid_t owner, mode_t mode)
{
    WriteTestFile(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

std::string Bytes(char letter, size_t size)
{
    std::string bytes(size, letter);
    for (size_t i = 0; i < size; i += 997)
        bytes[i] = '\n';
    return bytes;
}

// One writer of the file layer, on one of its roads.
struct Road {
    const char* name;
    // How the writer hands its content over.
    // TogetherApart: the second file in a folder of the saver's own, so
    // that one file is swapped into place and the other written into itself.
    enum Kind { Whole, InPieces, Together, TogetherApart, Fresh, Copy, Settings } kind;
    uid_t saver;      // the user who saves (0: root)
    uid_t fileOwner;  // owner of the old file
    mode_t folderMode;
};

} // namespace

// Every save of the file layer, cut short at each of its steps on the disk
// in turn (an error there, or the program ended there): afterwards, and
// after the next start's look for cut-short saves, the old or the new
// content is whole in every file the save writes, a failure names its
// reason, whatever the next start put back it names, and nothing of the
// save is left in the folder or in the keeping folders.
TEST(SaveSteps, EverySaveIsWholeOrNotDoneAtWhicheverStepItIsCutShort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the roads of other users need root";
    const Road roads[] = {
        {"by rename", Road::Whole, 0, 0, 0755},
        {"in pieces (the import buffer)", Road::InPieces, 0, 0, 0755},
        {"files together (parameter and calibration files)", Road::Together, 0, 0, 0755},
        {"new file (recordings, exports, new projects)", Road::Fresh, 0, 0, 0755},
        {"copy (a project made from the import)", Road::Copy, 0, 0, 0755},
        {"settings store", Road::Settings, 0, 0, 0755},
        {"into itself: the folder takes no new file", Road::Whole, kSaver, kSaver, 0755},
        {"into itself: another user's file", Road::Whole, kSaver, kOwner, 0777},
        {"into itself, in pieces", Road::InPieces, kSaver, kSaver, 0755},
        {"files together, both into themselves", Road::Together, kSaver, kSaver, 0755},
        {"files together, one swapped and one into itself", Road::TogetherApart, kSaver, kSaver, 0755},
    };
    for (const Road& road : roads) {
        const bool together = road.kind == Road::Together || road.kind == Road::TogetherApart;
        const bool fresh = road.kind == Road::Fresh;
        // The new content is the shorter: a write into the file itself cut
        // short after its bytes leaves the old file's end behind them.
        std::string oldBytes = Bytes('o', 300001), newBytes = Bytes('n', 200003);
        if (road.kind == Road::Settings) {
            oldBytes = "[Optionen]\r\nSprache=0\r\nProjektPfad=/home/kim/Projekte\r\n";
            TempDir scratch;
            WriteTestFile(scratch / "settings.ini", oldBytes);
            IniStore store(scratch / "settings.ini");
            store.WriteString("Optionen", "Sprache", "1");
            ASSERT_TRUE(store.UpdateFile());
            newBytes = ReadTestFile(scratch / "settings.ini");
        }
        for (const int error : {EIO, 0}) {
            SCOPED_TRACE(std::string(road.name) + (error ? ", an error at the step" : ", ended at the step"));
            TempDir dir;
            OpenToOthers(dir.Path());
            const std::string folder = dir / "project";
            ASSERT_EQ(::mkdir(folder.c_str(), road.folderMode), 0);
            ASSERT_EQ(::chmod(folder.c_str(), road.folderMode), 0);
            const std::string name = "wand" + std::to_string(::getpid()) + ".qel";
            const std::string keeping = dir / "cache", home = dir / "home";
            const std::string file = folder + "/" + name, source = dir / "source";
            const std::string second = (road.kind == Road::TogetherApart ? home : folder) + "/set.mkp";
            for (const std::string& own : {keeping, home}) {
                ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
                ASSERT_EQ(::chown(own.c_str(), road.saver, road.saver), 0);
            }
            EnvGuard cache("XDG_CACHE_HOME", keeping.c_str()), user("HOME", home.c_str());
            WriteTestFile(source, newBytes);
            const auto reset = [&] {
                if (fresh)
                    ::unlink(file.c_str());
                else
                    PutFile(file, oldBytes, road.fileOwner, 0666);
                if (together)
                    PutFile(second, "old set", road.fileOwner, 0666);
            };
            reset();
            const auto save = [&](std::string& reason) {
                switch (road.kind) {
                case Road::Together:
                case Road::TogetherApart: {
                    std::string failed;
                    return WriteFilesTogether({{file, newBytes}, {second, "new set"}}, &reason, &failed);
                }
                case Road::Fresh: {
                    std::string path;
                    return WriteNewFile([&](int n) { return n == 0 ? file : std::string(); }, newBytes, path, &reason);
                }
                case Road::Copy: {
                    const bool copied = CopyFile(source, file, false);
                    reason = copied ? std::string() : SystemReasonPhrase(GetLastOSError());
                    return copied;
                }
                case Road::Settings: {
                    IniStore store(file);
                    store.WriteString("Optionen", "Sprache", "1");
                    return store.UpdateFile(&reason);
                }
                case Road::InPieces:
                    return WriteFileAtomic(file, [&](const FilePiece& put) {
                        for (size_t at = 0; at < newBytes.size(); at += 65536)
                            put(std::string_view(newBytes).substr(at, 65536));
                    }, 0, &reason);
                case Road::Whole:
                    break;
                }
                return WriteFileAtomic(file, newBytes, &reason);
            };
            int toldRuns = 0;
            const unsigned long walked = WalkSaveSteps(error, save, [&](const CutSave& run) {
                SCOPED_TRACE("step " + std::to_string(run.step));
                const std::string now = ReadTestFile(file);
                const bool isNew = now == newBytes, isOld = fresh ? ::access(file.c_str(), F_OK) != 0 : now == oldBytes;
                EXPECT_TRUE(isNew || isOld) << "the file is a mixture of " << now.size() << " bytes";
                if (run.saved) {
                    EXPECT_TRUE(isNew);
                }
                if (!run.saved && !run.killed) {
                    EXPECT_TRUE(isOld);
                    EXPECT_NE(run.reason.find(SystemReasonPhrase(error)), std::string::npos) << run.reason;
                }
                if (together) {
                    const std::string set = ReadTestFile(second);
                    EXPECT_EQ(set, isNew ? "new set" : "old set") << "the two files belong together";
                }
                for (const std::string& told : run.told)
                    EXPECT_TRUE(told.find(file) != std::string::npos || (together && told.find(second) != std::string::npos))
                        << told;
                toldRuns += !run.told.empty();
                for (const std::string& keeper : {keeping, home + "/.cache", std::string("/var/tmp"), std::string("/tmp")})
                    EXPECT_EQ(NamesBeginning(keeper, name), std::vector<std::string>{}) << "left in " << keeper;
                EXPECT_EQ(NamesBeginning(folder, name + ".tmp"), std::vector<std::string>{}) << "left beside";
                reset();
            }, road.saver, road.saver, [&] {
                // The next start, and the opening of the files.
                std::vector<std::string> told = StartLooksForCutSaves();
                for (const std::string& opened : {file, second})
                    for (const InterruptedSave& save : RecoverInterruptedSaves(opened))
                        told.push_back(InterruptedSaveText(save));
                return told;
            });
            std::cout << "[ walked   ] " << road.name << (error ? ", error: " : ", ended: ") << walked
                      << " steps, " << toldRuns << " put back and named\n";
            EXPECT_GT(walked, 3u);
            if (!error && (road.saver || together)) {
                EXPECT_GT(toldRuns, 0) << "a save ended midway is put back and named";
            }
        }
    }
}

// A keeping folder that makes the copy of the old content but cannot hold
// its bytes (its disk is full) is left, its partial copy removed, and the
// next one takes the copy: the save into the file itself goes through.
TEST(SaveSteps, AFullKeepingFolderIsLeftForTheNextOne)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's folder needs root";
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "no full disk can be made here";
    TempDir dir;
    OpenToOthers(dir.Path());
    const std::string folder = dir / "project", home = dir / "home";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((home + "/.cache").c_str(), 0700), 0);
    ASSERT_EQ(::chown(home.c_str(), kSaver, kSaver), 0);
    ASSERT_EQ(::chown((home + "/.cache").c_str(), kSaver, kSaver), 0);
    const std::string file = folder + "/wand.qel";
    PutFile(file, "old content", kSaver, 0644);
    EnvGuard cache("XDG_CACHE_HOME", disk.Path().c_str()), user("HOME", home.c_str());
    std::string reason;
    EXPECT_TRUE(RunAsUser(kSaver, kSaver, [&] { return WriteFileAtomic(file, "new content", &reason); }));
    EXPECT_EQ(ReadTestFile(file), "new content");
    EXPECT_EQ(NamesBeginning(disk.Path(), "wand.qel"), std::vector<std::string>{});
    EXPECT_EQ(NamesBeginning(home + "/.cache", "wand.qel"), std::vector<std::string>{});
}
