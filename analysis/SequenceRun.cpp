/*
 * Takes one record through a sequence of steps and hands selected results to the caller. RunRecord
 * loads the input into a grid kept by the object, then lets each step compute, filters its result
 * in place, and copies it out for the hooks when it is to be shown or saved. The layer grid is
 * loaded anew for each step whose Y names a layer. The count of cells that left the range grows
 * across calls.
 */
#include "analysis/SequenceRun.h"

#include "platform/MessagePulse.h"

#include <algorithm>
#include <climits>

void CSequenceRun::Load(const CDoubleVectorVector& values, int columns, int rows, C2DArray& grid)
{
    // Records of the same shape reuse the grid. Its old contents need no clearing, since the loop
    // below writes every cell.
    if (grid.Outer() != columns || grid.Inner() != rows)
        grid.Reset(columns, rows, false);
    for (int i = 0; i < columns; ++i) {
        // A large field takes a while: the window answers between columns.
        PulseMessages();
        const CDoubleVector* column = i < static_cast<int>(values.size()) ? &values[static_cast<size_t>(i)] : nullptr;
        for (int j = 0; j < rows; ++j)
            grid[i][j] = column && j < static_cast<int>(column->size()) ? (*column)[static_cast<size_t>(j)]
                                                                       : MF_NO_VALUE;
    }
}

// Keeps an entry for each layer, null where the field holds none, so that a position in the list
// stays the index a step's Y names. The pointers lead into the field, which must stay unchanged
// while they are used.
std::vector<const CDoubleVectorVector*> CSequenceRun::LayerGrids(const CMessfeld& field)
{
    std::vector<const CDoubleVectorVector*> grids;
    for (const CLayer* layer : field.Layers)
        grids.push_back(layer ? &layer->Values : nullptr);
    return grids;
}

int CSequenceRun::RunRecord(const CSequenceStepVector& steps, const CDoubleVectorVector& input,
                            const std::vector<const CDoubleVectorVector*>& layers,
                            const SequenceRunOptions& options, const SequenceRunHooks& hooks)
{
    const int columns = static_cast<int>(input.size());
    // The first column sets the row count: Load pads shorter columns with cells of no value and
    // cuts longer ones.
    const int rows = columns ? static_cast<int>(input.front().size()) : 0;
    if (columns == 0 || rows == 0)
        return 0;
    Load(input, columns, rows, input_);
    int ran = 0;
    const int count = static_cast<int>(steps.size());
    for (int k = 0; k < count; ++k) {
        CSequenceStep* step = steps[static_cast<size_t>(k)];
        if (!step)
            continue;
        // Goes by position: when the final step is null or gives no result, no earlier step takes
        // its place.
        const bool last = k == count - 1;
        // Y names a layer only when the step uses it and the record has it.
        double** second = nullptr;
        const int layer = step->HasY() ? step->GetYLayerIndex() : -1;
        if (layer >= 0 && layer < static_cast<int>(layers.size()) && layers[static_cast<size_t>(layer)]) {
            // Cut or padded to the input's shape, because Evaluate reads both grids over the same
            // indexes.
            Load(*layers[static_cast<size_t>(layer)], columns, rows, second_);
            second = second_.Get();
        }
        // Each step covers its share of the record's work: computing, then
        // its filter, then the copy of its result.
        const double from = 100.0 * k / count, to = 100.0 * (k + 1) / count;
        std::string name;
        int time = 0;
        {
            const ProgressSpan computing(from, from + (to - from) * 0.4);
            time = step->Evaluate(columns - 1, rows - 1, input_.Get(), name, second);
        }
        if (time < 0)
            continue;
        ++ran;
        leftRange_ += step->LeftRange();
        if (step->Filter) {
            const ProgressSpan filtering(from + (to - from) * 0.4, from + (to - from) * 0.8);
            leftRange_ += filterRun_.ApplyInPlace(*step->Filter, step->Result(), columns, rows);
        }

        // Over several records only the last step passes the test below; names and display times
        // of the others have no effect.
        const bool save = (!name.empty() && options.SingleRecord) || (options.SaveLast && last);
        if (!save && !(time > 0 && options.SingleRecord) && !last)
            continue;
        if (last)
            time = 0;
        SequenceStepShown shown;
        shown.StepIndex = k;
        shown.Name = name;
        // 3000000 seconds would be 3000000000 ms, above INT_MAX; the product is formed as long
        // long so that it can be compared first.
        shown.Save = save;
        // A display time too long to count in milliseconds waits as long as can be counted.
        shown.WaitMs = static_cast<int>(std::min<long long>(time * 1000LL, INT_MAX));
        shown.Values.reserve(static_cast<size_t>(columns));
        double** result = step->Result();
        {
            const ProgressSpan copying(from + (to - from) * 0.8, to);
            for (int i = 0; i < columns; ++i) {
                PulseProgress(static_cast<uint64_t>(i), static_cast<uint64_t>(columns));
                shown.Values.emplace_back(result[i], result[i] + rows);
            }
        }
        if (hooks.Show)
            hooks.Show(shown);
        if (shown.WaitMs > 0 && hooks.Wait)
            hooks.Wait(shown.WaitMs);
        // Comes after Show, which makes the layer that is saved here.
        if (save && hooks.Save)
            hooks.Save(shown);
    }
    return ran;
}
