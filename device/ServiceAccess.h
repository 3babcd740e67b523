#pragma once
// The access code a device needs before it takes writes in its service mode
// (words, parameter blocks, calibration images). It is configuration, not
// program text: the installation keeps it in the settings store, key
// "serviceaccesscode" of section "devicesetup", as a decimal number or as
// hex with "0x" or "$". The program never shows or logs it; the device port
// keeps it out of the vuz.
#include <cstdint>

class IniInterface;

inline constexpr const char* ServiceAccessSection = "devicesetup";
inline constexpr const char* ServiceAccessKey = "serviceaccesscode";

// The code as the store holds it. False (code 0, which only asks the device
// whether it is in service mode) when the key is missing or not a 32-bit
// number.
bool ReadServiceAccessCode(const IniInterface& store, uint32_t& code);

// The code from the program's settings store; false while there are no
// settings or no code is configured.
bool ServiceAccessCode(uint32_t& code);
