#pragma once
// The device port against a simulated bus sensor (id 16) behind a COM name,
// on the test clock: it stands still, so no answer ever times out, until a
// test lets the requests the sensor leaves unanswered time out at once.
#include "device/ComPortQEL2.h"
#include "modules/DebugTools.h"
#include "platform/Clock.h"
#include "tests/device/PortTestClock.h"
#include "platform/DialogScript.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace sensortest {

using devsim::Bytes;
using devsim::Reaction;
using devsim::SensorModel;

// The lines of the debug vuz window, joined.
inline std::string VuzText()
{
    std::string text;
    if (TDebug_Screen* screen = DebugScreen()) {
        for (int i = 0; i < screen->LineCount(); ++i)
            text += screen->Line(i) + "\n";
    }
    return text;
}

inline void ClearVuz()
{
    if (TDebug_Screen* screen = DebugScreen())
        screen->Button_loeschenClick();
}

class SensorPort : public ::testing::Test {
protected:
    static constexpr int Com = 9;

    void SetUp() override
    {
        ASSERT_TRUE(sim.Ok());
        sim.Configure(16, [](devsim::SimDevice& device) { device.MakeSensor(); });
        const std::string map = "COM" + std::to_string(Com) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
        ASSERT_TRUE(port.Connect(Com, ProtocolKindQEL2, 0, 57600)) << port.ConnectErrorText();
        writtenAtConnect = CComPort::BytesWrittenToLine();
        ClearVuz();
    }
    void TearDown() override
    {
        port.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
        EXPECT_TRUE(dialogs.Problems().empty());
    }

    // Runs f on the sensor's model under the simulator's lock.
    void Sensor(const std::function<void(SensorModel&)>& f)
    {
        sim.Configure(16, [&](devsim::SimDevice& device) { f(device.sensor); });
    }
    SensorModel SensorState()
    {
        SensorModel copy;
        Sensor([&](SensorModel& s) { copy = s; });
        return copy;
    }
    // Payload of the last request the sensor got.
    Bytes LastRequest() const
    {
        const auto requests = sim.Requests();
        return requests.empty() ? Bytes() : requests.back().payload;
    }
    // Whether the port has written nothing to the line since it was
    // connected, so that no request is on its way, and the sensor got none.
    bool NothingSent() const
    {
        return CComPort::BytesWrittenToLine() == writtenAtConnect && sim.RequestCount() == 0;
    }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
    uint64_t writtenAtConnect = 0;
};

} // namespace sensortest
