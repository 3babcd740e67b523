#pragma once
// A read sent again while the device gives no answer that passes its
// checks: a lost or damaged answer to one request must not cost what the
// answer tells. The device's own error answer is an answer (asking again
// does not change it), and a port that closed answers nothing more: both
// end the attempts at once.
#include "device/ComPortQEL2.h"
#include "modules/ErrorCodes.h"

// read(error) makes one attempt and says whether it succeeded, with the
// code of its failure in error; error keeps the code of the last attempt.
// connected() says whether a further request can go out and is worth
// sending (a closed port carries none). stop, when given,
// ends the attempts once it is set (a cancelled walk).
template <typename Connected, typename Read>
bool RepeatReadWhile(Connected connected, int attempts, int& error, Read read, const bool* stop = nullptr)
{
    for (int a = 0; a < attempts && !(stop && *stop); ++a) {
        error = 0;
        if (read(error))
            return true;
        if (ErrorCode::IsDeviceError(error) || !connected())
            return false;
    }
    return false;
}

// The same on a port.
template <typename Read>
bool RepeatRead(const CComPortQEL2& port, int attempts, int& error, Read read, const bool* stop = nullptr)
{
    return RepeatReadWhile([&port] { return port.Connected; }, attempts, error, read, stop);
}
