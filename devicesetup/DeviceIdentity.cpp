/*
 * Puts three questions to whatever device the port's codec currently addresses and builds one
 * identity from the answers, for the connection and search code as well as for the check made
 * before a set's data goes out. The codec's peer id is the state all of this hangs on: it must be
 * set before AskDeviceIdentity runs, and SetDeviceOnLine switches it to the set's bus id and puts
 * it back on a mismatch. That check compares text with text, so the identification must be put
 * together the same way each time a device is asked. The remaining functions word the outcome for
 * the user.
 */
#include "devicesetup/DeviceIdentity.h"

#include "device/ComPortQEL2.h"
#include "device/RepeatedRead.h"
#include "devicesetup/ParaSet.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/InputHold.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"

#include <cstdio>
#include <functional>

namespace {

constexpr int IdentityNothingSentTextId = 6257;
constexpr int IdentityNowReachesTextId = 6258;
constexpr int IdentityNoDeviceTextId = 6259;
constexpr int IdentityCancelledTextId = 5883;
constexpr int PortReadButtonTextId = 5804;
// The prefix some devices put before their identification; a set keeps its
// identification without it.
constexpr const char* IdentityVersionPrefix = "SW_Version=";

// Each cut works on what the one before left, and a separator that is absent keeps the whole text:
// "ABC,1;2 x" becomes "ABC,1;2", then "ABC".
std::string IdentityFirstWord(const std::string& text)
{
    std::string word = text.substr(0, text.find(' '));
    word = word.substr(0, word.find(','));
    return word.substr(0, word.find(';'));
}

// The words a version answer without "Rev." adds to the identification.
std::string IdentityVersionWords(const std::string& answer)
{
    TStringList parts;
    SplitString(answer, ',', parts);
    std::string result;
    // Each word brings its own leading blank, so the result can be appended straight to the first
    // word of the identification.
    auto blankWords = [&result](const std::string& text, int most) {
        TStringList words;
        SplitString(text, ' ', words);
        for (int i = 0; i < words.Count() && i < most; ++i)
            result += " " + words[i];
    };
    if (parts.Count() <= 1) {
        TStringList words;
        SplitString(answer, ' ', words);
        // Three words (firmware, protocol and parameter versions), a fourth
        // when there are more; a shorter answer gives what it has.
        blankWords(answer, words.Count() > 3 ? 4 : 3);
    } else if (parts.Count() == 2) {
        blankWords(parts[0], 3);
        result += " " + parts[1];
    } else if (parts.Count() <= 4) {
        // An answer of more than four comma parts meets none of the branches and adds nothing.
        for (int i = 0; i < parts.Count(); ++i)
            result += " " + parts[i];
    }
    return result;
}

std::string IdentityHexId(unsigned id)
{
    // Room for two digits and the terminator; the mask below keeps the number to two digits, so
    // 0x10A gives "0A".
    char text[4];
    std::snprintf(text, sizeof text, "%02X", id & 0xFF);
    return text;
}

} // namespace

bool AskDeviceIdentity(CComPortQEL2& port, DeviceIdentity& identity, int& error, bool silenceIsAbsence)
{
    // The results are cleared first, since a caller may pass the same identity again after
    // reopening the port. Type stays, being an input.
    error = 0;
    identity.Identification.clear();
    identity.SerialNumber = 0;
    identity.Answered = false;
    // Each question is asked again while its answer is lost or spoiled on
    // the line; a search takes a first question left in silence as no
    // device at that id.
    bool absent = false;
    const auto ask = [&](const std::function<bool(int&)>& read) {
        return RepeatRead(
            port, CComPortQEL2::LineAttempts, error,
            [&](int& e) {
                const bool ok = read(e);
                // Worked out anew at each attempt. Once the identification has been answered, a
                // timeout no longer means absence, and the later questions are repeated even in a
                // search.
                absent = silenceIsAbsence && !identity.Answered && !ok && e == ErrorCode::Timeout;
                return ok;
            },
            &absent);
    };
    std::string answer;
    if (!ask([&](int& e) { return port.ReadIdentification(e, answer); }))
        return false;
    // Set before the other questions, so a device that fails on its version or serial number still
    // counts as present.
    identity.Answered = true;
    const std::string first = IdentityFirstWord(answer);
    if (answer.compare(0, identity.Type.size(), identity.Type) != 0)
        identity.Type = first;
    identity.Identification = first;
    std::string version;
    if (!ask([&](int& e) { return port.ReadVersion(e, version); }))
        return false;
    // An answer with "Rev." replaces the first word entirely, and the type is its text up to the
    // first comma.
    if (version.find("Rev.") != std::string::npos) {
        identity.Identification = version;
        identity.Type = CanonicalDeviceTypeName(version.substr(0, version.find(',')));
    } else {
        identity.Identification += IdentityVersionWords(version);
    }
    uint32_t serial = 0;
    if (!ask([&](int& e) { return port.ReadSerialNumber(e, serial); }))
        return false;
    identity.SerialNumber = serial;
    // First word "ABC", version "1 2 3" and serial number 77 make "ABC 1 2 3 77".
    identity.Identification += " " + std::to_string(serial);
    for (char& c : identity.Type)
        if (c == ' ')
            c = '_';
    return true;
}

std::string DeviceDescription(const std::string& type, const std::string& baud, const std::string& busId,
                              uint32_t serial)
{
    // ConnectByDescription splits this text at blanks and takes word 2 as the baud rate and word 5
    // as the bus id, counted from 0; changed wording must keep those places.
    return type + " @ " + baud + " baud ID(hex): " + busId + " S-Nr.: " + std::to_string(serial);
}

std::string LineFailureText(const std::string& lead, int code)
{
    std::string text = GetErrorText(lead, code);
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text + GetText(IdentityCancelledTextId) + IntToStr(code);
}

std::string PortClosedText()
{
    // A hex escape takes in every hex digit after it, so the literal is split between \xF6 and
    // "ffnet".
    return InterfaceText("Der COM-Port ist geschlossen: nichts wurde an das Ger\xE4t gesendet, die \xC4nderungen "
                         "bleiben erhalten. Der Knopf ",
                         "The COM port is closed: nothing was sent to the device, the changes are kept. The button ")
           + "\"" + GetText(PortReadButtonTextId) + "\""
           + InterfaceText(" \xF6" "ffnet ihn wieder.", " opens it again.");
}

bool SetDeviceOnLine(CParaSet& set, std::string& refusal, std::initializer_list<QWidget*> open, int* lostError)
{
    refusal.clear();
    if (lostError)
        *lostError = 0;
    CComPortQEL2* port = set.Port;
    if (set.FromFile || !port || !port->Connected || !port->Codec)
        return true;
    // The questions let pending messages through; the user's clicks and
    // keys wait meanwhile, so that nothing frees the set under them.
    const UserInputHold hold(open);
    const uint8_t before = port->Codec->PeerId();
    if (set.BusId >= 0)
        port->Codec->SetPeerId(static_cast<uint8_t>(set.BusId));
    // Read back because a set with a negative bus id is asked at the id already addressed; the
    // refusal names this id after the old one is restored.
    const uint8_t asked = port->Codec->PeerId();
    DeviceIdentity found;
    found.Type = "???";
    int error = 0;
    const bool answered = AskDeviceIdentity(*port, found, error);
    // A device's own error answer is an answer; any other failure is a
    // question the line lost.
    if (!answered && lostError && !ErrorCode::IsDeviceError(error))
        *lostError = error != 0 ? error : ErrorCode::Timeout;
    std::string identification = found.Identification;
    // 11 is the length of the prefix.
    if (identification.compare(0, 11, IdentityVersionPrefix) == 0)
        identification.erase(0, 11);
    if (answered && identification == set.Identification && found.SerialNumber == set.SerialNumber)
        return true;
    port->Codec->SetPeerId(before);
    const std::string line = "COM" + IntToStr(port->PortNumber()) + ": ";
    std::string reached;
    if (answered) {
        reached = line + DeviceDescription(found.Type, IntToStr(port->BaudRate()), IdentityHexId(asked),
                                           found.SerialNumber);
    } else {
        reached = LineFailureText(GetText(IdentityNoDeviceTextId) + " (" + line + "ID(hex): " + IdentityHexId(asked)
                                      + ") - ",
                                  error);
    }
    const std::string own = set.RootNode ? GetNodeText(set.RootNode)
                                         : set.DeviceType + " S-Nr.: " + std::to_string(set.SerialNumber);
    refusal = GetText(IdentityNothingSentTextId) + own + GetText(IdentityNowReachesTextId) + reached;
    return false;
}
