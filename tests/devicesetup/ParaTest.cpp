// Parameters from catalogue definitions, and their values: where they live,
// how they are shown and how they are stored into words and ".mkp" lines.
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "platform/Errors.h"
#include "platform/WidgetText.h"
#include "tests/devicesetup/CatalogueSettingsTest.h"
#include "device/ComPortQEL2.h"
#include "tools/SensorProfiles.h"

#include <QComboBox>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The settings (texts, catalogue, showonlychangable) and a set without a
// device: its words are known only where a test puts them.
class ParaTest : public CatalogueSettingsTest {
protected:
    void SetUp() override
    {
        CatalogueSettingsTest::SetUp();
        if (HasFatalFailure())
            return;
        // No tree of its own: the tests put their parameters under root_.
        set_ = std::make_unique<CParaSet>(ParaSetSource::Device, "PQT720 1.3.2 2.1 1.3.2", 3, nullptr, nullptr);
        set_->Words.assign(64, 0);
        set_->BlockStart = 0x100;
        set_->BlockEnd = 0x17F;
        // A device with a table 0: its parameters there have a place in it.
        set_->Table0Address = 0x300;
    }
    void TearDown() override
    {
        paras_.clear();
        set_.reset();
        CatalogueSettingsTest::TearDown();
    }
    // A parameter of the set from catalogue definition id.
    CPara& Para(int id) { return Para(Optionen->GetText(id)); }
    CPara& Para(const std::string& definition)
    {
        auto* node = new QTreeWidgetItem(&root_);
        paras_.push_back(std::make_unique<CPara>(definition, set_.get(), node));
        return *paras_.back();
    }
    std::string Shown(const CPara& p) { return GetNodeText(p.Node); }
    std::string Line(const std::string& key)
    {
        std::string value;
        return set_->FileValue(key, value) ? value : "(missing)";
    }

    QTreeWidgetItem root_;
    std::unique_ptr<CParaSet> set_;
    std::vector<std::unique_ptr<CPara>> paras_;
};

TEST_F(ParaTest, DefinitionsOfTheCatalogue)
{
    struct Case {
        int id;
        ParaAccessLevel level;
        ParaValueType type;
        int address;
        const char* name;
        uint32_t mask;
        int bitCount;
        int firstBit;
        int optionListId;
        ParaOptionKind kind;
        const char* defaultText;
        size_t dependentLists;
    };
    const Case cases[] = {
        {11005, ParaLevelMaster, ParaTypeDez, 0, "Para_SNR", 0xFFFFFFFF, 32, 0, 11012, ParaOptionsRange, "0", 0},
        {12005, ParaLevelProfi, ParaTypeIndexBit, 22, "Para_NUM_INPUT", 0x0002, 16, 1, 12038, ParaOptionsPlain, "0", 0},
        {11000, ParaLevelNone, ParaTypeString, -1001, "", 0, 0, 0, -2, ParaOptionsNumbers, "", 0},
        {13009, ParaLevelProfi, ParaTypeIndexBit, -27, "Para_FI_CURVEINFO", 1, 16, 0, -1, ParaOptionsPairs, "0", 1},
        {14006, ParaLevelUser, ParaTypeIndexDez, 18, "Para_STOFF", 0xFFFF, 16, 0, -1, ParaOptionsPlain, "0", 0},
        {11013, ParaLevelMaster, ParaTypeIndexHex, 10, "Para_UNR", 0xFF00, 8, 8, 11015, ParaOptionsPairs, "11", 0},
        {15002, ParaLevelMaster, ParaTypeString, -1007, "Para_CAL_SET_NAME", 31, 0, 0, -2, ParaOptionsNumbers, "???",
         0},
        {18040, ParaLevelMaster, ParaTypeSignedDez, -2016, "Para_CalSekMGOffset1_1xy", 0x00FF, 8, 0, 18221,
         ParaOptionsRange, "0", 1},
    };
    for (const Case& c : cases) {
        const CPara& p = Para(c.id);
        EXPECT_EQ(p.Level, c.level) << c.id;
        EXPECT_EQ(p.ValueType, c.type) << c.id;
        EXPECT_EQ(p.Address, c.address) << c.id;
        EXPECT_EQ(p.Name, c.name) << c.id;
        EXPECT_EQ(p.Mask, c.mask) << c.id;
        EXPECT_EQ(p.BitCount, c.bitCount) << c.id;
        EXPECT_EQ(p.FirstBit, c.firstBit) << c.id;
        EXPECT_EQ(p.OptionListId, c.optionListId) << c.id;
        EXPECT_EQ(p.OptionKind, c.kind) << c.id;
        EXPECT_EQ(p.DefaultText, c.defaultText) << c.id;
        EXPECT_EQ(p.DependentLists.size(), c.dependentLists) << c.id;
    }
    EXPECT_EQ(set_->StoffPara, &paras_[4].operator*());
    EXPECT_EQ(Shown(*paras_[2]), Optionen->GetText(11006).substr(0, Optionen->GetText(11006).find('#')) + "PQT720");
}

TEST_F(ParaTest, OptionListShapes)
{
    struct Case {
        const char* list;
        ParaOptionKind kind;
    };
    const Case cases[] = {
        {"", ParaOptionsNumbers},
        {"[device type]_[serial no.]", ParaOptionsSingle},
        {"single value measurement#multi value measurement", ParaOptionsPlain},
        {"0#7", ParaOptionsNumbers},
        {"x#7", ParaOptionsNumbers},
        {"1#bis#991299999", ParaOptionsRange},
        {"1#2#3", ParaOptionsNumbers},
        {"0x10-0x1E#bis#0xE0-0xEE", ParaOptionsPlain},
        {"rising#0#falling#1", ParaOptionsPairs},
        {"0#13434#13434#13437", ParaOptionsNumbers},
        {"as output#as input#x#y", ParaOptionsPlain},
        {"a#b#c#d#e", ParaOptionsPlain},
        {"a#1#c#d#e", ParaOptionsNumbers},
    };
    CPara& p = Para(12005);
    for (const Case& c : cases) {
        TStringList items;
        SplitString(c.list, '#', items);
        p.OptionListId = 12038;
        p.CheckOptionList(items);
        EXPECT_EQ(p.OptionKind, c.kind) << c.list;
        EXPECT_EQ(p.OptionListId, items.Count() == 0 ? -1 : 12038) << c.list;
    }
}

TEST_F(ParaTest, MeasuringModeInBothLanguages)
{
    for (int language : {CTexts::German, CTexts::English}) {
        Optionen->Texts.Language = language;
        set_->Words[set_->Words.size() - 21] = 0x0100; // block-end header: multi value
        set_->CurveInFocus = 0;
        const CPara& mode = Para(13006);
        EXPECT_EQ(mode.OptionKind, language == CTexts::German ? ParaOptionsPairs : ParaOptionsPlain);
        const std::string multi = language == CTexts::German ? "Multiwertmessung" : "multi value measurement";
        EXPECT_EQ(Shown(mode).substr(Shown(mode).size() - multi.size()), multi) << language;
        // The multi-value mode's own parameter hangs below it.
        EXPECT_EQ(mode.Node->childCount(), 1);
    }
}

TEST_F(ParaTest, DependentChildrenAndWhoSeesThem)
{
    // While only changeable parameters are shown, a child is left out when
    // it needs more than its parent (and leads to no others), whatever the
    // user may do: the measure is the parent's level. 18000 (Master) leads
    // to 18040 (Master) through the one-element list 18020; the Profi
    // parameter below leads to 13037 (Master) through 13021.
    const std::string profiParent = "13053#Profi_IndexBit#-27#Para_FI_CURVEINFO#0001#13056#0#13021";
    struct Case {
        const char* what;
        std::string definition;
        int showOnlyChangeable;
        int8_t user;
        int picture; // of the child; 0 when it is left out
    };
    const Case cases[] = {
        {"Master below Master, Master user", Optionen->GetText(18000), 1, 3, ParaPictureEditable},
        {"Master below Master, Profi user", Optionen->GetText(18000), 1, 2, ParaPictureReadOnly},
        {"Master below Master, all shown", Optionen->GetText(18000), 0, 2, ParaPictureReadOnly},
        {"Master below Profi, Master user", profiParent, 1, 3, 0},
        {"Master below Profi, Profi user", profiParent, 1, 2, 0},
        {"Master below Profi, all shown, Master user", profiParent, 0, 3, ParaPictureEditable},
        {"Master below Profi, all shown, Profi user", profiParent, 0, 2, ParaPictureReadOnly},
    };
    for (const Case& c : cases) {
        Optionen->ShowOnlyChangeable = c.showOnlyChangeable;
        set_->UserLevel = c.user;
        const CPara& parent = Para(c.definition);
        ASSERT_EQ(parent.Node->childCount(), c.picture ? 1 : 0) << c.what;
        if (c.picture) {
            EXPECT_EQ(NodePicture(parent.Node->child(0)), c.picture) << c.what;
        }
    }
}

TEST_F(ParaTest, ValuesOfBlockWordsAndFileLines)
{
    CPara& high = Para(11013);  // Para_UNR FF00, IndexHex
    CPara& low = Para(12002);   // Para_UNR 00FF, IndexHex
    set_->StoreParaValue(high.Address, &high, "10");
    set_->StoreParaValue(low.Address, &low, "1");
    EXPECT_EQ(set_->Words[5], 0x0A01);
    EXPECT_EQ(Line("Para_UNR"), "A01");
    EXPECT_EQ(set_->GetParaValue(high.Address, &high), "10");
    EXPECT_EQ(set_->GetParaValue(low.Address, &low), "1");

    CPara& beep = Para(14102); // Para_Beep, IndexBit 0001, default 1
    set_->Words[17] = 0;
    set_->StoreParaValue(beep.Address, &beep, "0");
    EXPECT_EQ(set_->GetParaValue(beep.Address, &beep), "0") << "a 0 is a value, not a missing one";
    set_->StoreParaValue(beep.Address, &beep, "");
    EXPECT_EQ(set_->GetParaValue(beep.Address, &beep), "1");

    CPara& pin = Para(12005); // Para_NUM_INPUT, IndexBit 0002
    set_->StoreParaValue(pin.Address, &pin, "2");
    EXPECT_EQ(set_->Words[11] & 0x0006, 0x0000) << "2 is no value of a one-bit field";
    set_->StoreParaValue(pin.Address, &pin, "1");
    EXPECT_EQ(Line("Para_NUM_INPUT"), "0000000000000010");

    CPara& serial = Para(11005); // Para_SNR, 32 bits over words 0 and 1
    set_->StoreParaValue(serial.Address, &serial, "991299999");
    EXPECT_EQ(static_cast<uint32_t>(set_->Words[0]), 991299999u);
    EXPECT_EQ(Line("Para_SNR"), "991299999");
    EXPECT_EQ(set_->GetParaValue(serial.Address, &serial), "991299999");

    CPara& offset = Para(18040); // SignedDez, table 0, 00FF
    set_->Table0Words[16] = 0;
    set_->StoreParaValue(offset.Address, &offset, "-5");
    EXPECT_EQ(set_->Table0Words[16], 0xFB);
    EXPECT_EQ(set_->GetParaValue(offset.Address, &offset), "-5");
    EXPECT_EQ(Line("Para_CalSekMGOffset1_1xy"), "251");

    EXPECT_THROW(set_->StoreParaValue(serial.Address, &serial, "zwei"), EConvertError);
}

TEST_F(ParaTest, UnreadWordsAreNeitherShownNorWrittenAsZero)
{
    set_->Words.assign(64, PARA_WORD_UNREAD);
    CPara& high = Para(11013);
    EXPECT_EQ(set_->Words[5], PARA_WORD_UNREAD);
    set_->StoreParaValue(high.Address, &high, "10");
    EXPECT_EQ(set_->Words[5], PARA_WORD_UNREAD);
}

TEST_F(ParaTest, PseudoValuesAndTheCurveInFocus)
{
    set_->SerialNumber = 7;
    struct Case {
        int id;
        const char* shown;
    };
    for (const Case& c : {Case {11000, "PQT720"}, Case {11002, "1.3.2"}, Case {11001, "1.3.2B"}}) {
        const CPara& p = Para(c.id);
        EXPECT_EQ(set_->GetParaValue(p.Address, const_cast<CPara*>(&p)), c.shown) << c.id;
    }

    set_->CalibrationSet = std::make_unique<CCalibrationSet>();
    auto* curve = new CCalibrationCurve(1);
    curve->Name = "Beton";
    curve->SecondaryValues = {0, 4095};
    set_->CalibrationSet->AddCurve(curve);
    set_->CalibrationSet->AddCurve(new CCalibrationCurve(2));

    // Para_STOFF offers the 1:1 output and the curves.
    set_->Words[9] = 1;
    CPara& stoff = Para(14006);
    EXPECT_EQ(stoff.Items.Count(), 3);
    EXPECT_EQ(stoff.Items[1], "Beton");
    EXPECT_EQ(Shown(stoff).substr(Shown(stoff).size() - 5), "Beton");
    set_->Words[9] = 5;
    std::string text;
    set_->HandleSpecialPara(2, &stoff, &text);
    EXPECT_EQ(text, "5");

    // The falling flag reverses the target values of the curve in focus once.
    set_->CurveInFocus = 1;
    CPara& falling = Para(13009);
    EXPECT_EQ(falling.OptionKind, ParaOptionsPairs);
    set_->HandleSpecialPara(4, &falling, nullptr, 1);
    EXPECT_EQ(curve->SecondaryValues, (std::vector<int> {4095, 0}));
    EXPECT_EQ(curve->CurveInfo & 1, 1);
    set_->HandleSpecialPara(4, &falling, nullptr, 1);
    EXPECT_EQ(curve->SecondaryValues, (std::vector<int> {4095, 0}));

    // Revision 0 curves are not edited through the header addresses.
    set_->CalibrationSet->Revision = 0;
    EXPECT_EQ(set_->GetParaValue(falling.Address, &falling), "");

    set_->CurveInFocus = 0;
    const CPara& unit = Para(13004);
    EXPECT_EQ(set_->GetParaValue(unit.Address, const_cast<CPara*>(&unit)), "[]");
}

TEST_F(ParaTest, CalibrationSetNameStaysAPlainName)
{
    CPara& name = Para(15002);
    set_->FilePath = Tmp / "device.mkp";
    set_->StoreParaValue(name.Address, &name, "sensor_12");
    EXPECT_EQ(set_->CalibrationSetName, "sensor_12");
    EXPECT_EQ(set_->CalibrationSetPath, Tmp / "sensor_12.hex");
    for (const char* bad : {"../sensor", "/tmp/x", "a\\b", ".."}) {
        set_->StoreParaValue(name.Address, &name, bad);
        EXPECT_EQ(set_->CalibrationSetName, "sensor_12") << bad;
    }
    EXPECT_EQ(Line("Para_CAL_SET_NAME"), "sensor_12");
}

TEST_F(ParaTest, KeysInEitherSpellingKeepTheirLine)
{
    set_->ParaLines.Add("PARA_Messzyklus(1-9)=4");
    set_->ParaLines.Add("Para_TEMP_OFFSET=1000");
    std::string value;
    ASSERT_TRUE(set_->FileValue("Para_Messzyklus(1-9)", value));
    EXPECT_EQ(value, "4");
    set_->SetFileValue("Para_Messzyklus(1-9)", "7");
    EXPECT_EQ(set_->ParaLines[set_->ParaLines.Count() - 2], "PARA_Messzyklus(1-9)=7");
    EXPECT_FALSE(set_->FileValue("Para_TEMP_OFF", value)) << "whole keys are compared";
}

// Values read from a simulated KLab: words of the parameter block and of
// table 0 are read when first shown, 32-bit values over two words.
class ParaDeviceValuesTest : public ParaTest {
protected:
    void SetUp() override
    {
        ParaTest::SetUp();
        ASSERT_TRUE(sim_.Ok());
        ::setenv("KELMO_COM_MAP", ("COM11=" + sim_.SlavePath()).c_str(), 1);
        devsim::SensorProfile profile;
        ASSERT_TRUE(devsim::FindSensorProfile("klab", profile));
        profile.block.serial = 991299999;
        devsim::InstallSensorProfile(sim_, 16, profile);
        sim_.Configure(16, [](devsim::SimDevice& d) {
            auto put = [&d](size_t address, uint16_t value) {
                d.sensor.memory[address] = static_cast<uint8_t>(value);
                d.sensor.memory[address + 1] = static_cast<uint8_t>(value >> 8);
            };
            put(0x0100 + 4, 0x3005);  // word 2: temperature offset
            put(0x0100 + 10, 0x0A01); // word 5: quantity index and bus id
            put(0x0300 + 16, 0x5678); // table 0 word 8: low half of port 1's serial
            put(0x0300 + 18, 0x0012); // table 0 word 9: its high half
        });
        ASSERT_TRUE(port_.Connect(11, ProtocolKindQEL2, 0, 57600));
        // Read as the page reads a device: its identity first, then the set.
        DeviceIdentity identity;
        identity.Type = "KLab";
        int error = 0;
        ASSERT_TRUE(AskDeviceIdentity(port_, identity, error)) << error;
        set_ = std::make_unique<CParaSet>(ParaSetSource::Device, identity.Identification, 3, nullptr, &port_);
        set_->SerialNumber = identity.SerialNumber;
    }
    void TearDown() override
    {
        port_.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
        ParaTest::TearDown();
    }
    devsim::DeviceSimulator sim_;
    CComPortQEL2 port_;
};

TEST_F(ParaDeviceValuesTest, WordsAreReadWhenShown)
{
    struct Case {
        int id;
        const char* value;
        const char* key;
        const char* line;
    };
    const Case cases[] = {
        {11005, "991299999", "Para_SNR", "991299999"}, // high half first
        {19098, "1201784", "Para_SNr1", "1201784"},    // low half first: 0x00125678
        {11013, "10", "Para_UNR", "A00"},              // a line merges the bits of its key's parameters
        {12002, "1", "Para_UNR", "A01"},
        {14000, "12293", "Para_TEMP_OFF", "12293"},
        {12000, "3", "Para_TEMP_OFFSET", "3000"},
    };
    for (const Case& c : cases) {
        CPara& p = Para(c.id);
        EXPECT_EQ(set_->GetParaValue(p.Address, &p), c.value) << c.id;
        EXPECT_EQ(Line(c.key), c.line) << c.id;
    }
    const size_t lines = static_cast<size_t>(set_->ParaLines.Count());
    CPara& stop = Para(13410); // the stop frequency has no key
    EXPECT_EQ(static_cast<size_t>(set_->ParaLines.Count()), lines);
    EXPECT_TRUE(stop.Name.empty());
}

// A parameter file shown parameter by parameter, in either language, is
// saved byte for byte as it was read.
TEST_F(ParaTest, ParameterFileReadsBackByteForByteInEitherLanguage)
{
    const std::string golden = ReadTestFile(std::string(KELMO_PARA_GOLDEN_DIR) + "/klab.mkp");
    const int ids[] = {11005, 11013, 12002, 12000, 14000, 12005, 12004, 14102, 14006, 18040, 19020, 15002, 19098};
    for (int language : {CTexts::German, CTexts::English}) {
        Optionen->Texts.Language = language;
        const std::string path = Tmp / "klab.mkp";
        WriteTestFile(path, golden);
        // The set builds no tree of its own: only the parameters below are shown.
        QTreeWidgetItem root;
        CParaSet set(ParaSetSource::ParameterFile, path, 3, nullptr, nullptr);
        std::vector<std::unique_ptr<CPara>> shown;
        for (int id : ids)
            shown.push_back(std::make_unique<CPara>(Optionen->GetText(id), &set, new QTreeWidgetItem(&root)));
        EXPECT_EQ(set.GetParaValue(shown[0]->Address, shown[0].get()), "991299999");
        EXPECT_EQ(set.GetParaValue(shown[1]->Address, shown[1].get()), "10");
        EXPECT_EQ(set.GetParaValue(shown[9]->Address, shown[9].get()), "-5");
        EXPECT_EQ(set.GetParaValue(shown[10]->Address, shown[10].get()), "4");
        // The default of a field whose key the file lacks fills that field only.
        const CPara& x2 = *NodePara(shown[9]->Node->child(0));
        EXPECT_EQ(x2.Name, "Para_CalSekMGOffset1_2xy");
        EXPECT_EQ(set.GetParaValue(x2.Address, const_cast<CPara*>(&x2)), "51");
        EXPECT_EQ(set.Table0Words[17], 51 << 8);
        ASSERT_TRUE(set.ParaLines.SaveToFile(path));
        EXPECT_EQ(ReadTestFile(path), golden) << language;
    }
}

// A parameter file never holds the stop frequency (it has no key): it shows
// its default, 3000 in the lower band's entry and 40000 in the one of both
// bands, whether or not the file reaches its word. A file value whose word
// lies beyond the word cache (a short file) is shown from the file.
TEST_F(ParaTest, StopFrequencyDefaultsAndFileValuesBeyondTheCache)
{
    std::string longFile = "PQT720 1.3.2 2.1 1.3.2\r\nPara_TEMP_KR=150\r\n";
    for (int i = 0; i < 30; ++i)
        longFile += "Para_UNUSED" + std::to_string(i) + "=0\r\n";
    const std::string path = Tmp / "short.mkp";
    for (const std::string& text : {std::string("PQT720 1.3.2 2.1 1.3.2\r\nPara_TEMP_KR=150\r\n"), longFile}) {
        // The two stop-frequency entries share their word: one set each.
        for (const auto& [id, shown] : {std::pair<int, const char*> {13410, "3000"}, {13464, "40000"}, {14001, "150"}}) {
            WriteTestFile(path, text);
            QTreeWidgetItem root;
            CParaSet set(ParaSetSource::ParameterFile, path, 3, nullptr, nullptr);
            SCOPED_TRACE(set.Words.size());
            set.CurveInFocus = 0;
            CPara p(Optionen->GetText(id), &set, new QTreeWidgetItem(&root));
            EXPECT_EQ(set.GetParaValue(p.Address, &p), shown) << id;
        }
    }
}

// The value editor bound to parameters.
TEST_F(ParaTest, EditorsOfParameters)
{
    QWidget page;
    set_->CurveInFocus = 0;
    CPara& temperature = Para(13008); // range 0 to 700
    temperature.Editor.reset(CInputValue::CreateForPara(&page, 0, 0, 120, temperature));
    EXPECT_EQ(temperature.Editor->Max, 700);
    EXPECT_EQ(temperature.Editor->Min, 0);
    EXPECT_TRUE(temperature.Editor->Combo->isEnabled());

    CPara& direction = Para(13009); // rising / falling
    direction.Editor.reset(CInputValue::CreateForPara(&page, 0, 40, 120, direction));
    direction.Editor->Combo->setCurrentIndex(1);
    int value = -1;
    EXPECT_TRUE(direction.Editor->GetInt(value));
    EXPECT_EQ(value, 1);

    set_->UserLevel = 1;
    CPara& serial = Para(11005); // Master
    serial.Editor.reset(CInputValue::CreateForPara(&page, 0, 80, 120, serial));
    EXPECT_FALSE(serial.Editor->Combo->isEnabled());
}

} // namespace
