// The statistics the analysis shows per record (mean, population standard
// deviation, minimum, maximum, counts per colour class) against numpy on
// random fields holding both empty-cell markers. Skipped without numpy.
#include "tests/support/FloatValues.h"
#include "tests/support/TempDir.h"

#include "analysis/RecordStatistics.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The system's Python with numpy, or "" when there is none.
std::string NumpyPython()
{
    // The fixed system path is tried first, then whichever python3 the shell finds on PATH; the
    // first one that has numpy wins.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // find_spec looks numpy up without importing it, and the exit status carries the answer.
        // All output is discarded, so a missing interpreter stays quiet and simply gives a nonzero
        // status.
        const std::string probe = std::string(python)
                                  + " -c 'import importlib.util as u, sys; sys.exit(0 if u.find_spec(\"numpy\") else 1)'"
                                    " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return {};
}

// Each pair of arguments names the cells and the thresholds of one field;
// two lines of output per field.
const char* const kOracleScript = R"(import sys, numpy as np
for cells, limits in zip(sys.argv[1::2], sys.argv[2::2]):
    values = np.loadtxt(cells, ndmin=1)
    thresholds = np.loadtxt(limits, ndmin=1)
    values = values[(values != 2147483649.0) & (values != 2147483650.0)]
    classes = np.searchsorted(thresholds, values, side='right')
    counts = np.bincount(classes, minlength=len(thresholds) + 1)
    print('%.17g %.17g %.17g %.17g' % (values.mean(), values.std(), values.min(), values.max()))
    print(' '.join(str(c) for c in counts))
)";

// The tolerance is relative above magnitude 1 and absolute below it: an expected 100 allows 1e-7,
// an expected 0.01 still allows 1e-9, so figures near zero do not demand an impossible precision.
void ExpectNear(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(StatisticsOracle, RecordFiguresAgreeWithNumpy)
{
    const std::string python = NumpyPython();
    if (python.empty())
        GTEST_SKIP() << "numpy is not installed";
    TempDir dir;
    WriteTestFile(dir / "oracle.py", kOracleScript);
    // The fixed seed makes a failing trial repeatable with the same standard library.
    std::mt19937 random(20131005);
    // The range reaches past both ends of the thresholds set below (0 to at most 111), so the
    // outermost classes can receive values too.
    std::uniform_real_distribution<double> value(-50, 150);
    std::uniform_int_distribution<int> size(2, 30);
    // Draws 0 and 1 each stand for one marker, so about one cell in ten is empty.
    std::uniform_int_distribution<int> marker(0, 19);
    // The program's figures of every field; numpy's come from one run.
    struct Figures {
        double mean = 0, stdDev = 0, minimum = 0, maximum = 0;
        std::vector<double> classes;
    };
    std::vector<Figures> figures;
    // Each trial appends its two file names here, cells before thresholds, because the script
    // takes its arguments in such pairs and prints in that order.
    std::string command = python + " " + (dir / "oracle.py");
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        CMessfeld field;
        const int columns = size(random), rows = size(random);
        field.Init(MF_TYPE_2D, columns, rows, 1, nullptr, false);
        CLayer& layer = *field.Layers[0];
        for (double threshold : {0.0, 25.5, 50.0, 100.0 + trial})
            layer.ColorProfile.InsertThreshold(threshold, 0);
        std::ostringstream cells;
        // Seventeen digits bring a double back unchanged. With the default six, a marker would be
        // written as 2.14748e+09 and the script's exact comparison would no longer drop it.
        cells.precision(17);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                const int m = marker(random);
                // A reference, so the value written to the text file is also the one stored in the
                // field.
                double& cell = field.Values[static_cast<size_t>(c)][static_cast<size_t>(r)];
                cell = m == 0 ? MF_NO_VALUE : m == 1 ? MF_MARKED_NO_VALUE : value(random);
                cells << cell << "\n";
            }
        field.SelectLayer(0);
        std::ostringstream thresholds;
        thresholds.precision(17);
        // Entry 0 is left out: n entries give n - 1 limits, which numpy's searchsorted splits into
        // n classes again. A value equal to a limit counts in the class above it.
        for (size_t k = 1; k < layer.ColorProfile.Entries.size(); ++k)
            thresholds << layer.ColorProfile.Entries[k].Threshold << "\n";
        const std::string cellsFile = dir / ("cells" + std::to_string(trial) + ".txt");
        const std::string thresholdsFile = dir / ("thresholds" + std::to_string(trial) + ".txt");
        WriteTestFile(cellsFile, cells.str());
        WriteTestFile(thresholdsFile, thresholds.str());
        command += " " + cellsFile + " " + thresholdsFile;

        Figures& f = figures.emplace_back();
        double median = 0;
        std::vector<double> groups;
        // The median and the groups are received but not compared with numpy.
        const int count = layer.ComputeStatistics(&f.mean, &median, &f.classes, &groups, &f.stdDev, &f.minimum, &f.maximum);
        ASSERT_GT(count, 1);
        ASSERT_EQ(f.classes.size(), layer.ColorProfile.Entries.size());
    }

    // A Python exception ends the script with a nonzero status and stops the test here, before its
    // output is read.
    ASSERT_EQ(std::system((command + " > " + (dir / "out.txt")).c_str()), 0);
    std::ifstream out(dir / "out.txt");
    for (size_t trial = 0; trial < figures.size(); ++trial) {
        SCOPED_TRACE(trial);
        const Figures& f = figures[trial];
        double expected[4] = {-1, -1, -1, -1};
        for (double& e : expected)
            out >> e;
        ExpectNear(f.mean, expected[0], "mean");
        ExpectNear(f.stdDev, expected[1], "standard deviation");
        ExpectNear(f.minimum, expected[2], "minimum");
        ExpectNear(f.maximum, expected[3], "maximum");
        // The reads must follow the script's layout, four figures and then one count per class; a
        // differing number of classes would shift all later fields.
        for (size_t k = 0; k < f.classes.size(); ++k) {
            double expectedCount = -1;
            out >> expectedCount;
            EXPECT_EQ(f.classes[k], expectedCount) << "class " << k;
        }
    }
    // A failed stream stays failed, so this one check after the loop covers every read above.
    ASSERT_TRUE(out) << "numpy's figures for every field";
}

// The summary over records whose figures reach the ends of the range: the
// averages stay the finite means.
TEST(StatisticsOracle, RecordSummaryOfFiguresNearTheLargestRealIsFinite)
{
    for (const double v : EndMagnitudes()) {
        SCOPED_TRACE(v);
        RecordSeriesSummary summary;
        // For v at the largest double, a plain running sum would already be infinite after two
        // records, although the mean of four equal values is v itself.
        for (int r = 0; r < 4; ++r)
            summary.Add(-v, v, v);
        summary.Finish();
        EXPECT_DOUBLE_EQ(summary.Minimum.Average, -v);
        EXPECT_DOUBLE_EQ(summary.Mean.Average, v);
        EXPECT_DOUBLE_EQ(summary.Maximum.Average, v);
    }
}

} // namespace
