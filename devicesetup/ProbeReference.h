#pragma once
// A probe's reference value as its probe set stores it, one integer per
// probe in the Z ruler: the value x 1000, MF_UNDEF_INT before a value is
// entered, negative while the probe is not used (the magnitude stays the
// value). A probe whose reference is 0 has no negative of its own: while
// the page runs it is marked not used by ReferenceZeroUnused. Probe files
// carry no such mark (a reader would take it for a reference that can never
// be used again): they hold such a probe as 0 (ProbeFile.h).
#include <climits>
#include <optional>
#include <string>
#include <vector>

// The Z entry of a probe of reference 0 that is not used.
constexpr int ReferenceZeroUnused = INT_MIN;

// The entry of an entered value: value x 1000 rounded half away from zero
// (12.3456 -> 12346, -2.5 -> -2500); nothing when it lies beyond the
// entries an integer holds or on one of the markers.
std::optional<int> ReferenceEntry(double value);
// Whether the entry holds a reference, and whether the probe is used.
bool HasReference(int entry);
bool ReferenceUsed(int entry);
// The magnitude in thousandths (0 for ReferenceZeroUnused).
int ReferenceMagnitude(int entry);
// Used and not used swapped; an entry without reference stays as it is.
int ToggleReferenceUse(int entry);
// The entry marked not used (a not used one stays).
int ReferenceUnused(int entry);

// The reference column of the probe list: r thousandths with as many
// decimals as the divisor index (0 to 3), separator ','. Index 0 rounds
// 0.501 up and 0.500 down.
std::string ReferenceText(int magnitude, int divisorIndex);
// The reference prompt's default: the whole value in the user's format
// (12.345 stays 12.345 whatever the divisor shows); "???" without one.
std::string ReferenceEditText(int entry);

// A curve name for the calibration set, in the program's code page
// (Windows-1252, one byte a character): not empty, at most 31 characters
// (the device's name field), none of "äÄüÜöÖß#|" nor a blank, and no curve
// of the set of that name.
constexpr int CurveNameMaxLength = 31;
bool IsValidCurveName(const std::string& name, const std::vector<std::string>& curveNames);

// Probe labels and probe-set names go into '|'-separated lines.
bool IsValidProbeLabel(const std::string& label);
