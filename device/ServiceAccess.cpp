/*
 * Fetches the access code's text from the settings store and parses it into a number. Each
 * function zeroes the code before anything can fail, so a false return leaves 0 behind.
 */
#include "device/ServiceAccess.h"

#include "app/Optionen.h"
#include "platform/IniStore.h"

#include <string>

namespace {

// A 32-bit unsigned number: decimal, or hex after "0x" or "$".
bool ParseAccessCode(const std::string& text, uint32_t& code)
{
    code = 0;
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    std::string digits = text.substr(begin, end - begin + 1);
    int base = 10;
    if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) {
        digits.erase(0, 2);
        base = 16;
    } else if (!digits.empty() && digits[0] == '$') {
        digits.erase(0, 1);
        base = 16;
    }
    // Ten digits are enough for 4294967295. Leading zeros count too, so a longer text fails
    // however small its value.
    if (digits.empty() || digits.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Tested after every digit, so the 64-bit value cannot wrap: 4294967296 fails at its last
        // digit, 429496729 * 10 + 6.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    code = static_cast<uint32_t>(value);
    return true;
}

} // namespace

bool ReadServiceAccessCode(const IniInterface& store, uint32_t& code)
{
    code = 0;
    // A stored "0" returns true with code 0; only the result tells it from a missing key.
    if (!store.ValueExists(ServiceAccessSection, ServiceAccessKey))
        return false;
    return ParseAccessCode(store.ReadString(ServiceAccessSection, ServiceAccessKey, ""), code);
}

bool ServiceAccessCode(uint32_t& code)
{
    code = 0;
    if (!Optionen || !Optionen->SettingsStore)
        return false;
    return ReadServiceAccessCode(*Optionen->SettingsStore, code);
}
