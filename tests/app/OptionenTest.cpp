// The settings object's construction and the choice of its store.
#include "tests/app/SettingsTestSupport.h"

namespace {

// Checks how the settings object comes to life: which store it chooses, whether the start is a
// first run, and what is loaded and written on the way. The choice is tested by a table of Windows
// versions and registry keys passed to ChooseSettingsStore; the other tests prepare a store,
// construct the settings and look at Ready, NoSave and the number of store updates. Hooks are
// called during construction and therefore have to be set before Construct. A normal start ends
// ready after one update, while the first runs tested here write nothing.
struct ChoiceCase {
    const char* name;
    int major;
    int minor;
    // When false, the version query fails and the numbers in the row must not count, even if they
    // would qualify.
    bool queryWorks;
    const char* subKey; // created below Software\Quendra\KelmoTools; nullptr: no key at all, "": key without sub-key
    bool registry;
};

// Major and minor are judged separately in these rows: 6.0 is refused although 5.1 is accepted,
// and 4.1 fails on its major number. The key name has to match exactly, including case, although
// the Windows registry itself ignores case in names.
const ChoiceCase kChoices[] = {
    {"6.1 with version325", 6, 1, true, "version325", true},
    {"5.1 with version325", 5, 1, true, "version325", true},
    {"10.2 with version325", 10, 2, true, "version325", true},
    {"6.0 with version325", 6, 0, true, "version325", false},
    {"5.0 with version325", 5, 0, true, "version325", false},
    {"4.1 with version325", 4, 1, true, "version325", false},
    {"query fails", 6, 1, false, "version325", false},
    {"only version324", 6, 1, true, "version324", false},
    {"another case", 6, 1, true, "Version325", false},
    {"key without sub-keys", 6, 1, true, "", false},
    {"no key", 6, 1, true, nullptr, false},
};

// Joins the folders and clean-up of SettingsTest with GetParam, so each table row runs as a test
// of its own.
class StoreChoiceTest : public SettingsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(StoreChoiceTest, PicksRegistryOnlyForCapableSystemWithExactVersionKey)
{
    const ChoiceCase& c = GetParam();
    SetReportedWindowsVersion(c.major, c.minor, c.queryWorks);
    Registry registry(HKEY_CURRENT_USER);
    // An empty name still creates the parent key, which must not be enough; only a null name
    // leaves the registry without the key.
    if (c.subKey) {
        ASSERT_TRUE(registry.CreateKey(std::string("\\Software\\Quendra\\KelmoTools\\") + c.subKey));
    }

    const SettingsStoreChoice choice = ChooseSettingsStore(ProgDir);
    EXPECT_EQ(choice.IsRegistry, c.registry);
    // The registry path has no leading backslash, unlike the one used to create the key. ProgDir
    // already ends with a slash, so the file name is simply appended.
    EXPECT_EQ(choice.Path, c.registry ? std::string("Software\\Quendra\\KelmoTools\\version325")
                                      : ProgDir + "KelmoToolsSettings.ini");
}

INSTANTIATE_TEST_SUITE_P(Matrix, StoreChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "6.1 with version325" becomes "6_1_with_version325". Row
                             // names must still differ after that.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(SettingsTest, NormalStartLoadsAndWritesTheStoreOnce)
{
    WriteNormalIni();
    auto settings = Construct();

    EXPECT_TRUE(settings->Ready);
    EXPECT_FALSE(settings->NoSave);
    EXPECT_FALSE(settings->StoreIsRegistry);
    EXPECT_EQ(settings->StorePath, IniPath());
    // Loading and saving belong to one start, and the whole store goes out in a single update
    // rather than one per section.
    EXPECT_EQ(WatchedStore::Updates, 1);
    EXPECT_EQ(settings->ProgPath, ProgDir);
    EXPECT_EQ(settings->StartFolder, ProgDir);
    // The start leaves the program folder as the working directory; GetCurrentDir returns it
    // without the closing slash that ProgDir has.
    EXPECT_EQ(GetCurrentDir() + "/", ProgDir);
    EXPECT_EQ(settings->CompetenceLevel, 3);
    // The number is an index into LanguageList, so 2 stands for deutsch.
    EXPECT_EQ(settings->Language, 2);
    EXPECT_EQ(settings->LanguageList.Lines(),
              (std::vector<std::string>{"[default]", "english", "deutsch", "[other...]"}));
    // Stops the test on a wrong count, because the loop below reads 14 records by index. Built-in
    // records use their index as id, which keeps them apart from the negative ids of user records.
    ASSERT_EQ(settings->MaterialRecords.Count(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(settings->MaterialRecords[i]->Id, i);
    EXPECT_EQ(settings->ProgName, "KelmoTools");
    EXPECT_EQ(settings->ProgVersion, 325);
    EXPECT_EQ(settings->GetText(1005, 1), "close");
    EXPECT_GT(settings->TextIndexMap.Get(1270, 0), 0);
    EXPECT_EQ(settings->MaterialIndexMap.Get(13, 0), 13);
    EXPECT_FALSE(settings->QuantityIndexMap.empty());
    EXPECT_EQ(RootChoices, 0);
}

TEST_F(SettingsTest, StoredLanguageIsReadBeforeLoadingAndTheListStaysFixed)
{
    WriteNormalIni("language=1\r\n");
    auto settings = Construct();
    EXPECT_EQ(settings->Language, 1);
    EXPECT_EQ(settings->LanguageList.Count(), 4);
    EXPECT_EQ(settings->LanguageList[3], "[other...]");
}

TEST_F(SettingsTest, StoredLanguageOutsideTheListReadsAsTheDefaultLanguage)
{
    // The list has four entries, so 3 is the last valid index and 4 the first one outside.
    for (const char* stored : {"4", "-1", "99"}) {
        SCOPED_TRACE(stored);
        WriteNormalIni(std::string("language=") + stored + "\r\n");
        auto settings = Construct();
        EXPECT_EQ(settings->Language, CTexts::DefaultLanguage);
        EXPECT_EQ(settings->GetText(1411), "[andere...]");
        // The corrected number is written back by the start. It differs from a missing key, which
        // gives 2.
        EXPECT_NE(ReadIni().find("language=0\r\n"), std::string::npos);
    }
}

TEST_F(SettingsTest, FirstRunValueDecidesTheStart)
{
    struct Case {
        const char* stored; // nullptr: no key
        bool setUpRuns;
    };
    // Only a readable 0 makes a normal start. Other numbers, a missing key and unreadable text all
    // lead to the set-up.
    const Case cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"7", true}, {"-1", true}, {"x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        WriteIni(std::string("[defaults]\r\nprojectpath=") + ProjectDir + "\r\n" +
                 (c.stored ? std::string("firstrun=") + c.stored + "\r\n" : ""));
        int setUps = 0;
        COptionen::Hooks().FirstRunSetUp = [&](COptionen& settings) {
            ++setUps;
            // Saving is already blocked when the set-up runs, FirstRun has been brought to 1 even
            // for a stored 7 or -1, and the built-in materials are there to be used.
            EXPECT_TRUE(settings.NoSave);
            EXPECT_EQ(settings.FirstRun, 1);
            EXPECT_EQ(settings.MaterialRecords.Count(), 14);
        };
        WatchedStore::Updates = 0;
        auto settings = Construct();
        EXPECT_EQ(setUps, c.setUpRuns ? 1 : 0);
        // With a set-up hook in place the constructor leaves the settings not ready and writes
        // nothing.
        EXPECT_EQ(settings->Ready, !c.setUpRuns);
        EXPECT_EQ(WatchedStore::Updates, c.setUpRuns ? 0 : 1);
    }
}

TEST_F(SettingsTest, AByteOrderMarkInFrontOfTheSettingsIsNoFirstRun)
{
    // An editor that saves as UTF-8 puts a byte-order mark in front.
    WriteIni("\xEF\xBB\xBF[defaults]\r\nfirstrun=0\r\nprojectpath=" + ProjectDir + "\r\n");
    bool offered = false;
    // The assignment is also the return value, so the hook both notes that it was called and
    // accepts the offer.
    COptionen::Hooks().FirstRunOffer = [&](COptionen&) { return offered = true; };
    COptionen::Hooks().FirstRunSetUp = [&](COptionen&) { offered = true; };
    auto settings = Construct();
    // If the mark were read as part of the first line, the section would not be recognised,
    // firstrun would seem missing and the offer would appear.
    EXPECT_FALSE(offered);
    EXPECT_TRUE(settings->Ready);
    EXPECT_EQ(settings->ProjectPath.substr(0, ProjectDir.size()), ProjectDir);
    // Three bytes of the mark and ten of the section name make 13; the save has to leave the mark
    // in place.
    EXPECT_EQ(ReadIni().substr(0, 13), "\xEF\xBB\xBF[defaults]");
}

TEST_F(SettingsTest, AStoreThatCannotBeReadSaysSoBeforeTheFirstRunIsOffered)
{
    ForceDirectories(IniPath()); // a folder where the settings file should be
    size_t toldBeforeOffer = 0;
    COptionen::Hooks().FirstRunOffer = [&](COptionen&) {
        // Counted inside the hook, because a count taken after construction could not show that
        // the message came before the offer.
        toldBeforeOffer = Dialogs.Asked().size();
        return false;
    };
    auto settings = Construct();
    ASSERT_EQ(toldBeforeOffer, 1u);
    EXPECT_NE(Dialogs.Asked()[0].Text.find(IniPath()), std::string::npos);
}

// Without hooks a first run loads the store and is ready, but unlike a normal start it does not
// save, so the file stays as it was, without a firstrun key.
TEST_F(SettingsTest, DefaultFirstRunLoadsAndStartsWithoutWriting)
{
    const std::string stored = "[defaults]\r\nprojectpath=" + ProjectDir + "\r\n[filelocations]\r\nfile0=/a.qel\r\n";
    WriteIni(stored);
    auto settings = Construct();
    EXPECT_TRUE(settings->Ready);
    EXPECT_EQ(settings->FirstRun, 1);
    EXPECT_EQ(settings->ProjectFileList.Lines(), std::vector<std::string>{"/a.qel"});
    EXPECT_EQ(WatchedStore::Updates, 0);
    EXPECT_EQ(ReadIni(), stored);
}

TEST_F(SettingsTest, DeclinedFirstRunOfferLeavesNothingLoadedOrWritten)
{
    WriteIni("[defaults]\r\nfirstrun=1\r\n");
    bool setUp = false;
    COptionen::Hooks().FirstRunOffer = [](COptionen& settings) {
        // The drive type is known before the offer is made, so the hook can base its answer on it.
        EXPECT_EQ(settings.ProgramDriveType, DRIVE_FIXED);
        return false;
    };
    COptionen::Hooks().FirstRunSetUp = [&](COptionen&) { setUp = true; };
    auto settings = Construct();
    EXPECT_FALSE(settings->Ready);
    EXPECT_TRUE(settings->NoSave);
    EXPECT_FALSE(setUp);
    // Declining leaves NoSave set, so an ordinary save later in the program reports success and
    // writes nothing.
    EXPECT_TRUE(settings->Save(false));
    EXPECT_EQ(WatchedStore::Updates, 0);
    EXPECT_EQ(ReadIni(), "[defaults]\r\nfirstrun=1\r\n");
}

TEST_F(SettingsTest, RegistryStoreHoldsTheSettingsAsSubKeysAndValues)
{
    Registry registry(HKEY_CURRENT_USER);
    // The existence of this key is what makes the settings choose the registry instead of the ini
    // file.
    ASSERT_TRUE(registry.CreateKey("\\Software\\Quendra\\KelmoTools\\version325"));
    {
        RegistryIniStore store(HKEY_CURRENT_USER, COptionen::RegistryKeyPath);
        store.WriteInteger("defaults", "firstrun", 0);
        store.WriteString("defaults", "projectpath", ProjectDir);
        store.WriteString("defaults", "portindex", "3"); // kept a string, as found
        ASSERT_TRUE(store.UpdateFile());
    }
    auto settings = Construct();
    ASSERT_TRUE(settings->StoreIsRegistry);
    EXPECT_EQ(settings->PortIndex, 3);
    EXPECT_FALSE(FileExists(IniPath()));

    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quendra\\KelmoTools\\version325\\features"));
    EXPECT_EQ(registry.ReadString("progname"), "KelmoTools");
    // The save writes a value that was not there before as text, even when it is a number.
    EXPECT_EQ(registry.GetDataType("version"), RegDataType::String);
    EXPECT_EQ(registry.ReadString("version"), "325");
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quendra\\KelmoTools\\version325\\defaults"));
    // A value already in the registry keeps its type when saved again: firstrun was created as an
    // integer and portindex as text.
    EXPECT_EQ(registry.GetDataType("firstrun"), RegDataType::Integer);
    EXPECT_EQ(registry.GetDataType("portindex"), RegDataType::String);
    EXPECT_EQ(registry.ReadString("progpath"), ProgDir);
    EXPECT_EQ(registry.ReadString("projectpath"), ProjectDir);
    EXPECT_TRUE(registry.ValueExists("exportpath"));
}

} // namespace
