// Reading the calibration set of the sensing head plugged into a framed
// handheld, through a tunnel port on the handheld's channel 1.
#include "device/TerminalConverter.h"

#include "device/ComPortQEL2.h"
#include "platform/Numbers.h"

namespace {

constexpr int TunnelChannel = 1;
constexpr int TunnelBaud = 57600;

// A device code answers the command; anything else means the head (or the
// line to it) is gone.
bool HeadAnswered(int error)
{
    return ErrorCode::IsDeviceError(error);
}

} // namespace

bool CTerminalConverter::ReadSensorCalibration(SensorCalibrationTarget* set)
{
    switch (Mode) {
    case ConverterFramedHandheld: {
        int error = 0;
        return set && ReadSensorCalibrationViaTunnel(set, error);
    }
    case ConverterRawHandheld:
    case ConverterLabDevice: Status = ConverterNoCalibration; return false;
    default: return false;
    }
}

bool CTerminalConverter::ReadSensorCalibrationViaTunnel(SensorCalibrationTarget* set, int& error)
{
    error = 0;
    if (!set || !MainPort)
        return false;
    CComPortQEL2 tunnel;
    tunnel.SetTimeout(MainPort->DefaultTimeoutMs());
    tunnel.SetShowErrors(false);
    if (!tunnel.Connect(TunnelChannel, ProtocolKindQEL2, -1, TunnelBaud, MainPort, -1)) {
        tunnel.Disconnect(); // frees the channel of the parent again
        return false;
    }
    // The tunnel serves this one read; it is detached from the handheld's
    // port whatever the outcome, so that the next read can attach again.
    struct Detach {
        CComPortQEL2& port;
        ~Detach() { port.Disconnect(); }
    } detach {tunnel};

    uint16_t identity = 0;
    uint16_t low = 0;
    uint16_t high = 0;
    uint16_t count = 0;
    uint16_t revision = 0;
    uint16_t base = 0;
    if (!tunnel.ReadTableAddress(error, 2, identity) || !tunnel.ReadWord(error, identity + 2, low)
        || !tunnel.ReadWord(error, identity, high) || !tunnel.ReadWord(error, identity + 24, count)
        || !tunnel.ReadWord(error, identity + 20, revision) || !tunnel.ReadTableAddress(error, 4, base))
        return false;
    const uint32_t serial = static_cast<uint32_t>(high) * 65536u + low;
    set->SetIdentity("Sensor_" + IntToStr(static_cast<long long>(serial)), serial, revision, count, base);

    int failed = 0;
    int read = 0;
    int silent = 0; // curves in a row that brought no answer
    for (int k = 1; k <= count; ++k) {
        std::unique_ptr<CalibrationCurveData> curve = set->NewCurve(k);
        int curveError = 0;
        if (curve && tunnel.ReadCalibrationCurve(*curve, curveError)) {
            set->AddCurve(std::move(curve));
            ++read;
            silent = 0;
            continue;
        }
        ++failed;
        error = curveError;
        // A head that no longer answers has no further curves to give. (An
        // error answer of the head reaches the host through the tunnel only
        // as a time-out, so one silent curve is not yet the end.)
        if (!HeadAnswered(curveError) && ++silent >= 2) {
            failed += count - k;
            break;
        }
    }
    if (count > 0 && read == 0)
        return false; // not one curve could be read
    if (failed > 0)
        set->SetCurveCount(count - failed);
    error = 0;
    return true;
}
