#include "device/ComPortQEL2.h"

CComPortQEL2::CComPortQEL2() = default;

CComPortQEL2::~CComPortQEL2() = default;
