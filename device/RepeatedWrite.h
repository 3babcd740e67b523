#pragma once
// A write sent again while the device's answer to it is lost or spoiled on
// the line. The request may have reached the device all the same: before
// the write goes out again, the device is asked what it holds now, so that
// a write it took is not sent twice. An answer the device gave (its error
// answer, a status or echo that says the write was not taken) does not
// change when asked again, a request that could not be built was never
// sent, and a port that closed answers nothing more: these end the attempts
// at once.
#include "device/ComPortQEL2.h"
#include "modules/ErrorCodes.h"

// What the device holds after an attempt whose answer did not come whole.
enum class WriteLanding {
    Landed,    // what the write gives it: the write is done, its answer was lost
    NotLanded, // not yet: the write goes out again
    Unknown,   // the device could not be asked: no further attempt
};

// For a write that leaves the device in the same state however often it
// arrives (the same access code, the same quit): sent again without asking.
inline WriteLanding SendAgain(int&)
{
    return WriteLanding::NotLanded;
}

// The failure came with the device's own answer, or nothing was sent.
constexpr bool WriteAnsweredOrNotSent(int error)
{
    return ErrorCode::IsDeviceError(error) || error == ErrorCode::AnswerOutOfRange
           || error == ErrorCode::ParametersRefused || error == ErrorCode::BadArgument
           || error == ErrorCode::NotSupportedByProtocol || error == ErrorCode::NotExecuted;
}

// write(error) makes one attempt and says whether it was answered as done,
// with the code of its failure in error; landed(error) asks the device
// after a failed attempt. error keeps the code of the last attempt.
// answerLost, when given, is set when the device held a write whose answer
// was lost.
template <typename Write, typename Landed>
bool RepeatWrite(const CComPortQEL2& port, int attempts, int& error, Write write, Landed landed,
                 bool* answerLost = nullptr)
{
    for (int a = 0; a < attempts; ++a) {
        error = 0;
        if (write(error))
            return true;
        if (WriteAnsweredOrNotSent(error) || !port.Connected)
            return false;
        int askError = 0;
        const WriteLanding found = landed(askError);
        if (found == WriteLanding::Landed) {
            if (answerLost)
                *answerLost = true;
            error = 0;
            return true;
        }
        if (found == WriteLanding::Unknown)
            return false;
    }
    return false;
}
