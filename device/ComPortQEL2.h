#pragma once
// The device port of the framed sensor protocol: a CComPort whose
// transactions are framed by default. The device commands build on it, each
// filling the transmit payload and running one SendReceive.
#include "device/ComPortPure.h"

class CComPortQEL2 : public CComPort {
public:
    CComPortQEL2();
    ~CComPortQEL2() override;
};
