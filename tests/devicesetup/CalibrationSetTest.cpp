// Calibration sets and curves: the defaults of new ones, ownership of the
// curves, and a curve filled from a simulated sensor.
#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationSet.h"
#include "platform/DialogScript.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Pins down the starting values of curves and sets, shows that a set destroys the curves given to
// it, and fills a curve over a simulated serial connection. The defaults matter beyond this test,
// because block sizes and written files follow from them. In the sensor test the set owns the
// curve while the port writes into it through a reference.
TEST(CalibrationCurve, NewCurveDefaults)
{
    const CCalibrationCurve curve(10);
    EXPECT_EQ(curve.Number, 10);
    EXPECT_EQ(curve.Name, "namenlos_10");
    EXPECT_EQ(curve.Unit, "");
    EXPECT_EQ(curve.MeasuringMode, 0);
    EXPECT_EQ(curve.Divisor, 1);
    EXPECT_EQ(curve.TempSetPoint, 400);
    EXPECT_EQ(curve.DacStart, 0);
    EXPECT_EQ(curve.DacRange, 4000);
    EXPECT_EQ(curve.Frequency, 3500);
    EXPECT_EQ(curve.PointCount, 2);
    EXPECT_EQ(curve.PrimaryValues, (std::vector<int> {0, 4095}));
    EXPECT_EQ(curve.SecondaryValues, (std::vector<int> {0, 4095}));
}

// A curve that counts its destruction.
class CountedCurve : public CCalibrationCurve {
public:
    // The counter is held by reference and changed in the destructor, so it must outlive the
    // curve; the test declares it outside the set's scope.
    CountedCurve(int number, int& destroyed) : CCalibrationCurve(number), destroyed_(destroyed) {}
    ~CountedCurve() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(CalibrationSet, NewSetDefaultsAndOwnsItsCurves)
{
    int destroyed = 0;
    {
        CCalibrationSet set;
        EXPECT_EQ(set.State, 0);
        EXPECT_EQ(set.BaseAddress, 0xFFFF);
        EXPECT_EQ(set.Name, " ");
        EXPECT_EQ(set.SerialNumber, 0u);
        EXPECT_EQ(set.Revision, 1);
        EXPECT_EQ(set.CurveCount, 0u);
        set.AddCurve(new CountedCurve(1, destroyed));
        set.AddCurve(new CountedCurve(2, destroyed));
        EXPECT_EQ(set.CurveCount, 2u);
        EXPECT_EQ(set.Curves[1], "namenlos_2");
        EXPECT_EQ(set.Curve(1)->Number, 2);
        // An index just past the last curve gives null and no exception.
        EXPECT_EQ(set.Curve(2), nullptr);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(CalibrationSet, CurveReadFromASensor)
{
    devsim::DeviceSimulator sim;
    ASSERT_TRUE(sim.Ok());
    sim.Configure(16, [](devsim::SimDevice& d) {
        d.MakeSensor();
        devsim::SimCurve curve;
        curve.name = "Putz";
        curve.unit = "M-%";
        curve.parameters[1] = 3300;
        curve.points = {{200, 0}, {3000, 800}, {3900, 1200}};
        d.sensor.curves = {curve};
    });
    ::setenv("KELMO_COM_MAP", ("COM11=" + sim.SlavePath()).c_str(), 1);
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
    // COM11 is mapped to the simulator's path through the environment, which has to be set before
    // this call.
    ASSERT_TRUE(port.Connect(11, ProtocolKindQEL2, 0, 57600));

    CCalibrationSet set;
    set.AddCurve(new CCalibrationCurve(1));
    // Starts at -1 so that the 0 expected below proves the read has set it.
    int error = -1;
    EXPECT_TRUE(port.ReadCalibrationCurve(*set.Curve(0), error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(set.Curve(0)->Name, "Putz");
    EXPECT_EQ(set.Curve(0)->Frequency, 3300);
    EXPECT_EQ(set.Curve(0)->PointCount, 3);
    // These are the second numbers of the simulated points; three of them replace the two default
    // values.
    EXPECT_EQ(set.Curve(0)->SecondaryValues, (std::vector<int> {0, 800, 1200}));
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

} // namespace
