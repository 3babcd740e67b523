#include "devicesetup/ParaSetDeviceWrite.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "device/RepeatedWrite.h"
#include "devicesetup/CalibrationFit.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int DeviceWriteWriteTextId = 5884;
constexpr int DeviceWriteValueTextId = 5885;
constexpr int DeviceWriteOkayTextId = 5881;
constexpr int DeviceWriteCancelledTextId = 5883;
constexpr int DeviceWriteRefusedServiceTextId = 6209;
constexpr int DeviceWriteNoAccessCodeTextId = 1043;
constexpr int DeviceWriteImageFailedTextId = 6211;
constexpr int DeviceWriteSetNotWholeTextId = 6242;
// The calibration set's own words in the parameter block: its revision and
// its curve count (the jump table after them is written with the set).
constexpr int DeviceWriteRevisionAddress = 20;
constexpr int DeviceWriteCountAddress = 24;
constexpr int DeviceWriteImageBlockBytes = 64;
constexpr int DeviceWriteImageRecordBytes = 16;

std::string DeviceWriteHex4(uint32_t value)
{
    return Long2HexString(static_cast<long>(value & 0xFFFF), 4);
}

// Where a changed parameter address lives in the device and in the caches.
struct DeviceWriteChangedWord {
    int deviceAddress = -1;
    int32_t* cell = nullptr;
    bool table0 = false;
};

DeviceWriteChangedWord DeviceWriteLocate(CParaSet& set, int address)
{
    DeviceWriteChangedWord word;
    if (address >= 0) {
        const size_t i = static_cast<size_t>(address) / 2;
        if (i < set.Words.size()) {
            word.deviceAddress = set.BlockStart + address;
            word.cell = &set.Words[i];
        }
    } else if (address >= -1999) {
        const long long i = static_cast<long long>(set.Words.size()) + (address - 1) / 2;
        if (i >= 0 && i < static_cast<long long>(set.Words.size())) {
            word.deviceAddress = set.BlockEnd + address;
            word.cell = &set.Words[static_cast<size_t>(i)];
        }
    } else if (address >= -2039) {
        // Without table 0's address its words have no place in the device.
        const int k = -address - 2000;
        if (set.Table0Address >= 0) {
            word.deviceAddress = set.Table0Address + 2 * k;
            word.cell = &set.Table0Words[static_cast<size_t>(k)];
        }
        word.table0 = true;
    }
    return word;
}

// The parameter whose word a changed address is: one of the block's
// parameters, in any group or among the calibrations node's own and its
// 1:1 node, and not one of a calibration curve's (those address the curve's
// fields, which the image carries).
const CPara* DeviceWritePara(const CParaSet& set, int address)
{
    QTreeWidgetItem* root = set.RootNode;
    if (!root)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* group = root->child(i);
        const int searched = group == set.CalibrationNode ? std::min(set.SetParaNodeCount + 1, group->childCount()) : 0;
        if (group != set.CalibrationNode) {
            if (const CPara* para = set.FindParaByAddress(address, group))
                return para;
        }
        for (int k = 0; k < searched; ++k)
            if (const CPara* para = set.FindParaByAddress(address, group->child(k)))
                return para;
    }
    return nullptr;
}

// A changed address the write leaves out on purpose.
bool DeviceWriteLeftOut(const CParaSet& set, int address)
{
    // A calibration set that was not read whole would overwrite the
    // device's whole set with the part that was read: neither the set nor
    // its count and revision words are written then.
    if (set.UnreadCurves > 0 && (address == DeviceWriteCountAddress || address == DeviceWriteRevisionAddress))
        return true;
    // The jump table is written with the calibration set; a parameter the
    // catalogue puts on one of its words never overwrites a curve's address.
    if (set.InCurveJumpTable(address))
        return true;
    // An edited parameter that a rebuild removed (its parent took a value it
    // does not belong to) is no longer the device's setting: its word is not
    // sent, least of all as a 16-bit half of a 32-bit value.
    const auto changed = static_cast<uint32_t>(address);
    return !DeviceWritePara(set, address)
           && std::find(set.EditedAddresses.begin(), set.EditedAddresses.end(), changed) != set.EditedAddresses.end();
}

} // namespace

bool DeviceImageLines(CParaSet& set, TStringList& lines, int& error)
{
    error = 0;
    CCalibrationSet& calibration = *set.CalibrationSet;
    const int base = set.CalibrationSetAddress;
    std::vector<uint8_t> image = calibration.Image(base);
    const size_t setBytes = static_cast<size_t>(calibration.UpdateOffsets());
    if (image.size() > setBytes)
        image.resize(setBytes);
    const size_t blocks = (image.size() + DeviceWriteImageBlockBytes - 1) / DeviceWriteImageBlockBytes;
    for (size_t at = image.size(); at < blocks * DeviceWriteImageBlockBytes; at += 2) {
        uint16_t value = 0;
        const long address = base + static_cast<long>(at);
        if (address < 0 || address > 0xFFFE || !set.ReadRepeated(error, [&](int& e) {
                return set.Port->ReadWord(e, static_cast<uint16_t>(address), value);
            }))
            return false;
        image.push_back(static_cast<uint8_t>(value));
        image.push_back(static_cast<uint8_t>(value >> 8));
    }
    image.resize(blocks * DeviceWriteImageBlockBytes);
    TStringList head;
    calibration.WriteToLines(head, base);
    for (int i = 0; i < head.Count() && head[i].rfind("HEAD:", 0) == 0; ++i)
        lines.Add(head[i]);
    for (size_t r = 0; r * DeviceWriteImageRecordBytes < image.size(); ++r) {
        std::string record = Long2HexString(base + static_cast<long>(r * DeviceWriteImageRecordBytes), 4) + ":";
        for (size_t b = 0; b < DeviceWriteImageRecordBytes; ++b) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%s%02X", b > 0 ? " " : "", image[r * DeviceWriteImageRecordBytes + b]);
            record += byte;
        }
        lines.Add(record);
    }
    return true;
}

DeviceWriteResult WriteParaSetToDevice(CParaSet& set, uint32_t accessCode,
                                       const std::function<void(const std::string&)>& line, QPlainTextEdit* memo)
{
    CComPortQEL2* port = set.Port;
    if (!port)
        return DeviceWriteResult::NotInService;
    if (!port->Connected) {
        line(PortClosedText());
        return DeviceWriteResult::NotInService;
    }
    // A set beyond its jump table or its memory would overwrite the
    // block-end curve header or the parameter block: nothing is written.
    const CCalibrationSet* changedSet = set.CalibrationSet.get();
    if (set.HasCalibrationSet && changedSet && (set.Modified || changedSet->State == 2)) {
        const std::string misfit = CalibrationSetMisfit(set);
        if (!misfit.empty()) {
            line(misfit);
            return DeviceWriteResult::Failed;
        }
    }
    const std::string write = GetText(DeviceWriteWriteTextId);
    // A set whose write would put a changed word at no known place in the
    // device is not written at all: nothing goes to a wrong address, nothing
    // is left out without a word, and the changes stay.
    for (uint32_t changed : set.ChangedAddresses) {
        const int address = static_cast<int32_t>(changed);
        if (DeviceWriteLeftOut(set, address))
            continue;
        const DeviceWriteChangedWord word = DeviceWriteLocate(set, address);
        if (word.cell && word.deviceAddress >= 0)
            continue;
        const CPara* para = DeviceWritePara(set, address);
        line(write + " " + (para ? para->Name : IntToStr(address)) + GetText(DeviceWriteCancelledTextId)
             + IntToStr(ErrorCode::BadArgument));
        return DeviceWriteResult::Failed;
    }
    // The set goes into the device it was read from, or nowhere: not even
    // the access code goes to another device the port reaches now.
    std::string refusal;
    if (!SetDeviceOnLine(set, refusal)) {
        line(refusal);
        return DeviceWriteResult::NotInService;
    }
    const CParaSet::OwnDeviceScope own(set);
    int error = 0;
    // The calibration set's image is made whole (with the device's bytes
    // behind the set) before anything is written: a read that fails then
    // leaves the device as it was, its count and jump table naming the
    // curves it holds.
    CCalibrationSet* calibration = set.CalibrationSet.get();
    const bool setNotWhole = set.UnreadCurves > 0;
    const bool writesSet = set.HasCalibrationSet && calibration && (set.Modified || calibration->State == 2);
    TStringList image;
    if (writesSet && !setNotWhole) {
        calibration->UpdateOffsets();
        calibration->Name = set.DeviceType + "_" + std::to_string(set.SerialNumber);
        if (!DeviceImageLines(set, image, error)) {
            line(LineFailureText(GetText(DeviceWriteImageFailedTextId) + " ", error));
            return DeviceWriteResult::Failed;
        }
    }
    bool inService = false;
    // Each request of the write goes out again while its answer is lost on
    // the line; the access code and the quit leave the device in the same
    // state however often they arrive.
    auto leave = [&] {
        int quitError = 0;
        if (!RepeatWrite(
                *port, CComPortQEL2::LineAttempts, quitError,
                [&](int& e) { return port->QuitServiceMode(e, inService); }, SendAgain))
            line(LineFailureText(InterfaceText("Das Ger\xE4t hat das Verlassen des Service-Modus nicht best\xE4tigt - ",
                                               "The device did not confirm that it left service mode - "),
                                 quitError));
    };
    const bool answered = RepeatWrite(
        *port, CComPortQEL2::LineAttempts, error,
        [&](int& e) { return port->check_ServiceMode(e, accessCode, inService); }, SendAgain);
    if (!inService) {
        // A device that answered "not in service mode" was given no code or
        // a wrong one: that is what the user can mend, in the settings. An
        // error answer of the device is its refusal; any other failure is
        // the line's (a request not written, no answer), which the device
        // never heard: its own text says so.
        if (answered)
            line(GetText(DeviceWriteNoAccessCodeTextId));
        else if (ErrorCode::IsDeviceError(error))
            line(LineFailureText(GetText(DeviceWriteRefusedServiceTextId) + " ", error));
        else
            line(LineFailureText("", error));
        // The code may have reached the device with only its answer lost.
        if (!answered && !WriteAnsweredOrNotSent(error))
            leave();
        return DeviceWriteResult::NotInService;
    }
    auto fail = [&](const std::string& what, int code) {
        line(what + GetText(DeviceWriteCancelledTextId) + IntToStr(code));
        leave();
        return DeviceWriteResult::Failed;
    };
    // Every word goes through the port's checked write; a write whose
    // answer was lost but that the device holds is told so in its line.
    bool answerLost = false;
    auto store = [&](int& e, uint16_t at, uint16_t value) { return port->StoreWord(e, at, value, answerLost); };
    auto answerLostNote = [&] {
        const bool lost = answerLost;
        answerLost = false;
        return lost ? CComPortQEL2::AnswerLostText() : std::string();
    };

    for (uint32_t changed : set.ChangedAddresses) {
        const int address = static_cast<int32_t>(changed);
        if (DeviceWriteLeftOut(set, address))
            continue;
        const DeviceWriteChangedWord word = DeviceWriteLocate(set, address);
        const CPara* para = DeviceWritePara(set, address);
        if (*word.cell == PARA_WORD_UNREAD && !set.UnreadEntries.count(word.cell))
            continue; // nothing was entered into it
        const bool wide = para && para->FirstBit + para->BitCount > 16;
        std::string name = para ? para->Name : std::string();
        if (!para && address == -3)
            name = "Para_FI_MVALUE_LOW";
        else if (!para && address == -1)
            name = "Para_FI_MVALUE_HIGH";
        const std::string what = write + " " + name + "@0x" + DeviceWriteHex4(static_cast<uint32_t>(word.deviceAddress));
        // An entry into a word whose first read failed: the rest of the word
        // comes from the device now, or nothing is written.
        if (*word.cell == PARA_WORD_UNREAD && !set.ReadEnteredWord(*word.cell, word.deviceAddress, wide, word.table0, error))
            return fail(what, error);
        const auto value = static_cast<uint32_t>(*word.cell);
        const auto low = static_cast<uint16_t>(value);
        const auto high = static_cast<uint16_t>(value >> 16);
        if (address == -25) {
            // The short name of the measured quantity follows the language.
            const int language = low & 3;
            const bool english = language == 1 || language == 3;
            int nameError = 0;
            const std::string nameAt = "Para_FI_NAME@0x" + DeviceWriteHex4(static_cast<uint32_t>(set.BlockEnd - 7));
            // The write goes on without the short name, but the memo tells
            // that it was not written.
            if (store(nameError, static_cast<uint16_t>(set.BlockEnd - 7), english ? 0x494D : 0x4946))
                line(nameAt + (english ? " to 'MI'" : " to 'FI'") + answerLostNote());
            else
                line(nameAt + GetText(DeviceWriteCancelledTextId) + IntToStr(nameError));
        }
        const auto at = static_cast<uint16_t>(word.deviceAddress);
        bool ok = false;
        if (!wide)
            ok = store(error, at, low);
        else if (word.table0)
            // Table 0 holds the low half at the lower address.
            ok = store(error, at, low) && store(error, static_cast<uint16_t>(at + 2), high);
        else
            ok = store(error, at, high) && store(error, static_cast<uint16_t>(at + 2), low);
        if (!ok)
            return fail(what, error);
        char shown[48];
        if (wide)
            std::snprintf(shown, sizeof shown, "%08X (%d)", value, static_cast<int32_t>(value));
        else
            std::snprintf(shown, sizeof shown, "%04X (%u)", low, static_cast<unsigned>(low));
        line(what + GetText(DeviceWriteValueTextId) + shown + answerLostNote());
    }

    if (setNotWhole && writesSet) {
        // The changes of the set stay, to tell of them again; they can be
        // written once the set is read whole.
        line(GetText(DeviceWriteSetNotWholeTextId));
        leave();
        return DeviceWriteResult::Failed;
    }
    if (writesSet) {
        const int count = calibration->Curves.Count();
        const int base = set.CalibrationSetAddress;
        const auto countAddress = static_cast<uint16_t>(set.BlockStart + 24);
        const std::string countLine = write + " CAL_SET_COUNT@0x" + DeviceWriteHex4(countAddress);
        if (!store(error, countAddress, static_cast<uint16_t>(count)))
            return fail(countLine, error);
        line(countLine + GetText(DeviceWriteOkayTextId) + " (" + IntToStr(count) + ")" + answerLostNote());
        const auto revisionAddress = static_cast<uint16_t>(set.BlockStart + 20);
        const std::string revisionLine = write + " CAL_SET_REVNR@0x" + DeviceWriteHex4(revisionAddress);
        if (!store(error, revisionAddress, static_cast<uint16_t>(calibration->Revision)))
            return fail(revisionLine, error);
        line(revisionLine + GetText(DeviceWriteOkayTextId) + " (" + IntToStr(calibration->Revision) + ")"
             + answerLostNote());
        for (int j = -1; j < count; ++j) {
            const auto entryAddress = static_cast<uint16_t>(set.BlockStart + 26 + 2 * (j + 1));
            const int target = j < 0 ? set.BlockEnd - 41 : base + calibration->Offsets[static_cast<size_t>(j)];
            const std::string entryLine = write + " jumpAdress[" + IntToStr(j) + "]@0x" + DeviceWriteHex4(entryAddress);
            if (!store(error, entryAddress, static_cast<uint16_t>(target)))
                return fail(entryLine, error);
            line(entryLine + GetText(DeviceWriteValueTextId) + DeviceWriteHex4(static_cast<uint32_t>(target))
                 + GetText(DeviceWriteOkayTextId) + answerLostNote());
        }
        if (!port->WriteHexImage(image, memo, base)) {
            // The tables now point at curves the device does not hold: all
            // stays as it was so that the write can be repeated.
            line(GetText(DeviceWriteImageFailedTextId));
            leave();
            return DeviceWriteResult::Failed;
        }
    }

    set.ChangedAddresses.clear();
    set.EditedAddresses.clear();
    set.Modified = false;
    leave();
    return DeviceWriteResult::Written;
}
