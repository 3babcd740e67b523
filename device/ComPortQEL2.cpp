#include "device/ComPortQEL2.h"

#include "device/ComPortRead.h"

#include <algorithm>

CComPortQEL2::CComPortQEL2() = default;

CComPortQEL2::~CComPortQEL2() = default;

bool CComPortQEL2::Command(int& error, int sendCount, int expected, int timeout, int minAnswer, int hideFrom,
                           int hideCount)
{
    // A transaction of this port is running (this call comes from a message
    // processed while it waits): refused before anything is set up for it.
    if (ExpectedCount() != 0) {
        error = ErrorCode::DevicePortBusy;
        return false;
    }
    if (hideCount > 0)
        HideInVuz(hideFrom, hideCount);
    // A command without a time-out sends nothing and listens to a device
    // that streams: frames that come behind the one it takes wait for the
    // next listen. Any other command drops what such listens kept.
    SharedReadState().keepFollowingFrames = (timeout != 0 ? timeout : DefaultTimeoutMs()) <= 0;
    const uint8_t command = TransmitPayload[0];
    if (!SendReceive(sendCount, expected, timeout, -1)) {
        // A refusal of a busy parent leaves no code of its own.
        error = LastError != ErrorCode::None ? LastError : ErrorCode::DevicePortBusy;
        return false;
    }
    const int count = std::min(GetReceivedCount(), int(BufferSize));
    if (count < 1 || ReceiveBuffer[0] != command) {
        error = ErrorCode::WrongEcho;
        return false;
    }
    if (count < std::max(minAnswer >= 0 ? minAnswer : expected, 1)) {
        error = ErrorCode::AnswerNotUnderstood;
        return false;
    }
    error = 0;
    return true;
}

void CComPortQEL2::EndStreamListening()
{
    // Taken up by the next transaction's reset, with the reader suspended.
    SharedReadState().keepFollowingFrames = false;
}

std::string CComPortQEL2::AnswerText() const
{
    const int count = std::min(GetReceivedCount(), int(BufferSize));
    const uint8_t* begin = ReceiveBuffer + std::min(count, 1);
    const uint8_t* end = std::find(begin, ReceiveBuffer + count, uint8_t(0));
    return std::string(begin, end);
}
