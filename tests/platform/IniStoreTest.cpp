/*
 * Checks how an INI store reads, changes and saves its file, mostly by comparing exact bytes or
 * text. The tests work in a temporary folder, where they write a file, open a store on it, change
 * keys in memory and let UpdateFile bring the changes to disk. Section and key names are looked up
 * without regard to case, while spelling, comments and order stay as stored. The later tests cover
 * saves that meet a changed, removed, unreadable or write-protected file, where neither the other
 * side's keys nor the old contents may be lost.
 */
#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/StringList.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Holds what a careless rewrite would lose: comments, a blank line, a single byte above 127 (\xFC)
// and a value with a '=' of its own. Only the first '=' of a line divides key from value, so file1
// reads as /data/b=c.qel.
const std::string kFixture =
    "; written by hand\r\n"
    "[defaults]\r\n"
    "firstrun=0\r\n"
    "projectpath=/home/anna/Projekte M\xFC" "ller\r\n"
    "\r\n"
    "; lists follow\r\n"
    "[filelocations]\r\n"
    "file0=/data/a.qel\r\n"
    "file1=/data/b=c.qel\r\n";

std::vector<std::string> Names(const TStringList& list)
{
    return list.Lines();
}

// New keys go behind the last key of their section, so language=2 lands before the blank line and
// the comment that follow it. FileLocations finds the existing [filelocations] and leaves its
// spelling, while Terminal is not there yet and is added at the end.
TEST(IniStore, SaveLoadSaveIsByteIdenticalAndKeepsCommentsAndOrder)
{
    TempDir dir;
    const std::string path = dir / "KelmoToolsSettings.ini";
    WriteTestFile(path, kFixture);
    // Long enough to show that neither writing nor reading cuts a value at some fixed length.
    const std::string longValue(5000, 'x');
    {
        IniStore store(path);
        ASSERT_TRUE(store.WriteString("defaults", "language", "2"));
        ASSERT_TRUE(store.WriteString("Terminal", "terminalbuffer", longValue));
        ASSERT_TRUE(store.WriteInteger("FileLocations", "file2", 7));
        ASSERT_TRUE(store.UpdateFile());
    }
    const std::string first = ReadTestFile(path);
    EXPECT_EQ(first,
              "; written by hand\r\n"
              "[defaults]\r\n"
              "firstrun=0\r\n"
              "projectpath=/home/anna/Projekte M\xFC" "ller\r\n"
              "language=2\r\n"
              "\r\n"
              "; lists follow\r\n"
              "[filelocations]\r\n"
              "file0=/data/a.qel\r\n"
              "file1=/data/b=c.qel\r\n"
              "file2=7\r\n"
              "[Terminal]\r\n"
              "terminalbuffer=" + longValue + "\r\n");

    IniStore again(path);
    EXPECT_EQ(again.ReadString("TERMINAL", "TerminalBuffer", ""), longValue);
    EXPECT_EQ(again.ReadString("filelocations", "file1", ""), "/data/b=c.qel");
    // Saving without any change must leave the bytes as they are.
    ASSERT_TRUE(again.UpdateFile());
    EXPECT_EQ(ReadTestFile(path), first);
}

TEST(IniStore, AByteOrderMarkIsSkippedAndWrittenBack)
{
    TempDir dir;
    const std::string path = dir / "s.ini";
    WriteTestFile(path, "\xEF\xBB\xBF" + kFixture);
    IniStore store(path);
    EXPECT_EQ(store.ReadString("defaults", "firstrun", "1"), "0");
    TStringList sections;
    store.ReadSections(sections);
    EXPECT_EQ(Names(sections), (std::vector<std::string>{"defaults", "filelocations"}));
    // The value is changed and then changed back, so the saved file must equal the first one
    // again, mark included.
    ASSERT_TRUE(store.WriteString("defaults", "firstrun", "0 "));
    ASSERT_TRUE(store.WriteString("defaults", "firstrun", "0"));
    ASSERT_TRUE(store.UpdateFile());
    EXPECT_EQ(ReadTestFile(path), "\xEF\xBB\xBF" + kFixture);
}

TEST(IniStore, IntegerAndBooleanReads)
{
    TempDir dir;
    // $1F is read as hexadecimal, giving 31. Text that is no whole number yields the default: abc,
    // the empty value and 7.9, which is not cut to 7.
    WriteTestFile(dir / "s.ini", "[s]\r\na=12\r\nb=abc\r\nc=\r\nd=-7\r\ne=$1F\r\nf=2\r\ng=0\r\nh=7.9\r\n");
    IniStore store(dir / "s.ini");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", 99}, {"c", 99}, {"d", -7}, {"e", 31}, {"h", 99}, {"missing", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(store.ReadInteger("S", c.key, 99), c.expected) << c.key;
    // A stored 2 counts as true, so the test is for non-zero and not for 1 alone.
    EXPECT_TRUE(store.ReadBool("s", "f", false));
    EXPECT_FALSE(store.ReadBool("s", "g", true));
    EXPECT_TRUE(store.ReadBool("s", "missing", true));
    store.WriteBool("s", "flag", true);
    EXPECT_EQ(store.ReadString("s", "flag", ""), "1");
}

TEST(IniStore, ListsSectionsAndKeysInStoredOrderAndErases)
{
    TempDir dir;
    // The added [Defaults] differs from the first section only in case, so the list names the
    // section once, in the first spelling.
    WriteTestFile(dir / "s.ini", kFixture + "[Defaults]\r\nlater=1\r\n");
    IniStore store(dir / "s.ini");
    TStringList list;
    store.ReadSections(list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"defaults", "filelocations"}));
    store.ReadSection("FILELOCATIONS", list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"file0", "file1"}));

    EXPECT_TRUE(store.ValueExists("defaults", "FIRSTRUN"));
    store.DeleteKey("defaults", "firstrun");
    EXPECT_FALSE(store.ValueExists("defaults", "firstrun"));
    EXPECT_TRUE(store.SectionExists("DEFAULTS"));

    // Erasing takes every copy of the section, so no older one comes back.
    store.EraseSection("defaults");
    EXPECT_FALSE(store.SectionExists("defaults"));
    EXPECT_EQ(store.ReadString("defaults", "later", "gone"), "gone");
    store.ReadSection("defaults", list);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_TRUE(store.UpdateFile());
    EXPECT_EQ(ReadTestFile(dir / "s.ini"), "; written by hand\r\n"
                                           "[filelocations]\r\n"
                                           "file0=/data/a.qel\r\n"
                                           "file1=/data/b=c.qel\r\n");
}

// Keys are found through an index; deleting and adding keys around shadowed
// duplicates and trailing comments must find the same lines a scan would.
TEST(IniStore, KeyIndexFollowsDeletesInsertsAndShadowedDuplicates)
{
    TempDir dir;
    WriteTestFile(dir / "s.ini", "[list]\r\nFile0=a\r\nfile1=b\r\nfile0=shadowed\r\n; end\r\n[next]\r\nk=v\r\n");
    IniStore store(dir / "s.ini");
    TStringList list;
    store.ReadSection("list", list);
    // The second file0 is hidden by the first, so the listing gives the name once, spelled as in
    // the first line.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"File0", "file1"}));
    EXPECT_EQ(store.ReadString("LIST", "file0", ""), "a");

    store.DeleteKey("list", "file0"); // the later line of that name comes to light
    EXPECT_EQ(store.ReadString("list", "FILE0", ""), "shadowed");
    store.DeleteKey("list", "file0");
    store.DeleteKey("list", "file1");
    EXPECT_FALSE(store.ValueExists("list", "file0"));
    // With no key left, new keys start the section, in the order written.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.WriteString("list", "file" + std::to_string(i), std::to_string(i)));
    // Overwriting keeps the key's place. With file2 deleted, extra then goes behind file1 and
    // still before the trailing comment, which the expected text shows.
    ASSERT_TRUE(store.WriteString("list", "file1", "one"));
    store.DeleteKey("list", "file2");
    ASSERT_TRUE(store.WriteString("list", "extra", "x"));
    EXPECT_EQ(store.Text(), "[list]\r\nfile0=0\r\nfile1=one\r\nextra=x\r\n; end\r\n[next]\r\nk=v\r\n");
}

// Refused are an empty key, a key holding '=' or a line break or starting with '[' or ';', a
// section holding ']' or a line break, and a value of two lines. Written out, such text would read
// back as something else.
TEST(IniStore, RefusesNamesAndValuesTheFileCannotHold)
{
    TempDir dir;
    IniStore store(dir / "s.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {{"s", "", "v"},        {"s", "a=b", "v"},  {"s", "[x", "v"}, {"s", ";x", "v"},
                   {"s", "k", "two\r\nlines"}, {"s]", "k", "v"}, {"s\n", "k", "v"}, {"s", "k\n", "v"}};
    for (const Case& c : refused)
        EXPECT_FALSE(store.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key;
    // A refused write must leave no trace, or the next save would have something to write.
    EXPECT_FALSE(store.Modified());
    EXPECT_TRUE(store.WriteString("s", "k", " blanks kept "));
    EXPECT_EQ(store.ReadString("s", "k", ""), " blanks kept ");
}

TEST(IniStore, MissingFileReadsEmptyAndIsCreatedByTheFirstWrite)
{
    TempDir dir;
    const std::string path = dir / "new.ini";
    IniStore store(path);
    EXPECT_EQ(store.ReadString("a", "b", "default"), "default");
    // With nothing changed the save succeeds and creates no file.
    EXPECT_TRUE(store.UpdateFile());
    EXPECT_FALSE(FileExists(path));
    store.WriteString("a", "b", "c");
    EXPECT_TRUE(store.UpdateFile());
    EXPECT_EQ(ReadTestFile(path), "[a]\r\nb=c\r\n");
}

TEST(IniStore, FailedSaveReportsTheFileAndLeavesTheOldOneWhole)
{
    TempDir dir;
    const std::string folder = dir / "readonly";
    ASSERT_TRUE(CreateDir(folder));
    const std::string path = folder + "/s.ini";
    WriteTestFile(path, kFixture);
    OpenToOthers(dir.Path());
    ::chmod(folder.c_str(), 0555);

    // Runs without privileges because root passes over permission bits, and the save would then
    // succeed in the read-only folder.
    EXPECT_TRUE(RunUnprivileged([&] {
        IniStore store(path);
        store.WriteString("defaults", "firstrun", "1");
        std::string error;
        bool saved = store.UpdateFile(&error);
        // The message must begin with the file's path, and the store stays modified so that the
        // change is not taken for saved.
        return !saved && error.find(path) == 0 && store.Modified();
    }));
    EXPECT_EQ(ReadTestFile(path), kFixture);
}

TEST(IniStore, AFileChangedUnderTheStoreKeepsTheOtherSidesKeysAndTakesThisStoresChanges)
{
    TempDir dir;
    const std::string path = dir / "s.ini";
    WriteTestFile(path, "[a]\r\nx=1\r\ny=2\r\n[list]\r\nitem0=p\r\n");
    IniStore store(path);
    store.WriteString("a", "x", "10");
    // Writing the value already there records no change, so the other program's y=20 wins in the
    // merge, while x=10 is this store's and wins over x=1.
    store.WriteString("a", "y", "2"); // unchanged: not this store's change
    // Erasing counts as a change to the whole section: the other side's item1 goes too, and the
    // section written anew moves to the end, behind [b].
    store.EraseSection("list");
    store.WriteString("list", "item0", "q");
    // Meanwhile another program edits the file.
    WriteTestFile(path, "[a]\r\nx=1\r\ny=20\r\nz=3\r\n[list]\r\nitem0=p\r\nitem1=r\r\n[b]\r\nk=v\r\n");
    ASSERT_TRUE(store.UpdateFile());
    const std::string merged = "[a]\r\nx=10\r\ny=20\r\nz=3\r\n[b]\r\nk=v\r\n[list]\r\nitem0=q\r\n";
    EXPECT_EQ(ReadTestFile(path), merged);
    // The store takes over the merged text as well, so z can be read without opening the file
    // again.
    EXPECT_EQ(store.Text(), merged);
    EXPECT_EQ(store.ReadString("a", "z", ""), "3");

    // A file removed meanwhile is written whole again from the store.
    ASSERT_TRUE(DeleteFile(path));
    // Only k was changed since the last save, yet the keys untouched since then must be written
    // too, as there is no file left to merge with.
    store.WriteString("b", "k", "w");
    ASSERT_TRUE(store.UpdateFile());
    EXPECT_EQ(ReadTestFile(path), "[a]\r\nx=10\r\ny=20\r\nz=3\r\n[b]\r\nk=w\r\n[list]\r\nitem0=q\r\n");
}

// Mode 0200 allows writing but not reading. The store cannot know what the file holds, so the save
// must fail with a message instead of putting its own text in place.
TEST(IniStore, AnUnreadableFileIsNeverReplaced)
{
    TempDir dir;
    const std::string path = dir / "s.ini";
    WriteTestFile(path, kFixture);
    OpenToOthers(dir.Path());
    ::chmod(dir.Path().c_str(), 0777);
    ::chmod(path.c_str(), 0200);

    EXPECT_TRUE(RunUnprivileged([&] {
        IniStore store(path);
        store.WriteString("defaults", "firstrun", "1");
        std::string error;
        return !store.UpdateFile(&error) && !error.empty();
    }));
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ReadTestFile(path), kFixture);
}

} // namespace
