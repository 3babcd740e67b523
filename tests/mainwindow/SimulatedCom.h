#pragma once
// The simulator behind a COM name for the life of the object, as the
// program finds a device on its serial ports.
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class SimulatedCom {
public:
    explicit SimulatedCom(int com)
    {
        EXPECT_TRUE(sim.Ok());
        const std::string map = "COM" + std::to_string(com) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    }
    ~SimulatedCom() { ::unsetenv("KELMO_COM_MAP"); }
    SimulatedCom(const SimulatedCom&) = delete;
    SimulatedCom& operator=(const SimulatedCom&) = delete;

    devsim::DeviceSimulator sim;
};
