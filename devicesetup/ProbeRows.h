#pragma once
// The curve-generator page's probe list and destination curve as data: the
// five cells of every probe row, the usable and fast counts, the duplicate
// references the user settles, and what a destination curve sets on the
// page (measuring range, decimal places, method, frequency index).
#include <functional>
#include <string>
#include <vector>

// What the page knows of a probe row.
struct ProbeRowInput {
    std::string label;
    // Its measuring conditions' values (0 head temperature, for a fast probe
    // 1 value, 2 frequency, 3 spread).
    std::vector<double> conditions;
    // The evaluation's variance index of a swept probe, -1 for none.
    double evaluation = -1;
};

struct ProbeRow {
    // Label, variance index or fast result, reference, usable mark "X",
    // head temperature.
    std::string cells[5];
    bool usable = false;
    bool fast = false;
};

struct ProbeRows {
    std::vector<ProbeRow> rows;
    int usable = 0; // U
    int fast = 0;   // F: usable fast probes
};

// Asked when two usable rows hold the same reference: true keeps the
// earlier row (answer A, the later row is taken out of use), false the
// later one (B).
using DuplicateReferenceQuestion = std::function<bool(int earlierRow, int row)>;

// Fills the rows. entries are the probe set's Z ruler: a swept probe
// without a valid evaluation, and the row losing a duplicate question, are
// marked not used there. divisorIndex gives the reference's decimals.
ProbeRows BuildProbeRows(const std::vector<ProbeRowInput>& probes, std::vector<int>& entries, int divisorIndex,
                         const DuplicateReferenceQuestion& ask);

// "12,5 [2345@3010]": a fast probe's spread, value and frequency.
std::string FastProbeCellText(double spread, double value, double frequency);
// "mode:(2200-3800x5)@40,0 degrees C" (the heater part only with a heater).
std::string SweepModeLabel(const std::string& modeText, const std::vector<int>& frequencies, int sweepsPerProbe,
                           double heaterSetPoint);

// The measuring range of a destination curve from its target values: the
// first and the last, or the second and the second-to-last of more than
// three points, divided by the divisor, smaller first.
struct DestinationRange {
    double from = 0;
    double to = 0;
};
DestinationRange DestinationRangeOf(const std::vector<int>& targets, int divisor);
// The item of the divisor list (text 5926, decimal places 0 to 3) for a
// curve's divisor: 1, 10, 100 and 1000 give 0 to 3; any other divisor has
// no item (-1), since no item's factor would match it.
int DivisorIndexOf(int divisor);
// The method a destination curve's algorithm dictates; None gives up the
// destination ("[none]" again).
enum class DestinationMethod { FixedFrequency, Minimum, MinimumFrequency, None };
DestinationMethod DestinationMethodOf(int algorithm);
// The grid index nearest to a frequency: the first pair enclosing it, the
// lower one only when strictly nearer; the grid's size when none encloses it.
int NearestFrequencyIndex(const std::vector<int>& frequencies, int frequency);
