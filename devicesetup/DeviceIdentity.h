#pragma once
// Who a device on the line is: the identification text device setup builds
// a set from (out of the device's answers to 'n', 'V' and 's'), the device
// type its description names, and the check that the line still reaches
// the device a set was read from before anything of the set goes to it.
#include <cstdint>
#include <initializer_list>
#include <string>

class CComPortQEL2;
class CParaSet;
class QWidget;

struct DeviceIdentity {
    // In: the type word of the description the device is asked by; out:
    // the type its answers name (blanks as '_', so that the words of a
    // description keep their places).
    std::string Type;
    // The identification text a set is built from: the first word of the
    // identification, the versions and the serial number.
    std::string Identification;
    uint32_t SerialNumber = 0;
    // The device answered the identification request: it is there.
    bool Answered = false;
};

// Asks the device at the port's peer id for its identification, versions
// and serial number, in this order, each sent again while the line loses
// or spoils its answer. False with the error code of the first request that
// failed; no request is sent after it. silenceIsAbsence (a search): an
// identification request left unanswered is not asked again.
bool AskDeviceIdentity(CComPortQEL2& port, DeviceIdentity& identity, int& error, bool silenceIsAbsence = false);

// A device's description, the caption of its node: type, baud rate, bus id
// (two hexadecimal digits) and serial number.
std::string DeviceDescription(const std::string& type, const std::string& baud, const std::string& busId,
                              uint32_t serial);

// What went wrong on the way to a device, in the error code's own words
// after lead, followed by "... abgebrochen! Fehlercode: n": the text's own
// closing dots give way to the three of that text.
std::string LineFailureText(const std::string& lead, int code);

// What the user hears when something of a device's set is to go to its
// device while the port is closed: nothing was sent, the set's changes stay,
// and reading the device again opens the port.
std::string PortClosedText();

// Before anything of a set goes to its device: whether the open port
// reaches, at the set's bus id, the device the set was read from, which
// must answer the identification and serial number the set was read with.
// Only those questions go out. True when it does (the set's bus id stays
// addressed then) and for a closed port, which reaches no device at all
// (what the caller does then is its own). False when another device or
// none answers: the line is left addressed as it was, and refusal tells the
// user what the port reaches instead. The user's input waits meanwhile,
// except in the windows named open. lostError, when given, gets the error
// code of a question that brought no answer (lost or spoiled on the line),
// and 0 when a device answered every question (the same or another).
bool SetDeviceOnLine(CParaSet& set, std::string& refusal, std::initializer_list<QWidget*> open = {},
                     int* lostError = nullptr);
