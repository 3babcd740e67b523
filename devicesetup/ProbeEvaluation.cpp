// Measuring and evaluating one probe from its sweeps.
#include "devicesetup/ProbeEvaluation.h"

#include "data/Messfeld.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

// Only two full scales exist, and everything up to 4096 counts as the small one. With words 3000
// and 4000 and a raw range of 0 to 4095 the largest value is 4095, which gives 4000; a single
// value of 4097 is enough for 65530.
int ProbeFullScale(int lastWord, int secondLastWord, unsigned fiLow, unsigned fiHigh)
{
    // The comparison runs in long long so that a large unsigned range value is not turned negative
    // beside the signed parameter words.
    long long v = std::max(lastWord, secondLastWord);
    const long long range = std::max(fiLow, fiHigh);
    if (v < range)
        v = range;
    return v < 4097 ? 4000 : 65530;
}

std::vector<ProbeSweepBlock> ProbeSweepBlocks(const std::vector<int>& f)
{
    std::vector<ProbeSweepBlock> blocks;
    const int m = static_cast<int>(f.size());
    // A grid of 60 frequencies gives blocks starting at rows 0, 25 and 50, the last one ending at
    // row 59. Row 25 is the end of the first block and the start of the second. A grid of fewer
    // than two frequencies gives no block, as no step can be formed.
    for (int i = 0; i < m - 1; i += 25) {
        ProbeSweepBlock block {i, f[static_cast<size_t>(i)], 0, 0};
        if (i + 25 > m - 1) {
            block.to = f[static_cast<size_t>(m - 1)];
            // The last block may be shorter than 25 steps. Past the first block its step is taken
            // from the row before it, which always exists there.
            block.step = i == 0 ? f[1] - f[0] : f[static_cast<size_t>(i)] - f[static_cast<size_t>(i - 1)];
        } else {
            block.to = f[static_cast<size_t>(i + 25)];
            block.step = f[static_cast<size_t>(i + 1)] - f[static_cast<size_t>(i)];
        }
        blocks.push_back(block);
    }
    return blocks;
}

// The FI is the second value over the first, scaled to fullScale: an answer of 2000 and 1000 at
// full scale 4000 is stored as 2000. The lower bound of 1 also keeps the division from meeting a
// zero.
void StoreSweepBlock(std::vector<double>& column, int firstIndex, const std::vector<SweepAnswerPoint>& answer,
                     int fullScale)
{
    for (size_t j = 0; j < answer.size(); ++j) {
        const size_t row = static_cast<size_t>(firstIndex) + j;
        if (firstIndex < 0 || row >= column.size())
            break;
        // The port raises both values to at least 1.
        column[row] = std::max(answer[j].second, 1.0) * fullScale / std::max(answer[j].first, 1.0);
    }
}

bool MeasureProbeSweeps(std::vector<std::vector<double>>& fi, const std::vector<int>& frequencies, int sweeps,
                        int fullScale, const std::function<bool(int sweep)>& beforeSweep,
                        const ProbeSweepCommand& sweep)
{
    // A new measurement starts from an empty matrix: a sweep that fails
    // leaves its values and those of the sweeps after it unmeasured, never
    // the ones of an earlier measurement beside the new ones.
    fi.assign(static_cast<size_t>(std::max(sweeps, 0)), std::vector<double>(frequencies.size(), MF_NO_VALUE));
    const std::vector<ProbeSweepBlock> blocks = ProbeSweepBlocks(frequencies);
    for (int s = 0; s < sweeps; ++s) {
        if (beforeSweep && !beforeSweep(s))
            return false;
        for (const ProbeSweepBlock& block : blocks) {
            // A failed command ends the whole measurement at once. Blocks stored before it stay in
            // the matrix, and the rest still holds MF_NO_VALUE.
            const auto answer = sweep(block);
            if (!answer)
                return false;
            StoreSweepBlock(fi[static_cast<size_t>(s)], block.firstIndex, *answer, fullScale);
        }
    }
    return true;
}

// The values come in as a copy, so sorting them leaves the caller's order of sweeps alone.
double SweepCentre(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    if (values.size() < 3)
        return FiniteMidpoint(values.front(), values.back());
    // Dropping both ends keeps one stray sweep from pulling the centre: 10, 12, 13 and 90 give
    // 12.5.
    return FiniteMean(std::span(values).subspan(1, values.size() - 2));
}

ProbeEvaluationResult EvaluateProbeSweeps(const std::vector<std::vector<double>>& fi, ProbeResultMode mode,
                                          int fullScale)
{
    // The early returns below hand back this untouched result, whose index of -1 and empty curve
    // mean that there is nothing to draw.
    ProbeEvaluationResult result;
    const size_t n = fi.size();
    if (n == 0 || fi[0].empty())
        return result;
    const size_t m = fi[0].size();
    for (const auto& column : fi) {
        if (column.size() != m)
            return result;
        for (double v : column)
            if (!IsDefinedValue(v))
                return result;
    }

    result.curve.assign(m, 0);
    if (mode == ProbeResultMode::Average) {
        for (size_t j = 0; j < m; ++j) {
            FiniteSum sum;
            for (size_t s = 0; s < n; ++s)
                sum.Add(fi[s][j]);
            result.curve[j] = sum.Mean();
        }
        // An average has no spread of its own; 0 marks it as valid, since callers take a negative
        // index as no result.
        result.varianceIndex = 0;
        return result;
    }

    // Distances are divided by the squared full scale, so the index does not depend on which of
    // the two scales the FI uses.
    const double fs2 = static_cast<double>(fullScale) * fullScale;
    std::vector<double> d(n, 0.0);
    std::vector<double> values(n);
    for (size_t j = 0; j < m; ++j) {
        for (size_t s = 0; s < n; ++s)
            values[s] = fi[s][j];
        const double c = SweepCentre(values);
        // With sweeps of 1000, 1010 and 1100 at one frequency the centre is 1010, so the squared
        // distances before scaling are 100, 0 and 8100. They add up over the frequencies, and here
        // the second sweep would be chosen.
        for (size_t s = 0; s < n; ++s)
            d[s] += (fi[s][j] - c) * (fi[s][j] - c) / fs2;
    }
    size_t best = 0;
    // The strict comparison lets the earliest sweep win a tie.
    for (size_t s = 1; s < n; ++s)
        if (d[s] < d[best])
            best = s;
    result.representative = static_cast<int>(best);
    result.varianceIndex = n == 1 ? 0 : d[best] / static_cast<double>(n);
    result.curve = fi[best];
    return result;
}

std::string ProbeEvaluationTable(int referenceEntry, const std::vector<int>& frequencies,
                                 const std::vector<std::vector<double>>& fi)
{
    // The entry is widened before its sign is dropped, because the smallest int has no positive
    // counterpart in int.
    std::string text = IntToStr(std::llabs(static_cast<long long>(referenceEntry))) + "\t Referenz[*1/1000]";
    text += "\r\nFrequenzIdx";
    for (size_t s = 0; s < fi.size(); ++s)
        text += "\tFI-Wobbel" + IntToStr(static_cast<long long>(s));
    for (size_t j = 0; j < frequencies.size(); ++j) {
        text += "\r\n" + IntToStr(frequencies[j]);
        for (const auto& column : fi) {
            // A column shorter than the grid is filled up with MF_NO_VALUE, so each row keeps one
            // cell per sweep.
            const double v = j < column.size() ? column[j] : MF_NO_VALUE;
            text += "\t" + TruncatedText(v);
        }
    }
    return text;
}

void SweepEnvelope(const std::vector<std::vector<double>>& fi, std::vector<double>& minimum,
                   std::vector<double>& maximum)
{
    // The first sweep sets the length of both curves; without sweeps both come back empty. Shorter
    // columns take part only as far as they reach.
    const size_t m = fi.empty() ? 0 : fi[0].size();
    minimum.assign(m, DBL_MAX);
    maximum.assign(m, DBL_MIN);
    for (const auto& column : fi) {
        for (size_t j = 0; j < m && j < column.size(); ++j) {
            minimum[j] = std::min(minimum[j], column[j]);
            maximum[j] = std::max(maximum[j], column[j]);
        }
    }
}
