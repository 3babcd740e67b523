#pragma once
// Names of the error codes that device, protocol and transfer code set and
// compare. The numbers are the program's shared codes (their German texts
// are in ErrorTexts.cpp, the one place that turns a code into text); a
// device's own codes 100 to 127 arrive in its error answers.
namespace ErrorCode {

constexpr int None = 0;

// Frame test of the framed protocol.
constexpr int FrameStart = 1;           // the first byte is no STX
constexpr int FrameForeignReceiver = 2; // the frame is for someone else
constexpr int FrameIncomplete = 3;      // not complete yet: wait for more bytes
constexpr int FrameTooLong = 4;
constexpr int FrameCrc = 5;
constexpr int FrameNoEtx = 6;
constexpr int OwnEcho = 11;             // the host's own request heard back
constexpr int FrameWrongSender = 12;
constexpr int Timeout = 14;             // no (further) answer within the time-out
constexpr int FrameWrongType = 15;
constexpr int FrameChecksum = 16;

// Unusable answers.
constexpr int WrongEcho = 50;           // the answer belongs to another command
constexpr int AnswerOutOfRange = 51;
constexpr int NotExecuted = 52;         // the request could not be written
constexpr int ParametersRefused = 53;
constexpr int TextIncomplete = 54;      // an open-length text without its final 0x00

// The device's own error answers.
constexpr int DeviceFirst = 100;
constexpr int DeviceNotImplemented = 100;
constexpr int DeviceNotInService = 101;
constexpr int DevicePortBusy = 105;     // also the host's answer to a command while one runs
constexpr int DeviceMissingCurve = 106;
constexpr int DevicePllNotLocked = 107;
constexpr int DeviceSweepOutOfRange = 116;
constexpr int DeviceDataRefused = 119;
constexpr int DeviceLast = 127;

// Found on the host side.
constexpr int PortNotInitialised = 256;
constexpr int AnswerNotUnderstood = 257;
constexpr int NotSupportedByProtocol = 258;
constexpr int NotConnected = 259;
constexpr int CurveNotMonotonic = 260;
constexpr int BadArgument = 261;
// The answer kept coming for longer than the whole transaction may take:
// unlike Timeout, the line never fell silent, so what arrived is cut.
constexpr int TransactionLimit = 263;

constexpr int Unexplained = 65535;

// An error answer of the device: it heard the request and refused it.
constexpr bool IsDeviceError(int code)
{
    return code >= DeviceFirst && code <= DeviceLast;
}

} // namespace ErrorCode
