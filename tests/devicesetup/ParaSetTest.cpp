// Parameter sets: the identity parsed from identification texts, sets built
// from parameter files with the ".hex" beside them, and sets read from a
// simulated sensor behind a COM name.
#include "app/Texts.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "platform/DialogScript.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/SensorProfiles.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The catalogue and the device-type list come from the text table.
class ParaSetTest : public ::testing::Test {
protected:
    // Runs before every test of this fixture and of those derived from it; a fixture that
    // overrides it has to call it first, as ParaDeviceTest does, because the sets look up their
    // device type in the installed texts.
    void SetUp() override { texts_.Install(); }
    CTexts texts_;
    ScopedDialogScript dialogs_;
};

// One identification and what the constructor must parse from it. swText is empty unless a part of
// the software version is no number: 1.x.3 gives the numbers 1, 0, 3 and the text "x".
struct Identity {
    const char* identification;
    const char* type;
    ParaVersionNumber sw;
    ParaVersionNumber protocol;
    ParaVersionNumber para;
    const char* derivate;
    bool suffixU;
    const char* swText;
};

TEST_F(ParaSetTest, IdentificationTexts)
{
    // The rows cover two forms. The long one carries software, protocol and parameter version in
    // turn. The "Rev." one carries a single version that counts as both software and parameter
    // version, with the protocol taken as 2.1: "PQT 720, 3 Rev.1.2.5B" gives 1.2.5, 2.1 and 1.2.5.
    // A trailing U sets the suffix flag, a trailing B does not, and the text between @ signs is
    // the derivate unless it is such a suffix or the TRK part. Without a version Major and Minor
    // are -1 while Build is 0.
    const Identity cases[] = {
        {"KScann 1.2.3 2.1 1.4.0U", "KScan", {1, 2, 3}, {2, 1, 0}, {1, 4, 0}, "", true, ""},
        {"Kelmo640 1.2 2.1 1.3.0@ZPF1@B", "Kelmo640", {1, 2, 0}, {2, 1, 0}, {1, 3, 0}, "ZPF1", false, ""},
        {"Kelmo640 1.x.3 2.1 1.3.0", "Kelmo640", {1, 0, 3}, {2, 1, 0}, {1, 3, 0}, "", false, "x"},
        {"1.2.3 2.1 1.3.0", "", {1, 2, 3}, {2, 1, 0}, {1, 3, 0}, "", false, ""},
        {"SW_Version=KLab 1.4.1 2.1 1.4.1U", "KLab", {1, 4, 1}, {2, 1, 0}, {1, 4, 1}, "", true, ""},
        {"PQT 720, 3 Rev.1.2.5B", "PQT720", {1, 2, 5}, {2, 1, 0}, {1, 2, 5}, "", false, ""},
        {"KControl Rev.1.3.7U", "KControl720", {1, 3, 7}, {2, 1, 0}, {1, 3, 7}, "", true, ""},
        {"HQT720@Venn Rev.1.4.2@TRK@U", "HQT720", {1, 4, 2}, {2, 1, 0}, {1, 4, 2}, "Venn", true, ""},
        {"PQT720 1.3.2 2.1 1.3.2@ZPF1@U", "PQT720", {1, 3, 2}, {2, 1, 0}, {1, 3, 2}, "ZPF1", true, ""},
        {"KVuz", "KVuz", {-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}, "", false, ""},
        {"", "", {-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}, "", false, ""},
    };
    for (const Identity& c : cases) {
        const CParaSet set(ParaSetSource::Device, c.identification, 1, nullptr, nullptr);
        const std::string at = c.identification;
        EXPECT_EQ(set.DeviceType, c.type) << at;
        EXPECT_EQ(set.SwVersion.Major, c.sw.Major) << at;
        EXPECT_EQ(set.SwVersion.Minor, c.sw.Minor) << at;
        EXPECT_EQ(set.SwVersion.Build, c.sw.Build) << at;
        // Major and Minor of the protocol are compared here, its Build is not, so the third number
        // in the table's protocol column has no effect on the result.
        EXPECT_EQ(set.ProtocolVersion.Major, c.protocol.Major) << at;
        EXPECT_EQ(set.ProtocolVersion.Minor, c.protocol.Minor) << at;
        EXPECT_EQ(set.ParaVersion.Major, c.para.Major) << at;
        EXPECT_EQ(set.ParaVersion.Minor, c.para.Minor) << at;
        EXPECT_EQ(set.ParaVersion.Build, c.para.Build) << at;
        EXPECT_EQ(set.DerivateName, c.derivate) << at;
        EXPECT_EQ(set.VersionSuffixU, c.suffixU) << at;
        EXPECT_EQ(set.SwVersionText, c.swText) << at;
        EXPECT_FALSE(set.HasCalibrationSet) << at;
    }
    // The "SW_Version=" prefix is also dropped from the stored identification, not just skipped
    // while parsing.
    const CParaSet shortened(ParaSetSource::Device, "SW_Version=KLab 1.4.1 2.1 1.4.1U", 1, nullptr, nullptr);
    EXPECT_EQ(shortened.Identification, "KLab 1.4.1 2.1 1.4.1U");

    // A letter in the protocol or parameter version throws, unlike one in the long form's software
    // version, which is kept as text above. In the "Rev." form the one number is the parameter
    // version too, so it throws as well.
    for (const char* bad : {"Kelmo640 1.2.3 2.x 1.3.0", "Kelmo640 1.2.3 2.1 1.y.0", "PQT720 Rev.1.z.5B"})
        EXPECT_THROW(CParaSet(ParaSetSource::Device, bad, 1, nullptr, nullptr), EConvertError) << bad;
}

TEST_F(ParaSetTest, VersionRangesAndDerivedValues)
{
    CParaSet set(ParaSetSource::Device, "PQT720 1.3.50 2.1 1.3.50", 1, nullptr, nullptr);
    TStringList row;
    // The row starts with the device type and the lowest and highest parameter version. 1.3.50
    // lies between 1.3.0 and 1.3.99, so it matches; 1.4.0 is past the upper end and does not.
    SplitString("PQT720#1.3.0#1.3.99#14000#7", '#', row);
    EXPECT_TRUE(set.MatchesVersionRange(row));
    set.ParaVersion = {1, 4, 0};
    EXPECT_FALSE(set.MatchesVersionRange(row));
    // This is the value a text without a version parses to; it must fall below the range instead
    // of matching by its Build.
    set.ParaVersion = {-1, -1, 0};
    EXPECT_FALSE(set.MatchesVersionRange(row));

    set.ParaVersion = {1, 2, 0};
    EXPECT_EQ(set.GetPrimaryQuantity(), 0u);
    EXPECT_EQ(set.GetActiveCurve(), 0);
    // Words that have not been read count as 0 in both getters, so the marker's own bits must not
    // leak into a quantity or a curve number.
    set.Words.assign(20, PARA_WORD_UNREAD);
    EXPECT_EQ(set.GetPrimaryQuantity(), 0u);
    EXPECT_EQ(set.GetActiveCurve(), 0);
    // The parameter version decides which byte of this word is the primary quantity. From 0x0A01
    // version 1.2.0 takes the high byte, 10, and version 1.1.9 the low byte, 1.
    set.Words[5] = 0x0A01;
    // A stored word is wider than 16 bits, and what lies above them must not reach the curve
    // number: 0x70003 gives 3.
    set.Words[9] = 0x70003;
    EXPECT_EQ(set.GetPrimaryQuantity(), 10u);
    EXPECT_EQ(set.GetActiveCurve(), 3);
    set.ParaVersion = {1, 1, 9};
    EXPECT_EQ(set.GetPrimaryQuantity(), 1u);
}

// A parameter file and what lies beside it.
class ParaFileTest : public ParaSetTest {
protected:
    // Writes a parameter file whose first line is a fixed KScan identification, followed by the
    // given lines, which bring their own line ends. An existing file of that name is replaced, so
    // a loop can reuse one name.
    std::string Mkp(const std::string& name, const std::string& lines)
    {
        const std::string path = folder_ / name;
        WriteTestFile(path, "KScann 1.2.3 2.1 1.4.0U\r\n" + lines);
        return path;
    }
    // Saves a set of the given number of curves as a hex file based at 0x0400, the address a
    // loaded set must report afterwards. The text is returned so that a test can write back a
    // shortened copy.
    std::string HexFile(const std::string& path, int curves)
    {
        CCalibrationSet set;
        for (int k = 0; k < curves; ++k)
            set.AddCurve(DistinctCurve(k + 1, "%", 3));
        TStringList lines;
        set.WriteToLines(lines, 0x0400);
        lines.SaveToFile(path);
        return lines.Text();
    }
    TempDir folder_;
};

TEST_F(ParaFileTest, IdentificationAndCalibrationSetBesideIt)
{
    ForceDirectories(folder_ / "sub");
    HexFile(folder_ / "sensor.hex", 2);
    // A real file under the marker's name: were "?" taken for a set name, a set would be found
    // here, and the row that names it expects none.
    HexFile(folder_ / "?.hex", 2);
    const std::string damaged = HexFile(folder_ / "damaged.hex", 2);
    // The file was first written whole; without its last 70 characters it still exists under its
    // name but must not load as a set.
    WriteTestFile(folder_ / "damaged.hex", damaged.substr(0, damaged.size() - 70));
    // The targets of the sub-folder and parent-folder rows are well-formed sets, so a row without
    // a set shows that the name was refused.
    HexFile(folder_ / "sub/inner.hex", 1);

    // The picture is put on the tree node before the set is built, because it decides the default
    // name. setPath is empty where no path is expected.
    struct Case {
        const char* what;
        std::string lines;
        int picture;
        uint32_t serial;
        const char* setName;
        const char* setPath; // relative to the folder
        int curves;          // -1: no calibration set
    };
    const Case cases[] = {
        {"serial number", "Para_SNR=991299999\r\n", 4, 991299999u, "?", "", -1},
        {"no serial number", "Para_CAL_SET_NAME=sensor\r\n", 4, 0, "sensor", "", -1},
        {"no set name", "Para_SNR=12\r\nPara_CAL_SET_COUNT=2\r\n", 4, 12, "?", "", -1},
        {"the missing-key marker as name", "Para_CAL_SET_NAME=?\r\nPara_CAL_SET_COUNT=2\r\n", 4, 0, "?", "", -1},
        {"an empty name on a device picture", "Para_SNR=991299999\r\nPara_CAL_SET_NAME= \r\n", 4, 991299999u,
         "KScan_991299999", "KScan_991299999.hex", -1},
        {"an empty name on the file picture", "Para_SNR=7\r\nPara_CAL_SET_NAME= \r\n", 6, 7, "???_7", "", -1},
        {"the set beside it", "Para_CAL_SET_NAME=sensor\r\nPara_CAL_SET_COUNT=2\r\n", 6, 0, "sensor",
         "sensor.hex", 2},
        {"a count of 0", "Para_CAL_SET_NAME=sensor\r\nPara_CAL_SET_COUNT=0\r\n", 6, 0, "sensor", "", -1},
        {"a damaged set", "Para_CAL_SET_NAME=damaged\r\nPara_CAL_SET_COUNT=2\r\n", 6, 0, "damaged", "", -1},
        // A name that is no plain file name beside the file is no name of
        // the set: the set takes the default name.
        {"a name into a sub-folder", "Para_CAL_SET_NAME=sub/inner\r\nPara_CAL_SET_COUNT=1\r\n", 6, 0, "???_0",
         "", -1},
        {"a name out of the folder", "Para_CAL_SET_NAME=../sensor\r\nPara_CAL_SET_COUNT=2\r\n", 6, 0,
         "???_0", "", -1},
    };
    for (const Case& c : cases) {
        // Each case gets its own node, declared before the set so that it outlives the set holding
        // a pointer to it.
        QTreeWidgetItem root;
        SetNodePicture(&root, c.picture);
        const std::string path = Mkp("device.mkp", c.lines);
        const CParaSet set(ParaSetSource::ParameterFile, path, 2, &root, nullptr);
        EXPECT_TRUE(set.FromFile) << c.what;
        EXPECT_EQ(set.FilePath, path) << c.what;
        EXPECT_EQ(set.Identification, "KScann 1.2.3 2.1 1.4.0U") << c.what;
        EXPECT_EQ(set.DeviceType, "KScan") << c.what;
        EXPECT_EQ(set.SerialNumber, c.serial) << c.what;
        EXPECT_EQ(set.CalibrationSetName, c.setName) << c.what;
        EXPECT_EQ(set.CalibrationSetPath, *c.setPath ? folder_ / c.setPath : "") << c.what;
        TStringList fileLines;
        ASSERT_TRUE(fileLines.LoadFromFile(path));
        // Every line of the file takes two words, the identification line included, so a file of
        // two lines gives 4 words.
        EXPECT_EQ(set.Words.size(), 2u * static_cast<size_t>(fileLines.Count())) << c.what;
        EXPECT_EQ(set.HasCalibrationSet, c.curves >= 0) << c.what;
        // The flag and the pointer must agree. This one stops the test on a mismatch, since the
        // pointer decides which checks follow.
        ASSERT_EQ(set.CalibrationSet != nullptr, c.curves >= 0) << c.what;
        if (set.CalibrationSet) {
            EXPECT_EQ(set.CalibrationSet->CurveCount, static_cast<unsigned>(c.curves));
            EXPECT_EQ(set.CalibrationSet->State, 1);
            EXPECT_EQ(set.CalibrationSetAddress, 0x0400);
        } else {
            EXPECT_EQ(set.CalibrationSetAddress, -1) << c.what;
        }
    }
}

TEST_F(ParaFileTest, RangeDefaultsAndUnreadableFiles)
{
    // Without the two range keys the FI range is 0 to 4095.
    const CParaSet defaults(ParaSetSource::ParameterFile, Mkp("a.mkp", ""), 1, nullptr, nullptr);
    EXPECT_EQ(defaults.FiMValueLow, 0u);
    EXPECT_EQ(defaults.FiMValueHigh, 4095u);
    const CParaSet given(ParaSetSource::ParameterFile,
                         Mkp("b.mkp", "Para_FI_MVALUE_LOW=12\r\nPara_FI_MVALUE_HIGH=70000\r\n"), 1, nullptr,
                         nullptr);
    EXPECT_EQ(given.FiMValueLow, 12u);
    // The value is cut to 16 bits, not clamped or refused: 70000 - 65536 = 4464.
    EXPECT_EQ(given.FiMValueHigh, 70000u & 0xFFFF);

    WriteTestFile(folder_ / "empty.mkp", "");
    // An empty file has no identification line, and that is an error just like a file that does
    // not exist.
    EXPECT_THROW(CParaSet(ParaSetSource::ParameterFile, folder_ / "empty.mkp", 1, nullptr, nullptr), Exception);
    EXPECT_THROW(CParaSet(ParaSetSource::ParameterFile, folder_ / "none.mkp", 1, nullptr, nullptr), Exception);
    // An identification that names an existing file is still an identification.
    const CParaSet device(ParaSetSource::Device, folder_ / "a.mkp", 1, nullptr, nullptr);
    EXPECT_FALSE(device.FromFile);
    EXPECT_TRUE(device.FilePath.empty());
}

// A simulated sensor behind COM11.
class ParaDeviceTest : public ParaSetTest {
protected:
    // The environment variable maps COM11 to the simulator's terminal and has to be set before
    // Install connects to port 11. The base class goes first so that the texts are there for the
    // sets.
    void SetUp() override
    {
        ParaSetTest::SetUp();
        ASSERT_TRUE(sim_.Ok());
        ::setenv("KELMO_COM_MAP", ("COM11=" + sim_.SlavePath()).c_str(), 1);
    }
    // The port is closed while the simulator still lives, and the mapping is removed so that it
    // does not carry over into later tests of the same process.
    void TearDown() override
    {
        port_.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
    }
    // Loads a profile into the simulator and keeps a copy that Read and the expectations use. It
    // may be called repeatedly within a test; the port is connected the first time and then stays
    // open. A failed ASSERT in here leaves this helper, not the calling test.
    void Install(const devsim::SensorProfile& profile)
    {
        profile_ = profile;
        devsim::InstallSensorProfile(sim_, 16, profile_);
        if (!port_.Connected) {
            ASSERT_TRUE(port_.Connect(11, ProtocolKindQEL2, 0, 57600));
        }
    }
    // Uses EXPECT because ASSERT needs a function returning void. An unknown name fails the test
    // but still returns a default profile.
    devsim::SensorProfile Profile(const char* name)
    {
        devsim::SensorProfile profile;
        EXPECT_TRUE(devsim::FindSensorProfile(name, profile));
        return profile;
    }
    // Without a tree node the set reads no word the tree would show.
    std::unique_ptr<CParaSet> Read(bool withTree = true)
    {
        // The node is handed to roots_ at once and stays alive until the fixture goes, so sets
        // held by the test body cannot outlive it.
        QTreeWidgetItem* root = withTree ? new QTreeWidgetItem : nullptr;
        if (root)
            roots_.emplace_back(root);
        // The identification is taken from profile_, so Install has to run before Read; the
        // remaining data comes through the port.
        return std::make_unique<CParaSet>(ParaSetSource::Device, profile_.identification, 3, root, &port_);
    }
    // Compares a curve read from the device with the simulated one. The array lists the fields in
    // the order of the simulator's parameters, so both sides share one index.
    static void ExpectCurveOf(const CCalibrationCurve& curve, const devsim::SimCurve& sim)
    {
        EXPECT_EQ(curve.Name, sim.name);
        EXPECT_EQ(curve.Unit, sim.unit);
        const int read[] = {curve.MeasuringMode, curve.Frequency, curve.Operand1, curve.Operand2,
                            curve.TempSetPoint, curve.Filter, curve.Operand3, curve.DacStart, curve.DacRange,
                            curve.CurveInfo, curve.PointCount, curve.Divisor, curve.LanguageWord};
        for (int i = 0; i < 13; ++i) {
            // Index 10 is the point count. It is checked against the number of simulated points
            // below, since that, not the parameter entry, is what the read curve must match.
            if (i != 10) {
                EXPECT_EQ(read[i], sim.parameters[i]) << "parameter " << i << " of " << sim.name;
            }
        }
        // Stops before the loop if the counts differ, as the loop indexes the curve's values by
        // the simulated points.
        ASSERT_EQ(curve.PointCount, static_cast<int>(sim.points.size()));
        for (size_t j = 0; j < sim.points.size(); ++j) {
            EXPECT_EQ(curve.PrimaryValues[j], sim.points[j].first);
            EXPECT_EQ(curve.SecondaryValues[j], sim.points[j].second);
        }
    }

    // The order of these members matters: they are destroyed from last to first, so the port goes
    // before the simulator it is connected to.
    devsim::DeviceSimulator sim_;
    CComPortQEL2 port_;
    devsim::SensorProfile profile_;
    std::vector<std::unique_ptr<QTreeWidgetItem>> roots_;
};

TEST_F(ParaDeviceTest, IdentityProfiles)
{
    struct Case {
        const char* profile;
        const char* type;
        ParaVersionNumber para;
        const char* derivate;
        bool suffixU;
        bool conditions;
        bool calibrationSet;
        int table0;
    };
    // Two of the profiles, kelmo640 and kscan, have no calibration set, and klab is the one with a
    // table 0 address; -1 means there is none. The derivate profile shows that the derivate's name
    // stays out of the device type.
    const Case cases[] = {
        {"kelmo640", "Kelmo640", {1, 3, 0}, "", false, true, false, -1},
        {"kscan", "KScan", {1, 4, 0}, "", true, false, false, -1},
        {"pqt720", "PQT720", {1, 2, 4}, "", false, true, true, -1},
        {"hqt720", "HQT720", {1, 3, 5}, "", false, true, true, -1},
        {"klab", "KLab", {1, 4, 1}, "", true, true, true, 0x0300},
        {"derivate", "PQT720", {1, 3, 2}, "ZPF1", true, true, true, -1},
        {"rev", "PQT720", {1, 2, 5}, "", false, true, true, -1},
    };
    for (const Case& c : cases) {
        Install(Profile(c.profile));
        const std::unique_ptr<CParaSet> set = Read();
        EXPECT_FALSE(set->FromFile);
        EXPECT_EQ(set->ParaLines[0], profile_.identification) << c.profile;
        EXPECT_EQ(set->DeviceType, c.type) << c.profile;
        EXPECT_EQ(set->ParaVersion.Major, c.para.Major) << c.profile;
        EXPECT_EQ(set->ParaVersion.Minor, c.para.Minor) << c.profile;
        EXPECT_EQ(set->ParaVersion.Build, c.para.Build) << c.profile;
        EXPECT_EQ(set->DerivateName, c.derivate) << c.profile;
        EXPECT_EQ(set->VersionSuffixU, c.suffixU) << c.profile;
        EXPECT_EQ(set->HasConditions, c.conditions) << c.profile;
        EXPECT_EQ(set->HasCalibrationSet, c.calibrationSet) << c.profile;
        EXPECT_EQ(set->Table0Address, c.table0) << c.profile;
        EXPECT_EQ(set->BlockStart, 0x0100);
        EXPECT_EQ(set->BlockEnd, 0x01FF);
        // The block is counted in 16-bit words: 0x0100 to 0x01FF are 256 bytes, hence 128 words.
        EXPECT_EQ(set->Words.size(), 128u);
        ASSERT_EQ(set->CalibrationSet != nullptr, c.calibrationSet) << c.profile;
        if (!set->CalibrationSet)
            continue;
        EXPECT_EQ(set->CalibrationSetAddress, 0x0400);
        EXPECT_EQ(set->SerialNumber, 74565u);
        // The set is named after the device type and serial number, for example PQT720_74565; the
        // derivate does not appear in it.
        EXPECT_EQ(set->CalibrationSet->Name, std::string(c.type) + "_74565");
        ASSERT_EQ(set->CalibrationSet->CurveCount, profile_.block.curves.size()) << c.profile;
        EXPECT_EQ(set->CalibrationSet->State, 1);
        for (size_t k = 0; k < profile_.block.curves.size(); ++k) {
            // Curves are indexed from 0 but numbered from 1.
            EXPECT_EQ(set->CalibrationSet->Curve(static_cast<int>(k))->Number, static_cast<int>(k) + 1);
            ExpectCurveOf(*set->CalibrationSet->Curve(static_cast<int>(k)), profile_.block.curves[k]);
        }
    }
}

TEST_F(ParaDeviceTest, BlockEndPresetsSerialAndRange)
{
    devsim::SensorProfile profile = Profile("hqt720");
    // Chosen above the largest signed 32-bit value: the name must end in 2147614718, and a signed
    // conversion on the way would make it negative.
    profile.block.serial = 0x8001FFFEu;
    profile.block.fiLow = 120;
    profile.block.fiHigh = 3900;
    profile.block.revision = 0;
    Install(profile);
    // Without a tree node the words that only the display needs stay at the unread marker, which
    // the loop below relies on.
    const std::unique_ptr<CParaSet> set = Read(false);
    ASSERT_TRUE(set->HasCalibrationSet);
    const std::vector<int32_t>& w = set->Words;
    // Positions are counted back from the end of the block, as these words move with it. With the
    // block at 0x0100 to 0x01FF, w[n - 1] lies at 0x01FE and w[n - k] at 0x0200 - 2k.
    const size_t n = w.size();
    EXPECT_EQ(w[n - 1], 3900);
    EXPECT_EQ(w[n - 2], 120);
    EXPECT_EQ(w[n - 3], 0);
    EXPECT_EQ(w[n - 4], 0x4649);
    // The preset words hold addresses inside the same block. 0x01FF - 3 is 0x01FC, where w[n - 2]
    // with the low limit lies; likewise w[n - 19] points to w[n - 4] at 0x01F8 and w[n - 20] to
    // w[n - 3] at 0x01FA.
    EXPECT_EQ(w[n - 5], 0x01FF - 3);
    EXPECT_EQ(w[n - 6], 0x01FF - 3);
    EXPECT_EQ(w[n - 7], 2);
    EXPECT_EQ(w[n - 19], 0x01FF - 7);
    EXPECT_EQ(w[n - 20], 0x01FF - 5);
    // The 1:1 curve's material, quantity and language word is the device's,
    // read when it is shown.
    for (size_t k : {8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 21u})
        EXPECT_EQ(w[n - k], PARA_WORD_UNREAD) << k;
    EXPECT_EQ(set->FiMValueLow, 120u);
    EXPECT_EQ(set->FiMValueHigh, 3900u);
    // The range is also entered into the parameter lines under the keys a parameter file uses, so
    // both sources can be read the same way.
    EXPECT_EQ(GetKeyValue("Para_FI_MVALUE_HIGH", set->ParaLines), "3900");
    EXPECT_EQ(GetKeyValue("Para_FI_MVALUE_LOW", set->ParaLines), "120");
    EXPECT_EQ(set->SerialNumber, 0x8001FFFEu);
    EXPECT_EQ(set->CalibrationSet->SerialNumber, 0x8001FFFEu);
    EXPECT_EQ(set->CalibrationSet->Name, "HQT720_2147614718");
    EXPECT_EQ(set->CalibrationSet->Revision, 1); // a device's revision 0 reads as 1
}

TEST_F(ParaDeviceTest, CurveCountBeyondWhatIsAskedFor)
{
    devsim::SensorProfile profile = Profile("pqt720");
    // The jump table starts 28 bytes into the block and takes 2 bytes per curve, so 130 entries
    // reach to 0x0220, past the usual end at 0x01FF. The set itself has to lie beyond the longer
    // block.
    profile.block.end = 0x03FF;
    profile.block.calibrationSet = 0x1000;
    profile.block.curves.clear();
    for (int k = 0; k < 130; ++k) {
        devsim::SimCurve curve;
        curve.name = std::to_string(k + 1);
        curve.name.insert(0, 1, 'C');
        curve.points = {{0, 0}, {4095, static_cast<uint16_t>(k)}};
        profile.block.curves.push_back(curve);
    }
    Install(profile);
    const std::unique_ptr<CParaSet> set = Read();
    ASSERT_NE(set->CalibrationSet, nullptr);
    // The count is the device's count less the curves that failed; the
    // curves past 127 are not asked for and did not fail.
    EXPECT_EQ(set->CalibrationSet->CurveCount, 130u);
    // CurveCount may be larger than the list, here 130 against 127, so it is no bound for indexing
    // the curves. Offsets has one entry more than the curves read.
    EXPECT_EQ(set->CalibrationSet->Curves.Count(), 127);
    EXPECT_EQ(set->CalibrationSet->Curves[126], "C127");
    EXPECT_EQ(static_cast<int>(set->CalibrationSet->Offsets.size()), 128);
}

TEST_F(ParaDeviceTest, FailingReads)
{
    // A curve the device answers with more points than a curve holds is
    // left out, and the count says so.
    devsim::SensorProfile profile = Profile("hqt720");
    profile.block.curves[1].pointCount = 300;
    Install(profile);
    std::unique_ptr<CParaSet> set = Read();
    ASSERT_NE(set->CalibrationSet, nullptr);
    EXPECT_EQ(set->CalibrationSet->CurveCount, 2u);
    // The later curve moves up into the gap: of three curves the second failed, so index 1 now
    // holds the third.
    EXPECT_EQ(set->CalibrationSet->Curves[1], profile.block.curves[2].name);

    // The range, count or revision read failing: no set.
    for (int answered = 4; answered < 8; ++answered) {
        Install(Profile("hqt720"));
        // Lets the given number of requests succeed and makes the next one fail, so each round
        // breaks a different read.
        for (int i = 0; i < answered; ++i)
            sim_.QueueReaction(devsim::Reaction::Of(devsim::Reaction::Normal));
        sim_.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 102));
        set = Read();
        EXPECT_FALSE(set->HasCalibrationSet) << answered;
        EXPECT_EQ(set->CalibrationSet, nullptr) << answered;
        // The identity comes from the identification text and survives the failed read.
        EXPECT_EQ(set->DeviceType, "HQT720");
    }

    // A block that ends before it starts, or is too short for the 1:1
    // curve, holds no calibration set.
    for (uint16_t end : {uint16_t(0x00F0), uint16_t(0x0120)}) {
        profile = Profile("hqt720");
        // 0x00F0 lies before the start at 0x0100. Up to 0x0120 there is room for about 16 words,
        // while the 1:1 curve's presets reach 20 words back from the end.
        profile.block.end = end;
        Install(profile);
        set = Read();
        EXPECT_FALSE(set->HasCalibrationSet) << end;
        EXPECT_EQ(set->CalibrationSet, nullptr) << end;
        EXPECT_LE(set->Words.size(), 20u) << end;
    }
}

// A set written into the sensor with block writes, with its count, revision
// and jump table, reads back as it was.
TEST_F(ParaDeviceTest, WrittenSetReadsBack)
{
    Install(Profile("pqt720"));
    CCalibrationSet written;
    written.Revision = 2;
    // The literal is split because a hex escape takes every hex digit that follows; in one piece
    // the C would become part of the number.
    for (int k = 1; k <= 3; ++k)
        written.AddCurve(DistinctCurve(k, "\xB0" "C", k + 1));
    // This has to be the address at which the sensor's profile places its calibration set, since
    // Read looks for the curves there.
    const int base = 0x0400;
    const int start = 0x0100;
    int error = 0;
    bool inService = false;
    // The call's success and the service mode itself are separate results, so both are checked
    // before the first write.
    ASSERT_TRUE(port_.check_ServiceMode(error, devsim::SensorModel::BuiltInAccessCode, inService));
    ASSERT_TRUE(inService);
    // The curve count lies 24 bytes into the block, at 0x0118, and the revision below at 20 bytes,
    // 0x0114. Both must agree with the set written, or Read would fetch a different number of
    // curves.
    ASSERT_TRUE(port_.WriteWord(error, start + 24, 3));
    ASSERT_TRUE(port_.WriteWord(error, start + 20, 2));
    // The table holds absolute addresses while Offsets counts from the start of the set, so the
    // base is added. The three entries go to 0x011C, 0x011E and 0x0120.
    for (int j = 0; j < 3; ++j)
        ASSERT_TRUE(port_.WriteWord(error, static_cast<uint16_t>(start + 28 + 2 * j),
                                    static_cast<uint16_t>(base + written.Offsets[static_cast<size_t>(j)])));
    TStringList lines;
    // The same base as in the jump table, so that the entries point at the curves of this image.
    written.WriteToLines(lines, base);
    ASSERT_TRUE(port_.WriteHexImage(lines, nullptr, -1));

    const std::unique_ptr<CParaSet> set = Read();
    ASSERT_NE(set->CalibrationSet, nullptr);
    EXPECT_EQ(set->CalibrationSet->Revision, 2);
    ASSERT_EQ(set->CalibrationSet->CurveCount, 3u);
    for (int k = 0; k < 3; ++k)
        ExpectSameCurve(*set->CalibrationSet->Curve(k), *written.Curve(k));
}

} // namespace
