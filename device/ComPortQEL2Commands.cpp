// The single commands of the device port: service mode, identity, settings,
// curve items, memory words and blocks, data sets of handhelds.
#include "device/ComPortQEL2.h"
#include "modules/BasisDefs.h"
#include "modules/DebugTools.h"

#include <cstring>

namespace {

// Only the low eight bits go on the wire, so an index outside 0 to 255 wraps instead of being
// refused: 300 is sent as 44 and -1 as 255.
uint8_t Low(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

// Shared by the reads that differ only in command byte and index. value is assigned only after
// Command has accepted the answer, so a failed read leaves the caller's value as it was.
bool CComPortQEL2::IndexedWord(int& error, uint8_t command, int index, uint16_t& value)
{
    TransmitPayload[0] = command;
    TransmitPayload[1] = Low(index);
    // Three bytes are the echo and one word. With no minAnswer given, Command takes this expected
    // count as the minimum too, so the word at offset 1 has arrived when it is decoded.
    if (!Command(error, 2, 3))
        return false;
    value = GetBEUInt16(ReceiveBuffer, BufferSize, 1);
    return true;
}

bool CComPortQEL2::QuitServiceMode(int& error, bool& inService)
{
    TransmitPayload[0] = 'Q';
    if (!Command(error, 1, 2))
        return false;
    // Any other state byte still counts as success and leaves inService as the caller set it.
    if (ReceiveBuffer[1] == '<')
        inService = false;
    return true;
}

bool CComPortQEL2::check_ServiceMode(int& error, uint32_t accessCode, bool& inService)
{
    TransmitPayload[0] = 0x0D;
    PutBE32(accessCode, TransmitPayload, TransmitSize, 1);
    // The result is kept rather than tested at once, because the code has to be wiped after a
    // failed transaction as well. The four code bytes at offset 1 are hidden only when a code is
    // sent; a plain query carries zeros.
    const bool sent = Command(error, 5, 2, 0, -1, 1, accessCode != 0 ? 4 : 0);
    // The code leaves no trace in the port's buffers.
    std::memset(TransmitPayload + 1, 0, 4);
    // The wipe follows the chain of parent ports up to its end, so that a frame buffer of a parent
    // holds no copy of the request either.
    for (CComPort* port = this; port; port = port->Parent())
        std::memset(port->FrameBuffer, 0, sizeof port->FrameBuffer);
    if (!sent)
        return false;
    const uint8_t state = ReceiveBuffer[1];
    if (state == '>') {
        inService = true;
        if (VuzOn)
            DebugPrint("check_ServiceMode : Service mode ist eingenommen!");
        return true;
    }
    if (state == '<') {
        inService = false;
        if (VuzOn) {
            DebugPrint(accessCode != 0
                           ? "check_ServiceMode : Service mode wurde NICHT eingenommen! (Passwort falsch?)"
                           : "check_ServiceMode : Service mode war NICHT eingenommen!");
        }
        return true;
    }
    // Command has already set error to 0 for the well-formed answer, so the code must be set here.
    // inService stays unchanged.
    error = ErrorCode::AnswerOutOfRange;
    return false;
}

bool CComPortQEL2::ReadConfigWord(int& error, int index, uint16_t& value)
{
    return IndexedWord(error, 'K', index, value);
}

bool CComPortQEL2::ReadSerialNumber(int& error, uint32_t& serialNumber)
{
    TransmitPayload[0] = 's';
    if (!Command(error, 1, 5))
        return false;
    // The cast keeps all 32 bits, so a number with the top bit set stays positive: FF FF FF FE
    // gives 4294967294, not -2.
    serialNumber = static_cast<uint32_t>(GetBEInt32(ReceiveBuffer, BufferSize, 1));
    return true;
}

bool CComPortQEL2::ReadText(int& error, int sendCount, std::string& text)
{
    // The text's length is not known beforehand, so no expected count is given and the minimum is
    // stated separately: the echo and at least one byte. Without it a bare echo would pass. A zero
    // directly behind the echo is accepted and gives an empty text.
    if (!Command(error, sendCount, -1, 0, 2))
        return false;
    text = AnswerText();
    return true;
}

bool CComPortQEL2::ReadIdentification(int& error, std::string& text)
{
    TransmitPayload[0] = 'n';
    return ReadText(error, 1, text);
}

bool CComPortQEL2::ReadVersion(int& error, std::string& text)
{
    TransmitPayload[0] = 'V';
    return ReadText(error, 1, text);
}

bool CComPortQEL2::ReadDeviceType(int& error, int& type)
{
    TransmitPayload[0] = 'X';
    if (!Command(error, 1, 2))
        return false;
    // Going through int8_t extends the sign: 0xFE becomes -2, where the plain byte would give 254.
    type = static_cast<int8_t>(ReceiveBuffer[1]);
    return true;
}

bool CComPortQEL2::ReadTemperature(int& error, int& value)
{
    TransmitPayload[0] = 'T';
    if (!Command(error, 1, 3)) {
        // After any other failure value keeps what the caller had in it, so the return value must
        // be checked before value is used.
        if (error == ErrorCode::WrongEcho)
            value = 134217728; // 2^27: no temperature
        return false;
    }
    // The word is in tenths of a degree: 00 FB is 251, or 25.1 degC, and FF F6 is -10, or -1.0
    // degC.
    value = GetBEInt16(ReceiveBuffer, BufferSize, 1);
    return true;
}

bool CComPortQEL2::ReadSetting(int& error, int index, uint16_t& value)
{
    return IndexedWord(error, 'A', index, value);
}

bool CComPortQEL2::SendSetting(int& error, int index, int value)
{
    TransmitPayload[0] = 'M';
    TransmitPayload[1] = Low(index);
    PutBE16(static_cast<uint16_t>(value), TransmitPayload, TransmitSize, 2);
    // The echo alone is the whole expected answer, so success does not show which value the device
    // now holds.
    return Command(error, 4, 1);
}

bool CComPortQEL2::ReadTableAddress(int& error, int index, uint16_t& address)
{
    return IndexedWord(error, 0xEF, index, address);
}

bool CComPortQEL2::ReadChannelKind(int& error, int channel, uint8_t& kind)
{
    TransmitPayload[0] = 0x94;
    TransmitPayload[1] = Low(channel);
    if (!Command(error, 2, 2))
        return false;
    kind = ReceiveBuffer[1];
    return true;
}

bool CComPortQEL2::ReadCurvePoint(int& error, int curve, int point, uint16_t& fiValue, uint16_t& targetValue)
{
    TransmitPayload[0] = 'J';
    TransmitPayload[1] = Low(curve);
    TransmitPayload[2] = Low(point);
    // Five bytes are the echo and two words, at offsets 1 and 3. Both outputs are set together or
    // not at all.
    if (!Command(error, 3, 5))
        return false;
    fiValue = GetBEUInt16(ReceiveBuffer, BufferSize, 1);
    targetValue = GetBEUInt16(ReceiveBuffer, BufferSize, 3);
    return true;
}

bool CComPortQEL2::ReadCurveParameter(int& error, int curve, int index, uint16_t& value)
{
    TransmitPayload[0] = 'L';
    TransmitPayload[1] = Low(curve);
    TransmitPayload[2] = Low(index);
    if (!Command(error, 3, 3))
        return false;
    value = GetBEUInt16(ReceiveBuffer, BufferSize, 1);
    return true;
}

bool CComPortQEL2::ReadCurveText(int& error, int curve, int index, std::string& text)
{
    TransmitPayload[0] = 'e';
    TransmitPayload[1] = Low(curve);
    TransmitPayload[2] = Low(index);
    return ReadText(error, 3, text);
}

bool CComPortQEL2::WriteWord(int& error, uint16_t address, uint16_t value)
{
    TransmitPayload[0] = 0xF4;
    PutBE16(address, TransmitPayload, TransmitSize, 1);
    PutBE16(value, TransmitPayload, TransmitSize, 3);
    if (!Command(error, 5, 3, WordTimeoutMs))
        return false;
    // The echoed command byte alone does not prove the write; the word behind it must equal the
    // one sent. Command left error at 0, so a mismatch needs its own code.
    if (GetBEUInt16(ReceiveBuffer, BufferSize, 1) != value) {
        error = ErrorCode::AnswerOutOfRange;
        return false;
    }
    return true;
}

bool CComPortQEL2::ReadWord(int& error, uint16_t address, uint16_t& value)
{
    value = 0;
    TransmitPayload[0] = 0xF5;
    PutBE16(address, TransmitPayload, TransmitSize, 1);
    if (!Command(error, 3, 3, WordTimeoutMs))
        return false;
    value = GetBEUInt16(ReceiveBuffer, BufferSize, 1);
    return true;
}

bool CComPortQEL2::WriteBlock(int& error, uint16_t address, int sizeExponent, const uint8_t* data, int& status)
{
    // A frame carries at most 255 payload bytes: 2^7 data bytes and the
    // four of the request head.
    const bool finish = sizeExponent == 255;
    // Checked before the shift and the copy below, which rely on an exponent of 0 to 7 and on data
    // being present. The finishing request is exempt and may pass null.
    if (!finish && (sizeExponent < 0 || sizeExponent > 7 || !data)) {
        error = ErrorCode::BadArgument;
        return false;
    }
    // Exponent 6 gives 64 data bytes and a request of 68; the finishing request is the four head
    // bytes alone, with 255 as its exponent byte.
    const int size = finish ? 0 : 1 << sizeExponent;
    TransmitPayload[0] = 0xF2;
    PutBE16(address, TransmitPayload, TransmitSize, 1);
    TransmitPayload[3] = Low(sizeExponent);
    if (size > 0)
        std::memcpy(TransmitPayload + 4, data, static_cast<size_t>(size));
    if (!Command(error, 4 + size, 2, LongTimeoutMs))
        return false;
    // Stored before it is judged, so the caller can also see the status of a refused block. If
    // Command fails, status is not touched.
    status = ReceiveBuffer[1];
    if (status == 5 || status == 6)
        return true;
    error = status == 4 ? ErrorCode::ParametersRefused : ErrorCode::AnswerOutOfRange;
    return false;
}

bool CComPortQEL2::ReadDataSetInfo(int& error, int dataSet, int item, int& value)
{
    TransmitPayload[0] = 0x90;
    TransmitPayload[1] = Low(dataSet);
    TransmitPayload[2] = Low(item);
    if (!Command(error, 3, 2))
        return false;
    // Signed like the device type: 0xFF reads as -1.
    value = static_cast<int8_t>(ReceiveBuffer[1]);
    return true;
}

bool CComPortQEL2::ReadDataSetText(int& error, int item, std::string& text)
{
    TransmitPayload[0] = 0x91;
    TransmitPayload[1] = Low(item);
    return ReadText(error, 2, text);
}

bool CComPortQEL2::ReadDataSetValue(int& error, int item, uint16_t& value)
{
    return IndexedWord(error, 0x92, item, value);
}
