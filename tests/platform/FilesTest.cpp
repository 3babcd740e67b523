#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "tests/platform/ServicesTestSupport.h"
#include "platform/SystemReason.h"
#include "tests/support/FullDisk.h"
#include "tests/support/NameTaker.h"
#include "tests/support/OtherUsers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <linux/magic.h>

namespace {

std::vector<std::string> Search(const std::string& pathAndMask, int attributes)
{
    std::vector<std::string> names;
    TSearchRec rec;
    for (int r = FindFirst(pathAndMask, attributes, rec); r == 0; r = FindNext(rec))
        names.push_back(rec.Name);
    FindClose(rec);
    return names;
}

TEST(Files, FindFirstMatchesMasksAndAttributes)
{
    TempDir dir;
    for (const char* name : {"a.qel", "B.QEL", ".hidden.qel", "noext", "x.qelx", "ab.qel"})
        WriteTestFile(dir / name, "data");
    ASSERT_TRUE(CreateDir(dir / "sub"));
    ASSERT_TRUE(CreateDir(dir / ".hiddendir"));
    using Names = std::vector<std::string>;
    struct Case {
        const char* mask;
        int attributes;
        Names expected;
    } cases[] = {
        {"*.qel", 0, {"a.qel", "ab.qel", "B.QEL"}},
        {"*.*", 0, {"a.qel", "ab.qel", "B.QEL", "noext", "x.qelx"}},
        {"*", faDirectory, {"a.qel", "ab.qel", "B.QEL", "noext", "sub", "x.qelx"}},
        {"*.*", faDirectory | faHidden,
         {".hidden.qel", ".hiddendir", "a.qel", "ab.qel", "B.QEL", "noext", "sub", "x.qelx"}},
        {"?.qel", 0, {"a.qel", "B.QEL"}},
        {"noext.*", 0, {"noext"}},
        {"*.none", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(dir / c.mask, c.attributes), c.expected) << c.mask << " " << c.attributes;

    TSearchRec rec;
    ASSERT_EQ(FindFirst(dir / "sub", faDirectory, rec), 0);
    EXPECT_EQ(rec.Name, "sub");
    EXPECT_EQ(rec.Attr & faDirectory, faDirectory);
    ASSERT_EQ(FindFirst(dir / "a.qel", 0, rec), 0);
    EXPECT_EQ(rec.Size, 4);
    EXPECT_GT(rec.Time, 40000.0);
    FindClose(rec);
    EXPECT_EQ(FindFirst(dir / "missing/*.*", faAnyFile, rec), ENOENT);
}

TEST(Files, ListedNamesOpenTheFileTheyCameFrom)
{
    TempDir dir;
    // Names as they may lie on disk: UTF-8 of a 1252 character, the same
    // name in Latin-1, characters 1252 lacks, and a folder named with an
    // overlong ".." that holds a file of the same name as one beside it.
    const std::string files[] = {"M\xC3\xBCller.qel", "M\xFCller.qel", "\xE4\xB8\xAD.qel", "\xE6\x96\x87.qel"};
    for (const std::string& name : files)
        WriteTestFile(dir / name, name);
    const std::string overlong = "\xC0\xAE\xC0\xAE";
    ASSERT_EQ(::mkdir((dir / overlong).c_str(), 0777), 0);
    WriteTestFile(dir / (overlong + "/inner.qel"), "in the odd folder");
    WriteTestFile(dir / "inner.qel", "beside it");

    const std::vector<std::string> listed = Search(dir / "*", faDirectory);
    ASSERT_EQ(listed.size(), 6u);
    std::set<std::string> distinct(listed.begin(), listed.end());
    EXPECT_EQ(distinct.size(), listed.size()) << "two names on disk listed as one";
    std::set<std::string> contents;
    for (const std::string& name : listed) {
        EXPECT_NE(name, "..");
        const std::string path = dir.Path() + "/" + name;
        if (DirectoryExists(path)) {
            std::string data;
            ASSERT_TRUE(ReadWholeFile(path + "/inner.qel", data)) << name;
            EXPECT_EQ(data, "in the odd folder");
            EXPECT_EQ(Search(path + "/*.qel", 0), std::vector<std::string>{"inner.qel"});
            continue;
        }
        ASSERT_TRUE(FileExists(path)) << name;
        std::string data;
        ASSERT_TRUE(ReadWholeFile(path, data)) << name;
        contents.insert(data);
    }
    const std::set<std::string> expected = {std::begin(files), std::end(files)};
    contents.erase("beside it");
    EXPECT_EQ(contents, expected);
}

TEST(Files, ReadersTakeRegularFilesOnlyAndHeadsStopWhereAsked)
{
    TempDir dir;
    std::string data = "kept";
    const std::string pipe = dir / "a.qel";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // its open would wait for a writer
    EXPECT_FALSE(ReadWholeFile(pipe, data));
    EXPECT_FALSE(ReadFileHead(pipe, data, 100));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", data)); // would never end
    EXPECT_FALSE(ReadWholeFile(dir.Path(), data));
    EXPECT_EQ(data, "kept");

    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const std::string file = dir / "long.qel";
    WriteTestFile(file, text);
    struct Case {
        size_t maxBytes;
        size_t lineBreaks;
        bool cut;
        size_t atLeast, atMost;
    };
    const Case cases[] = {
        {SIZE_MAX, 3, true, text.find("line 3"), 65536},
        {100, SIZE_MAX, true, 100, 100},
        {SIZE_MAX, 200000, false, text.size(), text.size()},
        {text.size(), SIZE_MAX, false, text.size(), text.size()},
    };
    for (const Case& c : cases) {
        bool cut = !c.cut;
        ASSERT_TRUE(ReadFileHead(file, data, c.maxBytes, c.lineBreaks, &cut));
        EXPECT_EQ(cut, c.cut) << c.maxBytes << " " << c.lineBreaks;
        EXPECT_GE(data.size(), c.atLeast);
        EXPECT_LE(data.size(), c.atMost);
        EXPECT_EQ(text.compare(0, data.size(), data), 0);
    }
}

// A whole file is read in steps of a megabyte into room made once for it:
// sizes around the steps read back whole, and the text never took the room
// of a second copy (which a late move of the whole text would show).
TEST(Files, WholeFilesReadBackAroundTheReadingSteps)
{
    TempDir dir;
    constexpr size_t kStep = size_t(1) << 20;
    for (const size_t size : {size_t(0), size_t(1), size_t(15), size_t(16), kStep - 1, kStep, kStep + 1, 2 * kStep + 17}) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('a' + (i * 7919) % 26);
        const std::string file = dir / ("f" + std::to_string(size) + ".qel");
        WriteTestFile(file, text);
        std::string data = "old";
        ASSERT_TRUE(ReadWholeFile(file, data)) << size;
        EXPECT_TRUE(data == text) << size;
        if (size > kStep) {
            EXPECT_LT(data.capacity(), size + size / 2) << size;
        }
    }
}

TEST(Files, SavesClearWhatInterruptedSavesLeft)
{
    TempDir dir;
    const std::string target = dir / "project.qel";
    // What two interrupted saves left, a temporary of another file, and one
    // that a save still writes (it holds its lock).
    WriteTestFile(target + ".tmpAb12Cd", "half");
    WriteTestFile(target + ".tmp000000", "half");
    WriteTestFile(dir / "other.qel.tmpAb12Cd", "half");
    WriteTestFile(target + ".tmpToolong1", "not ours");
    std::string writing;
    const int fd = CreateTemporaryBeside(NativePath(target), writing);
    ASSERT_GE(fd, 0);

    ASSERT_TRUE(WriteFileAtomic(target, "whole"));
    EXPECT_EQ(ReadTestFile(target), "whole");
    const std::vector<std::string> left = Search(dir / "*", faHidden);
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
              (std::set<std::string>{"other.qel.tmpAb12Cd", "project.qel", ExtractFileName(writing),
                                     "project.qel.tmpToolong1"}));
    ::close(fd);
    // A copy over the file is a save of it too.
    WriteTestFile(target + ".tmpXyZ987", "half");
    ASSERT_TRUE(CopyFile(dir / "other.qel.tmpAb12Cd", target, false));
    EXPECT_EQ(Search(dir / "project.qel.tmp??????", 0), std::vector<std::string>{});
    EXPECT_EQ(ReadTestFile(target), "half");
}

// A folder that several users share through a group: a save by one of them
// of another's file keeps the file's owner, group and permissions (the
// others can still read and save it), is refused where the file's permissions keep
// this user from writing it, and a new file gets the user's group and what
// the user's umask leaves, as any file the user creates.
TEST(Files, SavesInAFolderSharedThroughAGroupKeepItShared)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to be made";
    constexpr gid_t shared = 12345; // the folder's group, not the saving user's own
    struct Case {
        const char* name;
        bool exists;     // a file of another user (root) in the group, or a new one
        mode_t mode;     // its permissions, or the saving user's umask for a new file
        bool saved;      // whether the save goes through
        mode_t modeAfter;
        bool inPieces = false; // the content handed to the save in pieces
    };
    const Case cases[] = {
        {"another's file the group may write", true, 0660, true, 0660},
        {"another's file the group may write, saved in pieces", true, 0660, true, 0660, true},
        {"another's file the group may only read", true, 0644, false, 0644},
        {"a new file, umask 002", false, 002, true, 0664},
        {"a new file, umask 022", false, 022, true, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OpenToOthers(dir.Path());
        const std::string folder = dir / "shared";
        ASSERT_EQ(::mkdir(folder.c_str(), 0770), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, shared), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0770), 0); // without the set-group bit: nothing inherits the group
        const std::string file = folder + "/wand.qel";
        if (c.exists) {
            WriteTestFile(file, "theirs");
            ASSERT_EQ(::chown(file.c_str(), 0, shared), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        }
        const bool saved = RunAsGroupMember(shared, c.exists ? 022 : c.mode, [&] {
            const FileContent pieces = [](const FilePiece& put) {
                put("mi");
                put("ne");
            };
            if (c.inPieces ? WriteFileAtomic(file, pieces, 0) : WriteFileAtomic(file, "mine"))
                return true;
            return errno == EACCES && GetLastOSError() == EACCES;
        });
        EXPECT_TRUE(saved) << "saved, or refused as not permitted";
        EXPECT_EQ(ReadTestFile(file), c.saved ? "mine" : "theirs");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, c.exists ? shared : 65534u) << "another's file stays in its group";
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
        EXPECT_EQ(st.st_uid, c.exists ? 0u : 65534u) << "another's file stays its owner's";
        EXPECT_EQ(Search(folder + "/*.tmp??????", faHidden), std::vector<std::string>{}) << "nothing left beside it";
    }
}

// A file its owner shares with another user through its access list keeps
// its owner, group, permissions and list whoever saves it: its owner, the
// user the list names (who cannot give a new file to the owner: the content
// goes into the old file, once a complete copy is written beside it), or
// root; alone or written together with another file.
TEST(Files, SavesOfAFileSharedThroughAnAccessListKeepItsOwnerAndList)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to be made";
    constexpr uid_t owner = 4001, named = 4002;
    struct Case {
        const char* name;
        uid_t saver;
        bool together;
    };
    const Case cases[] = {
        {"by its owner", owner, false},
        {"by the user the list names", named, false},
        {"by root", 0, false},
        {"by the user the list names, with a new file", named, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OpenToOthers(dir.Path());
        const std::string folder = dir / "shared";
        ASSERT_EQ(::mkdir(folder.c_str(), 0750), 0);
        ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
        const std::string file = folder + "/wand.qel", other = folder + "/wand.hex";
        WriteTestFile(file, "their longer text");
        ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        if (!AddToAccessList(folder, "u:4002:rwx") || !AddToAccessList(file, "u:4002:rw"))
            GTEST_SKIP() << "no access lists on this file system";
        const std::string list = AccessListOf(file);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        EXPECT_TRUE(RunAsUser(c.saver, c.saver, [&] {
            return c.together ? WriteFilesTogether({{file, "mine"}, {other, "hex"}}) : WriteFileAtomic(file, "mine");
        }));
        EXPECT_EQ(ReadTestFile(file), "mine");
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, owner);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(AccessListOf(file), list);
        if (c.together) {
            EXPECT_EQ(ReadTestFile(other), "hex");
        }
        EXPECT_EQ(Search(folder + "/*.tmp??????", faHidden), std::vector<std::string>{}) << "nothing left beside it";
    }
}

// A file another user shares through its access list, in a folder of that
// user that takes no new file from this one: the save goes into the file
// itself, which keeps its owner and list. The old content is kept in the
// saving user's folder until the new is whole, and a save that cannot be
// whole (a full disk) leaves the file as it was; nothing is left behind.
TEST(Files, AFileInAFolderThatTakesNoNewFileIsSavedIntoItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to be made";
    constexpr uid_t owner = 4001, named = 4002;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "on a full disk" : "with room");
        TempDir dir;
        OpenToOthers(dir.Path());
        const std::string keeping = dir / "cache";
        ASSERT_EQ(::mkdir(keeping.c_str(), 0700), 0);
        ASSERT_EQ(::chown(keeping.c_str(), named, named), 0);
        FullDisk disk;
        if (full && !disk.Available())
            GTEST_SKIP() << "no full disk can be made here";
        if (full)
            disk.Free();
        const std::string folder = full ? disk / "shared" : dir / "shared";
        ASSERT_EQ(::mkdir(folder.c_str(), 02755), 0);
        ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02755), 0);
        const std::string file = folder + "/wand.qel";
        WriteTestFile(file, "their text");
        ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
        if (!AddToAccessList(file, "u:4002:rw"))
            GTEST_SKIP() << "no access lists on this file system";
        const std::string list = AccessListOf(file);
        if (full)
            disk.Fill();
        const std::string mine(full ? 1 << 20 : 4, 'm');
        const bool saved = RunAsUser(named, named, [&] {
            ::setenv("XDG_CACHE_HOME", keeping.c_str(), 1);
            std::string reason;
            const bool written = WriteFileAtomic(file, mine, &reason);
            return written || (full && errno == ENOSPC && reason == SystemReasonPhrase(ENOSPC));
        });
        EXPECT_TRUE(saved);
        EXPECT_EQ(ReadTestFile(file), full ? "their text" : mine);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(AccessListOf(file), list);
        EXPECT_EQ(Search(keeping + "/*", faHidden), std::vector<std::string>{}) << "nothing kept";
    }
}

// Files written together: one that cannot be written leaves every old file
// as it was and no temporary behind; once all can be written, all change.
TEST(Files, FilesWrittenTogetherChangeTogetherOrNotAtAll)
{
    TempDir dir;
    const std::string first = dir / "set.hex", second = dir / "set.mkp";
    WriteTestFile(first, "old hex");
    WriteTestFile(second, "old mkp");
    ::chmod(second.c_str(), 0444);
    std::string reason, failed;
    EXPECT_FALSE(WriteFilesTogether({{first, "new hex"}, {second, "new mkp"}}, &reason, &failed));
    EXPECT_EQ(failed, second);
    EXPECT_EQ(reason, SystemErrorText(EACCES).substr(0, reason.size()));
    EXPECT_EQ(ReadTestFile(first), "old hex");
    EXPECT_EQ(ReadTestFile(second), "old mkp");
    EXPECT_EQ(Search(dir / "*.tmp??????", faHidden), std::vector<std::string>{});

    ::chmod(second.c_str(), 0644);
    EXPECT_TRUE(WriteFilesTogether({{first, "new hex"}, {second, "new mkp"}}));
    EXPECT_EQ(ReadTestFile(first), "new hex");
    EXPECT_EQ(ReadTestFile(second), "new mkp");
}

// A file of several slices, each handed to the disk on its own, arrives whole
// and replaces the old one.
TEST(Files, BigSaveArrivesWholeInItsSlices)
{
    TempDir dir;
    const std::string target = dir / "big.qel";
    WriteTestFile(target, "old");
    std::string data((size_t(5) << 20) + 3, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + (i * 7919) % 26);
    ASSERT_TRUE(WriteFileAtomic(target, data));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_TRUE(back == data);
    EXPECT_EQ(Search(dir / "big.qel.tmp??????", 0), std::vector<std::string>{});
}

// A content handed over in pieces of every size (none, a byte, many small
// ones, one of several slices) arrives as the same bytes as the whole text,
// in place of the old file; a content that throws leaves the old file whole
// and nothing beside it, and the exception goes on.
TEST(Files, SaveInPiecesArrivesWholeOrLeavesTheOldFile)
{
    TempDir dir;
    const std::string target = dir / "buffer.qel";
    WriteTestFile(target, "old");
    std::vector<std::string> pieces = {"", "3", "22 1\r\n"};
    for (int i = 0; i < 20000; ++i)
        pieces.push_back(std::to_string(i * 7919) + ' ');
    std::string big((size_t(5) << 20) + 3, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + (i * 7919) % 26);
    pieces.push_back(big);
    pieces.push_back("\r\n");
    std::string whole;
    for (const std::string& piece : pieces)
        whole += piece;
    const FileContent content = [&pieces](const FilePiece& put) {
        for (const std::string& piece : pieces)
            EXPECT_TRUE(put(piece));
    };
    ASSERT_TRUE(WriteFileAtomic(target, content, 0));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_TRUE(back == whole) << back.size() << " bytes for " << whole.size();
    EXPECT_EQ(Search(dir / "buffer.qel.tmp??????", 0), std::vector<std::string>{});

    const FileContent failing = [&big](const FilePiece& put) {
        put("partly");
        put(big);
        throw std::runtime_error("the content broke off");
    };
    EXPECT_THROW(WriteFileAtomic(target, failing, 0), std::runtime_error);
    back.clear();
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_TRUE(back == whole) << "the old file stays whole";
    EXPECT_EQ(Search(dir / "buffer.qel.tmp??????", 0), std::vector<std::string>{});
}

// A file reached through symbolic links (relative, absolute, in a chain, or
// one that leads to no file yet) is saved or copied into the file the links
// lead to, and every link stays a link.
TEST(Files, SavesAndCopiesThroughLinksWriteTheLinkedFile)
{
    TempDir dir;
    ASSERT_TRUE(ForceDirectories(dir / "kept"));
    WriteTestFile(dir / "source.txt", "copied");
    const struct {
        const char* name;
        bool copy;
    } ways[] = {{"saved", false}, {"copied", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string real = dir / "kept/real.qel";
        WriteTestFile(real, "old");
        const std::string rel = dir / "rel.qel", chain = dir / "chain.qel", loose = dir / "loose.qel";
        std::filesystem::create_symlink("kept/real.qel", rel);
        std::filesystem::create_symlink(rel, chain);
        std::filesystem::create_symlink(dir / "kept/new.qel", loose);
        for (const std::string& link : {rel, chain, loose}) {
            WriteTestFile(real, "old");
            if (way.copy)
                ASSERT_TRUE(CopyFile(dir / "source.txt", link, false)) << link;
            else
                ASSERT_TRUE(WriteFileAtomic(link, "copied")) << link;
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
            EXPECT_EQ(ReadTestFile(link == loose ? dir / "kept/new.qel" : real), "copied") << link;
        }
        for (const std::string& link : {rel, chain, loose, dir / "kept/new.qel"})
            std::filesystem::remove(link);
    }
    // A failed save leaves the system's error number for the message.
    SetLastOSError(0);
    EXPECT_FALSE(WriteFileAtomic(dir / "gone/file.qel", "x"));
    EXPECT_EQ(GetLastOSError(), ENOENT);
}

TEST(Files, FoldersAreCreatedOneLevelOrWholeAndDeleted)
{
    TempDir dir;
    EXPECT_FALSE(CreateDir(dir / "a/b"));
    EXPECT_EQ(GetLastOSError(), ENOENT);
    ASSERT_TRUE(ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    EXPECT_FALSE(CreateDir(dir / "a"));
    EXPECT_EQ(GetLastOSError(), EEXIST);
    EXPECT_FALSE(FileExists(dir / "a"));
    EXPECT_TRUE(RemoveDir(dir / "a/b/c"));
    EXPECT_FALSE(DirectoryExists(dir / "a/b/c"));
    WriteTestFile(dir / "f.txt", "x");
    EXPECT_TRUE(DeleteFile(dir / "f.txt"));
    EXPECT_FALSE(DeleteFile(dir / "f.txt"));
    EXPECT_FALSE(DeleteFile(dir / "a"));
}

TEST(Files, CopyOverwritesOnlyWhenAllowedAndWritable)
{
    TempDir dir;
    WriteTestFile(dir / "src.txt", "new content");
    ::chmod((dir / "src.txt").c_str(), 0444);
    WriteTestFile(dir / "old.txt", "old");

    EXPECT_FALSE(CopyFile(dir / "src.txt", dir / "old.txt", true));
    EXPECT_EQ(GetLastOSError(), EEXIST);
    EXPECT_EQ(ReadTestFile(dir / "old.txt"), "old");
    ASSERT_TRUE(CopyFile(dir / "src.txt", dir / "old.txt", false));
    EXPECT_EQ(ReadTestFile(dir / "old.txt"), "new content");
    // The copy took the source's read-only state; it refuses to be replaced
    // until that is cleared.
    EXPECT_EQ(FileGetAttr(dir / "old.txt") & faReadOnly, faReadOnly);
    EXPECT_FALSE(CopyFile(dir / "src.txt", dir / "old.txt", false));
    EXPECT_EQ(GetLastOSError(), EACCES);
    ASSERT_TRUE(FileSetAttr(dir / "old.txt", faNormal));
    EXPECT_EQ(FileGetAttr(dir / "old.txt") & faReadOnly, 0);
    EXPECT_TRUE(CopyFile(dir / "src.txt", dir / "old.txt", false));
    EXPECT_FALSE(CopyFile(dir / "missing.txt", dir / "x.txt", false));
    EXPECT_FALSE(FileExists(dir / "x.txt"));
    EXPECT_EQ(FileGetAttr(dir / "missing"), -1);
    EXPECT_EQ(FileGetAttr(dir / ".hidden"), -1);
    WriteTestFile(dir / ".hidden", "");
    EXPECT_EQ(FileGetAttr(dir / ".hidden") & faHidden, faHidden);
}

// A new file, or a copy that must not replace a file, never takes a name
// that another program creates while it is written: the new file takes the
// next name, the copy is refused as if the name had been taken before;
// nothing is left beside them.
TEST(Files, NewFilesAndCopiesNeverTakeANameThatAppearsWhileTheyAreWritten)
{
    TempDir dir;
    WriteTestFile(dir / "source.txt", "copied");
    const NameTaker other(dir.Path(), "theirs");
    std::string path;
    ASSERT_TRUE(WriteNewFile([&](int n) { return n < 3 ? dir / ("page" + std::to_string(n) + ".txt") : ""; }, "mine",
                             path));
    EXPECT_EQ(path, dir / "page1.txt");
    EXPECT_EQ(ReadTestFile(dir / "page0.txt"), "theirs");
    EXPECT_EQ(ReadTestFile(dir / "page1.txt"), "mine");

    SetLastOSError(0);
    EXPECT_FALSE(CopyFile(dir / "source.txt", dir / "copy.txt", true));
    EXPECT_EQ(GetLastOSError(), EEXIST);
    EXPECT_EQ(ReadTestFile(dir / "copy.txt"), "theirs");
    EXPECT_EQ(other.Taken(), 2);
    EXPECT_EQ(Search(dir / "*.tmp??????", faHidden), std::vector<std::string>{});
}

TEST(Files, CurrentFolderAndProgramPath)
{
    TempDir dir;
    const std::string saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    EXPECT_EQ(GetCurrentDir(), dir.Path());
    EXPECT_FALSE(SetCurrentDir(dir / "missing"));
    ASSERT_TRUE(SetCurrentDir(saved));

    EXPECT_EQ(ExtractFileName(ProgramFilePath()), "test_platform");
    SetProgramFilePath("/opt/Kelmo Tools/KelmoTools");
    EXPECT_EQ(ProgramFolder(), "/opt/Kelmo Tools/");
    SetProgramFilePath("");
    EXPECT_EQ(ExtractFileExt("/a.b/name.QEL"), ".QEL");
    EXPECT_EQ(ExtractFileExt("/a.b/name"), "");
}

TEST(Files, DriveTypes)
{
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC) {
        EXPECT_EQ(GetDriveType("/dev/shm"), DRIVE_RAMDISK);
        EXPECT_EQ(GetDriveType("/dev/shm/not/there/yet"), DRIVE_RAMDISK);
    }

    // A disk whose sysfs entry says it can be removed.
    TempDir dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path().c_str(), &st), 0);
    if (::statfs(dir.Path().c_str(), &fs) == 0 && fs.f_type != TMPFS_MAGIC) {
        TempDir sys;
        const std::string disk = sys / "devices/usb1/sdb";
        const std::string part = disk + "/sdb1";
        ASSERT_TRUE(ForceDirectories(part));
        ASSERT_TRUE(ForceDirectories(sys / "dev/block"));
        const std::string link = sys / ("dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                                        std::to_string(minor(st.st_dev)));
        ASSERT_EQ(::symlink(part.c_str(), link.c_str()), 0);
        WriteTestFile(disk + "/removable", "1\n");
        SetSysFolder(sys.Path());
        EXPECT_EQ(GetDriveType(dir.Path()), DRIVE_REMOVABLE);
        WriteTestFile(disk + "/removable", "0\n");
        EXPECT_EQ(GetDriveType(dir.Path()), DRIVE_FIXED);
        SetSysFolder("");
    }

    SetDriveTypeHook([](const std::string&) { return DRIVE_CDROM; });
    EXPECT_EQ(GetDriveType("/anything"), DRIVE_CDROM);
    SetDriveTypeHook(nullptr);
}

TEST(Files, SpecialFoldersFollowTheXdgUserDirectories)
{
    TempDir home;
    EnvGuard homeVar("HOME", home.Path().c_str());
    EnvGuard config("XDG_CONFIG_HOME", (home / "cfg").c_str());
    std::string path;
    EXPECT_FALSE(GetSpecialFolderPath(SpecialFolder::AppData, false, path));
    EXPECT_TRUE(path.empty());
    ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::AppData, true, path));
    EXPECT_EQ(path, home / "cfg");

    {
        EnvGuard desktop("XDG_DESKTOP_DIR", (home / "Arbeitsfl\xC3\xA4" "che").c_str());
        ASSERT_TRUE(ForceDirectories(home / "Arbeitsfl\xE4" "che"));
        ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::Desktop, false, path));
        EXPECT_EQ(path, home / "Arbeitsfl\xE4" "che") << "UTF-8 names come back as 1252";
    }
    // Without the variables: the user's user-dirs.dirs, then the usual names.
    EnvGuard noDesktop("XDG_DESKTOP_DIR", nullptr);
    EnvGuard noDocuments("XDG_DOCUMENTS_DIR", nullptr);
    WriteTestFile(home / "cfg/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::Documents, true, path));
    EXPECT_EQ(path, home / "Dokumente");
    EXPECT_FALSE(GetSpecialFolderPath(SpecialFolder::Desktop, false, path)) << "the desktop is not created";
    ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::Desktop, true, path));
    EXPECT_EQ(path, home / "Desktop");
}

} // namespace
