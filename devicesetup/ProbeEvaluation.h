#pragma once
// Measuring and evaluating one probe from its sweeps, over plain vectors:
// the probe's matrix holds one column per sweep and one row per frequency
// (fi[s][j], MF_NO_VALUE where nothing was measured). The page draws the
// representative sweep and shows the variance index.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The full scale of the FI: the larger of the last two parameter words, or
// of the raw range when that is larger; 4000 below 4097, else 65530.
int ProbeFullScale(int lastWord, int secondLastWord, unsigned fiLow, unsigned fiHigh);

// One sweep command of a probe sweep: frequencies from .. to by step, whose
// answers go to the rows from firstIndex on.
struct ProbeSweepBlock {
    int firstIndex;
    int from;
    int to;
    int step;
};
// The blocks of 25 steps that cover the frequency grid; the frequency where
// two blocks meet is measured by both, the later one counts.
std::vector<ProbeSweepBlock> ProbeSweepBlocks(const std::vector<int>& frequencies);

// One answered sweep point: its first and second value.
struct SweepAnswerPoint {
    double first;
    double second;
};
// Stores the answer of a block into one sweep column (rows beyond the
// column are dropped).
void StoreSweepBlock(std::vector<double>& column, int firstIndex, const std::vector<SweepAnswerPoint>& answer,
                     int fullScale);

// Sweeps a probe: n sweeps into fi (resized to n columns of the grid's
// length). beforeSweep(s) runs before sweep s and returns false to cancel
// (the prompt's Cancel, before the first sweep); sweep runs one block and
// gives its answer, nothing on a failed command. False when cancelled or a
// command failed; what was measured stays in fi.
using ProbeSweepCommand = std::function<std::optional<std::vector<SweepAnswerPoint>>(const ProbeSweepBlock&)>;
bool MeasureProbeSweeps(std::vector<std::vector<double>>& fi, const std::vector<int>& frequencies, int sweeps,
                        int fullScale, const std::function<bool(int sweep)>& beforeSweep,
                        const ProbeSweepCommand& sweep);

// Result mode 0: the sweep of the smallest mean square distance to the
// per-frequency centre; 1: the per-frequency average.
enum class ProbeResultMode { MinimumDifference = 0, Average = 1 };

struct ProbeEvaluationResult {
    // The variance index; -1 when there is nothing valid to evaluate.
    double varianceIndex = -1;
    // The representative sweep (mode 0), -1 for the average or no result.
    int representative = -1;
    // The curve to draw: one FI per frequency.
    std::vector<double> curve;
};
// Evaluates the sweeps of a probe; any unmeasured value gives -1.
ProbeEvaluationResult EvaluateProbeSweeps(const std::vector<std::vector<double>>& fi, ProbeResultMode mode,
                                          int fullScale);
// The centre of one frequency's values: the mean without the smallest and
// the largest, or the middle of the two for fewer than three values.
double SweepCentre(std::vector<double> values);

// The tab-separated evaluation table of a probe for the clipboard.
std::string ProbeEvaluationTable(int referenceEntry, const std::vector<int>& frequencies,
                                 const std::vector<std::vector<double>>& fi);

// The smallest and the largest FI over the sweeps at every frequency (the
// envelope of the selected probe).
void SweepEnvelope(const std::vector<std::vector<double>>& fi, std::vector<double>& minimum,
                   std::vector<double>& maximum);
