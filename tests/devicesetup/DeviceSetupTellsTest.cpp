// What device setup tells the user where the way they would take does not
// lead where it seems: a parameter file's calibrations that do not read, a
// closed port under a device's set, a search that finds no range.
#include "devicesetup/CalibrationSet.h"
#include "platform/SystemReason.h"
#include "tests/devicesetup/DeviceSetupPageFixture.h"

#include <fstream>
#include <sstream>

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A calibration-set file beside a parameter file that does not read whole:
// the set opens without its calibrations, the page names the file and why,
// and the file stays as it was.
TEST_F(DeviceSetupPageTest, ACalibrationFileThatDoesNotReadIsNamedWithItsCause)
{
    CCalibrationSet calibration;
    calibration.AddCurve(DistinctCurve(1, "%", 3));
    calibration.AddCurve(DistinctCurve(2, "%", 3));
    TStringList hex;
    ASSERT_TRUE(calibration.WriteToLines(hex, 0x0400));
    const std::string whole = hex.Text();
    std::string badDigit = whole;
    const size_t record = badDigit.rfind(':');
    ASSERT_NE(record, std::string::npos);
    badDigit[record + 2] = 'g';
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"one bad digit", badDigit},
        {"cut short", whole.substr(0, whole.size() - 70)},
    };
    const std::string mkp = Tmp / "sensor.mkp";
    const std::string hexPath = Tmp / "sensor.hex";
    WriteTestFile(mkp, "HQT720 1.4.0 2.1 1.4.0\r\nPara_CAL_SET_NAME=sensor\r\nPara_CAL_SET_COUNT=2\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTestFile(hexPath, c.content);
        mode_ = 0;
        Optionen->LastConnectedDevice.clear();
        part_->ResetDeviceSetupPage();
        dialogs_.Clear();
        dialogs_.AnswerFile(mkp);
        ChooseFileDestination();
        CParaSet* set = part_->CurrentParaSet;
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->CalibrationNode, nullptr);
        EXPECT_EQ(set->CalibrationSet, nullptr);
        const std::string damaged = InterfaceText("besch\xE4" "digt", "damaged");
        bool told = false;
        for (const DialogRecord& asked : dialogs_.Asked())
            told = told || (asked.Kind == DialogKind::Message && asked.Text.find(hexPath) != std::string::npos
                            && asked.Text.find(damaged) != std::string::npos);
        EXPECT_TRUE(told) << "the file and the cause are named";
        EXPECT_NE(Memo().find(hexPath), std::string::npos) << Memo();
        EXPECT_EQ(FileText(hexPath), c.content) << "the file stays as it is";
    }
}

// "Probe hinzufügen" with the sweep range searched on a device whose sweeps
// bring no answer: no probe set is made, and the user hears why.
TEST_F(DeviceSetupWriteTest, AProbeSetWhoseRangeSearchFailsSaysWhy)
{
    CParaSet& set = Connect("pqt720", [](devsim::SimDevice& d) { d.unansweredRequests = {{'W'}}; });
    Click(set.CalibrationNode);
    CCurveGeneratorPage& page = *part_->CurveGenerator;
    for (QWidget* shown : {page.window(), page.ProbeSet_CreateProbe->window()}) {
        shown->resize(1200, 900);
        shown->show();
    }
    page.NewCurve_From->setText("0");
    page.NewCurve_To->setText("20");
    page.NewCurve_Divisor->setCurrentIndex(0);
    page.refresh_NewCurveControls(nullptr);
    ASSERT_TRUE(page.ProbeSet_CreateProbe->isEnabled());
    auto chooseFirst = [](TControlBox& box) {
        box.AuswahlInput->setCurrentIndex(0);
        box.Button_Middle->click();
    };
    answers_ = {{5976, [](TControlBox& box) { box.Button_Middle->click(); }}, {5912, chooseFirst}, {6000, chooseFirst},
                {5989, [](TControlBox& box) {
                     box.CheckBoxes[3]->setChecked(true);
                     box.Button_Middle->click();
                 }}};
    dialogs_.Clear();
    UserClick(page.ProbeSet_CreateProbe);
    EXPECT_TRUE(answers_.empty());
    EXPECT_EQ(set.ProbeSet, nullptr);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_NE(dialogs_.Last().Text.find(InterfaceText("Wobbelbereich", "sweep range")), std::string::npos)
        << dialogs_.Last().Text;
}

} // namespace
