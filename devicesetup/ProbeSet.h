#pragma once
// The probe set as data: one layered measurement field per material, its
// header and rulers built from four text lines, one layer per probe (the
// layer's name is the probe's label, its matrix one column per sweep and
// one row per frequency), the Z ruler holding each probe's reference entry
// (ProbeReference.h). The page asks the questions; this builds and changes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CalibrationCurveData;
class CFarbProfil;
class CLayer;
class CMessfeld;
class TStringList;

// The high band from a frequency word (low 16 bits) of 10000 on.
bool IsHighSweepBand(int frequencyWord);

// The range options of the sweep prompt, in order: "2200-3800 (AK1)",
// "3000-4500 (AVX)", "1900-3000 (AWX)" (high band: x 10 but for the AVX
// start), then searchText when search is offered (user level 2 and more).
std::vector<std::string> SweepRangeOptions(bool highBand, bool offerSearch, const std::string& searchText);
// The check-box mask preselected for a primary quantity: 11, 12 -> 1;
// 27 -> 2; 13 -> 4; others the search (8), or nothing (0) where the search
// is not offered.
int PreselectedSweepRange(unsigned primaryQuantity, bool offerSearch);
// The grid of a single checked option (1, 2, 4), inclusive in steps of 10;
// any other mask gives an empty grid (the search, 8, is asked separately).
std::vector<int> SweepGridForMask(int mask, bool highBand);
std::vector<int> SweepGrid(int lower, int upper);
// A typed range "lower-upper" of two whole numbers within the found bounds.
std::optional<std::pair<int, int>> ParseSweepRangeText(const std::string& text, int minimum, int maximum);

// What a new probe set is made of.
struct ProbeSetHeader {
    std::string name;
    uint32_t serialNumber = 0;
    double date = 0;
    double heaterSetPoint = -1; // °C; -1 no heater
    int sweepsPerProbe = 5;
    std::vector<int> frequencies;
    bool highBand = false;
    int valueKind = 2;
};
// What a destination curve gives a new probe set: the name (the curve's
// item text, "_" and suffixText, text 6009), the value kind (bits 2 to 9 of
// its language word) and the heater set point (its set point x 0.1 °C).
void ApplyDestinationCurve(ProbeSetHeader& header, const CalibrationCurveData& curve, const std::string& itemText,
                           const std::string& suffixText);
// The decimal places a value kind fixes on the page: one (item 1) for the
// kinds in 0.1 % (48, 49, 50 and, as the new curve's divisor has it, 52);
// -1 leaves the choice to the user.
int PresetDivisorIndex(int valueKind);

// The four lines of the field block (format 322).
std::vector<std::string> ProbeSetLines(const ProbeSetHeader& header);
// The probe set read from those lines; nothing when a line does not read
// (a name holding '|' is refused before).
std::unique_ptr<CMessfeld> CreateProbeSet(const ProbeSetHeader& header);

// The layer quantity of a probe: 1 (12-bit FI) below a raw range of 4096,
// else 65 (16-bit).
int ProbeQuantity(unsigned fiLow, unsigned fiHigh);
// Appends a probe labelled labelPrefix + "_" + its number, with no
// reference yet, and makes it the current probe (the previous one keeps
// its values). Returns the new layer.
CLayer* AddProbe(CMessfeld& set, int quantity, const CFarbProfil* profile, const std::string& labelPrefix);
// Deletes the current probe when selectedRow is the current probe; the
// last probe of a set is never deleted. False when nothing was deleted.
bool DeleteCurrentProbe(CMessfeld& set, int selectedRow);
// Labels the current probe; false (and nothing changed) for a label
// holding '|' or without a current probe.
bool SetProbeLabel(CMessfeld& set, const std::string& label);
std::string ProbeLabel(const CMessfeld& set, int row);
// Renames the set; false for a name that is empty or holds '|'.
bool RenameProbeSet(CMessfeld& set, const std::string& name);

// The reference prompt's check: the entry for the current probe when the
// text is a number inside From .. To (all three in the user's format).
enum class ReferenceCheck { Accepted, NotANumber, OutOfRange };
ReferenceCheck CheckReferenceInput(const std::string& text, const std::string& fromText, const std::string& toText,
                                   int& entry);
// Stores the entry of the current probe; false without one.
bool SetProbeReference(CMessfeld& set, int entry);

// The probe rows' matrices as the evaluation reads them (one column per
// sweep); empty for a row beyond the layers.
std::vector<std::vector<double>> ProbeSweeps(const CMessfeld& set, int row);
// Writes measured sweeps into a probe's layer and reloads the set's
// working matrix, so that a later save keeps them.
void StoreProbeSweeps(CMessfeld& set, int row, const std::vector<std::vector<double>>& fi);
// Whether a probe was measured without sweep (four or more conditions).
bool IsFastProbe(const CLayer& layer);
