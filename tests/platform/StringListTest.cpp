/*
 * Exercises a list of text lines as a container: splitting and joining text, sorting and lookup,
 * pointers attached to lines, and files read and written byte for byte. Each test builds its own
 * list, so no list state passes between them. The file tests work in a temporary directory and
 * compare raw bytes. The last one lowers a limit that applies to the whole process and must put it
 * back before it ends.
 */
#include "platform/Errors.h"
#include "platform/StringList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

TEST(StringList, SplitsTextAtEveryLineBreak)
{
    // CR followed by LF is one break, while a lone CR or LF is a break of its own, so "a\n\rb"
    // holds two breaks with an empty line between. A final break closes its line and opens no
    // further one.
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"abc\r\ndef\r\n", {"abc", "def"}},
        {"abc\r\ndef", {"abc", "def"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(list.Lines(), c.lines) << c.text;
    }
}

TEST(StringList, TextEndsEachLineWithCrLf)
{
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("322 0");
    list.Add("");
    list.Add("W\xE4nde");
    EXPECT_EQ(list.Text(), "322 0\r\n\r\nW\xE4nde\r\n");
}

TEST(StringList, SortedModeIsCaseInsensitive)
{
    TStringList list;
    list.Add("beta");
    list.Add("Alpha");
    list.Add("\xC4pfel"); // Äpfel, after the ASCII letters
    list.Add("alpha2");
    list.SetSorted(true);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"Alpha", "alpha2", "beta", "\xC4pfel"}));
    EXPECT_EQ(list.Add("ALPHA1"), 1);
    // "ALPHA1" went in at index 1, which moved "beta" from 2 to 3 and the umlaut line to 4.
    EXPECT_EQ(list.IndexOf("BETA"), 3);
    EXPECT_EQ(list.IndexOf("\xE4pfel"), 4);
    // A caller-chosen position could break the order, so a sorted list refuses Insert.
    EXPECT_THROW(list.Insert(0, "x"), Exception);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("BETA"), -1);
}

TEST(StringList, ObjectsTravelWithTheirLines)
{
    int a = 1, b = 2;
    TStringList list;
    list.AddObject("b", &b);
    list.AddObject("a", &a);
    list.SetSorted(true);
    EXPECT_EQ(list.Objects(0), &a);
    EXPECT_EQ(list.IndexOfObject(&b), 1);
    list.Delete(0);
    EXPECT_EQ(list.Objects(0), &b);
    EXPECT_THROW(list.Objects(1), ERangeError);
    EXPECT_THROW(list[-1], ERangeError);
}

TEST(StringList, LoadAndSaveAreByteExact)
{
    TempDir dir;
    const std::string bytes = "322 1\r\nFeld \x80\xFF|1#6#x\r\n\r\nlast\r\n";
    WriteTestFile(dir / "a.qel", bytes);
    TStringList list;
    ASSERT_TRUE(list.LoadFromFile(dir / "a.qel"));
    EXPECT_EQ(list.Count(), 4);
    ASSERT_TRUE(list.SaveToFile(dir / "b.qel"));
    EXPECT_EQ(ReadTestFile(dir / "b.qel"), bytes);

    // A 1252 file name becomes a UTF-8 name on disk.
    ASSERT_TRUE(list.SaveToFile(dir / "M\xFC" "ller.qel"));
    EXPECT_EQ(ReadTestFile(dir / "Müller.qel"), bytes);

    EXPECT_FALSE(list.LoadFromFile(dir / "missing.qel"));
    EXPECT_FALSE(list.SaveToFile(dir / "no/such/folder.qel"));
}

TEST(StringList, FailedSaveKeepsTheOldFile)
{
    // A file size limit makes the write fail part-way, even for root.
    TempDir dir;
    const std::string path = dir / "keep.qel";
    WriteTestFile(path, "old\r\n");
    TStringList list;
    list.Add(std::string(4096, 'x'));

    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process; ignored, the write merely returns an error.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Only the soft limit drops, so it can be raised again. 100 bytes cannot hold the 4096
    // characters.
    tiny.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // The result is kept and checked later, so that the limit is restored first.
    const bool saved_ok = list.SaveToFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadTestFile(path), "old\r\n");
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

} // namespace
