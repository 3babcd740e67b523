/*
 * Exercises the helpers for listing folders and files, completing a path and copying a folder,
 * each against real directories inside a fresh TempDir. MakeFolder and Put lay out the entries,
 * Tree turns a directory into a set that can be compared as a whole, and the permission helpers
 * set and read write bits. The copying tests share one source tree with matching, non-matching,
 * hidden, nested and empty entries. Its target folder is deliberately not created by the fixture,
 * because a missing target is itself a case, so tests that need one make it first.
 */
#include "modules/FolderHelpers.h"
#include "platform/StringList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Every file and folder below root as relative paths, folders ending in '/'.
std::set<std::string> Tree(const std::string& root)
{
    std::set<std::string> result;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Relative names keep the temporary directory's own path out of the expected sets.
        std::string rel = fs::relative(e.path(), root).string();
        result.insert(e.is_directory() ? rel + "/" : rel);
    }
    return result;
}

void MakeFolder(const std::string& path)
{
    // Creates missing parents as well and accepts a folder that already exists, so fixtures may
    // call it repeatedly for one path.
    fs::create_directories(path);
}

// Writes a fixture file, creating its folders.
void Put(const std::string& path, const std::string& bytes)
{
    MakeFolder(fs::path(path).parent_path());
    WriteTestFile(path, bytes);
}

void MakeReadOnly(const std::string& path)
{
    // Removes just the three write bits; the read bits stay, so the file can still serve as a copy
    // source.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

bool OwnerCanWrite(const std::string& path)
{
    return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

TEST(ListSubDirs, SortedFoldersWithoutFilesOrHiddenOnes)
{
    TempDir dir;
    WriteTestFile(dir / "x.txt", "x");
    WriteTestFile(dir / "y.qel", "y");
    MakeFolder(dir / "b");
    MakeFolder(dir / "A");
    MakeFolder(dir / ".hidden");
    MakeFolder(dir / "c.qel");

    TStringList list;
    // A leftover entry shows that the call replaces the list's contents instead of appending to
    // them.
    list.Add("stale");
    ListSubDirs(dir.Path(), list);
    // The folder "c.qel" is listed despite its extension, while the file "y.qel" is not: the kind
    // of entry decides, not the name.
    EXPECT_EQ(list.Lines(), (Names{"A", "b", "c.qel"}));
    EXPECT_TRUE(list.Sorted());

    ListSubDirs(dir.Path() + "/", list);
    EXPECT_EQ(list.Count(), 3) << "a trailing separator changes nothing";

    // The list still holds three names here, so a count of 0 proves that a missing folder empties
    // it.
    ListSubDirs(dir / "missing", list);
    EXPECT_EQ(list.Count(), 0);
    ListSubDirs("", list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListFiles, BareNamesOfMatchingVisibleFiles)
{
    TempDir dir;
    for (const char* name : {"b.qel", "A.qel", "C.QEL", ".hidden.qel", "x.txt", "noext", "a.qel.bak"})
        WriteTestFile(dir / name, "data");
    MakeFolder(dir / "folder.qel");

    // Matching and sorting both ignore case: "*.qel" finds C.QEL, and a.qel.bak comes before
    // C.QEL, which plain byte order would reverse. "*.*" also matches a name without a dot, and an
    // empty mask matches nothing.
    const struct {
        const char* mask;
        Names names;
    } cases[] = {
        {"*.qel", Names{"A.qel", "b.qel", "C.QEL"}},
        {"*.*", Names{"A.qel", "a.qel.bak", "b.qel", "C.QEL", "noext", "x.txt"}},
        {"*", Names{"A.qel", "a.qel.bak", "b.qel", "C.QEL", "noext", "x.txt"}},
        {"?.txt", Names{"x.txt"}},
        {"a*", Names{"A.qel", "a.qel.bak"}},
        {"noext", Names{"noext"}},
        {"*.jpg", Names{}},
        {"", Names{}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.Add("stale");
        ListFiles(dir.Path() + "/" + c.mask, list);
        EXPECT_EQ(list.Lines(), c.names) << c.mask;
        EXPECT_TRUE(list.Sorted());
    }

    TStringList list;
    ListFiles(dir / "missing/*.*", list);
    EXPECT_EQ(list.Count(), 0);
}

// The name is converted in both directions: byte FC in the mask must find the pair C3 BC on disk,
// and the result carries FC again. The lower-case m finds the capital M.
TEST(ListFiles, NamesAreWindows1252Texts)
{
    TempDir dir;
    WriteTestFile(dir / "M\xC3\xBCller.qel", "x"); // UTF-8 on disk
    TStringList list;
    ListFiles(dir.Path() + "/m\xFCller.*", list); // 1252 in the program
    EXPECT_EQ(list.Lines(), Names{"M\xFCller.qel"});
}

TEST(AddTrailingBackslash, AppendsTheSeparatorOnce)
{
    // Only a slash counts as a separator already present, so a path ending in a backslash still
    // gets one.
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"/data", "/data/"},
        {"/data/", "/data/"},
        {"/", "/"},
        {"data\\", "data\\/"},
        // A folder text the user left empty stays empty.
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddTrailingBackslash(c.path), c.result) << c.path;
}

class CopyDirectoryTest : public ::testing::Test {
protected:
    // With the mask "*.qel" this tree has four visible matches, two at the top and two below
    // "sub"; the counts expected by the tests rest on that. The hidden file would raise them if it
    // were copied.
    void SetUp() override
    {
        src = dir / "src";
        dst = dir / "dst";
        Put(src + "/one.qel", "1");
        Put(src + "/two.qel", "2");
        Put(src + "/note.txt", "n");
        Put(src + "/.hidden.qel", "h");
        Put(src + "/sub/three.qel", "3");
        Put(src + "/sub/deep/four.qel", "4");
        Put(src + "/sub/deep/skip.txt", "s");
        MakeFolder(src + "/empty");
    }
    TempDir dir;
    std::string src, dst;
};

TEST_F(CopyDirectoryTest, MissingFoldersCopyNothing)
{
    EXPECT_EQ(CopyDirectory(src, dst, "*.*", true), 0);
    EXPECT_FALSE(fs::exists(dst));
    // Here the target exists and the source does not, the reverse of the case above.
    EXPECT_EQ(CopyDirectory(dir / "nothing", dir.Path(), "*.*", true), 0);
}

TEST_F(CopyDirectoryTest, TopLevelCopiesMatchOverwriteAndBecomeWritable)
{
    // The old one.qel shows overwriting, and the read-only two.qel shows what happens to the mode
    // of a copied file.
    MakeFolder(dst);
    Put(dst + "/one.qel", "old");
    MakeReadOnly(src + "/two.qel");

    EXPECT_EQ(CopyDirectory(src, dst, "*.qel", false), 2);
    EXPECT_EQ(Tree(dst), (std::set<std::string>{"one.qel", "two.qel"}));
    EXPECT_EQ(ReadTestFile(dst + "/one.qel"), "1");
    EXPECT_EQ(ReadTestFile(dst + "/two.qel"), "2");
    EXPECT_TRUE(OwnerCanWrite(dst + "/two.qel")) << "the copy loses the read-only mark";
    EXPECT_EQ(fs::last_write_time(dst + "/two.qel"), fs::last_write_time(src + "/two.qel"));
}

TEST_F(CopyDirectoryTest, ReadOnlyTargetIsSkippedAndNotCounted)
{
    // The target folder itself stays writable, so the mark on the file alone is what prevents its
    // replacement.
    MakeFolder(dst);
    Put(dst + "/one.qel", "kept");
    MakeReadOnly(dst + "/one.qel");

    EXPECT_EQ(CopyDirectory(src, dst, "*.qel", false), 1);
    EXPECT_EQ(ReadTestFile(dst + "/one.qel"), "kept");
    EXPECT_EQ(ReadTestFile(dst + "/two.qel"), "2");
    EXPECT_EQ(Tree(dst), (std::set<std::string>{"one.qel", "two.qel"})) << "no temporary file is left behind";
}

TEST_F(CopyDirectoryTest, WholeTreeOnceThenTopLevelOnly)
{
    MakeFolder(dst);
    // The result counts files, not folders: "empty" is created without adding to the 4.
    EXPECT_EQ(CopyDirectory(src, dst, "*.qel", true), 4);
    EXPECT_EQ(Tree(dst), (std::set<std::string>{"one.qel", "two.qel", "empty/", "sub/", "sub/three.qel", "sub/deep/",
                                                "sub/deep/four.qel"}));

    // Every sub-folder exists now and is skipped.
    Put(src + "/sub/three.qel", "changed");
    // Just the two top-level files are copied again. An existing target sub-folder is passed over
    // with its contents, so three.qel keeps its first text.
    EXPECT_EQ(CopyDirectory(src, dst, "*.qel", true), 2);
    EXPECT_EQ(ReadTestFile(dst + "/sub/three.qel"), "3");
}

TEST_F(CopyDirectoryTest, RefusesToCopyIntoItself)
{
    // A target below the source would receive its own output as further input. The path with
    // "sub/.." names the source in another spelling, which a plain comparison of texts would miss.
    MakeFolder(src + "/install");
    EXPECT_EQ(CopyDirectory(src, src + "/install", "*.*", true), 0);
    EXPECT_EQ(Tree(src + "/install"), std::set<std::string>{});
    EXPECT_EQ(CopyDirectory(src, src + "/sub/deep", "*.*", true), 0);
    EXPECT_EQ(CopyDirectory(src, src, "*.*", true), 0);
    EXPECT_EQ(CopyDirectory(src + "/", src + "/sub/../", "*.*", true), 0);
    EXPECT_EQ(ReadTestFile(src + "/one.qel"), "1");
}

TEST_F(CopyDirectoryTest, LinkedFolderLeadingBackIsNotFollowedWithoutEnd)
{
    // The link points to its own ancestor, so following it would lead through sub/loop/sub/loop
    // and so on. The count stays at 4 because files reachable through the link are not copied a
    // second time.
    fs::create_directory_symlink(src, src + "/sub/loop");
    MakeFolder(dst);
    EXPECT_EQ(CopyDirectory(src, dst, "*.qel", true), 4);
    EXPECT_FALSE(fs::exists(dst + "/sub/loop/sub"));
}

} // namespace
