/*
 * Counts the cells of a grid that satisfy one row of a comparison table and overwrites the
 * correctable ones with the mean of their neighbours. All tests and means read the input grid
 * while corrections go into a copy, so a corrected cell never feeds the next one and the scanning
 * order doesn't affect the outcome. The same table supplies the item texts and the summary's
 * wording, so an item's index serves as the definition throughout.
 */
#include "analysis/PatchSkips.h"

#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

// The four skip definitions: the item text, the summary's relation and the
// test of a value against the limit (markers are excluded before).
struct SkipDefinitionRow {
    const char* item;
    const char* summary;
    bool (*matches)(double value, double limit);
};

// Rows are picked by index and compared with SkipNoValue, so their order must match the
// SkipDefinition enum.
const SkipDefinitionRow kSkipDefinitions[] = {
    {">", "x > ", [](double v, double x) { return v > x; }},
    {"=", "x = ", [](double v, double x) { return v == x; }},
    {"<", "x < ", [](double v, double x) { return v < x; }},
    {"=?/?", "x ?/?", [](double v, double) { return v == MF_NO_VALUE; }},
};
// Must equal the number of rows above: it is the bound that keeps a definition from indexing past
// the table.
constexpr int kSkipDefinitionCount = 4;

// The eight neighbours of a cell by number, as column and row offsets.
const int kSkipNeighbourOffsets[8][2] = {{1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {0, -1}};

// The neighbour numbers of each set in scanning order.
const std::vector<int> kSkipNeighbourSets[] = {{1, 0}, {7, 6, 5, 4, 3, 2, 1, 0}, {7, 6}};

} // namespace

std::vector<std::string> SkipDefinitionItems()
{
    std::vector<std::string> items;
    for (const SkipDefinitionRow& row : kSkipDefinitions)
        items.push_back(row.item);
    return items;
}

int PatchSkips(const CDoubleVectorVector& values, int definition, double limit, int neighbours,
               CDoubleVectorVector& result)
{
    // Copied before the arguments are checked, so a rejected definition still leaves result as a
    // full copy. result must be another object than values, or corrected cells would be read as
    // neighbours.
    result = values;
    if (definition < 0 || definition >= kSkipDefinitionCount || neighbours < 0 || neighbours > 2)
        return 0;
    const SkipDefinitionRow& rule = kSkipDefinitions[definition];
    const std::vector<int>& set = kSkipNeighbourSets[neighbours];
    const int setSize = static_cast<int>(set.size());
    const int columns = static_cast<int>(values.size());
    // Whether a cell is examined and a skip.
    auto isSkip = [&](double v) {
        // Markers are ordinary doubles that a comparison with the limit could match, so they are
        // sorted out before the rule sees them.
        if (v == MF_MARKED_NO_VALUE || (v == MF_NO_VALUE && definition != SkipNoValue))
            return false;
        return rule.matches(v, limit);
    };
    int skips = 0;
    for (int i = 0; i < columns; ++i) {
        // A large field takes a while: the window answers between columns.
        PulseProgress(static_cast<uint64_t>(i), static_cast<uint64_t>(columns));
        const int rows = static_cast<int>(values[static_cast<size_t>(i)].size());
        for (int j = 0; j < rows; ++j) {
            const double v = values[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (!isSkip(v))
                continue;
            ++skips;
            FiniteSum usable;
            int missing = 0;
            for (int number : set) {
                const int ni = i + kSkipNeighbourOffsets[number][0];
                const int nj = j + kSkipNeighbourOffsets[number][1];
                // The column is tested before its size is read. Each column is measured by its own
                // length, so a shorter neighbouring column counts as missing at that row.
                if (ni < 0 || ni >= columns || nj < 0 || nj >= static_cast<int>(values[static_cast<size_t>(ni)].size())) {
                    ++missing;
                    continue;
                }
                const double u = values[static_cast<size_t>(ni)][static_cast<size_t>(nj)];
                if (!IsDefinedValue(u)) {
                    ++missing;
                    continue;
                }
                // A neighbour that is a skip is counted neither as usable nor as missing, which
                // makes the total below fall short of the set size.
                if (definition != SkipNoValue && rule.matches(u, limit))
                    continue;
                usable.Add(u);
            }
            // With the two neighbours of NeighboursX, 4 and 8 give 6; at the left edge a right
            // neighbour of 10 gives 1 + 1 = 2 and the cell becomes 10. If one neighbour is 4 and
            // the other a skip, 1 + 0 misses 2 and the cell stays.
            if (usable.Count() > 0 && static_cast<int>(usable.Count()) + missing == setSize)
                result[static_cast<size_t>(i)][static_cast<size_t>(j)] = usable.Mean();
        }
    }
    return skips;
}

std::string PatchSkipsSummary(int count, int definition, double limit)
{
    if (definition < 0 || definition >= kSkipDefinitionCount)
        return IntToStr(count);
    std::string text = IntToStr(count) + kSkipDefinitions[definition].summary;
    if (definition != SkipNoValue)
        text += FloatToStr(limit);
    return text;
}

std::vector<int> PatchSkipsFollowingRecords(int shown, bool archive, int fileCount, int rangeStart, int rangeEnd)
{
    std::vector<int> records;
    if (!archive)
        return records;
    int first = 0, last = fileCount - 1;
    // The range is cut to the existing files: 2..9 with 6 files and record 3 shown yields 2, 4, 5.
    if (rangeStart != -1 || rangeEnd != -1) {
        first = std::max(rangeStart, 0);
        last = std::min(rangeEnd, fileCount - 1);
    }
    for (int r = first; r <= last; ++r)
        if (r != shown)
            records.push_back(r);
    return records;
}
