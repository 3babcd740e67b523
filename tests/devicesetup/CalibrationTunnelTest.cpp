// A calibration set filled by the import's tunnel read of the sensing head
// behind a framed handheld, then kept as a ".hex" file.
#include "devicesetup/CalibrationSet.h"
#include "tests/device/ImportTestSupport.h"
#include "tests/device/PortTestClock.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "tools/StockDevices.h"

#include <gtest/gtest.h>

namespace {

class CalibrationTunnelTest : public ImportDeviceTest {};

TEST_F(CalibrationTunnelTest, SensingHeadFillsTheSet)
{
    devsim::FramedHandheld handheld(sim);
    handheld.SetSensingHead(devsim::StockSensingHead());
    ASSERT_TRUE(Connect(57600));
    // Stands still: only a request left unanswered times out.
    PortTestClock clock;
    clock.TimeOutAfterEachFrame(port);
    CTerminalConverter converter(&port, nullptr, ConverterFramedHandheld, nullptr, 0, 0);

    CCalibrationSet set;
    ASSERT_TRUE(converter.ReadSensorCalibration(&set));
    EXPECT_EQ(set.State, 1);
    EXPECT_EQ(set.Name, "Sensor_74565");
    EXPECT_EQ(set.SerialNumber, 74565u);
    EXPECT_EQ(set.Revision, 3);
    EXPECT_EQ(set.BaseAddress, 0x0400);
    ASSERT_EQ(set.CurveCount, 2u);
    EXPECT_EQ(set.Curves[0], "Beton");
    EXPECT_EQ(set.Curve(1)->Number, 2);
    EXPECT_EQ(set.Curve(1)->SecondaryValues, (std::vector<int> {0, 290, 640}));
    EXPECT_EQ(set.Offsets.size(), 3u);

    TStringList lines;
    set.WriteToLines(lines, set.BaseAddress);
    CCalibrationSet back;
    ASSERT_TRUE(back.ReadFromLines(lines, false, nullptr));
    ASSERT_EQ(back.CurveCount, 2u);
    for (int k = 0; k < 2; ++k)
        ExpectSameCurve(*back.Curve(k), *set.Curve(k));
}

} // namespace
