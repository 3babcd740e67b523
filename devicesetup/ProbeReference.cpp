// Probe reference entries, their texts, and the names of probes and curves.
#include "devicesetup/ProbeReference.h"

#include "data/Messfeld.h"
#include "platform/Numbers.h"

#include <cmath>
#include <cstdlib>

std::optional<int> ReferenceEntry(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    int entry = 0;
    if (!TruncFits(std::round(value * 1000), entry) || entry <= MF_UNDEF_INT)
        return std::nullopt;
    return entry;
}

bool HasReference(int entry)
{
    return entry != MF_UNDEF_INT;
}

bool ReferenceUsed(int entry)
{
    return entry >= 0;
}

int ReferenceMagnitude(int entry)
{
    if (entry == ReferenceZeroUnused || entry == MF_UNDEF_INT)
        return 0;
    return std::abs(entry);
}

int ToggleReferenceUse(int entry)
{
    if (!HasReference(entry))
        return entry;
    if (entry == 0)
        return ReferenceZeroUnused;
    if (entry == ReferenceZeroUnused)
        return 0;
    return -entry;
}

int ReferenceUnused(int entry)
{
    return ReferenceUsed(entry) ? ToggleReferenceUse(entry) : entry;
}

std::string ReferenceText(int magnitude, int divisorIndex)
{
    const long long r = std::llabs(static_cast<long long>(magnitude));
    const long long whole = r / 1000, rest = r % 1000;
    if (divisorIndex <= 0)
        return IntToStr(whole + (rest > 500 ? 1 : 0));
    std::string digits = IntToStr(rest);
    digits.insert(0, 3 - digits.size(), '0');
    return IntToStr(whole) + "," + digits.substr(0, static_cast<size_t>(std::min(divisorIndex, 3)));
}

std::string ReferenceEditText(int entry)
{
    if (!HasReference(entry))
        return "???";
    return FormatFloat("0.###", ReferenceMagnitude(entry) / 1000.0);
}

namespace {

// The characters a curve name must not hold, in the code page of the
// program's text (Windows-1252): the umlauts, sharp s, the list and line
// separators and the blank.
constexpr const char ForbiddenCurveNameCharacters[] = "\xE4\xC4\xFC\xDC\xF6\xD6\xDF#| ";

} // namespace

bool IsValidCurveName(const std::string& name, const std::vector<std::string>& curveNames)
{
    // One byte per character: the length is the device's count.
    if (name.empty() || name.size() > static_cast<size_t>(CurveNameMaxLength))
        return false;
    if (name.find_first_of(ForbiddenCurveNameCharacters) != std::string::npos)
        return false;
    for (const std::string& existing : curveNames)
        if (existing == name)
            return false;
    return true;
}

bool IsValidProbeLabel(const std::string& label)
{
    return label.find('|') == std::string::npos;
}
