// Fuzz target: any bytes as a probe file give probe sets in the shape the
// curve generator relies on, or the reader's refusal; never a crash, an
// endless loop or a read past the data. Every probe of every set is then
// evaluated and the new curve built by each method, which must give no NaN.
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "devicesetup/NewCurve.h"
#include "devicesetup/ProbeEvaluation.h"
#include "devicesetup/ProbeFile.h"
#include "devicesetup/ProbeSet.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct ProbeScratchFile {
    std::string path;
    ProbeScratchFile()
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/kelmo-probe-fuzz-" + std::to_string(::getpid())
               + "_prb.qel";
    }
    ~ProbeScratchFile() { std::remove(path.c_str()); }
};

void CheckProbeSet(const CMessfeld& set)
{
    const size_t sweeps = set.XRuler.size(), frequencies = set.YRuler.size();
    if (set.ZRuler.size() != set.Layers.size())
        __builtin_trap();
    NewCurveInput input;
    input.frequencies = set.YRuler;
    input.from = 0;
    input.to = 100;
    for (size_t row = 0; row < set.Layers.size(); ++row) {
        const auto fi = ProbeSweeps(set, static_cast<int>(row));
        if (fi.size() != sweeps)
            __builtin_trap();
        for (const auto& sweep : fi)
            if (sweep.size() != frequencies)
                __builtin_trap();
        const ProbeEvaluationResult r = EvaluateProbeSweeps(fi, ProbeResultMode::MinimumDifference, 4000);
        if (r.varianceIndex != -1)
            input.sweeps.push_back({static_cast<int>(row), set.ZRuler[row], r.curve});
    }
    for (double method : {NewCurveSweepMinimum, NewCurveAutomaticFrequency, 0.0}) {
        const NewCurveResult r = BuildNewCurve(input, method);
        for (const NewCurvePoint& p : r.curve)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ProbeScratchFile scratch;
    {
        std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int error = 0;
    const auto file = OpenProbeFile(scratch.path, error);
    if (!file)
        return 0;
    for (const CMessfeld* set : file->Fields)
        CheckProbeSet(*set);
    (void)file->ToText();
    return 0;
}
