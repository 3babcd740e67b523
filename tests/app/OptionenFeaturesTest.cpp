// The feature sections of the settings store: analysis lists, table patches,
// diagrams, plots, colour profiles, the report-element pool, the device
// setup, and a Save, Load, Save round trip.
#include "tests/app/SettingsTestSupport.h"

#include "platform/Locale.h"
#include "tests/support/LocaleGuard.h"

namespace {

TEST_F(SettingsTest, MissingDiagramSectionGivesDefaultChannelsAndUnsetRanges)
{
    WriteNormalIni();
    auto settings = Construct();
    ASSERT_EQ(settings->DiagramGraphs.size(), 8u);
    for (const TStringList& graph : settings->DiagramGraphs)
        EXPECT_EQ(graph.Lines(), (std::vector<std::string>{"???", "??", "0", "1", "-1", "1"}));
    EXPECT_EQ(settings->MaxPoints, 300);
    // -2147483647 marks a bound as unset. It is one above the smallest int, and 0 cannot serve
    // because it is a usable bound.
    for (int bound : {settings->AllRangeDown, settings->AllRangeUp, settings->RangeDown, settings->RangeUp})
        EXPECT_EQ(bound, -2147483647);
    EXPECT_EQ(settings->FixedTimeRange, 0.0);
}

TEST_F(SettingsTest, RangeAndTimeTextsConvertOrFallBack)
{
    struct Case {
        const char* text;
        int bound;
    };
    // Fractions are cut toward zero, so 12.7 gives 12 and -12.7 gives -12, with either separator.
    // Text that is empty or no number gives the unset mark, and 1e12 is held at the largest int.
    // The unset mark itself must read back unchanged, since it is what gets written for an unset
    // bound.
    const Case cases[] = {{"12.7", 12}, {"12,7", 12}, {"-12.7", -12}, {"abc", -2147483647},
                          {"", -2147483647}, {"1e12", 2147483647}, {"-2147483647", -2147483647}};
    for (const FormatSettings& locale : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard guard(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            WriteNormalIni("", std::string("[diagram]\r\nallrange_down=") + c.text + "\r\nfixed_time_range=2.5\r\n");
            auto settings = Construct();
            EXPECT_EQ(settings->AllRangeDown, c.bound);
            EXPECT_EQ(settings->FixedTimeRange, 2.5);
            // Construct also writes the store back, so the file already holds the converted bound
            // and not the text put there above.
            EXPECT_NE(ReadIni().find("allrange_down=" + std::to_string(c.bound) + "\r\n"), std::string::npos);
            // The value went in with a point under both locales but comes out with the current
            // separator: "2,5" under the German one.
            EXPECT_NE(ReadIni().find(std::string("fixed_time_range=2") + locale.DecimalSeparator + "5\r\n"),
                      std::string::npos);
        }
    }
}

TEST_F(SettingsTest, TablePatchesSplitAtTheFirstColonAndSurviveGaps)
{
    // Numbers 1 and 4 are absent and 3 is empty, yet 5 is still read: a gap does not end the list.
    // "Std:A:B" splits into the name "Std" and the patch "A:B", so a patch may hold colons but a
    // name may not. On writing, the three patches are renumbered 0 to 2 and the gaps close.
    WriteNormalIni("", "[table]\r\ntablepatch0=Std:A:B\r\ntablepatch2=Wide:C\r\ntablepatch3=\r\ntablepatch5=Last:D\r\n");
    auto settings = Construct();
    ASSERT_EQ(settings->TablePatches.Count(), 3);
    EXPECT_EQ(settings->TablePatchName(0), "Std");
    EXPECT_EQ(settings->TablePatches[0], "A:B");
    EXPECT_EQ(settings->TablePatchName(1), "Wide");
    EXPECT_EQ(settings->TablePatchName(2), "Last");
    EXPECT_NE(ReadIni().find("[table]\r\ntablepatch0=Std:A:B\r\ntablepatch1=Wide:C\r\ntablepatch2=Last:D\r\n"),
              std::string::npos);
}

TEST_F(SettingsTest, DeviceSetupPatchesSkipEmptyLinesAndDevicesSplitAtHash)
{
    // The patch values contain '=' themselves, so a line must split into key and value at the
    // first '=' only: patch0 is "10001=a".
    WriteNormalIni("", "[devicesetup]\r\npatchcount=3\r\npatch0=10001=a\r\npatch1=\r\npatch2=10002=b\r\n"
                       "connecteddevicelist=Gerät 1#5810\r\nlastconnecteddevice=5810\r\n");
    auto settings = Construct();
    EXPECT_EQ(settings->DeviceSetupPatches.Lines(), (std::vector<std::string>{"10001=a", "10002=b"}));
    EXPECT_EQ(settings->ConnectedDevices.Lines(), (std::vector<std::string>{"Gerät 1", "5810"}));
    EXPECT_EQ(settings->LastConnectedDevice, "5810");
    const std::string text = ReadIni();
    EXPECT_NE(text.find("connecteddevicelist=Gerät 1#5810\r\n"), std::string::npos);
    // The empty patch1 is dropped, so the count falls from 3 to 2 and the old patch2 is written as
    // patch1.
    EXPECT_NE(text.find("patchcount=2\r\npatch0=10001=a\r\npatch1=10002=b\r\n"), std::string::npos) << text;

    // A key that is present but empty means an empty list, which differs from a missing key, where
    // defaults are offered.
    WriteNormalIni("", "[devicesetup]\r\nconnecteddevicelist=\r\n");
    settings = Construct();
    EXPECT_EQ(settings->ConnectedDevices.Count(), 0);
    // With no patches the count is not written at all, not even as 0.
    EXPECT_EQ(ReadIni().find("patchcount"), std::string::npos);

    // Without the key the list offers the search and a parameter file.
    WriteNormalIni("", "[devicesetup]\r\npatchcount=0\r\n");
    settings = Construct();
    EXPECT_EQ(settings->ConnectedDevices.Lines(), (std::vector<std::string>{"5806", "5810"}));
}

TEST_F(SettingsTest, DeviceSetupPatchesFollowTheirNumbersWhateverTheCount)
{
    struct Case {
        const char* count;
        std::vector<std::string> patches;
    };
    // A count far beyond the keys (an edited file) reads the keys there are,
    // at once; keys at or above a small count stay unread.
    const Case cases[] = {{"2000000000", {"10001=a", "10003=c", "10004=d"}}, {"11", {"10001=a", "10003=c"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The keys stand out of order on purpose: patches come back by number, 0, 7, 12, not by
        // place in the file. "Patch12" shows that case does not matter, and "patch07" is not taken
        // for number 7, so its x never appears. A count of 11 covers numbers 0 to 10 and leaves 12
        // out.
        WriteNormalIni("", std::string("[devicesetup]\r\npatchcount=") + c.count +
                               "\r\nPatch12=10004=d\r\npatch0=10001=a\r\npatch07=x\r\npatch7=10003=c\r\n");
        auto settings = Construct();
        EXPECT_EQ(settings->DeviceSetupPatches.Lines(), c.patches);
    }
}

TEST_F(SettingsTest, FixedFilterCountDefaultsToTheFiltersLoadedAtMostSixteen)
{
    // Below, at and above the limit. With 20 filters the count stops at 16 while all 20 stay
    // loaded.
    for (int filters : {3, 16, 20}) {
        std::string section = "[ortsfilter]\r\n";
        for (int i = 0; i < filters; ++i)
            section += "filter" + std::to_string(i) + "=f" + std::to_string(i) + "\r\n";
        WriteNormalIni("", section);
        auto settings = Construct();
        EXPECT_EQ(settings->FixedFilterCount, std::min(filters, 16));
        EXPECT_EQ(settings->SpatialFilters.Count(), filters);
    }
}

TEST_F(SettingsTest, EachAnalysisListChoosesItsOwnOrigin)
{
    WriteNormalIni("", "[ortsfilter]\r\nfilter0=s0\r\nfilter1=s1\r\n[onlineanalyse_Diagram1]\r\nstep0=store\r\n");
    auto settings = Construct();
    // This source holds only the online analysis section. That list is replaced by the source's
    // step, while the spatial filters, which the source lacks, keep the store's two entries.
    IniStore source(Tmp / "source.ini");
    source.WriteString("onlineanalyse_Diagram1", "step0", "source");
    settings->Load(source);
    EXPECT_EQ(settings->SpatialFilters.Lines(), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(settings->OnlineAnalysisSteps.Lines(), std::vector<std::string>{"source"});
}

TEST_F(SettingsTest, BuiltInProfileIsActiveWhenNoneIsStored)
{
    // The stored index 3 points at nothing, since no profiles are stored. The built-in profile
    // becomes the whole pool and the index is set back to 0.
    WriteNormalIni("", "[plot2D]\r\nactivfarbprofilindex=3\r\n");
    auto settings = Construct();
    ASSERT_EQ(settings->ColorProfiles.size(), 1u);
    EXPECT_EQ(settings->ColorProfiles[0]->Name, "0..4000 (250) blau");
    EXPECT_EQ(settings->ColorProfiles[0]->Entries.size(), 18u);
    EXPECT_EQ(settings->ActiveColorProfileIndex, 0);
    EXPECT_EQ(settings->ActiveColorProfile->Name, "0..4000 (250) blau");
    // 4100 lies beyond the 4000 in the profile's name and must still give a colour.
    EXPECT_EQ(settings->ActiveColorProfile->GetColor(4100), 16711680);
    EXPECT_EQ(settings->ActiveColorProfile->GetColor(300), 16773103);
}

TEST_F(SettingsTest, ActiveProfileFollowsTheStoredIndexWithinThePool)
{
    // The pool keeps the order of these keys, so index 0 is rot, 1 is gruen and 2 is blau.
    const std::string profiles = "[colorprofiles]\r\nrot=255 \r\ngruen=65280 \r\nblau=16711680 \r\n";
    struct Case {
        int stored;
        int index;
        const char* active;
    };
    // An index from 0 to 2 is kept; 5 and -1 lie outside the pool and fall back to 0 instead of to
    // the nearest end.
    for (const Case& c : {Case{1, 1, "gruen"}, Case{5, 0, "rot"}, Case{-1, 0, "rot"}, Case{2, 2, "blau"}}) {
        WriteNormalIni("", "[plot2D]\r\nactivfarbprofilindex=" + std::to_string(c.stored) + "\r\n" + profiles);
        auto settings = Construct();
        ASSERT_EQ(settings->ColorProfiles.size(), 3u);
        EXPECT_EQ(settings->ActiveColorProfileIndex, c.index);
        EXPECT_EQ(settings->ActiveColorProfile->Name, c.active);
    }

    // Profiles only in the store, not in another source: the first is active.
    WriteNormalIni("", "[plot2D]\r\nactivfarbprofilindex=2\r\n" + profiles);
    auto settings = Construct();
    IniStore source(Tmp / "source.ini");
    // Store and source both say 2, and the pool does have a third profile, blau. Still the first
    // is chosen: an index from a source is not applied to profiles that the source does not hold.
    source.WriteString("plot2D", "activfarbprofilindex", "2");
    settings->Load(source);
    EXPECT_EQ(settings->ActiveColorProfileIndex, 0);
    EXPECT_EQ(settings->ActiveColorProfile->Name, "rot");
}

TEST_F(SettingsTest, ProfileNamesThatCannotBeKeysSurviveASaveAndALoad)
{
    WriteNormalIni();
    {
        auto settings = Construct();
        settings->ColorProfiles.clear();
        // Each name would break as a plain key in its own way: '=' ends a key early, "Same" and
        // "same" differ only in case, outer spaces may be trimmed, '[' opens a section, and an
        // empty key names nothing.
        for (const char* name : {"a=b", "Same", "same", " padded ", "[bracket", ""}) {
            auto profile = std::make_unique<CFarbProfil>();
            profile->FromText("255 10 65280 ");
            profile->Name = name;
            settings->ColorProfiles.push_back(std::move(profile));
        }
        ASSERT_TRUE(settings->Save(false));
    }
    // Taken before the second Construct, which writes the file again. Equality at the end shows
    // that names stored in their replacement form are not altered once more by a load.
    const std::string first = ReadIni();
    auto settings = Construct();
    ASSERT_EQ(settings->ColorProfiles.size(), 6u);
    const std::vector<std::string> names = {"a=b", "Same", "same", " padded ", "[bracket"};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(settings->ColorProfiles[i]->Name, names[i]);
        EXPECT_EQ(settings->ColorProfiles[i]->Entries.size(), 2u);
    }
    // The empty name is the only one not kept: it comes back as some non-empty name, so it is
    // checked apart from the five exact ones.
    EXPECT_FALSE(settings->ColorProfiles[5]->Name.empty());
    EXPECT_EQ(ReadIni(), first);
}

// A stored profile whose text does not read is named once at the load, is
// not offered, and stays in the store as it stands through a save; the
// stored index still names the profile it named.
TEST_F(SettingsTest, ProfilesThatDoNotReadAreNamedAndKeptAsTheyStand)
{
    const std::string huge = "Huge|255 1e308 255 -1e308 0 1e308 16777215 inf 0 nan 0";
    // Index 2 counts the stored lines rot, Huge, blau. Huge does not read and leaves the pool, so
    // blau moves to position 1, and the active profile must follow it there. Using 2 directly
    // would miss the pool of two and fall back to rot.
    WriteNormalIni("", "[plot2D]\r\nactivfarbprofilindex=2\r\n[colorprofiles]\r\nrot=255 \r\nHuge=" + huge
                           + "\r\nblau=16711680 \r\nBad=Bad|x y z\r\n");
    {
        auto settings = Construct();
        // Both unreadable profiles share one message; there is no dialog for each.
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_EQ(Dialogs.Last().Text, settings->GetText(6261) + "\r\nHuge\r\nBad");
        ASSERT_EQ(settings->ColorProfiles.size(), 2u);
        EXPECT_EQ(settings->ColorProfiles[1]->Name, "blau");
        EXPECT_EQ(settings->ActiveColorProfile->Name, "blau");
        ASSERT_TRUE(settings->Save(false));
    }
    const std::string saved = ReadIni();
    EXPECT_NE(saved.find("Huge=" + huge + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Bad=Bad|x y z\r\n"), std::string::npos) << saved;
    // Loads what the save wrote: the index in the file must still lead to blau with the unreadable
    // lines kept beside the readable ones.
    auto settings = Construct();
    EXPECT_EQ(settings->ActiveColorProfile->Name, "blau");
    EXPECT_EQ(Dialogs.Asked().size(), 2u) << "named again at the next start";
}

// A report element that accepts lines of at least eight '|'-separated fields.
class FakeElement : public ReportPoolElement {
public:
    // Stores its arguments before judging the line, so a refused line leaves them set too. ToText
    // gives the line back unchanged, which lets the tests see the pool's own ordering and
    // numbering in the file.
    bool FromText(const std::string& line, const std::string& baseFolder, const std::function<void()>& changed) override
    {
        line_ = line;
        BaseFolder = baseFolder;
        Changed = changed;
        // Seven bars separate eight fields; more are accepted, as the nine-field line below shows.
        return std::count(line.begin(), line.end(), '|') >= 7;
    }
    std::string ToText() override { return line_; }
    std::string BaseFolder;
    std::function<void()> Changed;

private:
    std::string line_;
};

TEST_F(SettingsTest, ReportPoolKeepsAcceptedElementsAndNotifiesChanges)
{
    // Must come before Construct, which already fills the pool through this factory.
    SetReportElementFactory([] { return std::make_unique<FakeElement>(); });
    WriteNormalIni("", "[reports]\r\nreportfolder=/reports/\r\n[reportelementpool]\r\n"
                       "reportelement0=1|2|3|4|5|6|7|8\r\nreportelement1=short|line\r\nreportelement2=a|b|c|d|e|f|g|h|i\r\n");
    auto settings = Construct();
    ASSERT_EQ(settings->ReportElementPool.size(), 2u);
    // The cast holds because the factory set above makes nothing but FakeElement.
    auto* element = static_cast<FakeElement*>(settings->ReportElementPool[0].get());
    EXPECT_EQ(element->BaseFolder, "/reports/");
    int changes = 0;
    // Assigned only after the elements received their callback during the load. The callback must
    // therefore look up this member when it fires; one that copied it at load time would call
    // nothing.
    settings->ReportElementChanged = [&] { ++changes; };
    element->Changed();
    EXPECT_EQ(changes, 1);
    // The line no element could read stays in the store, after the pool.
    EXPECT_EQ(settings->UnreadReportElementLines, std::vector<std::string>{"short|line"});
    // Accepted elements are written first and renumbered, so the nine-field line moves from 2 to 1
    // and the refused line from 1 to 2.
    EXPECT_NE(ReadIni().find("reportelement0=1|2|3|4|5|6|7|8\r\nreportelement1=a|b|c|d|e|f|g|h|i\r\n"
                             "reportelement2=short|line\r\n"),
              std::string::npos);
}

TEST_F(SettingsTest, ReportPoolOfTheStoreSurvivesASourceWithoutIt)
{
    WriteNormalIni("", "[reportelementpool]\r\nreportelement0=1|2|3|4|5|6|7|8\r\n");
    auto settings = Construct();
    IniStore source(Tmp / "shipped.ini");
    source.WriteString("defaults", "portindex", "1");
    settings->Load(source);
    // The source has no pool section, which must neither empty the pool nor add the store's
    // element a second time.
    ASSERT_EQ(settings->ReportElementPool.size(), 1u);
    EXPECT_EQ(settings->ReportElementPool[0]->ToText(), "1|2|3|4|5|6|7|8");
}

TEST_F(SettingsTest, SaveLoadSaveIsByteIdentical)
{
    for (const FormatSettings& locale : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard guard(locale);
        // The decimals mix both separators, such as 1,9 and 1.25, so under either locale some are
        // written in the other's form.
        WriteNormalIni("language=1\r\nexportpath=/export\r\ncommonitor=1\r\nlastaktivfeatures=77\r\n"
                       "default_user_name=Jörg\r\n",
                       "[materialdata]\r\nmaterial-1=Estrich|1,9|2|8\r\n"
                       "[monitor]\r\nfactor=1,5\r\nmethode=33\r\n"
                       "[ortsfilter]\r\nfilter0=3x3 mean\r\n[offlineanalyse_2D_1]\r\nstep0=a\r\nstep1=b\r\n"
                       "[archiv]\r\nlocation=Halle\r\n[filelocations]\r\nfile0=/p/a.qel\r\n"
                       "[table]\r\ntablepatch0=Std:1 2 3\r\n"
                       "[diagram]\r\ngraph3=Feuchte|%|10|2|0|1\r\nmaxpoints=500\r\nrange_up=4000\r\nfixed_time_range=1.25\r\n"
                       "[plot2D]\r\nactivfarbprofilindex=1\r\nstartpoint=2\r\n"
                       "[colorprofiles]\r\nrot=255 100 65280 \r\nblau=16711680 0,5 255 \r\n"
                       "[reportelementpool]\r\nreportelement0=1|2|3|4|5|6|7|8\r\n"
                       "[templatesForExport]\r\ntemplate0=/t/one.txt\r\n"
                       "[devicesetup]\r\nconnecteddevicelist=a#b\r\npatchcount=1\r\npatch0=10001=x\r\n");
        // The reference is the file after the first Construct, not the text above, because that
        // load already rewrites it in the current locale's form.
        std::string first;
        {
            auto settings = Construct();
            first = ReadIni();
            EXPECT_EQ(settings->FixedTimeRange, 1.25);
            EXPECT_EQ(settings->ActiveColorProfile->Name, "blau");
        }
        auto settings = Construct();
        // Checks the write done by loading; the Save that follows checks an explicit one. Both
        // must leave the bytes alone, or the file would drift a little with each start.
        EXPECT_EQ(ReadIni(), first);
        ASSERT_TRUE(settings->Save(false));
        EXPECT_EQ(ReadIni(), first);
    }
}

} // namespace
