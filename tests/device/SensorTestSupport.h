#pragma once
// The device port against a simulated bus sensor (id 16) behind a COM name,
// and a clock that steps on by itself, so that time-outs pass in a moment.
#include "device/ComPortQEL2.h"
#include "modules/DebugTools.h"
#include "platform/Clock.h"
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

// Milliseconds pass StepMs at every tick of a 1 ms timer of the window
// thread, so a 3000 ms time-out takes some 30 ms.
class SteppingClock : public ClockSource {
public:
    static constexpr uint64_t StepMs = 100;
    SteppingClock()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { now_ += StepMs; });
        timer_.start();
        SetClockSource(this);
    }
    ~SteppingClock() override { SetClockSource(nullptr); }
    uint64_t TickMs() override { return now_; }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5u))); }
    double LocalNow() override { return 45000.5; }

private:
    uint64_t now_ = 1000;
    QTimer timer_;
};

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
    // Whether no request arrives within a short while.
    bool NothingSent(size_t before) const { return !sim.WaitForRequests(before + 1, 150); }

    devsim::DeviceSimulator sim;
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
};

} // namespace sensortest
