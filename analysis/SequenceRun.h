#pragma once
// The analysing sequence over one record: evaluates the steps of a
// sequence one after the other on the record's values, runs each step's
// spatial filter over its result (later steps then see the filtered
// values), and tells the caller which results to show, how long to wait
// after showing one, and which to save as layers.
//
// A step evaluates over the field's own cells. A step whose evaluation
// gives a negative display time (an operand without a grid, such as a Y
// layer the record lacks) has no result for this record; the steps after
// it still run. A step's result is shown when it is saved, when it asks
// for a display time above 0 while a single record is analysed, and always
// for the last step, which never waits. A result is saved when its step
// names it while a single record is analysed, and for the last step when
// the caller asked for saving.
#include "analysis/FilterRun.h"
#include "analysis/SequenceStep.h"
#include "data/Messfeld.h"
#include "modules/Array2D.h"

#include <functional>
#include <string>
#include <vector>

// One step result handed to the caller.
struct SequenceStepShown {
    int StepIndex = 0;
    // The step's result, values[column][row] in the field's shape.
    CDoubleVectorVector Values;
    // The name the step gave its result; empty when it gave none.
    std::string Name;
    // True when a saved layer is to be made: named Name, or the save row's
    // text when Name is empty.
    bool Save = false;
    // How long the caller waits after showing, in milliseconds; 0 for the
    // last step.
    int WaitMs = 0;
};

struct SequenceRunHooks {
    // Puts the result into the result layer (and the saved layer), scales
    // its profile and shows it.
    std::function<void(const SequenceStepShown&)> Show;
    // Waits the given time while keeping the window alive.
    std::function<void(int ms)> Wait;
    // Saves the saved layer of a result shown just before.
    std::function<void(const SequenceStepShown&)> Save;
};

struct SequenceRunOptions {
    // The range holds one record only (first = last).
    bool SingleRecord = true;
    // The save row chose a layer name (not "do not save").
    bool SaveLast = false;
};

class CSequenceRun {
public:
    // Runs every step over input (values[column][row]); layers are the
    // record's layers that a step's operand Y may name, by index. Returns
    // the number of steps that gave a result.
    int RunRecord(const CSequenceStepVector& steps, const CDoubleVectorVector& input,
                  const std::vector<const CDoubleVectorVector*>& layers, const SequenceRunOptions& options,
                  const SequenceRunHooks& hooks);

    // The cells whose result left the range (and hold no value) in the
    // steps and their filters, over every record run so far.
    std::size_t LeftRange() const { return leftRange_; }
    // The layers of a field in the form RunRecord takes.
    static std::vector<const CDoubleVectorVector*> LayerGrids(const CMessfeld& field);

private:
    // Copies values into grid, made columns x rows; cells values lacks hold
    // no value.
    static void Load(const CDoubleVectorVector& values, int columns, int rows, C2DArray& grid);

    C2DArray input_;
    C2DArray second_;
    CFilterRun filterRun_;
    std::size_t leftRange_ = 0;
};
