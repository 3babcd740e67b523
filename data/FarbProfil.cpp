#include "data/FarbProfil.h"

#include "modules/BasisDefs.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/StringList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Lowest = -std::numeric_limits<double>::max();
constexpr double Highest = std::numeric_limits<double>::max();

// A colour token: read as a real, cut toward zero to a 32-bit integer.
int ColourFromToken(const std::string& token)
{
    int colour = 0;
    if (!TruncFits(StrToFloat(token), colour))
        throw EConvertError("'" + QuotedPiece(token) + "' is not a valid colour");
    return colour;
}

// Threshold text: "0.##" as every reader expects it. Only where two decimals
// would make this threshold equal to a different neighbour's (small AutoScale
// steps) it gets the decimals that put it within a hundredth of the gap to its
// nearest neighbour, so that a copy through the text keeps the bands apart.
// The neighbours looked at are the nearest different thresholds on either
// side, past any run of equal ones: equal thresholds see the same neighbours
// and so are written alike, and every other pair keeps its order.
// Any reader takes the longer number as it stands.
std::string ThresholdText(const std::vector<CFarbProfilEintrag>& entries, size_t k)
{
    const double t = entries[k].Threshold;
    const std::string text = FormatFloat("0.##", t);
    bool collides = false;
    double gap = Highest;
    auto look = [&](size_t n) {
        gap = std::min(gap, std::fabs(entries[n].Threshold - t));
        collides = collides || FormatFloat("0.##", entries[n].Threshold) == text;
    };
    size_t below = k;
    while (below > 1 && entries[below - 1].Threshold == t)
        --below;
    if (below > 1)
        look(below - 1);
    size_t above = k;
    while (above + 1 < entries.size() && entries[above + 1].Threshold == t)
        ++above;
    if (above + 1 < entries.size())
        look(above + 1);
    if (!collides)
        return text;
    std::string pattern = "0.###";
    for (int decimals = 3; decimals < 17; ++decimals, pattern += '#') {
        const std::string finer = FormatFloat(pattern, t);
        if (std::fabs(StrToFloatAnySep(finer) - t) <= gap / 100)
            return finer;
    }
    // Thresholds too small for 17 decimals: the general form keeps their
    // digits (and every finite value's text reads back).
    return FloatToStr(t);
}

} // namespace

CFarbProfil::CFarbProfil()
{
    Entries.push_back({Lowest, White});
    RebuildThresholds();
}

int CFarbProfil::FindLevel(double value) const
{
    // Binary search that never reads the sentinel: the largest i with
    // threshold[i] <= value (a NaN ends on the last entry).
    unsigned lo = 0, hi = Count;
    for (;;) {
        const unsigned mid = (lo + hi) / 2;
        if (mid == lo)
            return static_cast<int>(mid);
        if (Thresholds[mid] > value)
            hi = mid;
        else
            lo = mid;
    }
}

int CFarbProfil::GetColor(double value) const
{
    return Entries[static_cast<size_t>(FindLevel(value))].Colour;
}

CFarbProfilEintrag& CFarbProfil::GetEntry(unsigned index)
{
    return Entries[index < Count - 1 ? index : Count - 1];
}

void CFarbProfil::SetEntryColor(unsigned index, int colour)
{
    if (index > Count - 1)
        return;
    Entries[index].Colour = colour;
    BackgroundColour = Entries[0].Colour;
}

void CFarbProfil::InsertThreshold(double threshold, int colour)
{
    size_t pos = 0;
    while (pos < Entries.size() && !(Entries[pos].Threshold > threshold))
        ++pos;
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(pos), CFarbProfilEintrag{threshold, colour});
    Count = static_cast<std::uint32_t>(Entries.size());
    RebuildThresholds();
    BackgroundColour = Entries[0].Colour;
}

void CFarbProfil::DeleteEntry(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= Entries.size() || Entries.size() < 2)
        return;
    Entries.erase(Entries.begin() + index);
    Count = static_cast<std::uint32_t>(Entries.size());
    RebuildThresholds();
    BackgroundColour = Entries[0].Colour;
}

void CFarbProfil::InterpolateColors(int a, int b)
{
    if (Count < 3 || a < 0 || static_cast<unsigned>(b) >= Count || b <= a)
        return;
    // Positions halved: the distances between thresholds near the largest
    // real, and the start extrapolated below entry 1, stay finite.
    auto half = [this](int k) { return Entries[static_cast<size_t>(k)].Threshold / 2; };
    const double s = a == 0 ? half(1) - (half(2) - half(1)) : half(a);
    const auto colourA = static_cast<ColorValue>(Entries[static_cast<size_t>(a)].Colour);
    const auto colourB = static_cast<ColorValue>(Entries[static_cast<size_t>(b)].Colour);
    const double e = half(b);
    for (int k = a + 1; k <= b; ++k) {
        // Equal end thresholds leave no distance to step over: take B.
        double factor = e != s ? (half(k) - s) / (e - s) : 1.0;
        if (!std::isfinite(factor))
            factor = 1.0;
        Entries[static_cast<size_t>(k)].Colour = static_cast<int>(MixColors(colourA, colourB, factor));
    }
    RebuildThresholds();
    BackgroundColour = Entries[0].Colour;
}

void CFarbProfil::AutoScale(double minimum, double maximum, int lowColour, int highColour)
{
    if (!(maximum > minimum) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    // Between values near the largest real the difference runs beyond it;
    // the halves' difference does not.
    const double span = maximum - minimum;
    const bool wide = !std::isfinite(span);
    if (lowColour == highColour && Count > 2) {
        // Keep the colours, spread the thresholds of entries 1 .. last.
        const double gap = wide ? maximum / (Count - 2) - minimum / (Count - 2) : span / (Count - 2);
        Entries[1].Threshold = minimum;
        for (size_t k = 2; k + 1 < Entries.size(); ++k)
            Entries[k].Threshold = std::min(Entries[k - 1].Threshold + gap, maximum);
        Entries.back().Threshold = maximum;
    } else {
        Entries.assign(1, CFarbProfilEintrag{Lowest, lowColour});
        Count = 1;
        double step = 0.1;
        if (wide) {
            // span / 10^308 lies in [1, 4): a quarter or a half of 10^308.
            step = maximum / 2 - minimum / 2 >= 1e308 ? 5e307 : 2.5e307;
        } else {
            // The tenfold step stops short of the largest real; the step it
            // would have reached is then the tenth of the one beyond.
            while (span / step >= 1 && step <= Highest / 10)
                step *= 10;
            if (!(span / step >= 1))
                step *= 0.1;
            // Halving ends where four steps fill the span, or before a step
            // of the smallest spans would vanish.
            while (span / step < 4 && step / 2 > 0)
                step /= 2;
        }
        const double first = step * std::trunc(minimum / step);
        const double top = step * std::trunc(maximum / step);
        // One step above the maximum, unless that is beyond the largest real.
        const double bound = top <= Highest - step ? top + step : top;
        // Stepping by repeated addition; a step lost in the magnitude of the
        // values would never reach the bound.
        for (double r = first; r <= bound; r += step) {
            InsertThreshold(r, 0);
            if (r + step == r || !std::isfinite(r + step) || Entries.size() > 10000)
                break;
        }
        Entries.front().Colour = lowColour;
        Entries.back().Colour = highColour;
        InterpolateColors(0, static_cast<int>(Count) - 1);
    }
    RebuildThresholds();
    BackgroundColour = Entries[0].Colour;
}

void CFarbProfil::RebuildThresholds()
{
    Count = static_cast<std::uint32_t>(Entries.size());
    Thresholds.clear();
    Thresholds.reserve(Entries.size() + 1);
    for (const auto& e : Entries)
        Thresholds.push_back(e.Threshold);
    Thresholds.push_back(Highest);
}

std::string CFarbProfil::ToText() const
{
    std::string out;
    if (!Name.empty()) {
        // The name ends at the first '|' and the text is one line.
        for (size_t i = 0; i < Name.size(); ++i) {
            const char c = Name[i];
            if (c == '\r' && i + 1 < Name.size() && Name[i + 1] == '\n')
                continue;
            out += c == '|' ? '\xA6' : (c == '\r' || c == '\n') ? ' ' : c;
        }
        out += '|';
    }
    out += IntToStr(Entries[0].Colour);
    out += ' ';
    for (size_t k = 1; k < Entries.size(); ++k) {
        out += NormalizeDecimal(ThresholdText(Entries, k));
        out += ' ';
        out += IntToStr(Entries[k].Colour);
        out += ' ';
    }
    return out;
}

void CFarbProfil::FromText(const std::string& text)
{
    std::string name;
    bool named = false;
    std::string rest = text;
    const auto bar = text.find('|');
    if (bar != std::string::npos) {
        name = text.substr(0, bar);
        named = true;
        rest = text.substr(bar + 1);
    }
    TStringList tokens;
    SplitString(rest, ' ', tokens);
    const int n = tokens.Count();
    if (n == 0)
        throw EConvertError("colour profile without colour");
    const int count = (n - 1) / 2 + 1;
    std::vector<CFarbProfilEintrag> entries(static_cast<size_t>(count));
    entries[0] = {Lowest, ColourFromToken(tokens[0])};
    for (int k = 1; k < count; ++k) {
        entries[static_cast<size_t>(k)].Threshold = StrToFloatAnySep(tokens[2 * k - 1]);
        entries[static_cast<size_t>(k)].Colour = ColourFromToken(tokens[2 * k]);
    }
    // Only a fully read text replaces the profile.
    Entries = std::move(entries);
    Name = name;
    if (named)
        PoolKey = name;
    RebuildThresholds();
    BackgroundColour = Entries[0].Colour;
}

void CFarbProfil::Assign(const CFarbProfil& source)
{
    if (&source == this)
        return;
    FromText(source.ToText());
    BackgroundColour = source.BackgroundColour;
}
