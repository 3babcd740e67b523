#pragma once
// One step of an analysing sequence: an operation that combines the operand
// grids X and Y (or X with the parameters A and B) cell by cell into a
// result grid, optionally with a spatial filter. Step n of a sequence may
// name as operand the measured grid (source 0), the result of an earlier
// step (source 1 to n: R0 ... R(n-1)), a layer or channel of the second grid
// (sources above n) or a constant (source -1).
//
// The same class serves the offline sequence of the analysis page (mode 0)
// and the online analysis of a recording (mode 1); the mode decides the
// operation list and the source lists. A step is stored as one '|'-separated
// step text (ToText, FromText):
//   name|X source|X constant|Y source|Y constant|code|parameter count|A|B|C|filter
// with as many parameter fields as the count says and the filter text only
// when the step has a filter.
//
// Grids are arrays of columns of reals, grid[first][second]. A cell holding
// MF_NO_VALUE (or else MF_MARKED_NO_VALUE) in X or Y carries that marker
// into the result. The step owns its result grid; the grids handed to
// Evaluate stay the caller's.
#include "analysis/Filter.h"
#include "modules/Array2D.h"
#include "modules/OwningVector.h"
#include "platform/StringList.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CSequenceStep;
// A sequence in order; it owns its steps.
using CSequenceStepVector = OwningVector<CSequenceStep>;
// Steps held elsewhere (by a sequence), in order: the earlier steps a step
// reads its operands from.
using CSequenceStepView = std::vector<CSequenceStep*>;
inline CSequenceStepView ViewOf(const CSequenceStepVector& steps)
{
    return CSequenceStepView(steps.begin(), steps.end());
}

struct StepOperand {
    enum Kind { KindInput = 0, KindSecondGrid = 1, KindEarlierResult = 2, KindConstant = 3 };
    int SourceKind = KindInput;
    int SourceIndex = 0;
    double Constant = 1.0;
};

class CSequenceStep {
public:
    static constexpr int Offline = 0;
    static constexpr int Online = 1;
    static constexpr int MaxParams = 3;
    // The highest operation code with an entry in the operation table.
    static constexpr int LastCode = 13;
    // Codes with a meaning of their own in the online analysis.
    static constexpr int CodeShowValue = 7;
    static constexpr int CodeDelayed = 12;
    static constexpr int CodeOpticalAlarm = 13;
    // Placeholder items a step text may ask for beyond the known layers or
    // channels; a source further out makes the text unreadable.
    static constexpr int MaxPlaceholderSources = 1000;

    // Step stepNumber of a sequence whose earlier steps are given (a copy of
    // the list is kept, the steps are not owned). sourceCount layers
    // (offline) or channels (online) may be named as sources; with 0 the Y
    // sources are those of X.
    CSequenceStep(int stepNumber, const CSequenceStepView& earlierSteps, int mode, int sourceCount);
    CSequenceStep(const CSequenceStep&) = delete;
    CSequenceStep& operator=(const CSequenceStep&) = delete;

    // Position of the step's operation in Operations; -1 when not listed.
    int GetOperationIndex() const;
    // False, and nothing changes, for a negative code. Codes 0 to 13 bring
    // their Y use and parameter count, and their default parameters when the
    // code changes; a higher code is kept as it is.
    bool SetOperation(int code);
    // Sets an operand's source. With index -1 text is read as the constant
    // (a text that is no number makes the constant 1.0 and the text "1,0" in
    // the user's separator); otherwise text becomes the source's item.
    bool SetOperandX(int sourceIndex, std::string& text);
    bool SetOperandY(int sourceIndex, std::string& text);
    // The layer or channel chosen for Y counted from 0, or -1.
    int GetYLayerIndex() const;

    // Computes Result over the first indexes 0..lastFirst and the second
    // indexes 0..lastSecond. second is the grid of sources above n (offline
    // the chosen layer) and, for code 12, the values A samples back; null
    // when there is none. Returns -1 when an operand it needs has no grid
    // (nothing computed), else 0, or what the operation returns (code 7:
    // A; code 12 with a second grid: A; code 13: 1 when it fired, with the
    // cells "i;j" blank-separated in message).
    // A result beyond the largest real (a sum, difference, product or
    // quotient that leaves the range, or a value read that is none) is no
    // value: LeftRange counts those cells of the last evaluation.
    int Evaluate(int lastFirst, int lastSecond, double** input, std::string& message, double** second);
    std::size_t LeftRange() const { return leftRange_; }

    std::string ToText() const;
    // False for a text of fewer than 7 fields, an unreadable number or a
    // source beyond the source lists; the filter is then dropped. A Y source
    // beyond the known layers or channels reads to the end but gives false,
    // with bracketed placeholder items in YSources that keep it visible.
    bool FromText(const std::string& text);
    // Writes the operation and source lists anew in the current language
    // (after a switch); items, codes and placeholders stay as they are.
    void RelabelTexts();

    int GetOperationCode() const { return code_; }
    bool HasY() const { return hasY_; }
    int GetParamCount() const { return paramCount_; }
    int GetMode() const { return mode_; }
    int GetSourceCount() const { return sourceCount_; }
    int GetStepNumber() const { return stepNumber_; }
    // The size of the result grid held: its highest indexes, -1 before the
    // first evaluation.
    int GetLastFirst() const { return lastFirst_; }
    int GetLastSecond() const { return lastSecond_; }
    // The result grid, null before the first evaluation.
    double** Result() const { return result_.Get(); }

    // Read and written directly by the tables and the runs.
    std::string Name;
    std::array<double, MaxParams> Params{};
    StepOperand OperandX;
    StepOperand OperandY;
    std::unique_ptr<CFilter> Filter;
    // Operation texts in display order; each item's object is its code.
    TStringList Operations;
    TStringList XSources;
    // Null unless the step may name layers or channels for Y.
    std::unique_ptr<TStringList> YSources;

private:
    bool SetOperand(StepOperand& operand, bool isY, int sourceIndex, std::string& text);
    // The grid an operand reads, or null when it has none; a constant is
    // filled into constant.
    double** OperandGrid(const StepOperand& operand, double** input, double** second, C2DArray& constant) const;
    std::string ResultItem(int i) const;
    std::string SourceItem(int i) const;

    CSequenceStepView earlier_;
    int lastFirst_ = -1;
    int lastSecond_ = -1;
    int mode_;
    int sourceCount_;
    int stepNumber_;
    int code_ = 0;
    int paramCount_ = 0;
    bool hasY_ = true;
    std::size_t leftRange_ = 0;
    C2DArray result_;
};

// The code an item of Operations stands for.
int OperationCodeOf(const TStringList& operations, int index);
