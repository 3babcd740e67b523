// Values the user takes into a set from a parameter file or the curve
// generator: a file value that is no number of its parameter is named and
// its parameter's default taken, only the identification line refuses a
// file; a generated curve's reference values are whole numbers before the
// divisor gives them their places, on the line as in the set.
#include "platform/QuotedPiece.h"
#include "tests/devicesetup/DeviceSetupPageFixture.h"

#include "data/Messfeld.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "platform/ChartSeries.h"
#include "tests/support/LocaleGuard.h"

#include <cmath>

namespace {

// Parameter files opened and saved as the user does.
class DeviceSetupFileValuesTest : public DeviceSetupWriteTest {
protected:
    // ">> -> Parameterdatei (.mkp)" and the file chosen: the set shown.
    CParaSet* OpenByMenu(const std::string& file)
    {
        dialogs_.Clear();
        dialogs_.AnswerFile(file);
        ChooseFileDestination();
        return part_->CurrentParaSet;
    }
    // "in Datei schreiben" clicked beside the set's node: the file saved.
    TStringList SaveByClick(CParaSet& set)
    {
        TStringList saved;
        const std::unique_ptr<QWidget> window = SheetsInOneWindow();
        UserClicksNode(set.RootNode);
        EXPECT_TRUE(part_->DeviceSetupButton_Write2File->isEnabled());
        UserClick(part_->DeviceSetupButton_Write2File);
        EXPECT_TRUE(saved.LoadFromFile(set.FilePath));
        return saved;
    }
};
using DeviceSetupCurveValuesTest = DeviceSetupWriteTest;

// A KLab's parameter file whose serial-number line holds no 32-bit number,
// opened with ">> -> Parameterdatei (.mkp)": the set opens with serial
// number 0, its node shows 0, a message names the file, the line and the
// key, and the set saves what it shows. A file whose identification does
// not read is refused naming its first line.
TEST_F(DeviceSetupFileValuesTest, AValueThatIsNoNumberIsNamedAndTakesItsDefault)
{
    for (const char* serial : {"abc", "4294967296", "0x7fffffffffffffff"}) {
        SCOPED_TRACE(serial);
        const std::string file = Tmp / (std::string("klab_") + std::to_string(std::strlen(serial)) + ".mkp");
        WriteTestFile(file, "KLab 1.4.1 2.1 1.4.1U\r\nPara_SNR=" + std::string(serial) + "\r\nPara_TEMP_KR=100\r\n");
        CParaSet* set = OpenByMenu(file);
        ASSERT_NE(set, nullptr) << (dialogs_.Asked().empty() ? std::string() : dialogs_.Last().Text);
        ASSERT_EQ(set->FilePath, file);
        EXPECT_EQ(set->SerialNumber, 0u);
        CPara* serialPara = set->FindParaByAddress(0, set->IdentificationNode);
        ASSERT_NE(serialPara, nullptr);
        EXPECT_EQ(GetNodeText(serialPara->Node), serialPara->GetCaption() + "0");
        ASSERT_FALSE(dialogs_.Asked().empty());
        EXPECT_EQ(dialogs_.Last().Text,
                  Optionen->GetText(6260) + "\r\n" + file + "\r\n2: Para_SNR=" + std::string(serial));
        // Saved, the file holds what the set shows.
        const TStringList saved = SaveByClick(*set);
        EXPECT_EQ(GetKeyValue("Para_SNR", saved), "0");
        EXPECT_EQ(GetKeyValue("Para_TEMP_KR", saved), "100");
    }

    // A number, and a negative one (its two's complement), are taken.
    for (const auto& [text, number] : {std::pair {"991299999", 991299999u}, std::pair {"-1", 4294967295u}}) {
        const std::string file = Tmp / (std::string("number") + std::to_string(std::strlen(text)) + ".mkp");
        WriteTestFile(file, "KLab 1.4.1 2.1 1.4.1U\r\nPara_SNR=" + std::string(text) + "\r\n");
        ASSERT_NE(OpenByMenu(file), nullptr);
        EXPECT_EQ(part_->CurrentParaSet->SerialNumber, number);
        for (const DialogRecord& asked : dialogs_.Asked())
            EXPECT_NE(asked.Kind, DialogKind::Message) << asked.Text;
    }

    // Only the identification refuses the file, naming its first line.
    const std::string garbled = Tmp / "garbled_klab.mkp";
    WriteTestFile(garbled, "KLab 1.4.1 x.1 1.4.1U\r\nPara_SNR=abc\r\n");
    dialogs_.Clear();
    dialogs_.AnswerFile(garbled);
    CParaSet* before = part_->CurrentParaSet;
    ChooseFileDestination();
    EXPECT_EQ(part_->CurrentParaSet, before);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6252) + garbled + "\r\nKLab 1.4.1 x.1 1.4.1U");
}

// Values of a parameter file that are no values of their parameter's kind,
// opened with ">> -> Parameterdatei (.mkp)": bits that are no string of '0'
// and '1' and a calibration set's name that is no plain file name are named
// with their lines, as numbers are, and take their defaults; "in Datei
// schreiben" then stores the default, not what was read out of the text.
TEST_F(DeviceSetupFileValuesTest, AValueNotOfItsParametersKindIsNamedAndTakesItsDefault)
{
    const struct {
        std::string line;
        const char* key;
        const char* saved; // the key's line after the save; null: the set's default name
    } cases[] = {
        {"Para_NUM_INPUT=1e10", "Para_NUM_INPUT", "0000000000000000"},
        {"Para_NUM_INPUT=2", "Para_NUM_INPUT", "0000000000000000"},
        {"Para_NUM_INPUT=?1", "Para_NUM_INPUT", "0000000000000000"},
        {"Para_CAL_SET_NAME=../elsewhere", "Para_CAL_SET_NAME", nullptr},
        // A line of megabytes is named by a piece of it.
        {"Para_NUM_INPUT=" + std::string(3 << 20, '2'), "Para_NUM_INPUT", "0000000000000000"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QuotedPiece(c.line));
        const std::string file = Tmp / ("pqt_" + std::to_string(++n) + ".mkp");
        WriteTestFile(file, "PQT720 1.2.4 2.1 1.2.4\r\n" + c.line + "\r\nPara_TEMP_KR=100\r\n");
        CParaSet* set = OpenByMenu(file);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->FilePath, file);
        ASSERT_FALSE(dialogs_.Asked().empty());
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6260) + "\r\n" + file + "\r\n2: " + QuotedPiece(c.line));
        const TStringList saved = SaveByClick(*set);
        if (!c.saved) {
            EXPECT_EQ(set->CalibrationSetName, "???_0");
        }
        EXPECT_EQ(GetKeyValue(c.key, saved), c.saved ? std::string(c.saved) : set->CalibrationSetName);
        EXPECT_EQ(GetKeyValue("Para_TEMP_KR", saved), "100");
    }
    // A string of '0' and '1' is taken as it stands.
    const std::string file = Tmp / "pqt_bits.mkp";
    WriteTestFile(file, "PQT720 1.2.4 2.1 1.2.4\r\nPara_NUM_INPUT=0000000000000101\r\n");
    ASSERT_NE(OpenByMenu(file), nullptr);
    for (const DialogRecord& asked : dialogs_.Asked())
        EXPECT_NE(asked.Kind, DialogKind::Message) << asked.Text;
    EXPECT_EQ(GetKeyValue("Para_NUM_INPUT", part_->CurrentParaSet->ParaLines), "0000000000000101");
}

// Probes at moisture 5, 10 and 20 with divisor 10 build a curve whose
// reference values are not whole; "Kalibrierkurve übernehmen" and "ins
// Gerät schreiben" put each reference rounded to a whole number and then
// times 10 into the sensor, which reads back as the set holds it.
TEST_F(DeviceSetupCurveValuesTest, AGeneratedCurvesReferencesAreRoundedBeforeTheDivisor)
{
    LocaleGuard guard(FormatSettings::German());
    CParaSet& set = ConnectSensorWithProbe();
    ASSERT_NE(set.CalibrationSet, nullptr);
    const int curves = set.CalibrationSet->Curves.Count();
    const std::unique_ptr<QWidget> window = SheetsInOneWindow();
    CCurveGeneratorPage& page = MeasureProbes(set, "25", 2600, 3500, {5.0, 10.0, 20.0});
    // At a fixed frequency near the wettest probe's dip the FI follows the
    // moisture along a bend: the curve gets smoothing points between them.
    page.NewCurve_FixFreqMethode->setChecked(true);
    const std::vector<int>& grid = set.ProbeSet->YRuler;
    const auto near = std::min_element(grid.begin(), grid.end(),
                                       [](int a, int b) { return std::abs(a - 2800) < std::abs(b - 2800); });
    page.NewCurve_FrequenceTrackBar->SetPosition(static_cast<int>(near - grid.begin()));
    page.NewCurve_Name->setEditText("Lehm");
    page.refresh_NewCurveControls(page.NewCurve_Name);
    ASSERT_TRUE(page.NewCalibCurve->Active());
    std::vector<int> expected;
    bool fractions = false;
    for (int i = 0; i < page.NewCalibCurve->Count(); ++i) {
        const double x = page.NewCalibCurve->XValue(i);
        fractions = fractions || std::fabs(x - std::round(x)) > 0.05;
        const int target = static_cast<int>(std::trunc(x + 0.5)) * 10;
        if (target != 0 && target != 4095)
            expected.push_back(target);
    }
    ASSERT_TRUE(fractions) << "the curve's references are not all whole: " << ::testing::PrintToString(expected);
    ASSERT_TRUE(page.NewCurve_AddToCalibSet->isEnabled());
    UserClick(page.NewCurve_AddToCalibSet);
    ASSERT_EQ(set.CalibrationSet->Curves.Count(), curves + 1);
    const CCalibrationCurve& added = *set.CalibrationSet->Curve(curves);

    // The write buttons show beside the device's node, not the generator.
    UseAccessCode(std::to_string(devsim::SensorModel::BuiltInAccessCode));
    UserClicksNode(set.RootNode);
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isVisible());
    ASSERT_TRUE(part_->DEviceSetupButton_Write2Device->isEnabled());
    UserClick(part_->DEviceSetupButton_Write2Device);
    ASSERT_FALSE(set.Modified) << Memo();
    CCalibrationCurve read(curves + 1);
    int error = 0;
    ASSERT_TRUE(port_.ReadCalibrationCurve(read, error));
    ExpectSameCurve(read, added);
    ASSERT_GE(read.SecondaryValues.size(), 2u);
    std::vector<int> inner(read.SecondaryValues.begin() + 1, read.SecondaryValues.end() - 1);
    if (read.CurveInfo == 1)
        std::reverse(inner.begin(), inner.end());
    EXPECT_EQ(inner, expected);
}

} // namespace
