#pragma once
// The program's error codes and their German texts. Device, protocol and
// file operations report a failure as an integer code:
//   0 no error; 1 to 17 frame and transport errors (14 the reaction
//   time-out); 50 to 54 unusable answers; 100 to 127 errors the device
//   reports; 256 to 261 and 263 errors found on the host side; 10020 to
//   10043 inconsistencies of a measurement field; 10048 an input that is not
//   a number; 65535 an error without further explanation. The codes that
//   device code sets and compares have names in ErrorCodes.h.
#include <string>

// The German text of a code (Windows-1252), or nullptr for a code without text.
const char* ErrorTextOf(int code);

// The prefix immediately followed by the code's text; nothing is put between
// them and the number is not added. A code without text leaves the prefix alone.
std::string GetErrorText(const std::string& prefix, int code);

// The prefix followed by the operating system's message for an error number
// (errno) as the system delivers it, in Windows-1252; the prefix alone when
// the system has no message for the number.
std::string GetWinErrorText(const std::string& prefix, unsigned int systemCode);
