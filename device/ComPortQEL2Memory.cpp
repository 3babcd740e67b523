// The composite operations of the device port that run many commands in a
// row: the checked writes, writing a calibration set's memory image,
// reading one calibration curve, and finding the frequency range the device
// can sweep.
#include "app/Optionen.h"
#include "device/CalibrationCurveData.h"
#include "device/ComPortQEL2.h"
#include "device/RepeatedRead.h"
#include "device/RepeatedWrite.h"
#include "modules/BasisDefs.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"

#include <QPlainTextEdit>

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int BlockBytes = 64;
constexpr int BlockExponent = 6; // 2^6 = 64 bytes a block
constexpr int BlockChars = 3 * BlockBytes;
constexpr int MemorySize = 0x10000;
// A point index travels as one byte.
constexpr int MaxCurvePoints = 256;

// The value of count hex digits at text[at], or -1 when one is no hex
// digit (or the text ends before).
int HexDigits(const std::string& text, size_t at, size_t count)
{
    if (at + count > text.size())
        return -1;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return -1;
    }
    return static_cast<int>(std::strtol(text.substr(at, count).c_str(), nullptr, 16));
}

// A data line begins with four hex digits, the address of its first byte;
// any other line (the "HEAD:" lines) carries no data.
bool DataLineAddress(const std::string& line, int& address)
{
    address = HexDigits(line, 0, 4);
    return address >= 0;
}

// The bytes of a data line from its sixth character, "HH " each, ending in
// a blank.
std::string LineBytes(const std::string& line)
{
    std::string bytes = line.size() > 5 ? line.substr(5) : std::string();
    if (!bytes.empty() && bytes.back() != ' ')
        bytes += ' ';
    return bytes;
}

int ByteCount(const std::string& text)
{
    return static_cast<int>(text.size() / 3);
}

void AddMemoLine(QPlainTextEdit* memo, const std::string& line)
{
    if (memo)
        memo->appendPlainText(AnsiToQString(line));
}
std::string BlockErrorText(int error)
{
    switch (error) {
    case ErrorCode::Timeout: return InterfaceText("-> Abbruch! Timeout!", "-> aborted! Timeout!");
    case ErrorCode::WrongEcho:
        return InterfaceText("-> Falsche Reaktion des Sensors! Schreiben abgebrochen!",
                        "-> Wrong reaction of the sensor! Writing aborted!");
    case ErrorCode::AnswerOutOfRange:
        return InterfaceText("-> Abbruch! Antwortdaten au\xDF" "erhalb des Wertebereichs!",
                        "-> aborted! Answer data out of range!");
    case ErrorCode::ParametersRefused:
        return InterfaceText("-> Abbruch! \xDC" "bergebene Parameter des Befehles waren fehlerhaft!",
                        "-> aborted! The parameters passed with the command were faulty!");
    default: return InterfaceText("-> Fehler! Nr.:", "-> error! No.:") + std::to_string(error);
    }
}

} // namespace

std::string CComPortQEL2::AnswerLostText()
{
    return InterfaceText(" (Antwort verloren, im Ger\xE4t zur\xFC" "ckgelesen)", " (answer lost, read back from the device)");
}

bool CComPortQEL2::StoreWord(int& error, uint16_t address, uint16_t value, bool& answerLost)
{
    return RepeatWrite(
        *this, LineAttempts, error, [&](int& e) { return WriteWord(e, address, value); },
        [&](int& e) {
            uint16_t held = 0;
            if (!RepeatRead(*this, LineAttempts, e, [&](int& r) { return ReadWord(r, address, held); }))
                return WriteLanding::Unknown;
            return held == value ? WriteLanding::Landed : WriteLanding::NotLanded;
        },
        &answerLost);
}

bool CComPortQEL2::WriteSetting(int& error, int index, int value)
{
    return RepeatWrite(*this, LineAttempts, error, [&](int& e) { return SendSetting(e, index, value); }, SendAgain);
}

bool CComPortQEL2::StoreBlock(int& error, uint16_t address, const uint8_t* data, int& status, bool& answerLost)
{
    if (!data) {
        // The finishing request restarts the device, which leaves service
        // mode: a device out of service mode took it.
        return RepeatWrite(
            *this, LineAttempts, error, [&](int& e) { return WriteBlock(e, address, 255, nullptr, status); },
            [&](int& e) {
                bool inService = true;
                if (!RepeatRead(*this, LineAttempts, e, [&](int& r) { return check_ServiceMode(r, 0, inService); }))
                    return WriteLanding::Unknown;
                if (inService)
                    return WriteLanding::NotLanded;
                status = 6;
                return WriteLanding::Landed;
            },
            &answerLost);
    }
    return RepeatWrite(
        *this, LineAttempts, error, [&](int& e) { return WriteBlock(e, address, BlockExponent, data, status); },
        [&](int& e) {
            for (int i = 0; i < BlockBytes; i += 2) {
                uint16_t held = 0;
                const auto at = static_cast<uint16_t>(address + i);
                if (!RepeatRead(*this, LineAttempts, e, [&](int& r) { return ReadWord(r, at, held); }))
                    return WriteLanding::Unknown;
                if ((held & 0xFF) != data[i] || (held >> 8) != data[i + 1])
                    return WriteLanding::NotLanded;
            }
            status = 5;
            return WriteLanding::Landed;
        },
        &answerLost);
}

bool CComPortQEL2::WriteHexImage(const TStringList& lines, QPlainTextEdit* memo, int targetAddress)
{
    const int count = lines.Count();
    std::string pending;  // bytes gathered for the next block, "HH " each
    int blockAddress = 0; // device address of the first pending byte
    int nextAddress = 0;  // device address behind the last pending byte
    int offset = 0;       // added to every block address
    bool firstData = true;
    int nextLine = 0;     // the next line to read
    int lastUsed = 0;     // the last line whose bytes went into pending

    std::string progress;
    // One byte 0xFF into a gap or up to the end of the block.
    auto fillByte = [&] {
        progress += ".";
        pending += "FF ";
        ++nextAddress;
    };

    while (nextLine < count || !pending.empty()) {
        if (!pending.empty()) {
            progress = "->Rest-Z:" + std::to_string(lastUsed);
        } else {
            progress = "->new Z:" + std::to_string(nextLine);
            int address = 0;
            while (nextLine < count && !DataLineAddress(lines[nextLine], address))
                ++nextLine;
            if (nextLine >= count)
                break;
            blockAddress = address;
            if (firstData && targetAddress >= 0)
                offset = targetAddress - address;
            firstData = false;
            pending = LineBytes(lines[nextLine]);
            nextAddress = blockAddress + ByteCount(pending);
            lastUsed = nextLine++;
        }

        while (ByteCount(pending) < BlockBytes) {
            if (nextLine >= count) {
                progress += "+FF(last-Z:" + std::to_string(lastUsed) + ")";
                while (ByteCount(pending) < BlockBytes)
                    fillByte();
                break;
            }
            progress += "+Z:" + std::to_string(nextLine) + "?";
            const std::string& line = lines[nextLine];
            int address = 0;
            if (!DataLineAddress(line, address)) {
                progress += "[" + line + "]";
                ++nextLine;
                continue;
            }
            const std::string bytes = LineBytes(line);
            if (address == nextAddress) {
                progress += "->ok;";
                pending += bytes;
                nextAddress += ByteCount(bytes);
                lastUsed = nextLine++;
                continue;
            }
            progress += "+FF(Z:" + std::to_string(lastUsed) + "->Z:" + std::to_string(nextLine) + "["
                        + Long2HexString(nextAddress, 4) + "->" + Long2HexString(address, 4) + "])";
            // Fill the gap up to the line's address, at most to the end of
            // the block; a line not arrived at starts the next block.
            while (ByteCount(pending) < BlockBytes) {
                if (nextAddress == address) {
                    progress += "->reLinked!";
                    pending += bytes;
                    nextAddress += ByteCount(bytes);
                    lastUsed = nextLine++;
                    break;
                }
                fillByte();
            }
        }
        AddMemoLine(memo, progress);

        const int address = blockAddress + offset;
        progress = "->send to " + Long2HexString(address, 4) + ":";
        uint8_t data[BlockBytes];
        for (int i = 0; i < BlockBytes; ++i) {
            const size_t at = 3 * static_cast<size_t>(i);
            const int value = HexDigits(pending, at, 2);
            if (value < 0 || at + 2 >= pending.size() || pending[at + 2] != ' ') {
                AddMemoLine(memo, InterfaceText("   -> Senden abgebrochen:\xFC" "bergebene Zeichenkette aus HEX-File-Puffer "
                                           "nicht korrekt (leerzeichenseparierte HEX-Bytes)",
                                           "   -> sending aborted: the text from the HEX file buffer is not correct "
                                           "(HEX bytes separated by blanks)"));
                return false;
            }
            progress += pending.substr(at, 2) + " ";
            data[i] = static_cast<uint8_t>(value);
        }

        int error = 0;
        int status = 0;
        bool answerLost = false;
        // A block that would run outside the device's 64 KiB (a target
        // address moved the image too far) is never sent: its address would
        // wrap around.
        const bool written = address >= 0 && address + BlockBytes <= MemorySize
                                 ? StoreBlock(error, static_cast<uint16_t>(address), data, status, answerLost)
                                 : (error = ErrorCode::BadArgument, false);
        if (!written) {
            AddMemoLine(memo, progress + BlockErrorText(error));
            return false;
        }
        if (status == 6) {
            AddMemoLine(memo, "-> no Block Write - Sensor is reseting to restart to run in Basic-Block!");
            return false;
        }
        AddMemoLine(memo, progress + "->ok!" + (answerLost ? AnswerLostText() : std::string()));

        pending.erase(0, std::min(pending.size(), static_cast<size_t>(BlockChars)));
        if (!pending.empty())
            blockAddress = nextAddress - ByteCount(pending);
    }

    int error = 0;
    int status = 0;
    bool answerLost = false;
    if (!StoreBlock(error, 0xFFFF, nullptr, status, answerLost)) {
        AddMemoLine(memo, InterfaceText("   -> Vorgang abgebrochen! Falche Reaktion! Siehe DebugScreen mit Kommunikation=on!",
                                   "   -> operation aborted! Wrong reaction! See the debug screen with "
                                   "communication=on!"));
        return false;
    }
    if (status != 6) {
        AddMemoLine(memo, InterfaceText("   -> Abschlu\xDF" "befehl wurde falsch beantwortet!",
                                   "   -> the finishing command was answered wrongly!"));
        return false;
    }
    AddMemoLine(memo, InterfaceText("   -> Schreiben vollst\xE4ndig; Reset des Sensors wird ausgef\xFChrt! ca. 30sek warten!",
                               "   -> writing complete; the sensor is reset! Please wait about 30 s!")
                          + (answerLost ? AnswerLostText() : std::string()));
    return true;
}

bool CComPortQEL2::ReadCalibrationCurve(CalibrationCurveData& curve, int& error)
{
    error = 0;
    if (!Connected) {
        error = ErrorCode::NotConnected;
        return false;
    }
    const int number = curve.Number;
    if (!ReadCurveText(error, number, 0, curve.Name) || !ReadCurveText(error, number, 1, curve.Unit))
        return false;
    int* const parameters[] = {&curve.MeasuringMode, &curve.Frequency, &curve.Operand1, &curve.Operand2,
                               &curve.TempSetPoint, &curve.Filter, &curve.Operand3, &curve.DacStart,
                               &curve.DacRange, &curve.CurveInfo, &curve.PointCount, &curve.Divisor,
                               &curve.LanguageWord};
    for (int index = 0; index < static_cast<int>(std::size(parameters)); ++index) {
        uint16_t value = 0;
        if (!ReadCurveParameter(error, number, index, value))
            return false;
        *parameters[index] = value;
    }
    curve.PrimaryValues.clear();
    curve.SecondaryValues.clear();
    if (curve.PointCount > MaxCurvePoints) {
        error = ErrorCode::AnswerOutOfRange;
        return false;
    }
    for (int point = 0; point < curve.PointCount; ++point) {
        uint16_t fiValue = 0;
        uint16_t targetValue = 0;
        if (!ReadCurvePoint(error, number, point, fiValue, targetValue))
            return false;
        curve.PrimaryValues.push_back(fiValue);
        curve.SecondaryValues.push_back(targetValue);
    }
    return true;
}

bool CComPortQEL2::FindSweepRange(int startFrequency, int step, int& low, int& high, std::string* rangeText)
{
    low = high = startFrequency;
    // Without a step neither side would ever move.
    if (!Connected || step == 0)
        return false;
    const int scale = startFrequency > 10000 ? 10 : 1;
    // Each side: 1 searching, -1 just failed, 0 found.
    int lowState = 1;
    int highState = 1;
    int error = 0;
    int s = step;
    while ((lowState != 0 || highState != 0) && low > 0 && error == 0) {
        s = -s;
        const bool lowTurn = s < 0 && lowState != 0 && highState != -1;
        const bool highTurn = s > 0 && highState != 0 && lowState != -1;
        if (lowTurn) {
            low += s / lowState;
            if (lowState == -1)
                low += 2 * s / lowState;
            // The range stays the right way round: the high end goes one
            // step above the low one.
            if (high < low)
                high = low - s;
        } else if (highTurn) {
            high += s / highState;
            if (highState == -1)
                high += 2 * s / highState;
            if (high < low)
                low = high - s;
        } else {
            continue;
        }
        // A frequency travels as 16 bits: a device that sweeps whatever it
        // gets would let the high side climb for ever.
        if (high > 0xFFFF || low <= 0)
            break;
        int points = 0;
        std::vector<int> frequencies;
        std::vector<int> firstValues;
        std::vector<int> secondValues;
        // A sweep whose answer the line lost or spoiled is swept again; a
        // side meets its limit by the device's refusal or by a silence that
        // every attempt met.
        if (RepeatRead(*this, LineAttempts, error, [&](int& e) {
                return Sweep(e, low, high, high - low, points, frequencies, firstValues, secondValues);
            })) {
            if (rangeText)
                *rangeText = std::to_string(low) + "-" + std::to_string(high);
            if (lowTurn && lowState == -1)
                lowState = 0;
            if (highTurn && highState == -1)
                highState = 0;
        } else if (error == ErrorCode::DevicePllNotLocked || error == ErrorCode::DeviceSweepOutOfRange || error == ErrorCode::Timeout) {
            error = 0;
            if (lowTurn) {
                lowState = -1;
                if (low > scale * 5000)
                    low = -1;
            } else {
                highState = -1;
            }
        }
        SleepMs(10);
    }
    return lowState == 0 && highState == 0;
}
