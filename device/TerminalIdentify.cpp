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
    // A version text of another form is asked about again by its
    // identification. A device that gives none counts as a lab device, with
    // its version text (the download still checks the device type); only an
    // identification that is not a lab device's refuses it.
    std::string identification;
    int identificationError = 0;
    if (!port.ReadIdentification(identificationError, identification)) {
        text = version;
        return LabIdentity::Recognised;
    }
    if (IsLabDeviceText(identification)) {
        text = identification;
        return LabIdentity::Recognised;
    }
    return LabIdentity::Incompatible;
}
