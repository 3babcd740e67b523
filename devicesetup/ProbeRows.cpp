// The curve-generator page's probe list and destination curve as data.
#include "devicesetup/ProbeRows.h"

#include "data/Messfeld.h"
#include "devicesetup/FastProbe.h"
#include "devicesetup/ProbeReference.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdlib>

namespace {

// This placeholder is also a state: BuildProbeRows compares cells 1 and 2 with it to decide
// whether a row can be used, so a cell without a value must hold exactly this text.
const char* const NoProbeValue = "???";

} // namespace

std::string FastProbeCellText(double spread, double value, double frequency)
{
    return FormatFloat("#0.0", spread) + " [" + FormatFloat("#0", value) + "@" + FormatFloat("#0", frequency) + "]";
}

// Works in two passes. The first fills the rows in order and compares each only with earlier ones;
// the second counts, because a later row can still take the mark from an earlier one.
ProbeRows BuildProbeRows(const std::vector<ProbeRowInput>& probes, std::vector<int>& entries, int divisorIndex,
                         const DuplicateReferenceQuestion& ask)
{
    ProbeRows out;
    // Pads a short ruler with entries without reference and cuts a long one, so that entries[w]
    // exists for each probe.
    entries.resize(probes.size(), MF_UNDEF_INT);
    out.rows.resize(probes.size());
    for (size_t w = 0; w < probes.size(); ++w) {
        const ProbeRowInput& probe = probes[w];
        ProbeRow& row = out.rows[w];
        int& entry = entries[w];
        row.cells[0] = probe.label;
        row.fast = probe.conditions.size() >= 4;
        if (row.fast) {
            row.cells[1] = FastProbeCellText(probe.conditions[3], probe.conditions[1], probe.conditions[2]);
        } else if (probe.evaluation != -1) {
            row.cells[1] = FormatFloat("0.0", probe.evaluation);
        } else {
            row.cells[1] = NoProbeValue;
            // This changes the caller's ruler, not just the display: 12346 becomes -12346, and the
            // reference cell still shows the magnitude.
            entry = ReferenceUnused(entry);
        }
        if (!HasReference(entry)) {
            row.cells[2] = NoProbeValue;
        } else {
            row.cells[2] = ReferenceText(ReferenceMagnitude(entry), divisorIndex);
            if (ReferenceUsed(entry) && row.cells[1] != NoProbeValue) {
                row.cells[3] = "X";
                // Looks back until this row loses its mark. If rows 0 and 2 both hold 12346, the
                // question is ask(0, 2): true turns row 2 into -12346 and ends the search, false
                // does so to row 0 and the search goes on.
                for (int earlier = static_cast<int>(w) - 1; earlier >= 0 && !row.cells[3].empty(); --earlier) {
                    ProbeRow& other = out.rows[static_cast<size_t>(earlier)];
                    int& otherEntry = entries[static_cast<size_t>(earlier)];
                    if (other.cells[3].empty() || otherEntry != entry)
                        continue;
                    // Without a callback the earlier row wins, as if the answer had been true.
                    if (!ask || ask(earlier, static_cast<int>(w))) {
                        row.cells[3].clear();
                        entry = ReferenceUnused(entry);
                    } else {
                        other.cells[3].clear();
                        otherEntry = ReferenceUnused(otherEntry);
                    }
                }
            }
        }
        // A probe without conditions keeps an empty temperature cell; the placeholder is for a
        // stored value that is no temperature.
        if (!probe.conditions.empty()) {
            const double t = probe.conditions[0];
            row.cells[4] = t != MF_NO_VALUE && t > -1 ? FormatFloat("#0.0", t) : NoProbeValue;
        }
    }
    for (ProbeRow& row : out.rows) {
        row.usable = row.cells[1] != NoProbeValue && row.cells[2] != NoProbeValue && !row.cells[3].empty();
        if (row.usable) {
            ++out.usable;
            if (row.fast)
                ++out.fast;
        }
    }
    return out;
}

std::string SweepModeLabel(const std::string& modeText, const std::vector<int>& frequencies, int sweepsPerProbe,
                           double heaterSetPoint)
{
    std::string text = modeText;
    if (!frequencies.empty())
        text += "(" + IntToStr(frequencies.front()) + "-" + IntToStr(frequencies.back()) + "x"
                + IntToStr(sweepsPerProbe) + ")";
    // The literal is split because a hex escape takes in all hex digits that follow, and "C" is
    // one.
    if (HasHeater(heaterSetPoint))
        text += "@" + FormatFloat("#0.0", heaterSetPoint) + "\xB0" "C";
    return text;
}

DestinationRange DestinationRangeOf(const std::vector<int>& targets, int divisor)
{
    DestinationRange range;
    if (targets.empty())
        return range;
    const size_t n = targets.size();
    // With targets 100, 200, 300, 500 and divisor 10 the inner points give 20 to 30; with three
    // points or fewer the outer ones count.
    const bool inner = n > 3;
    const double a = targets[inner ? 1 : 0], b = targets[inner ? n - 2 : n - 1];
    const double d = divisor != 0 ? divisor : 1;
    range.from = std::min(a, b) / d;
    range.to = std::max(a, b) / d;
    return range;
}

int DivisorIndexOf(int divisor)
{
    switch (divisor) {
    case 1: return 0;
    case 10: return 1;
    case 100: return 2;
    case 1000: return 3;
    default: return -1;
    }
}

DestinationMethod DestinationMethodOf(int algorithm)
{
    if (algorithm >= 1 && algorithm <= 7)
        return DestinationMethod::FixedFrequency;
    if ((algorithm >= 9 && algorithm <= 12) || (algorithm >= 15 && algorithm <= 21))
        return DestinationMethod::Minimum;
    if (algorithm == 13 || algorithm == 14)
        return DestinationMethod::MinimumFrequency;
    // Algorithm 8 and everything below 1 or above 21 end here.
    return DestinationMethod::None;
}

int NearestFrequencyIndex(const std::vector<int>& f, int frequency)
{
    for (size_t i = 1; i < f.size(); ++i) {
        // Expects an ascending grid. Between 2200 and 2210, 2204 gives the lower index and 2205, a
        // tie, the upper.
        if (f[i - 1] <= frequency && frequency <= f[i])
            return frequency - f[i - 1] < f[i] - frequency ? static_cast<int>(i - 1) : static_cast<int>(i);
    }
    // Not a valid index, so callers must check for it. A grid of one frequency ends here too, as
    // it has no pair.
    return static_cast<int>(f.size());
}
