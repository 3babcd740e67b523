#pragma once
// What the recording tests share: a recording page that keeps what it was
// told, and the main port against a bus of simulated sensors behind a COM
// name, on the port tests' clock.
#include "device/ComPortQEL2.h"
#include "platform/DialogScript.h"
#include "recording/Acquisition.h"
#include "recording/MonitorPart.h"
#include "tests/device/PortTestClock.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace recordingtest {

// The port tests' clock that also runs a step of the test whenever the
// window thread sleeps on it: the recording's waits (the trigger period, the
// pause) sleep between two device requests, so a step never lands inside a
// transaction, and no wall time has to pass for it.
class SteppingClock : public PortTestClock {
public:
    void SleepMs(uint32_t ms) override
    {
        PortTestClock::SleepMs(ms);
        if (!Step || stepping_ || QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        stepping_ = true;
        Step();
        stepping_ = false;
    }
    std::function<void()> Step;

private:
    bool stepping_ = false;
};

class FakeHost : public CRecordingHost {
public:
    void ClearSensorStatus() override
    {
        Status.clear();
        ++Clears;
    }
    void SetSensorStatus(int column, int row, const std::string& text) override { Status[{row, column}] = text; }
    void MemoLine(const std::string& text) override { Memo.push_back(text); }
    void Message(const std::string& text) override { Messages.push_back(text); }
    std::string DateTimeText() override { return "<now>"; }
    void ProcessMessages() override
    {
        ++Processed;
        if (OnProcess)
            OnProcess();
        QCoreApplication::processEvents();
    }
    std::string Cell(int column, int row) const
    {
        auto it = Status.find({row, column});
        return it == Status.end() ? std::string() : it->second;
    }

    std::map<std::pair<int, int>, std::string> Status; // (row, column)
    std::vector<std::string> Memo;
    std::vector<std::string> Messages;
    int Clears = 0;
    int Processed = 0;
    std::function<void()> OnProcess;
};

// The requests the simulator got with this command byte (polls count as 0x80).
inline std::vector<devsim::Frame> RequestsOf(const devsim::DeviceSimulator& sim, uint8_t command)
{
    std::vector<devsim::Frame> found;
    for (const devsim::Frame& frame : sim.Requests())
        if (!frame.payload.empty() && frame.payload[0] == command)
            found.push_back(frame);
    return found;
}

class SensorBus : public ::testing::Test {
protected:
    static constexpr int Com = 9;

    void SetUp() override
    {
        ASSERT_TRUE(sim.Ok());
        sim.RemoveDevice(16);
        const std::string map = "COM" + std::to_string(Com) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
        ASSERT_TRUE(port.Connect(Com, ProtocolKindQEL2, 0, 57600)) << port.ConnectErrorText();
    }
    void TearDown() override
    {
        port.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
        EXPECT_TRUE(dialogs.Problems().empty());
    }
    // The requests the bus got with this command byte (polls count as 0x80).
    std::vector<devsim::Frame> RequestsOf(uint8_t command) const { return recordingtest::RequestsOf(sim, command); }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
};

// The main port opened on the simulator behind a COM name, and closed again.
inline void ConnectSimulatedPort(devsim::DeviceSimulator& sim, CComPortQEL2& port, int com = 9)
{
    ASSERT_TRUE(sim.Ok());
    const std::string map = "COM" + std::to_string(com) + "=" + sim.SlavePath();
    ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    ASSERT_TRUE(port.Connect(com, ProtocolKindQEL2, 0, 57600)) << port.ConnectErrorText();
}

// Picks, for PortTestClock::TimeOutUnanswered, the polls of the sensors
// first to last that follow a measurement broadcast ('@'): the polls a
// silent sensor leaves unanswered. Polls after other broadcasts (the serial
// numbers of the initialisation) are answered and move no clock.
inline std::function<bool(size_t, const devsim::Frame&)> MeasurementPolls(uint8_t first, uint8_t last)
{
    auto measuring = std::make_shared<bool>(false);
    return [measuring, first, last](size_t, const devsim::Frame& frame) {
        if (frame.dest == 0xFF && !frame.payload.empty())
            *measuring = frame.payload[0] == '@';
        return *measuring && frame.dest >= first && frame.dest <= last && frame.payload == devsim::Bytes {0x80};
    };
}

inline void DisconnectSimulatedPort(CComPortQEL2& port)
{
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

// A recording part's view of the main window: the mode it sets and reads,
// the memo lines, the open field (none) and the report menus opened.
struct ShellRecord : CModeHost, CMonitorHost {
    int mode = 0;
    std::vector<std::string> memo;
    const CMessfeld* field = nullptr;
    int reportMenus = 0;

    int WindowMode() const override { return mode; }
    void EnterMode(int m) override { mode = m; }
    void Vuz(const std::string& line) override { memo.push_back(line); }
    const CMessfeld* CurrentField() const override { return field; }
    void OfferForReport(QWidget*, QPoint) override { ++reportMenus; }

    // What a test watches of the views (empty: nothing).
    std::function<void(int)> onDraw;
    std::function<void(bool)> onViewMenus;
    std::function<CMessfeldTable*(CMessfeld*)> newTable;
    void DrawLiveFieldImage(int code) override
    {
        if (onDraw)
            onDraw(code);
    }
    void EnableViewMenus(bool enabled) override
    {
        if (onViewMenus)
            onViewMenus(enabled);
    }
    CMessfeldTable* NewTableView(CMessfeld* field) override { return newTable ? newTable(field) : nullptr; }
    // How often the project tree was told of a save.
    int treeUpdates = 0;
    void UpdateProjectTreeNode() override { ++treeUpdates; }
};

} // namespace recordingtest
