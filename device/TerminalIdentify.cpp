// Recognising the device types of the import by their answers.
#include "device/TerminalConverter.h"

#include "device/ComPortQEL2.h"

bool CTerminalConverter::IsRawHandheldAnswer(const uint8_t* answer, int count)
{
    return answer && count >= 1 && answer[0] == '2';
}

bool CTerminalConverter::IsLabDeviceText(const std::string& text)
{
    if (text.rfind("KLab", 0) == 0)
        return true;
    const size_t at = text.find('@');
    if (at == std::string::npos)
        return false;
    const std::string behind = text.substr(at + 1);
    if (behind.rfind("KLab", 0) == 0)
        return true;
    return text.rfind("KControl", 0) == 0 && behind.rfind("VUZ", 0) == 0;
}

CTerminalConverter::LabIdentity CTerminalConverter::IdentifyLabDevice(CComPortQEL2& port, std::string& text,
                                                                        int& error)
{
    std::string version;
    if (!port.ReadVersion(error, version))
        return LabIdentity::Failed;
    if (IsLabDeviceText(version)) {
        text = version;
        return LabIdentity::Recognised;
    }
    // Only a device that names itself a lab device is read as one: a device
    // that gives no identification may be anything.
    std::string identification;
    int identificationError = 0;
    if (port.ReadIdentification(identificationError, identification) && IsLabDeviceText(identification)) {
        text = identification;
        return LabIdentity::Recognised;
    }
    return LabIdentity::Incompatible;
}
