// The probe set as data.
#include "devicesetup/ProbeSet.h"

#include "data/Messfeld.h"
#include "device/CalibrationCurveData.h"
#include "devicesetup/ProbeReference.h"
#include "platform/Numbers.h"

#include <algorithm>

bool IsHighSweepBand(int frequencyWord)
{
    // The mask drops the upper bits: 0x12710 counts as 0x2710, which is 10000 and thus the high
    // band.
    return (frequencyWord & 0xFFFF) >= 10000;
}

namespace {

struct ProbeSweepRange {
    int mask;
    int low[2];  // low band, high band
    int high[2];
    const char* label[2];
};

// The table order is the order of the options in the prompt, and the masks 1, 2, 4 follow it bit
// by bit, with the search (8) after them. A new or moved row has to keep both in step.
const ProbeSweepRange ProbeSweepRanges[] = {
    {1, {2200, 22000}, {3800, 38000}, {"2200-3800 (AK1)", "22000-38000 (AK1)"}},
    {2, {3000, 22000}, {4500, 35000}, {"3000-4500 (AVX)", "22000-35000 (AVX)"}},
    {4, {1900, 19000}, {3000, 30000}, {"1900-3000 (AWX)", "19000-30000 (AWX)"}},
};

} // namespace

std::vector<std::string> SweepRangeOptions(bool highBand, bool offerSearch, const std::string& searchText)
{
    std::vector<std::string> options;
    for (const ProbeSweepRange& range : ProbeSweepRanges)
        options.push_back(range.label[highBand ? 1 : 0]);
    if (offerSearch)
        options.push_back(searchText);
    return options;
}

int PreselectedSweepRange(unsigned primaryQuantity, bool offerSearch)
{
    switch (primaryQuantity) {
    case 11:
    case 12:
        return 1;
    case 27:
        return 2;
    case 13:
        return 4;
    default:
        return offerSearch ? 8 : 0;
    }
}

std::vector<int> SweepGrid(int lower, int upper)
{
    std::vector<int> grid;
    // The wide counter lets the last step pass the largest int without overflow. The upper bound
    // is in the grid only when it lies whole tens above the lower: 2200 to 2215 ends at 2210. A
    // lower bound above the upper gives an empty grid.
    for (long long f = lower; f <= upper; f += 10)
        grid.push_back(static_cast<int>(f));
    return grid;
}

std::vector<int> SweepGridForMask(int mask, bool highBand)
{
    for (const ProbeSweepRange& range : ProbeSweepRanges)
        if (range.mask == mask)
            return SweepGrid(range.low[highBand ? 1 : 0], range.high[highBand ? 1 : 0]);
    return {};
}

std::optional<std::pair<int, int>> ParseSweepRangeText(const std::string& text, int minimum, int maximum)
{
    const auto dash = text.find('-');
    // Exactly one dash is allowed, so a negative bound such as "-5-10" is refused here.
    if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos)
        return std::nullopt;
    int lower, upper;
    if (!TryStrToInt(text.substr(0, dash), lower) || !TryStrToInt(text.substr(dash + 1), upper))
        return std::nullopt;
    // Both limits are inclusive, and equal bounds pass: "3000-3000" is a range of one frequency.
    if (lower < minimum || upper > maximum || lower > upper)
        return std::nullopt;
    return std::make_pair(lower, upper);
}

void ApplyDestinationCurve(ProbeSetHeader& header, const CalibrationCurveData& curve, const std::string& itemText,
                           const std::string& suffixText)
{
    header.name = itemText + "_" + suffixText;
    // A language word of 192 gives kind 48; the two lowest bits and those above bit 9 do not
    // matter.
    header.valueKind = (curve.LanguageWord >> 2) & 0xFF;
    header.heaterSetPoint = curve.TempSetPoint * 0.1;
}

int PresetDivisorIndex(int valueKind)
{
    return valueKind == 48 || valueKind == 49 || valueKind == 50 || valueKind == 52 ? 1 : -1;
}

std::vector<std::string> ProbeSetLines(const ProbeSetHeader& h)
{
    // The fields are told apart only by their place between the '|' signs, so each empty one has
    // to stay. A '|' in the name would shift everything after it, which is why CreateProbeSet
    // checks the name first.
    std::string head = h.name + "||4|" + IntToStr(h.serialNumber) + "||" + FloatToStr(h.date, '.') + "|||"
                       + FormatFloat("#0.0", h.heaterSetPoint);
    for (int i = 0; i < 5; ++i)
        head += "|2147483649";
    head += "|3#6#2";
    std::string xLine = "60 0 0";
    // The sweeps are numbered from 0: five of them give "60 0 0 0 1 2 3 4".
    for (int i = 0; i < h.sweepsPerProbe; ++i)
        xLine += " " + IntToStr(i);
    std::string yLine = h.highBand ? "67 0 10001" : "38 0 1001";
    for (int f : h.frequencies)
        yLine += " " + IntToStr(f);
    return {head, xLine, yLine, IntToStr(h.valueKind) + " 0 0"};
}

std::unique_ptr<CMessfeld> CreateProbeSet(const ProbeSetHeader& header)
{
    if (!IsValidProbeLabel(header.name) || header.name.empty())
        return nullptr;
    TStringList lines;
    for (const std::string& line : ProbeSetLines(header))
        lines.Add(line);
    auto set = std::make_unique<CMessfeld>();
    // A line that does not read ends as a null result instead of an exception, and the half-read
    // set is freed with its owner.
    try {
        set->ReadFromText(lines, 0, lines.Count() - 1, 322);
    } catch (...) {
        return nullptr;
    }
    // The new set starts without a current probe; AddProbe selects the first one.
    set->CurrentLayerIndex = -1;
    set->CurrentLayer = nullptr;
    return set;
}

int ProbeQuantity(unsigned fiLow, unsigned fiHigh)
{
    // The larger of the two values decides: 4095 still gives 1, 4096 gives 65.
    return std::max(fiLow, fiHigh) < 4096 ? 1 : 65;
}

CLayer* AddProbe(CMessfeld& set, int quantity, const CFarbProfil* profile, const std::string& labelPrefix)
{
    auto owned = std::make_unique<CLayer>(&set, profile, quantity, 0, 0);
    // The number is the layer count before the append plus one, so the first probe gets "_1".
    owned->QuantityName = labelPrefix + "_" + IntToStr(static_cast<long long>(set.Layers.size()) + 1);
    // The set owns the layer from here on; the pointer returned to the caller is only borrowed.
    CLayer* layer = set.Layers.push_back(std::move(owned));
    // The ruler is indexed by probe row, so it grows together with the layers, and Steps follows
    // its size.
    set.ZRuler.push_back(MF_UNDEF_INT);
    set.Steps = static_cast<int>(set.ZRuler.size());
    // Selecting -1 first keeps the new layer from taking the previous
    // probe's working matrix.
    set.CurrentLayerIndex = -1;
    set.CurrentLayer = nullptr;
    set.SelectLayer(static_cast<int>(set.Layers.size()) - 1);
    set.Modified = true;
    return layer;
}

bool DeleteCurrentProbe(CMessfeld& set, int selectedRow)
{
    // Without a current probe the index is -1, and a selected row of -1 would match it; the first
    // test rules that out.
    if (selectedRow < 0 || selectedRow != set.CurrentLayerIndex)
        return false;
    if (!set.DeleteLayer(selectedRow))
        return false;
    set.Modified = true;
    return true;
}

bool SetProbeLabel(CMessfeld& set, const std::string& label)
{
    // An empty label is accepted here, whereas RenameProbeSet refuses an empty name.
    if (!IsValidProbeLabel(label) || !set.CurrentLayer)
        return false;
    set.CurrentLayer->QuantityName = label;
    set.Modified = true;
    return true;
}

std::string ProbeLabel(const CMessfeld& set, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= set.Layers.size())
        return {};
    return set.Layers[static_cast<size_t>(row)]->QuantityName;
}

bool RenameProbeSet(CMessfeld& set, const std::string& name)
{
    if (name.empty() || !IsValidProbeLabel(name))
        return false;
    set.Name = name;
    set.Modified = true;
    return true;
}

ReferenceCheck CheckReferenceInput(const std::string& text, const std::string& fromText, const std::string& toText,
                                   int& entry)
{
    // The entry is written only on Accepted, so the caller's value survives a refusal. An
    // unreadable From or To also counts as NotANumber.
    double value, from, to;
    if (!TryStrToFloatAnySep(text, value) || !TryStrToFloatAnySep(fromText, from) || !TryStrToFloatAnySep(toText, to))
        return ReferenceCheck::NotANumber;
    const auto stored = ReferenceEntry(value);
    if (!stored)
        return ReferenceCheck::NotANumber;
    // The typed value is compared, not the rounded entry: with To at 12.345, an input of 12.3454
    // is out of range although it would be stored as 12345.
    if (value < from || value > to)
        return ReferenceCheck::OutOfRange;
    entry = *stored;
    return ReferenceCheck::Accepted;
}

bool SetProbeReference(CMessfeld& set, int entry)
{
    const int row = set.CurrentLayerIndex;
    if (row < 0 || static_cast<size_t>(row) >= set.Layers.size())
        return false;
    // A ruler shorter than the layers is filled up with entries without reference; a longer one is
    // left alone.
    if (set.ZRuler.size() < set.Layers.size())
        set.ZRuler.resize(set.Layers.size(), MF_UNDEF_INT);
    // Replaces the old entry together with its not-used mark, so an entry from CheckReferenceInput
    // of 0 or more puts the probe back in use.
    set.ZRuler[static_cast<size_t>(row)] = entry;
    set.Modified = true;
    return true;
}

std::vector<std::vector<double>> ProbeSweeps(const CMessfeld& set, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= set.Layers.size())
        return {};
    // The caller gets a copy; changed sweeps reach the set only through StoreProbeSweeps.
    return set.Layers[static_cast<size_t>(row)]->Values;
}

void StoreProbeSweeps(CMessfeld& set, int row, const std::vector<std::vector<double>>& fi)
{
    if (row < 0 || static_cast<size_t>(row) >= set.Layers.size())
        return;
    set.Layers[static_cast<size_t>(row)]->Values = fi;
    // Must come after the values are written, since the selection is what renews the working
    // matrix.
    set.SelectLayer(-1);
    set.Modified = true;
}

bool IsFastProbe(const CLayer& layer)
{
    // The same limit as in BuildProbeRows, which reads conditions 1 to 3 of such a probe.
    return layer.Conditions.size() >= 4;
}
