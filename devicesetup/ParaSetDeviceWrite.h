#pragma once
// Writing a parameter set into its device: the changed parameter words and,
// when it changed, the calibration set (count, revision, jump table, memory
// image), all inside the device's service mode, which is left with 'Q' on
// every path once it was entered. Each step adds a line to the log.
#include <cstdint>
#include <functional>
#include <string>

class CParaSet;
class QPlainTextEdit;
class TStringList;

enum class DeviceWriteResult {
    NotInService, // refused or no port: nothing written
    Failed,       // a write failed: the change list and flags stay for a repeat
    Written,
};

// memo receives the image writer's own lines; line every other line.
DeviceWriteResult WriteParaSetToDevice(CParaSet& set, uint32_t accessCode,
                                       const std::function<void(const std::string&)>& line, QPlainTextEdit* memo);

// The calibration set's image records for the device: the set's bytes, and
// after them, up to the end of the last 64-byte block the image writer
// sends, the bytes the device holds there now (read from it), so that the
// block's filling changes nothing past the set. False when a read failed.
bool DeviceImageLines(CParaSet& set, TStringList& lines, int& error);
