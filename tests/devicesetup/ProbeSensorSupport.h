#pragma once
// The simulated sensor with a probe in front of its head behind a COM name,
// shared by the tests of sweeps and probe measurements.
#include "device/ComPortQEL2.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// The identification and serial number of a set read from that sensor:
// what it answers to 'n', 'V' and 's'.
inline constexpr const char* ProbeSensorIdentification = "KLab 1.4.1 2.1 1.4.1 74565";
inline constexpr uint32_t ProbeSensorSerial = 74565;

// Makes device 16 a sensor with a probe and a heater that follows setting
// 4, maps COM comNumber to the simulator and connects port to it.
inline void ConnectProbeSensor(devsim::DeviceSimulator& sim, CComPortQEL2& port, int comNumber)
{
    ASSERT_TRUE(sim.Ok());
    sim.Configure(16, [](devsim::SimDevice& d) {
        d.MakeSensor();
        d.identification = "KLab";
        d.version = "1.4.1 2.1 1.4.1";
        d.serialNumber = ProbeSensorSerial;
        d.sensor.probe = devsim::ProbeResonance {};
        d.sensor.heaterFollowsSetting = true;
    });
    const std::string com = "COM" + std::to_string(comNumber);
    ::setenv("KELMO_COM_MAP", (com + "=" + sim.SlavePath()).c_str(), 1);
    ASSERT_TRUE(port.Connect(comNumber, ProtocolKindQEL2, 0, 57600));
}

// The probe's value and its noise, drawn afresh from the seed.
inline void SetSimulatedProbe(devsim::DeviceSimulator& sim, double value, double noise = 0, uint32_t seed = 1)
{
    sim.Configure(16, [=](devsim::SimDevice& d) {
        d.sensor.probe->probeValue = value;
        d.sensor.probe->noise = noise;
        d.sensor.probe->seed = seed;
        d.sensor.noiseDraws = 0;
    });
}
