// Fuzz target of the filter and step readers: any text either reads or is
// refused, never a crash, a read past a grid or an endless loop. The first
// byte chooses the reader (and the mode and step number of a step); a
// filter that was read filters a small grid, a step that was read
// evaluates one, and what was read is written and read again.
#include "analysis/Filter.h"
#include "analysis/SequenceStep.h"
#include "data/Messfeld.h"
#include "modules/Array2D.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reals near the largest double are written rounded up beyond it and do not
// read again; no filter or step of this program holds such values.
bool Tame(double value)
{
    return std::fabs(value) < 1e307;
}

void FilterOnce(const std::string& text)
{
    CFilter filter;
    if (!filter.FromText(text))
        return;
    const int room = filter.RingCount();
    const int cols = 3, rows = 2;
    C2DArray grid(cols + 2 * room, rows + 2 * room, true, 0.0);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
            grid[room + i][room + j] = (i + j) % 4 == 3 ? MF_NO_VALUE : i - 2.0 * j;
    filter.PadBorders(room, room, room + cols - 1, room + rows - 1, grid.Get());
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
            filter.ApplyAt(room + i, room + j, grid.Get());
    for (double weight : filter.Weights)
        if (!Tame(weight))
            return;
    for (double param : filter.Params)
        if (!Tame(param))
            return;
    CFilter again;
    Check(again.FromText(filter.ToText()));
    Check(again.ToText() == filter.ToText());
}

void StepOnce(const std::string& text, std::uint8_t choice)
{
    const int mode = choice & 1;
    const int sources = (choice >> 1) & 3;
    CSequenceStep first(0, {}, mode, 0);
    CSequenceStep step(1 + ((choice >> 3) & 1), {&first}, mode, sources);
    const bool read = step.FromText(text);
    C2DArray input(2, 3, true, 1.5);
    input[1][2] = MF_MARKED_NO_VALUE;
    C2DArray second(2, 3, true, -4.0);
    std::string message;
    first.Evaluate(1, 2, input.Get(), message, nullptr);
    step.Evaluate(1, 2, input.Get(), message, (choice & 16) ? second.Get() : nullptr);
    if (step.Filter) {
        C2DArray padded(6, 6, true, 0.0);
        if (step.Filter->RingCount() <= 2)
            step.Filter->PadBorders(2, 2, 3, 3, padded.Get());
    }
    const bool tame = Tame(step.OperandX.Constant) && Tame(step.OperandY.Constant) && Tame(step.Params[0])
                      && Tame(step.Params[1]) && Tame(step.Params[2]);
    if (read && tame) {
        CSequenceStep again(step.GetStepNumber(), {&first}, mode, sources);
        Check(again.FromText(step.ToText()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 0x80)
        FilterOnce(text);
    else
        StepOnce(text, data[0]);
    return 0;
}
