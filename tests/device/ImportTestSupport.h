#pragma once
// Fixtures of the import tests: the settings object (texts, quantities,
// materials, editor and company, the terminal buffer path in a temporary
// folder), and a simulated device behind a COM name with the main port.
#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "platform/Clock.h"
#include "tests/app/SettingsTestSupport.h"
#include "tools/DeviceSimulator.h"
#include "tools/HandheldProfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

// The value of a cell without a reading.
inline constexpr double NV = MF_NO_VALUE;

// A clock that moves 100 ms at every look, so that an import looks at the
// window messages at every chance it has.
class SteppingClock : public ManualClock {
public:
    uint64_t TickMs() override
    {
        Advance(100);
        return ManualClock::TickMs();
    }
};

class ImportSettingsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WriteNormalIni("default_user_name=Ina Editor\r\ndefault_company_name=Kelmo Lab\r\n");
        settings_ = Construct();
        ASSERT_TRUE(settings_->Ready);
        Optionen = settings_.get();
        Optionen->TerminalBuffer = Tmp / "TerminalBuffer.qel";
    }
    void TearDown() override
    {
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }

    std::string T(int id) const { return Optionen->GetText(id); }
    std::string Q(int quantity, int field) const { return Optionen->GetQuantityText(quantity, field); }

    // The result list written as the terminal buffer file and read back.
    std::unique_ptr<CQelDatei> SaveAndReload(CTerminalConverter& converter)
    {
        const std::string path = Optionen->TerminalBuffer;
        EXPECT_TRUE(converter.SaveToFile(path));
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, error));
        EXPECT_TRUE(file) << error;
        return file;
    }

private:
    std::unique_ptr<COptionen> settings_;
};

// Picks, for PortTestClock::TimeOutUnanswered, the data-set commands to the
// framed handheld at id that come after its first `answered` ones: those a
// handheld told to AnswerOnly(answered) leaves unanswered. The commands are
// counted from the frames, in order, and never from the handheld's own
// count: that moves only once the simulator serves a frame, which it has
// recorded before, so a look in between would take the first command left
// unanswered for an answered one and the clock would never move.
inline std::function<bool(size_t, const devsim::Frame&)> DataSetCommandsAfter(int answered, uint8_t id = 1)
{
    return [answered, id, seen = 0](size_t, const devsim::Frame& frame) mutable {
        if (frame.dest != id || frame.payload.empty() || !devsim::FramedHandheld::IsDataSetCommand(frame.payload[0]))
            return false;
        return ++seen > answered;
    };
}

// A simulated device on COM7 and the main port.
class ImportDeviceTest : public ImportSettingsTest {
protected:
    static constexpr int kCom = 7;

    void SetUp() override
    {
        ImportSettingsTest::SetUp();
        ASSERT_TRUE(sim.Ok());
        const std::string map = "COM" + std::to_string(kCom) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    }
    void TearDown() override
    {
        port.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
        ImportSettingsTest::TearDown();
    }
    // The port as the import dialog opens it for a device type.
    bool Connect(int baud, int peer = 1)
    {
        if (!port.Connect(kCom, ProtocolKindQEL2, 0, baud))
            return false;
        port.SetShowErrors(false);
        if (port.Codec)
            port.Codec->SetPeerId(static_cast<uint8_t>(peer));
        return true;
    }

    devsim::DeviceSimulator sim;
    CComPortQEL2 port;
};
