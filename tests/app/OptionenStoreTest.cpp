// Load's merge rules, Save's whole-store writes and the general sections.
#include "tests/app/SettingsTestSupport.h"

#include "platform/Locale.h"
#include "tests/support/LocaleGuard.h"

#include <random>
#include <sstream>

namespace {

// Runs the settings object against a real store: a test writes an ini file or a registry store,
// constructs the settings, which on a normal start load and save at once, and then compares
// fields, dialogs and the text left in the store. The expected text of an untouched start is
// kDefaultStore, whose @ marks Replaced fills with the folders of the running test. WatchedStore's
// switches and counter and COptionen's hooks are shared statics, so a test sets them just before
// the Construct or Save they are meant to influence.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at each
    // position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What a normal start writes for a store that held only firstrun and the
// project folder: every key with its default, in the order of writing.
const char* const kDefaultStore =
    "[defaults]\r\n"
    "firstrun=0\r\n"
    "projectpath=@PROJECT@\r\n"
    "language=2\r\n"
    "exportpath=\r\n"
    "extern_otherlanguagepath=\r\n"
    "progpath=@PROG@\r\n"
    "portindex=0\r\n"
    "baudindex=0\r\n"
    "handshakeindex=0\r\n"
    "protocolindex=0\r\n"
    "commonitor=0\r\n"
    "delay_ifnoreceive=20\r\n"
    "lastaktivfeatures=18\r\n"
    "default_user_name=\r\n"
    "default_company_name=\r\n"
    "[features]\r\n"
    "progname=KelmoTools\r\n"
    "version=325\r\n"
    "[monitor]\r\n"
    "sensorID_first=1\r\n"
    "sensorID_last=1\r\n"
    "monitortriggervalue=-1\r\n"
    "monitortrigger=0\r\n"
    "subsensorID_first=16\r\n"
    "subsensorID_last=17\r\n"
    "transmitiv=0\r\n"
    "methode=32\r\n"
    "dim_x=10\r\n"
    "dim_y=2\r\n"
    "raster_x=100\r\n"
    "raster_y=100\r\n"
    "overlap=0\r\n"
    "factor=\r\n"
    "divisor=\r\n"
    "offset=\r\n"
    "visualisation=0\r\n"
    "[algorithms]\r\n"
    "fixedfiltercount=0\r\n"
    "[archiv]\r\n"
    "enablearchiv=1\r\n"
    "location=\r\n"
    "firma=\r\n"
    "material=\r\n"
    "person=\r\n"
    "[terminal]\r\n"
    "terminalbuffer=@APPDATA@/Quendra/KelmoTools/LastReadedTerminal.qel\r\n"
    "[diagram]\r\n"
    "graph0=???|??|0|1|-1|1\r\n"
    "graph1=???|??|0|1|-1|1\r\n"
    "graph2=???|??|0|1|-1|1\r\n"
    "graph3=???|??|0|1|-1|1\r\n"
    "graph4=???|??|0|1|-1|1\r\n"
    "graph5=???|??|0|1|-1|1\r\n"
    "graph6=???|??|0|1|-1|1\r\n"
    "graph7=???|??|0|1|-1|1\r\n"
    "maxpoints=300\r\n"
    "allrange_down=-2147483647\r\n"
    "allrange_up=-2147483647\r\n"
    "range_down=-2147483647\r\n"
    "range_up=-2147483647\r\n"
    "fixed_time_range=0\r\n"
    "[plot2D]\r\n"
    "activfarbprofilindex=0\r\n"
    "startpoint=0\r\n"
    "valueview=1\r\n"
    "dimfactor100mym=100\r\n"
    "rasterview=1\r\n"
    "colorprofileview=1\r\n"
    "linealview=1\r\n"
    "[colorprofiles]\r\n"
    "0..4000 (250) blau=0..4000 (250) blau|16777215 0 16777215 250 16773103 500 16768991 750 16764879 "
    "1000 16760767 1250 16756655 1500 16752543 1750 16748431 2000 16744319 2250 16740207 2500 16736095 "
    "2750 16731983 3000 16727871 3250 16723759 3500 16719647 3750 16715535 4000 16711680 \r\n"
    "[plot3D]\r\n"
    "startposition_3D=0\r\n"
    "[reports]\r\n"
    "reportfolder=@PROJECT@/\r\n"
    "[devicesetup]\r\n"
    "lastconnecteddevice=\r\n"
    "connecteddevicelist=5806#5810\r\n"
    "showonlychangable=1\r\n"
    "sweepsperprobe=5\r\n";

// Load moves an out-of-range pause to the nearer bound, 0 or 2000, instead of falling back on the
// default of 20.
TEST_F(SettingsTest, AnEditedPauseAfterASendIsTakenIntoTheRangeTheOptionsAllow)
{
    // The ports and the recording wait this pause on the window thread.
    const std::pair<const char*, int> cases[] = {{"2000000000", 2000}, {"-5", 0}, {"35", 35}};
    for (const auto& [stored, loaded] : cases) {
        SCOPED_TRACE(stored);
        // Each round overwrites the store, because the Construct of the round before has already
        // saved the corrected value into it.
        WriteNormalIni(std::string("delay_ifnoreceive=") + stored + "\r\n");
        EXPECT_EQ(Construct()->DelayIfNoReceive, loaded);
    }
}

// The comparison covers the whole text, so the order of sections and keys, the line ends and empty
// values count too. A key added to Save needs its line in kDefaultStore at the same place.
TEST_F(SettingsTest, DefaultStoreMatchesTheGoldenFile)
{
    // Fixes the number format before the settings are built, so the outcome does not hang on the
    // format that happens to be active.
    LocaleGuard locale(FormatSettings::German());
    WriteNormalIni();
    auto settings = Construct();
    ASSERT_TRUE(settings->Ready);
    // The mark stands in projectpath and again in reportfolder, which is why Replaced has to
    // change more than the first hit.
    std::string expected = Replaced(kDefaultStore, "@PROJECT@", ProjectDir);
    expected = Replaced(expected, "@PROG@", ProgDir);
    expected = Replaced(expected, "@APPDATA@", UserConfigFolder());
    EXPECT_EQ(ReadIni(), expected);
}

TEST_F(SettingsTest, SingleKeysTakeSourceThenStoreThenDefault)
{
    WriteNormalIni("portindex=4\r\nbaudindex=2\r\ndefault_user_name=Store\r\n");
    auto settings = Construct();
    // This source is filled in memory and not written to disk; Load reads it through the store
    // object itself.
    IniStore source(Tmp / "source.ini");
    source.WriteString("defaults", "baudindex", "5");
    source.WriteString("defaults", "default_user_name", "Source");
    // Each key is looked up on its own: baudindex is 2 in the store and 5 in the source and
    // becomes 5, while portindex is absent from the source and keeps the store's 4.
    settings->Load(source);
    EXPECT_EQ(settings->PortIndex, 4);          // store only
    EXPECT_EQ(settings->BaudIndex, 5);          // both: source wins
    EXPECT_EQ(settings->HandshakeIndex, 0);     // neither: default
    EXPECT_EQ(settings->DelayIfNoReceive, 20);
    EXPECT_EQ(settings->DefaultUserName, "Source");
}

// Unlike single keys, a list is not merged entry by entry: one entry in the source's section is
// enough to put the store's five aside.
TEST_F(SettingsTest, ListsComeWholeFromSourceOrStoreAndKeyNamesAreNotRead)
{
    WriteNormalIni("", "[filelocations]\r\nfile0=/s0\r\nfile1=/s1\r\nfile2=/s2\r\nfile3=/s3\r\nfile4=/s4\r\n");
    auto settings = Construct();
    EXPECT_EQ(settings->ProjectFileList.Count(), 5);

    IniStore source(Tmp / "source.ini");
    source.WriteString("filelocations", "file0", "/q0");
    // The gap in the numbering and the key without a number show that the values are taken in the
    // order of the section, whatever their keys are called.
    source.WriteString("filelocations", "file7", "/q7");
    source.WriteString("filelocations", "other", "/q8");
    settings->Load(source);
    EXPECT_EQ(settings->ProjectFileList.Lines(), (std::vector<std::string>{"/q0", "/q7", "/q8"}));

    // A source without the section gives the list back to the store. The count of 5 also shows
    // that Load replaces the three entries from before instead of adding to them, and that they
    // did not reach the store.
    IniStore empty(Tmp / "empty.ini");
    settings->Load(empty);
    EXPECT_EQ(settings->ProjectFileList.Count(), 5);
}

// No Save call is needed here, since a normal start writes the store itself after loading.
TEST_F(SettingsTest, SaveRenumbersListsFromZeroAndKeepsUnknownKeys)
{
    WriteNormalIni("own=kept\r\n", "[filelocations]\r\nfile3=/a\r\nx=/b\r\n[mine]\r\nk=v\r\n");
    auto settings = Construct();
    const std::string text = ReadIni();
    // The opening bracket at the end of the searched text proves that the section stops after
    // file1, so the old keys file3 and x are gone and not merely joined by new ones.
    EXPECT_NE(text.find("[filelocations]\r\nfile0=/a\r\nfile1=/b\r\n["), std::string::npos) << text;
    EXPECT_NE(text.find("own=kept\r\n"), std::string::npos);
    EXPECT_NE(text.find("[mine]\r\nk=v\r\n"), std::string::npos);
}

// With firstrun=0 the stored progpath is passed over and the folder the program runs from is used,
// so a moved program does not keep pointing at its old place.
TEST_F(SettingsTest, ProgramFolderIsReadOnlyOnAFirstRun)
{
    WriteIni("[defaults]\r\nfirstrun=0\r\nprogpath=/elsewhere/\r\nprojectpath=" + ProjectDir + "\r\n");
    auto settings = Construct();
    EXPECT_EQ(settings->ProgPath, ProgDir);

    IniStore source(Tmp / "source.ini");
    source.WriteString("defaults", "progpath", "/elsewhere/");
    // Load looks at this field to decide whether progpath is read, so it has to be set before the
    // call.
    settings->FirstRun = 1;
    settings->Load(source);
    EXPECT_EQ(settings->ProgPath, "/elsewhere/");
}

// A project folder on a drive that is not mounted at this start stays
// stored unless the user chooses another one.
TEST_F(SettingsTest, MissingProjectFolderIsKeptOrChangedOnlyByTheUsersChoice)
{
    const std::string gone = Tmp / "unmounted/projects";
    struct Case {
        const char* name;
        int firstRun;
        std::string stored;
        int answer; // -1: not asked; 1 keep; 0 choose another
        // How often the folder chooser is expected to open, counted in RootChoices.
        int expectedChoices;
    };
    // The question is asked just where a normal start finds a stored folder missing. An empty path
    // or a first run goes straight to the chooser, and a kept folder opens no chooser.
    const Case cases[] = {
        {"kept", 0, gone, 1, 0},
        {"choose another", 0, gone, 0, 1},
        {"nothing stored", 0, "", -1, 1},
        {"first run", 1, gone, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("[defaults]\r\nfirstrun=" + std::to_string(c.firstRun) + "\r\nprojectpath=" + c.stored + "\r\n");
        int asked = 0;
        // The hook holds asked and c by reference, so it is set anew in each round and cleared
        // after the loop, before anything could call it with variables that are gone.
        COptionen::Hooks().KeepMissingProjectFolder = [&](COptionen& settings) {
            ++asked;
            // The stored path is already in ProjectPath when the hook runs, so a dialog can name
            // the missing folder.
            EXPECT_EQ(settings.ProjectPath, c.stored);
            return c.answer == 1;
        };
        RootChoices = 0;
        auto settings = Construct();
        // The forced save writes even when NoSave is set, so a kept folder is shown to survive a
        // further write and not just the one at the start.
        settings->Save(true);
        EXPECT_EQ(asked, c.answer < 0 ? 0 : 1);
        EXPECT_EQ(RootChoices, c.expectedChoices);
        if (c.answer == 1) {
            EXPECT_NE(ReadIni().find("projectpath=" + gone + "\r\n"), std::string::npos);
        }
    }
    // Without anyone to ask, the stored folder stays.
    COptionen::Hooks().KeepMissingProjectFolder = nullptr;
    RootChoices = 0;
    WriteIni("[defaults]\r\nfirstrun=0\r\nprojectpath=" + gone + "\r\n");
    auto settings = Construct();
    EXPECT_EQ(RootChoices, 0);
    EXPECT_EQ(settings->ProjectPath, gone);
}

TEST_F(SettingsTest, NumberTextsAndIntegersFallBackOnGarbage)
{
    struct Case {
        const char* features; // nullptr: key missing
        int expected;
    };
    // Both decimal signs are accepted and the fraction is cut off towards zero, so 7,9 gives 7 and
    // -3.5 gives -3. Missing, empty and unreadable texts give the default 18.
    const Case cases[] = {{nullptr, 18}, {"", 18}, {"7.9", 7}, {"7,9", 7}, {"-3.5", -3}, {"abc", 18}, {"255", 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.features ? c.features : "missing");
        // A null entry leaves the key out, while an empty one writes the key with nothing behind
        // the equals sign; the two reach Load in different ways. The portindex beside it covers
        // plain integers, which fall back to 0.
        WriteNormalIni(std::string("portindex=abc\r\n") +
                       (c.features ? std::string("lastaktivfeatures=") + c.features + "\r\n" : ""));
        auto settings = Construct();
        EXPECT_EQ(settings->LastActiveFeatures, c.expected);
        EXPECT_EQ(settings->PortIndex, 0);
        settings.reset();
    }
}

TEST_F(SettingsTest, NoSaveFlagKeepsTheStoreUntouched)
{
    WriteNormalIni();
    auto settings = Construct();
    const std::string before = ReadIni();
    // The start has already written once, so the counter is reset to count the saves below alone.
    WatchedStore::Updates = 0;
    settings->NoSave = true;
    settings->DefaultUserName = "changed";
    // A save skipped because of NoSave reports success, so callers cannot tell from the result
    // that the file was written.
    EXPECT_TRUE(settings->Save(false));
    EXPECT_EQ(WatchedStore::Updates, 0);
    EXPECT_EQ(ReadIni(), before);
    // The argument true overrides NoSave, and the name changed earlier, still held in memory, now
    // reaches the file.
    EXPECT_TRUE(settings->Save(true));
    EXPECT_NE(ReadIni().find("default_user_name=changed\r\n"), std::string::npos);
}

TEST_F(SettingsTest, FailedSaveLeavesTheStoredFileWholeAndTellsTheUser)
{
    WriteNormalIni("", "[filelocations]\r\nfile0=/a.qel\r\n");
    auto settings = Construct();
    const std::string before = ReadIni();

    // Switched on after Construct, so the start's own save succeeds and there is a good file to
    // lose.
    WatchedStore::FailUpdates = true;
    // Emptying the list makes the outcome visible: /a.qel has to stay in the file after the failed
    // save and vanish with the one that works.
    settings->ProjectFileList.Clear();
    EXPECT_FALSE(settings->Save(false));
    EXPECT_NE(settings->LastSaveError.find("disk full"), std::string::npos);
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Text, settings->LastSaveError);
    EXPECT_EQ(ReadIni(), before);

    WatchedStore::FailUpdates = false;
    // A failure does not block later saves: the same changes are written from memory and the old
    // error text is cleared.
    EXPECT_TRUE(settings->Save(false));
    EXPECT_TRUE(settings->LastSaveError.empty());
    EXPECT_EQ(ReadIni().find("/a.qel"), std::string::npos);
}

// Values with line breaks (a report element's text, a typed name) are
// stored in a form the ini file can hold and read back as they were; a
// value that only looks like that form stays itself.
TEST_F(SettingsTest, ValuesWithLineBreaksAreStoredAndReadBack)
{
    // The position of a value is its file number in the store. Texts that start with @@ or @Lines(
    // are the hard cases, since unchanged they could be taken for the stored form when read.
    const std::vector<std::string> values = {"two\r\nlines", "\nlead and trail\r", "back\\slash\r\n\\",
        "@@at", "@Lines(plain)", "@Lines(x\ny)", "@single", "plain"};
    WriteNormalIni();
    {
        auto settings = Construct();
        settings->DefaultUserName = values[0];
        for (const std::string& v : values)
            settings->ProjectFileList.Add(v);
        auto element = NewReportPoolElement();
        // The line break sits in the element's last field, so report elements pass through the
        // same conversion as plain values and list entries.
        ASSERT_TRUE(element->FromText("Text|1|2|3|4|5|6|first line\r\nsecond line", "", {}));
        settings->ReportElementPool.push_back(std::move(element));
        ASSERT_TRUE(settings->Save(false));
        EXPECT_TRUE(settings->LastSaveError.empty());
    }
    const std::string text = ReadIni();
    // The file holds a backslash followed by a letter here, not real line breaks, so the value
    // stays on one line.
    EXPECT_NE(text.find("default_user_name=@Lines(two\\r\\nlines)\r\n"), std::string::npos) << text;
    // A value that already begins with @@ gets one more @ in front, which reading takes off again,
    // while the lone @ of file6 needs no mark and is stored unchanged.
    EXPECT_NE(text.find("file3=@@@at\r\n"), std::string::npos);
    EXPECT_NE(text.find("file6=@single\r\n"), std::string::npos);

    auto settings = Construct();
    EXPECT_EQ(settings->DefaultUserName, values[0]);
    EXPECT_EQ(settings->ProjectFileList.Lines(), values);
    ASSERT_EQ(settings->ReportElementPool.size(), 1u);
    EXPECT_EQ(settings->ReportElementPool[0]->ToText(), "Text|1|2|3|4|5|6|first line\r\nsecond line");
    // The second start has read and saved everything again. Equal text shows that the conversion
    // does not pile up with each start.
    EXPECT_EQ(ReadIni(), text);
}

// A value the store refuses in any form is left out; the rest is written,
// the user is told once, and later saves go on working.
TEST_F(SettingsTest, ARefusedValueIsLeftOutAndTheRestWritten)
{
    WriteNormalIni("default_company_name=Old\r\n");
    auto settings = Construct();
    // Set after the start, so the store already holds the old company name when the new one is
    // refused.
    WatchedStore::RefusedKey = "default_company_name";
    settings->DefaultCompanyName = "New";
    settings->DefaultUserName = "Anna";
    Dialogs.Clear();
    // A refused value does not make the save fail. The result is true, and LastSaveError is the
    // place that names the key left out.
    EXPECT_TRUE(settings->Save(false));
    EXPECT_NE(settings->LastSaveError.find("default_company_name"), std::string::npos);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Last().Text, settings->LastSaveError);
    std::string text = ReadIni();
    EXPECT_NE(text.find("default_user_name=Anna\r\n"), std::string::npos);
    // Left out means that the earlier value stays in the store; the key is neither removed nor
    // emptied.
    EXPECT_NE(text.find("default_company_name=Old\r\n"), std::string::npos);

    settings->DefaultUserName = "Berta";
    // The key is still refused in this save, yet the dialog count stays at one and the other
    // values are written.
    EXPECT_TRUE(settings->Save(false));
    EXPECT_EQ(Dialogs.Asked().size(), 1u); // told once
    EXPECT_NE(ReadIni().find("default_user_name=Berta\r\n"), std::string::npos);
}

TEST_F(SettingsTest, UnreadableMaterialTextsAreKeptAsTheyStand)
{
    WriteNormalIni("", "[materialdata]\r\nmaterial-1=Kurz|1|2\r\nmaterial-2=Gut|1|2|3\r\nmaterial-3=Neu|x|y|z\r\n");
    {
        auto settings = Construct();
        // The 14 built-in records plus Gut. Kurz has a field too few and Neu has letters where
        // numbers belong, so both go to UnreadMaterialTexts.
        ASSERT_EQ(settings->MaterialRecords.Count(), 15);
        EXPECT_EQ(settings->UnreadMaterialTexts, (std::vector<std::string>{"Kurz|1|2", "Neu|x|y|z"}));
        // A new record takes a key of its own; the kept texts move aside.
        settings->MaterialRecords.Add(std::make_unique<CCalData>(settings->MaterialRecords.NewUserId(), "Ziegel|1|2|3"));
        ASSERT_TRUE(settings->Save(false));
    }
    // Readable user records are numbered first and the kept texts follow, so Kurz moves from
    // material-1 to material-3 without losing its text.
    EXPECT_NE(ReadIni().find("[materialdata]\r\nmaterial-1=Gut|1|2|3\r\nmaterial-2=Ziegel|1|2|3\r\n"
                             "material-3=Kurz|1|2\r\nmaterial-4=Neu|x|y|z\r\n["),
              std::string::npos)
        << ReadIni();
    auto settings = Construct();
    // The moved texts are again recognised as unreadable and do not become records: 14 built-in
    // plus Gut and Ziegel make 16.
    EXPECT_EQ(settings->UnreadMaterialTexts.size(), 2u);
    EXPECT_EQ(settings->MaterialRecords.Count(), 16);
}

TEST_F(SettingsTest, UserMaterialsSurviveARestartInOrder)
{
    WriteNormalIni();
    {
        auto settings = Construct();
        // Decimal comma and decimal point are mixed on purpose; the three records have to be read
        // under either spelling.
        settings->MaterialRecords.AddUserRecords({"Estrich A|1,9|2|8", "Ziegel|1.6|1|12", "Holz|0,5|10|30"});
        ASSERT_TRUE(settings->Save(false));
    }
    const std::string first = ReadIni();
    // Compared only up to the first separator, so this check does not depend on how the numbers
    // behind it are spelled.
    EXPECT_NE(first.find("[materialdata]\r\nmaterial-1=Estrich A|"), std::string::npos) << first;
    EXPECT_NE(first.find("\r\nmaterial-3=Holz|"), std::string::npos);

    auto settings = Construct();
    ASSERT_EQ(settings->MaterialRecords.Count(), 17);
    EXPECT_EQ(settings->MaterialRecords[14]->Name, "Estrich A");
    // User records count downwards from -1, so the third one, at index 14 + 2 = 16, has -3 and is
    // stored as material-3.
    EXPECT_EQ(settings->MaterialRecords[16]->Id, -3);
    EXPECT_EQ(ReadIni(), first);
}

// Ids go to records that were read, not to keys: Gut stands under material-2, but as the first
// readable text it gets -1 and is saved as material-1.
TEST_F(SettingsTest, RejectedMaterialTextTakesNoId)
{
    WriteNormalIni("", "[materialdata]\r\nmaterial-1=Kurz|1|2\r\nmaterial-2=Gut|1|2|3\r\n");
    auto settings = Construct();
    ASSERT_EQ(settings->MaterialRecords.Count(), 15);
    EXPECT_EQ(settings->MaterialRecords[14]->Name, "Gut");
    EXPECT_EQ(settings->MaterialRecords[14]->Id, -1);
    EXPECT_NE(ReadIni().find("[materialdata]\r\nmaterial-1=Gut|"), std::string::npos);
}

// Adds nothing to its base; it lets the reader return an object that is not null without parsing a
// calibration file.
class FakeCalibrationSet : public CalibrationPoolSet {};

TEST_F(SettingsTest, CalibrationPathsOfMissingFilesAreKept)
{
    const std::string present = Tmp / "present.hex";
    WriteTestFile(present, "HEAD:1\r\n");
    const std::string missing = Tmp / "unmounted/gone.hex";
    std::vector<std::string> read;
    // Notes each path it is asked for, so the test can tell that a missing file is not handed to
    // the reader at all.
    SetCalibrationSetReader([&](const std::string& path, TStringList& lines) {
        read.push_back(path);
        lines.LoadFromFile(path);
        EXPECT_EQ(lines.Count(), 1);
        return std::make_unique<FakeCalibrationSet>();
    });
    WriteNormalIni("", "[calibfilelocations]\r\ncalibfile0=" + missing + "\r\ncalibfile1=" + present + "\r\n");
    auto settings = Construct();

    EXPECT_EQ(read, std::vector<std::string>{present});
    ASSERT_EQ(settings->CalibrationPool.Count(), 2);
    // A missing file keeps its place with a null object, so code that walks the pool has to check
    // the object before using it.
    EXPECT_EQ(settings->CalibrationPool.Objects(0), nullptr);
    EXPECT_NE(settings->CalibrationPool.Objects(1), nullptr);
    EXPECT_NE(ReadIni().find("calibfile0=" + missing + "\r\ncalibfile1=" + present), std::string::npos);
}

TEST_F(SettingsTest, ArchivesStayListedWhateverTheirState)
{
    const std::string present = Tmp / "20240102_100000";
    // An empty folder is enough for an archive that counts as present; the other one is not
    // created.
    ForceDirectories(present);
    const std::string missing = Tmp / "20231231_090000";
    WriteNormalIni("", "[archivlocations]\r\narchiv0=" + missing + "\r\narchiv1=" + present + "\r\n");
    auto settings = Construct();
    ASSERT_EQ(settings->ArchiveList.Count(), 2);
    // A missing archive is shown by its folder name in brackets, a present one by the caption
    // CQelArchiv forms itself.
    EXPECT_EQ(settings->ArchiveList[0], "(20231231_090000)");
    EXPECT_EQ(settings->ArchiveList[1], CQelArchiv(present).Caption);
    EXPECT_EQ(static_cast<CQelArchiv*>(settings->ArchiveList.Objects(0))->State, ARCHIVE_MISSING);
    // The full paths are stored and not the captions, so the missing archive can be found again at
    // a later start.
    EXPECT_NE(ReadIni().find("archiv0=" + missing + "\r\narchiv1=" + present), std::string::npos);
}

TEST_F(SettingsTest, InstallationRecordIsWrittenWithEverySave)
{
    WriteNormalIni("exportpath=/exports\r\n");
    auto settings = Construct();
    // A second store on the same file sees what the start has written, apart from the values held
    // by the settings object.
    IniStore written(IniPath());
    EXPECT_EQ(written.ReadString("features", "progname", ""), "KelmoTools");
    EXPECT_EQ(written.ReadString("features", "version", ""), "325");
    EXPECT_EQ(written.ReadString("defaults", "progpath", ""), ProgDir);
    EXPECT_EQ(written.ReadString("defaults", "exportpath", ""), "/exports");
    EXPECT_EQ(written.ReadString("defaults", "projectpath", ""), ProjectDir);
}

TEST_F(SettingsTest, TerminalBufferDefaultsIntoTheUsersApplicationFolder)
{
    WriteNormalIni();
    auto settings = Construct();
    // This path is formed only because the store has no terminalbuffer key; its folder comes from
    // the user's configuration folder, not from the program folder.
    EXPECT_EQ(settings->TerminalBuffer, UserConfigFolder() + "/Quendra/KelmoTools/LastReadedTerminal.qel");
}

} // namespace

// The user's registry store turns into random bytes while the program runs:
// the next save sets the damaged file aside, writes none of the garbage back
// as keys, and names the set-aside file to the user once, in the interface's
// language.
TEST_F(SettingsTest, AStoreTurnedToGarbageIsSetAsideNamedOnceAndNotWrittenBack)
{
    // The German word is split into two literals because a hex escape takes in as many hex digits
    // as follow, and the d of the second part would become one of them.
    const std::pair<int, const char*> languages[] = {{CTexts::German, "besch\xE4" "digt"},
                                                     {CTexts::English, "damaged"}};
    for (const auto& [language, word] : languages) {
        SCOPED_TRACE(language);
        const std::string file = Tmp / "registry/HKEY_CURRENT_USER.reg";
        // Both files go before each language, so the set-aside file of the first round cannot
        // satisfy the checks of the second.
        RemoveTestFile(file);
        RemoveTestFile(file + ".damaged");
        {
            // Writing below RegistryKeyPath also creates the key that makes the settings choose
            // the registry, and firstrun=0 makes this a normal start. The block closes the store
            // before the settings open theirs.
            RegistryIniStore store(HKEY_CURRENT_USER, COptionen::RegistryKeyPath);
            store.WriteInteger("defaults", "firstrun", 0);
            store.WriteInteger("defaults", "language", language);
            store.WriteString("defaults", "projectpath", ProjectDir);
            ASSERT_TRUE(store.UpdateFile());
        }
        auto settings = Construct();
        ASSERT_TRUE(settings->StoreIsRegistry);
        ASSERT_TRUE(settings->Ready);

        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        std::mt19937 random(119);
        std::string garbage(16 << 20, '\0');
        for (char& byte : garbage)
            byte = static_cast<char>(random() & 0xFF);
        // The file is overwritten after the settings have loaded, so the damage is first met by
        // the save below.
        WriteTestFile(file, garbage);

        Dialogs.Clear();
        settings->DefaultUserName = "Anna";
        ASSERT_TRUE(settings->Save(false));
        EXPECT_EQ(ReadTestFile(file + ".damaged"), garbage);
        // Every key the program keeps lies on the path to its own key or below.
        std::istringstream written(ReadTestFile(file));
        for (std::string line; std::getline(written, line);) {
            if (!line.empty() && line[0] == '[') {
                // With position 0, rfind can match only at the start of the line, which makes this
                // a test for the prefix.
                EXPECT_EQ(line.rfind("[Software", 0), 0u) << line;
            }
        }
        // Read through a newly opened store, so the name must have reached the file and not just
        // the memory of the running settings.
        EXPECT_EQ(RegistryIniStore(HKEY_CURRENT_USER, COptionen::RegistryKeyPath)
                      .ReadString("defaults", "default_user_name", ""),
                  "Anna");
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        const std::string told = Dialogs.Last().Text;
        EXPECT_NE(told.find(file + ".damaged"), std::string::npos) << told;
        EXPECT_NE(told.find(word), std::string::npos) << told;

        // The file is whole again after the save before, so this one writes normally and has
        // nothing to report.
        settings->DefaultUserName = "Berta";
        ASSERT_TRUE(settings->Save(false));
        EXPECT_EQ(Dialogs.Asked().size(), 1u); // told once
    }
}
