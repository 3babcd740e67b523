#include "platform/FileIO.h"
#include "platform/FileSteps.h"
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

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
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

namespace {

constexpr uid_t kSweeper = 4003;

// What a user, a colleague or another program does between a save that was
// cut short and the next start.
enum class Meanwhile {
    Nothing,
    StartEnded,        // the next start itself is ended at each of its steps, then starts again
    Edited,            // another program writes into the file
    SavedByColleague,  // another copy of the program saves it (a new file renamed into place)
    Moved,             // the file is moved away
    LinkedElsewhere,   // a link to another project takes the file's place
    CopyDamaged,       // the kept copies lose their last byte
    OtherUsersFiles,   // another user's files lie (before the save) under the names the program uses
};

const char* NameOf(Meanwhile change)
{
    switch (change) {
    case Meanwhile::Nothing: return "nothing meanwhile";
    case Meanwhile::StartEnded: return "the next start ended at each step";
    case Meanwhile::Edited: return "edited by another program";
    case Meanwhile::SavedByColleague: return "saved by a colleague's copy";
    case Meanwhile::Moved: return "moved away";
    case Meanwhile::LinkedElsewhere: return "a link to another project in its place";
    case Meanwhile::CopyDamaged: return "the kept copy damaged";
    case Meanwhile::OtherUsersFiles: return "another user's files at the program's names";
    }
    return "";
}

// The content at path, or what lies there instead.
std::string ContentAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "<nothing>";
    if (S_ISLNK(st.st_mode)) {
        char to[4096];
        const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
        return "<link to " + std::string(to, n > 0 ? static_cast<size_t>(n) : 0) + ">";
    }
    return ReadTestFile(path);
}

// Where a message says an earlier content lies, or nothing.
std::string KeptPathIn(const std::string& told)
{
    for (const std::string marker : {"liegt in ", "lies in "}) {
        const size_t at = told.rfind(marker);
        if (at != std::string::npos && told.back() == '.')
            return told.substr(at + marker.size(), told.size() - at - marker.size() - 1);
    }
    return {};
}

// The names in folder that a save left there (".kelmo-", ".tmp").
std::vector<std::string> LeftBehind(const std::string& folder)
{
    std::vector<std::string> left;
    for (const std::string& name : NamesBeginning(folder, ""))
        if (name.find(".kelmo-") != std::string::npos || name.find(".tmp") != std::string::npos)
            left.push_back(name);
    return left;
}

} // namespace

// Every save into a file itself and of files together, ended at each of its
// steps; before the next start, each thing a user meets meanwhile. Each run
// checks that every file holds a whole state (its old or its new content,
// the pair both old or both new), that a newer state someone else made is
// never written over, that nothing outside the save's own leftovers
// changed, that whatever the start wrote is named, and that a kept copy a
// message names holds the old content, as a plain file the program opens.
struct WayBackWriter {
    const char* name;
    enum Kind { Single, PairIntoThemselves, PairApart, PairSwapped } kind;
};
const WayBackWriter kWayBackWriters[] = {
    {"IntoItself", WayBackWriter::Single},
    {"BothIntoThemselves", WayBackWriter::PairIntoThemselves},
    {"OneSwappedOneIntoItself", WayBackWriter::PairApart},
    {"BothSwapped", WayBackWriter::PairSwapped},
};

// One writer a case, so that the writers' walks can run side by side.
class SaveWayBackSweep : public ::testing::TestWithParam<int> {};

TEST_P(SaveWayBackSweep, TheWayBackWritesOnlyIntoWhatItLeftAndNamesWhatItKeeps)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user whose folder takes no new file needs root";
    using Writer = WayBackWriter;
    const Writer writers[] = {kWayBackWriters[GetParam()]};
    const Meanwhile changes[] = {Meanwhile::Nothing,     Meanwhile::StartEnded,      Meanwhile::Edited,
                                 Meanwhile::SavedByColleague, Meanwhile::Moved,     Meanwhile::LinkedElsewhere,
                                 Meanwhile::CopyDamaged, Meanwhile::OtherUsersFiles};
    const std::string oldBytes = Bytes('o', 300001), newBytes = Bytes('n', 200003);
    unsigned long allRuns = 0;
    for (const Writer& writer : writers) {
        const bool pair = writer.kind != Writer::Single;
        for (const Meanwhile change : changes) {
            for (int meets = 0; meets < (pair ? 2 : 1); ++meets) {
                SCOPED_TRACE(std::string(writer.name) + ", " + NameOf(change) + (meets ? " (the second file)" : ""));
                TempDir dir;
                OpenToOthers(dir.Path());
                const std::string project = dir / "project", own = dir / "own", cache = dir / "cache",
                                  home = dir / "home", shared = dir / "shared";
                ASSERT_EQ(::mkdir(project.c_str(), 0755), 0);
                for (const std::string& mine : {own, cache, home}) {
                    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
                    ASSERT_EQ(::chown(mine.c_str(), kSweeper, kSweeper), 0);
                }
                ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
                ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
                EnvGuard xdg("XDG_CACHE_HOME", cache.c_str()), user("HOME", home.c_str()),
                    tmp("TMPDIR", shared.c_str());
                struct File {
                    std::string path, before, after;
                };
                std::vector<File> files = {
                    {(writer.kind == Writer::PairSwapped ? own : project) + "/wand.qel", oldBytes, newBytes}};
                if (pair)
                    files.push_back({(writer.kind == Writer::PairIntoThemselves ? project : own) + "/set.mkp",
                                     "old set of parameters", "new set"});
                const std::string met = files[static_cast<size_t>(meets)].path, moved = met + ".moved",
                                  other = own + "/other.qel";
                const std::vector<std::string> planted = {
                    shared + "/kelmotools-" + std::to_string(kSweeper) + "/wand.qel.kelmo-0000000000000000.id",
                    shared + "/kelmotools-" + std::to_string(kSweeper) + "/wand.qel.kelmo-0000000000000000.old.qel",
                    shared + "/wand.qel.kelmo-1111111111111111.id"};
                const auto reset = [&] {
                    for (const std::string& folder : {cache, home, shared, project, own})
                        for (const std::string& name : NamesBeginning(folder, ""))
                            if (name != "." && name != "..")
                                std::filesystem::remove_all(folder + "/" + name);
                    for (const File& file : files)
                        PutFile(file.path, file.before, kSweeper, 0666);
                    PutFile(other, "another project", kSweeper, 0644);
                    if (change == Meanwhile::OtherUsersFiles) {
                        const std::string squatted = shared + "/kelmotools-" + std::to_string(kSweeper);
                        ::mkdir(squatted.c_str(), 0777);
                        ::chown(squatted.c_str(), kOwner, kOwner);
                        ::chmod(squatted.c_str(), 0777);
                        for (const std::string& path : planted)
                            PutFile(path, "KelmoTools: identity of a kept copy\nsomeone else's", kOwner, 0666);
                    }
                };
                const auto save = [&] {
                    std::string reason;
                    bool saved = false;
                    if (pair)
                        saved = WriteFilesTogether({{files[0].path, files[0].after}, {files[1].path, files[1].after}},
                                                   &reason);
                    else
                        saved = WriteFileAtomic(files[0].path, newBytes, &reason);
                    return std::string(saved ? "1" : "0") + reason;
                };
                // The next start, and the opening of the files.
                const auto start = [&] {
                    std::string all;
                    for (const std::string& text : StartLooksForCutSaves())
                        all += text + '\n';
                    for (const File& file : files)
                        for (const InterruptedSave& save : RecoverInterruptedSaves(file.path))
                            all += InterruptedSaveText(save) + '\n';
                    return all;
                };
                // One run: the save ended at step n, the change, the start
                // (ended first at its step m, where m is not 0). Whether
                // the save (or the start) reached that step.
                const auto run = [&](unsigned long n, unsigned long m) {
                    SCOPED_TRACE("save ended at step " + std::to_string(n)
                                 + (m ? ", the start at step " + std::to_string(m) : std::string()));
                    ++allRuns;
                    reset();
                    std::string said;
                    const bool ended = EndedAtStep(n, kSweeper, kSweeper, save, &said);
                    if (!ended) {
                        EXPECT_EQ(said.substr(0, 1), "1") << "a save that ran to its end succeeds: " << said;
                    }
                    switch (change) {
                    case Meanwhile::Edited:
                        WriteTestFile(met, "edited by another program");
                        break;
                    case Meanwhile::SavedByColleague:
                        WriteTestFile(met + ".colleague", "saved by a colleague");
                        ::rename((met + ".colleague").c_str(), met.c_str());
                        break;
                    case Meanwhile::Moved:
                        ::rename(met.c_str(), moved.c_str());
                        break;
                    case Meanwhile::LinkedElsewhere:
                        ::unlink(met.c_str());
                        EXPECT_EQ(::symlink(other.c_str(), met.c_str()), 0);
                        break;
                    case Meanwhile::CopyDamaged:
                        for (const std::string& name : NamesBeginning(cache, ""))
                            if (name.find(".kelmo-") != std::string::npos && name.find(".old") != std::string::npos
                                && std::filesystem::file_size(cache + "/" + name) > 0)
                                std::filesystem::resize_file(cache + "/" + name,
                                                             std::filesystem::file_size(cache + "/" + name) - 1);
                        break;
                    default:
                        break;
                    }
                    // A start that was ended could not tell what it did:
                    // what the last start finds is what it names.
                    bool startEnded = false;
                    if (m)
                        startEnded = EndedAtStep(m, kSweeper, kSweeper, start);
                    std::vector<std::string> before;
                    for (const File& file : files)
                        before.push_back(ContentAt(file.path));
                    const std::string movedBefore = ContentAt(moved);
                    std::string toldText;
                    EndedAtStep(0, kSweeper, kSweeper, start, &toldText);
                    std::vector<std::string> told;
                    for (size_t at = 0, end; (end = toldText.find('\n', at)) != std::string::npos; at = end + 1)
                        told.push_back(toldText.substr(at, end - at));
                    const auto named = [&](const std::string& what) {
                        return std::any_of(told.begin(), told.end(),
                                           [&](const std::string& t) { return t.find(what) != std::string::npos; });
                    };
                    const bool outside = change == Meanwhile::Edited || change == Meanwhile::SavedByColleague
                                         || change == Meanwhile::Moved || change == Meanwhile::LinkedElsewhere;
                    std::vector<bool> isNew;
                    for (size_t i = 0; i < files.size(); ++i) {
                        const File& file = files[i];
                        const std::string now = ContentAt(file.path);
                        isNew.push_back(now == file.after);
                        if (outside && file.path == met) {
                            EXPECT_EQ(now, before[i]) << "a newer state is written over: " << file.path;
                        } else if (change == Meanwhile::CopyDamaged) {
                            EXPECT_TRUE(now == file.before || now == file.after || now == before[i]) << file.path;
                        } else {
                            EXPECT_TRUE(now == file.before || now == file.after)
                                << file.path << " holds " << now.size() << " bytes of no whole state";
                        }
                        if (now != before[i] || (!(outside && file.path == met) && now != file.before && now != file.after)) {
                            EXPECT_TRUE(named(file.path)) << "not named: " << file.path;
                        }
                    }
                    if (pair && !outside && change != Meanwhile::CopyDamaged) {
                        EXPECT_EQ(isNew[0], isNew[1]) << "the two files belong together";
                    }
                    EXPECT_EQ(ContentAt(moved), movedBefore);
                    EXPECT_EQ(ContentAt(other), "another project");
                    for (const std::string& path : planted)
                        if (change == Meanwhile::OtherUsersFiles) {
                            EXPECT_EQ(ContentAt(path), "KelmoTools: identity of a kept copy\nsomeone else's");
                        }
                    for (const std::string& text : told) {
                        EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                                                [&](const File& f) { return text.find(f.path) != std::string::npos; }))
                            << text;
                        const std::string kept = KeptPathIn(text);
                        if (kept.empty() || change == Meanwhile::CopyDamaged)
                            continue;
                        const auto of = std::find_if(files.begin(), files.end(), [&](const File& f) {
                            return text.find(f.path) != std::string::npos;
                        });
                        if (of != files.end()) {
                            EXPECT_TRUE(ContentAt(kept) == of->before) << "the copy named is not the old content: " << text;
                        }
                    }
                    for (const std::string& folder : {cache, project, own})
                        for (const std::string& name : LeftBehind(folder)) {
                            EXPECT_TRUE(name.find(".id") == std::string::npos && name.find(".set") == std::string::npos
                                        && name.find(".tmp") == std::string::npos)
                                << "left: " << folder << "/" << name;
                            EXPECT_TRUE(named(folder + "/" + name)) << "left unnamed: " << folder << "/" << name;
                        }
                    return m ? startEnded : ended;
                };
                unsigned long runs = 0, steps = 0;
                for (unsigned long n = 1; n < 1000; ++n) {
                    ++steps;
                    const bool saveEnded = run(n, 0);
                    ++runs;
                    if (!saveEnded)
                        break;
                    if (change == Meanwhile::StartEnded)
                        for (unsigned long m = 1; m < 1000 && run(n, m); ++m)
                            ++runs;
                }
                std::cout << "[ walked   ] " << writer.name << ", " << NameOf(change)
                          << (meets ? " (the second file)" : "") << ": " << steps << " steps, " << runs << " runs\n";
                EXPECT_GT(steps, 5u);
            }
        }
    }
    std::cout << "[ walked   ] " << allRuns << " runs in all\n";
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveWayBackSweep, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return kWayBackWriters[info.param].name; });

// Two copies of the program save one file into itself at the same moment:
// at each step of the first save, a second one comes in. Once the first
// holds the file, the second is refused without a step of its own on the
// file or the first one's copy, and a start meanwhile leaves the running
// save alone; before, the second saves whole. The first save stands whole,
// and nothing is left.
TEST(SaveBesideSaveSweep, ASecondSaveOfAFileIntoItselfAtEachStepOfTheFirstChangesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user whose folder takes no new file needs root";
    TempDir dir;
    OpenToOthers(dir.Path());
    const std::string project = dir / "project", cache = dir / "cache", home = dir / "home";
    ASSERT_EQ(::mkdir(project.c_str(), 0755), 0);
    for (const std::string& mine : {cache, home}) {
        ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
        ASSERT_EQ(::chown(mine.c_str(), kSweeper, kSweeper), 0);
    }
    EnvGuard xdg("XDG_CACHE_HOME", cache.c_str()), user("HOME", home.c_str());
    const std::string file = project + "/wand.qel", first = Bytes('a', 200003);
    unsigned long n = 1;
    for (bool reached = true; reached && n < 100; ++n) {
        SCOPED_TRACE("the second save at step " + std::to_string(n) + " of the first");
        PutFile(file, Bytes('o', 300001), kSweeper, 0644);
        std::string said;
        EndedAtStep(0, kSweeper, kSweeper, [&] {
            std::string second = "<not come>", before;
            BeforeFileStep(n, [&] {
                before = ContentAt(file);
                EndedAtStep(0, 0, 0, [&] {
                    std::string reason;
                    const bool saved = WriteFileAtomic(file, Bytes('b', 250007), &reason);
                    const size_t told = RecoverInterruptedSaves().size() + RecoverInterruptedSaves(file).size();
                    return std::string(saved ? "saved" : reason) + (told ? ", and a start put something back" : "");
                }, &second);
                const std::string after = ContentAt(file);
                if (second == "saved" ? after != Bytes('b', 250007) : after != before)
                    second += ", and the file holds no whole state";
            });
            std::string reason;
            const bool saved = WriteFileAtomic(file, first, &reason);
            const bool came = FileStepsTaken() >= n;
            FailFileStep(0, 0);
            return std::string(came ? "1" : "0") + (saved ? "saved" : reason) + "|" + (came ? second : "");
        }, &said);
        reached = said.substr(0, 1) == "1";
        const std::string second = said.substr(said.find('|') + 1);
        EXPECT_EQ(said.substr(1, said.find('|') - 1), "saved");
        EXPECT_TRUE(!reached || second == SystemReasonPhrase(EBUSY) || second == "saved") << second;
        EXPECT_TRUE(ContentAt(file) == first);
        EXPECT_EQ(LeftBehind(cache), std::vector<std::string>{});
    }
    std::cout << "[ walked   ] a second save at each of " << n - 2 << " steps of the first\n";
    EXPECT_GT(n, 8u);
}
