/*
 * Tests a registry kept in one file per root, with keys as bracketed sections and values as lines
 * under them, and a settings-store view laid over it. Most tests take a folder guard first, which
 * gives them a store file of their own, then write through one object and read through another or
 * look at the file's bytes. Registry saves with each change, while RegistryIniStore collects
 * changes until UpdateFile. Names are matched without regard to case, and open objects have to
 * notice when another object or a replaced file changes the tree under them.
 */
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SerialPortList.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Has no leading backslash: the view takes it as it stands, and tests that want the path from the
// root put one in front.
const std::string kStoreKey = "Software\\Quendra\\KelmoTools\\version325";

std::string AllBytes()
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. The zero byte comes first, so the result works only where lengths are kept, not
    // where text ends at a zero.
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

TEST(Registry, KeysAndValuesPersistAcrossObjectsAndRereads)
{
    RegistryFolderGuard folder;
    {
        Registry writer(HKEY_CURRENT_USER);
        ASSERT_TRUE(writer.OpenKey("\\" + kStoreKey + "\\defaults", true));
        // Backslashes, quotes, a line break and a byte beyond ASCII are what a line-based file
        // with quoted values can lose unless it escapes them.
        ASSERT_TRUE(writer.WriteString("projectpath", "C:\\Daten \"M\xFC" "ller\"\r\nzweite Zeile"));
        ASSERT_TRUE(writer.WriteInteger("firstrun", -5));
        ASSERT_TRUE(writer.WriteString("", "default value"));
        // The equals sign also parts name from value in the file, so a reader that split at the
        // first one would find a wrong name here.
        ASSERT_TRUE(writer.WriteString("a=b", "name with ="));
        ASSERT_TRUE(writer.WriteString(AllBytes(), AllBytes()));
    }
    const std::string stored = ReadTestFile(folder.File());
    ASSERT_FALSE(stored.empty());

    // A second object, and the tree read back from the file as another
    // process would (the file is replaced by an equal copy).
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            ::unlink(folder.File().c_str());
            // Unlinking first makes this a new file rather than a write into the old one. The
            // bytes are the same, so a comparison of content would see no change.
            WriteTestFile(folder.File(), stored);
        }
        Registry reader(HKEY_CURRENT_USER);
        // With no key open yet, a path without a leading backslash starts at the root. The changed
        // case must still lead to the key the writer made.
        ASSERT_TRUE(reader.OpenKeyReadOnly("SOFTWARE\\quendra\\KelmoTools\\VERSION325\\Defaults"));
        EXPECT_EQ(reader.ReadString("projectpath"), "C:\\Daten \"M\xFC" "ller\"\r\nzweite Zeile");
        EXPECT_EQ(reader.ReadInteger("FirstRun"), -5);
        EXPECT_EQ(reader.GetDataType("firstrun"), RegDataType::Integer);
        EXPECT_EQ(reader.ReadString(""), "default value");
        EXPECT_EQ(reader.ReadString("a=b"), "name with =");
        EXPECT_EQ(reader.ReadString(AllBytes()), AllBytes());
        TStringList names;
        reader.GetValueNames(names);
        // Names come back in the order they were written and in the writer's spelling: "firstrun",
        // although it was just read as "FirstRun".
        EXPECT_EQ(names.Lines(), (std::vector<std::string>{"projectpath", "firstrun", "", "a=b", AllBytes()}));
    }
}

TEST(Registry, OpeningCreatingListingAndDeleting)
{
    RegistryFolderGuard folder;
    Registry reg(HKEY_CURRENT_USER);
    // With false as the second argument a missing key is not created, so the KeyExists check that
    // follows must find nothing either.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Quendra", false));
    EXPECT_FALSE(reg.KeyExists("\\Software"));
    // One call makes the missing parents too; the tests below rely on this for "Quendra" and
    // "KelmoTools".
    ASSERT_TRUE(reg.CreateKey("\\Software\\Quendra\\KelmoTools\\version325\\features"));
    ASSERT_TRUE(reg.CreateKey("\\Software\\Quendra\\KelmoTools\\version324"));
    ASSERT_TRUE(reg.CreateKey("\\Software\\Quendra\\Other\\version1"));
    ASSERT_TRUE(reg.CreateKey("\\Software\\Quendra\\alpha"));

    // Paths without a leading '\' start at the open key.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quendra", false));
    EXPECT_TRUE(reg.HasSubKeys());
    TStringList names;
    reg.GetKeyNames(names);
    // The order ignores case: by bytes, "KelmoTools" (K is 75) would come before "alpha" (a is
    // 97). "KelmoTools" was reached by two paths but is listed once.
    EXPECT_EQ(names.Lines(), (std::vector<std::string>{"alpha", "KelmoTools", "Other"}));
    EXPECT_TRUE(reg.KeyExists("kelmotools\\VERSION325"));
    ASSERT_TRUE(reg.OpenKey("KelmoTools", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quendra\\KelmoTools");

    // Deleting a key takes its sub-keys along, and nothing else.
    ASSERT_TRUE(reg.DeleteKey("version325"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quendra\\KelmoTools\\version325\\features"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quendra\\KelmoTools\\version325"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Quendra\\KelmoTools\\version324"));
    EXPECT_FALSE(reg.DeleteKey("version325"));

    Registry other(HKEY_CURRENT_USER);
    ASSERT_TRUE(other.OpenKey("\\Software\\Quendra\\Other\\version1", false));
    // The deleted key lies above the one that `other` holds open, so `other` is left with a key
    // that is gone.
    ASSERT_TRUE(reg.DeleteKey("\\Software\\Quendra\\Other"));
    EXPECT_FALSE(other.WriteString("x", "y")) << "a key deleted by another object stays deleted";
    // The refused write must not have brought the key back as a side effect.
    EXPECT_FALSE(other.KeyExists("\\Software\\Quendra\\Other"));
}

TEST(Registry, ValuesAndReadOnlyKeys)
{
    RegistryFolderGuard folder;
    Registry reg(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey("\\.qel", true));
    ASSERT_TRUE(reg.WriteString("writetest", "passed"));
    EXPECT_TRUE(reg.ValueExists("WRITETEST"));
    ASSERT_TRUE(reg.DeleteValue("writetest"));
    EXPECT_FALSE(reg.ValueExists("writetest"));
    EXPECT_FALSE(reg.DeleteValue("writetest"));
    ASSERT_TRUE(reg.WriteString("number", "42"));
    // A string that reads as a number is converted, so "42" gives 42; "abc" below does not and
    // gives the caller's default, -1.
    EXPECT_EQ(reg.ReadInteger("number", -1), 42);
    ASSERT_TRUE(reg.WriteString("text", "abc"));
    EXPECT_EQ(reg.ReadInteger("text", -1), -1);
    EXPECT_EQ(reg.ReadString("missing"), "");

    Registry reader(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\.qel"));
    EXPECT_FALSE(reader.WriteString("x", "y"));
    EXPECT_FALSE(reader.LastErrorText().empty());
    // Each root is a tree of its own.
    EXPECT_FALSE(Registry(HKEY_CURRENT_USER).KeyExists("\\.qel"));
}

// In a damaged file only keys holding a value read whole count: a key line
// alone (an empty key, or a bracketed line of garbage) is not kept. Each
// damaged file is set aside under a name of its own and named once.
TEST(Registry, ADamagedLineIsSkippedAndTheFileKept)
{
    RegistryFolderGuard folder;
    ASSERT_TRUE(ForceDirectories(folder.Folder()));
    // Under A, "bad" has an escape without hex digits, and "cut" breaks off after one digit with
    // no closing quote. "esc" is well formed: \x41 is A and \x09 is a tab, hence "A\t" below. C\D
    // survives through its default value, written as @.
    const std::string damaged = "[Software\\A]\n\"good\"=\"1\"\ngarbage line\n\"n\"=dword:zz\n"
                                "\"bad\"=\"\\xzz\"\n\"cut\"=\"\\x4\n\"esc\"=\"\\x41\\x09\"\n[Software\\B]\n"
                                "[Software\\C\\D]\n@=\"d\"\n[\xB7\x9C\xE3]\n";
    WriteTestFile(folder.File(), damaged);
    Registry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
    EXPECT_EQ(reg.ReadString("good"), "1");
    EXPECT_EQ(reg.ReadString("esc"), "A\t");
    EXPECT_FALSE(reg.ValueExists("bad"));
    EXPECT_FALSE(reg.ValueExists("cut"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\B"));
    EXPECT_FALSE(reg.KeyExists("\\\xB7\x9C\xE3"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\C\\D"));
    // Reading the damaged file sets nothing aside. The copy is made with the first change, because
    // that is when the file gets written over.
    EXPECT_EQ(TakeSetAsideCopy(HKEY_CURRENT_USER), "");
    ASSERT_TRUE(reg.WriteString("new", "2"));
    EXPECT_EQ(ReadTestFile(folder.File() + ".damaged"), damaged);
    EXPECT_EQ(TakeSetAsideCopy(HKEY_CURRENT_USER), folder.File() + ".damaged");
    // Taking the name clears it, so a caller that reports it does so once for each damaged file.
    EXPECT_EQ(TakeSetAsideCopy(HKEY_CURRENT_USER), "");
    EXPECT_EQ(ReadTestFile(folder.File()).find("[Software\\B]"), std::string::npos);

    // A second damage keeps the first one's copy.
    ::unlink(folder.File().c_str());
    const std::string again = "[Software\\A]\n\"kept\"=\"4\"\ngarbage\n";
    WriteTestFile(folder.File(), again);
    // `reg` still has A open from the first file. The write must take in the replaced file before
    // it saves, or "kept" would be lost; the last check of this test reads it back.
    ASSERT_TRUE(reg.WriteString("newer", "3"));
    EXPECT_EQ(ReadTestFile(folder.File() + ".damaged"), damaged);
    EXPECT_EQ(TakeSetAsideCopy(HKEY_CURRENT_USER), folder.File() + ".damaged2");
    EXPECT_EQ(ReadTestFile(folder.File() + ".damaged2"), again);
    EXPECT_EQ(reg.ReadString("kept"), "4");
}

// A store whose sections another program wrote in an order of its own, one
// of them twice under another case: its keys are listed in their order, a
// section named twice holds the values of both, and a change writes the
// store back in order.
TEST(Registry, SectionsInAnyOrderAreReadAsInTheirOrder)
{
    RegistryFolderGuard folder;
    ASSERT_TRUE(ForceDirectories(folder.Folder()));
    WriteTestFile(folder.File(), "[Software\\Quendra\\c]\n\"v\"=\"3\"\n[Software\\Quendra\\a]\n\"v\"=\"1\"\n"
                                 "[SOFTWARE\\quendra\\B]\n\"v\"=\"2\"\n[software\\Quendra\\A]\n\"w\"=\"4\"\n");
    Registry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Quendra"));
    TStringList names;
    reg.GetKeyNames(names);
    // Section "a" was named first and "A" later, and the first spelling is listed. Text() ends
    // each name with a line break, the last one included.
    EXPECT_EQ(names.Text(), "a\r\nB\r\nc\r\n");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quendra\\a", false));
    EXPECT_EQ(reg.ReadString("v"), "1");
    EXPECT_EQ(reg.ReadString("w"), "4");
    ASSERT_TRUE(reg.WriteString("x", "5"));
    const std::string written = ReadTestFile(folder.File());
    // The order in the file ignores case as well: by bytes, B (66) would come before a (97).
    EXPECT_LT(written.find("\\a]"), written.find("\\B]"));
    EXPECT_LT(written.find("\\B]"), written.find("\\c]"));
}

// A name for the damaged file's copy is free only where nothing lies under
// it: a folder or a link that leads nowhere keeps its name, the copy takes
// the next, and the store is saved. A copy that cannot be made (a full
// disk) is named with its own reason, and nothing is saved.
TEST(Registry, TheDamagedFilesCopyTakesANameNothingHolds)
{
    const std::string damaged = "[Software\\A]\n\"good\"=\"1\"\ngarbage line\n";
    const struct {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing. They return
        // void because ASSERT_EQ leaves its function with a bare return. The dangling link matters
        // because a check that follows links finds nothing there, although the name is taken.
        void (*take)(const std::string& name);
    } takers[] = {
        {"a folder", [](const std::string& name) { ASSERT_EQ(::mkdir(name.c_str(), 0755), 0); }},
        {"a link leading nowhere",
         [](const std::string& name) { ASSERT_EQ(::symlink((name + ".gone").c_str(), name.c_str()), 0); }},
    };
    for (const auto& taker : takers) {
        SCOPED_TRACE(taker.name);
        // A new folder for each taker, so that a copy left by the one before does not push the
        // number past ".damaged2".
        RegistryFolderGuard folder;
        ASSERT_TRUE(ForceDirectories(folder.Folder()));
        WriteTestFile(folder.File(), damaged);
        taker.take(folder.File() + ".damaged");
        Registry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
        ASSERT_TRUE(reg.WriteString("new", "2")) << reg.LastErrorText();
        EXPECT_EQ(TakeSetAsideCopy(HKEY_CURRENT_USER), folder.File() + ".damaged2");
        EXPECT_EQ(ReadTestFile(folder.File() + ".damaged2"), damaged);
    }

    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "no full disk can be made here";
    // The order counts: the damaged store has to be written while there is room, and the disk
    // filled afterwards, so that the copy is the first thing that fails.
    disk.Free();
    SetRegistryFolder(disk.Path());
    WriteTestFile(disk / "HKEY_CURRENT_USER.reg", damaged);
    disk.Fill();
    {
        Registry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
        EXPECT_FALSE(reg.WriteString("new", "2"));
        // The reason names the copy, not the store, since the save stops before the store is
        // touched.
        EXPECT_EQ(reg.LastErrorText(), disk / "HKEY_CURRENT_USER.reg.damaged: " + SystemReasonPhrase(ENOSPC));
        EXPECT_EQ(TakeSetAsideCopy(HKEY_CURRENT_USER), "");
    }
    SetRegistryFolder(std::string());
}

TEST(Registry, SystemKeysAreReadOnly)
{
    RegistryFolderGuard folder;
    TempDir devices;
    WriteTestFile(devices / "ttyUSB0", "");
    // The only device is the empty file made above, so the port list does not depend on the
    // machine; it is what becomes COM1 below.
    SetSerialDeviceFolders(devices.Path(), devices / "sys");
    EnvGuard noMap("KELMO_COM_MAP", nullptr);

    Registry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    TStringList names;
    reg.GetValueNames(names);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_NE(names[0].find("VCP"), std::string::npos);
    EXPECT_EQ(reg.ReadString(names[0]), "COM1");
    // Opening it for writing reads the system's tree of that moment, which
    // must still be alive when the key's flags are looked at.
    EXPECT_FALSE(reg.OpenKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM", false));
    EXPECT_EQ(reg.LastErrorText(), "The registry key cannot be written");
    EXPECT_FALSE(reg.OpenKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM", true));
    EXPECT_EQ(reg.LastErrorText(), "The registry key cannot be written");
    // A refused OpenKey leaves the key opened before it in place, here the one from
    // OpenKeyReadOnly.
    EXPECT_EQ(reg.CurrentPath(), "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    EXPECT_FALSE(reg.CreateKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM\\sub"));
    EXPECT_FALSE(reg.DeleteKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    // Keys beside it may still be stored.
    ASSERT_TRUE(reg.CreateKey("\\HARDWARE\\DEVICEMAP\\OTHER"));
    ASSERT_TRUE(reg.OpenKey("\\HARDWARE\\DEVICEMAP", false));
    reg.GetKeyNames(names);
    // Stored keys and the system's own appear in one sorted list, although only OTHER was created
    // here.
    EXPECT_EQ(names.Lines(), (std::vector<std::string>{"OTHER", "SERIALCOMM"}));
    SetSerialDeviceFolders("", "");

    Registry user(HKEY_CURRENT_USER);
    EXPECT_FALSE(user.OpenKey("\\Volatile Environment", true));
    EXPECT_EQ(user.LastErrorText(), "The registry key cannot be written");
    ASSERT_TRUE(user.OpenKeyReadOnly("\\Volatile Environment"));
    EXPECT_EQ(user.ReadString("APPDATA"), UserConfigFolder());
}

// ---- The settings-store view ----

TEST(RegistryIniStore, SectionsAreSubKeysAndIntegersKeepAStoredStringType)
{
    RegistryFolderGuard folder;
    {
        Registry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("\\" + kStoreKey + "\\defaults", true));
        // Written as a string on purpose: the store below must keep this type when it writes an
        // integer over it.
        ASSERT_TRUE(reg.WriteString("portindex", "3"));
    }
    RegistryIniStore store(HKEY_CURRENT_USER, kStoreKey);
    EXPECT_EQ(store.ReadInteger("Defaults", "PortIndex", -1), 3);
    ASSERT_TRUE(store.WriteInteger("defaults", "portindex", 4));
    ASSERT_TRUE(store.WriteInteger("defaults", "baudindex", 5));
    ASSERT_TRUE(store.WriteBool("defaults", "commonitor", true));
    ASSERT_TRUE(store.WriteString("features", "progname", "KelmoTools"));
    ASSERT_TRUE(store.WriteString("features", "version", "325"));
    ASSERT_TRUE(store.UpdateFile());

    Registry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\" + kStoreKey + "\\defaults"));
    // "portindex" existed as a string and becomes "4"; "baudindex" was new and gets the integer
    // type, as does the bool.
    EXPECT_EQ(reg.GetDataType("portindex"), RegDataType::String);
    EXPECT_EQ(reg.ReadString("portindex"), "4");
    EXPECT_EQ(reg.GetDataType("baudindex"), RegDataType::Integer);
    EXPECT_EQ(reg.GetDataType("commonitor"), RegDataType::Integer);

    TStringList list;
    store.ReadSections(list);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"defaults", "features"}));
    store.ReadSection("defaults", list);
    // Overwriting "portindex" keeps its place at the front; the two new values follow in the order
    // they were written.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"portindex", "baudindex", "commonitor"}));
    EXPECT_TRUE(store.ReadBool("defaults", "commonitor", false));
    EXPECT_EQ(store.ReadString("defaults", "baudindex", ""), "5");
}

TEST(RegistryIniStore, ChangesAreWrittenTogetherAndSeenByASecondStore)
{
    RegistryFolderGuard folder;
    RegistryIniStore first(HKEY_CURRENT_USER, kStoreKey);
    RegistryIniStore second(HKEY_CURRENT_USER, kStoreKey);
    EXPECT_TRUE(Registry().KeyExists("\\" + kStoreKey)) << "opening creates the key";

    for (int i = 0; i < 3; ++i)
        first.WriteString("filelocations", "file" + std::to_string(i), "/p/" + std::to_string(i));
    EXPECT_FALSE(second.ValueExists("filelocations", "file0")) << "nothing is stored before UpdateFile";
    ASSERT_TRUE(first.UpdateFile());
    // `second` was made before the save, so it has to look at the stored tree again rather than at
    // what it found when it was opened.
    EXPECT_EQ(second.ReadString("filelocations", "file2", ""), "/p/2");

    // A list rewritten: erased, then written from 0 again, in one save.
    first.EraseSection("filelocations");
    // The store that erased the section sees it gone at once, before UpdateFile.
    EXPECT_FALSE(first.SectionExists("filelocations"));
    first.WriteString("filelocations", "file0", "/q/0");
    ASSERT_TRUE(first.UpdateFile());
    TStringList keys;
    second.ReadSection("filelocations", keys);
    // file1 and file2 stay away only if the erasure is applied before the new write; the other way
    // round, file0 would be lost too.
    EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"file0"}));
    EXPECT_EQ(second.ReadString("filelocations", "file0", ""), "/q/0");

    // In this view DeleteKey removes one value from a section, not a sub-key.
    second.DeleteKey("filelocations", "file0");
    ASSERT_TRUE(second.UpdateFile());
    EXPECT_FALSE(first.ValueExists("filelocations", "file0"));
}

TEST(RegistryIniStore, AFailedSaveKeepsTheStoredTreeAndReportsIt)
{
    RegistryFolderGuard folder;
    {
        RegistryIniStore store(HKEY_CURRENT_USER, kStoreKey);
        store.WriteString("filelocations", "file0", "/keep/me");
        ASSERT_TRUE(store.UpdateFile());
    }
    const std::string before = ReadTestFile(folder.File());
    OpenToOthers(ExtractFilePath(folder.Folder()));
    ::chmod(folder.Folder().c_str(), 0555);
    ::chmod(folder.File().c_str(), 0644);

    // Root is not held back by the folder's mode, so the save has to run without its rights to
    // fail. The file itself stays readable, and the value that could not be saved must still be
    // readable from the store.
    EXPECT_TRUE(RunUnprivileged([&] {
        RegistryIniStore store(HKEY_CURRENT_USER, kStoreKey);
        store.EraseSection("filelocations");
        store.WriteString("filelocations", "file0", "/new");
        std::string error;
        return !store.UpdateFile(&error) && !error.empty() &&
               store.ReadString("filelocations", "file0", "") == "/new";
    }));
    ::chmod(folder.Folder().c_str(), 0755);
    EXPECT_EQ(ReadTestFile(folder.File()), before);
}

} // namespace
