/*
 * Checks how CObjectCounter links marked cells, corners included, into objects while records
 * arrive column by column. The counter carries the labels of its last column from one AddRecord to
 * the next, so records must be added in strip order and each new strip needs a new counter. Its
 * results are held against grids worked out by hand, a slower labelling written out here, and
 * scipy where it is installed. Sizes then go through MakeObjectSizeSpikes, which turns them into
 * the points and axis range of a chart.
 */
#include "analysis/ObjectCounter.h"
#include "data/Messfeld.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/analysis/ScipyOracle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A grid from text columns, '#' a cell of 10, '.' a cell of 0: {"#..", ".#."}
// are two columns of three rows.
CDoubleVectorVector ObjectGrid(const std::vector<std::string>& columns)
{
    CDoubleVectorVector grid;
    for (const std::string& column : columns) {
        CDoubleVector cells;
        // A '?' becomes the marker for a missing value. With the limit of 5 used below, '#' is
        // marked in mode Above and '.' in mode Below.
        for (char c : column)
            cells.push_back(c == '#' ? 10.0 : c == '?' ? MF_NO_VALUE : 0.0);
        grid.push_back(cells);
    }
    return grid;
}

TEST(ObjectCounter, CornersJoinAndMarkersNever)
{
    // In the third case the four marks are two cells apart, so not even corners touch and 4
    // objects remain. In the last, the zeros of columns 0 and 2 are parted by column 1, which has
    // none: 2 objects.
    const struct {
        std::vector<std::string> columns;
        int mode;
        int objects;
    } cases[] = {
        {{"#..", ".#.", "..#"}, CObjectCounter::Above, 1},
        {{"..#", ".#.", "#.."}, CObjectCounter::Above, 1},
        {{"#.#", "...", "#.#"}, CObjectCounter::Above, 4},
        {{"...", "...", "..."}, CObjectCounter::Above, 0},
        {{"#?#", "???", "..."}, CObjectCounter::Above, 2},
        // Below the limit marks the zeros, never the marker.
        {{"#?#", "###", "###"}, CObjectCounter::Below, 0},
        {{"#.#", "###", "#.#"}, CObjectCounter::Below, 2},
    };
    for (const auto& c : cases) {
        CObjectCounter counter(c.mode, 5);
        counter.AddRecord(ObjectGrid(c.columns));
        EXPECT_EQ(counter.ObjectCount(), c.objects) << c.columns[0] << c.columns[1] << c.columns[2];
    }
}

TEST(ObjectCounter, AUMergesIntoTheSmallerLabelAndHigherLabelsMoveDown)
{
    CObjectCounter counter(CObjectCounter::Above, 5);
    // Arms in rows 0 and 4 (labels 0 and 1), a bar in row 6 (label 2); the
    // third column joins the arms at row 3, above the cell of label 1.
    counter.AddRecord(ObjectGrid({"#...#.#", "#...#.#"}));
    EXPECT_EQ(counter.ColumnLabels(), (std::vector<int>{0, -1, -1, -1, 1, -1, 2}));
    // Labels 0, 1 and 2 have two cells each so far. Rows 0 to 2 bring label 0 to 5 cells; row 3
    // touches label 1 at a corner and takes over its 2, and rows 3 and 4 make it 9. Label 2 moves
    // down to 1 and grows to 3.
    counter.AddRecord(ObjectGrid({"#####.#"}));
    EXPECT_EQ(counter.ColumnLabels(), (std::vector<int>{0, 0, 0, 0, 0, -1, 1}));
    EXPECT_EQ(counter.Sizes(), (std::vector<int>{9, 3}));
    EXPECT_EQ(counter.SortedSizes(), (std::vector<int>{3, 9}));
}

TEST(ObjectCounter, RecordsFormOneStrip)
{
    CObjectCounter counter(CObjectCounter::Above, 5);
    counter.AddRecord(ObjectGrid({"....", "..#."}));
    counter.AddRecord(ObjectGrid({"...#", "...."}));
    EXPECT_EQ(counter.ObjectCount(), 1);
    // A taller record widens the label columns; a shorter one leaves no
    // labels behind in the rows it lacks.
    counter.AddRecord(ObjectGrid({"......", ".....#"}));
    EXPECT_EQ(counter.ObjectCount(), 2);
    counter.AddRecord(ObjectGrid({"..", ".."}));
    // Row 5 was last marked two records ago. Had the short record left that label standing, this
    // cell would join the old object and the count would stay at 2.
    counter.AddRecord(ObjectGrid({".....#"}));
    EXPECT_EQ(counter.ObjectCount(), 3);
    EXPECT_EQ(counter.SortedSizes(), (std::vector<int>{1, 1, 2}));
}

// The labelling as first written: every join erases the later object's
// entry and renumbers both label columns at once.
class PlainObjectCounter {
public:
    void AddRecord(const CDoubleVectorVector& values)
    {
        // The label columns grow to the tallest column seen and do not shrink, so rows a later
        // column lacks are still visited and set to -1, which means no object.
        size_t rows = current_.size();
        for (const CDoubleVector& column : values)
            rows = std::max(rows, column.size());
        current_.resize(rows, -1);
        previous_.resize(rows, -1);
        const int count = static_cast<int>(rows);
        for (const CDoubleVector& column : values) {
            for (int j = 0; j < count; ++j) {
                const size_t row = static_cast<size_t>(j);
                if (row >= column.size() || !IsDefinedValue(column[row]) || !(column[row] > 0.5)) {
                    current_[row] = -1;
                    continue;
                }
                int s = -1;
                if (j > 0 && current_[row - 1] != -1)
                    s = current_[row - 1];
                if (j > 0 && previous_[row - 1] != -1)
                    s = previous_[row - 1];
                if (previous_[row] != -1)
                    s = previous_[row];
                // The three neighbours looked at before touch one another when marked, so they
                // already share a label and the last one found will do. Only this lower left cell
                // can bring in a second object, and only when the cell directly to the left is
                // unmarked.
                if (j < count - 1 && previous_[row + 1] != -1) {
                    const int o = previous_[row + 1];
                    if (s == -1) {
                        s = o;
                    } else if (s != o) {
                        // The size is added before the entry is erased. Erasing moves the higher
                        // entries down by one, so their labels in both columns must follow, or
                        // they would index the wrong size.
                        const int a = std::min(s, o), b = std::max(s, o);
                        sizes_[static_cast<size_t>(a)] += sizes_[static_cast<size_t>(b)];
                        sizes_.erase(sizes_.begin() + b);
                        for (std::vector<int>* labels : {&current_, &previous_})
                            for (int& label : *labels)
                                label = label == b ? a : label > b ? label - 1 : label;
                        s = a;
                    }
                }
                if (s != -1) {
                    ++sizes_[static_cast<size_t>(s)];
                    current_[row] = s;
                } else {
                    sizes_.push_back(1);
                    current_[row] = static_cast<int>(sizes_.size()) - 1;
                }
            }
            // After the last column both hold the same labels, which is how the first column of
            // the next record finds its neighbours.
            previous_ = current_;
        }
    }
    std::vector<int> current_, previous_, sizes_;
};

// Labels by record, sizes by label and the last column's labels equal the
// plain labelling's on strips of records of changing heights, with markers.
TEST(ObjectCounter, LabelsEqualThePlainLabelling)
{
    std::mt19937 random(114);
    for (int strip = 0; strip < 60; ++strip) {
        std::bernoulli_distribution marked(0.3 + 0.01 * strip);
        std::uniform_int_distribution<int> records(1, 5), columns(0, 30), rows(0, 40), cell(0, 19);
        CObjectCounter counter(CObjectCounter::Above, 0.5);
        PlainObjectCounter plain;
        for (int r = records(random); r > 0; --r) {
            CDoubleVectorVector record(static_cast<size_t>(columns(random)));
            const int height = rows(random);
            // About one column in twenty draws its own height, which can also exceed the others'.
            // Records without columns and columns without cells occur as well.
            for (auto& column : record) {
                // Now and then a column shorter than the rest.
                column.resize(static_cast<size_t>(cell(random) == 0 ? rows(random) : height));
                for (double& v : column)
                    v = cell(random) == 0 ? MF_NO_VALUE : marked(random) ? 1.0 : 0.0;
            }
            counter.AddRecord(record);
            plain.AddRecord(record);
            // Compared after each record, and stopped at the first difference, since wrong labels
            // would carry over into the records that follow.
            ASSERT_EQ(counter.Sizes(), plain.sizes_) << "strip " << strip;
            ASSERT_EQ(counter.ColumnLabels(), plain.current_) << "strip " << strip;
        }
    }
}

TEST(ObjectCounter, SizeSpikes)
{
    // Each distinct size gives three points: 0 just before it, the number of objects at it, 0 just
    // after. Size 4 occurs twice, hence the height 2 and "2x". The axis reaches half a unit beyond
    // the smallest and largest size.
    const ObjectSizeSpikes spikes = MakeObjectSizeSpikes({4, 4, 9});
    ASSERT_TRUE(spikes.HasAxis);
    EXPECT_EQ(spikes.AxisMin, 3.5);
    EXPECT_EQ(spikes.AxisMax, 9.5);
    std::ostringstream text;
    for (const ObjectSpikePoint& p : spikes.Points)
        text << p.X << "," << p.Y << "," << p.Label << ";";
    EXPECT_EQ(text.str(), "-2,0, ;3.999,0, ;4,2,2x;4.001,0,4;8.999,0, ;9,1,1x;9.001,0,9;");

    const ObjectSizeSpikes none = MakeObjectSizeSpikes({});
    EXPECT_FALSE(none.HasAxis);
    EXPECT_EQ(none.Points.size(), 1u);

    EnglishTexts texts;
    EXPECT_EQ(ObjectCountMessage(0), "count of linked objects: 0");
}

// Counts and sorted sizes equal scipy's labelling with 8-connectivity on
// seeded random masks, one record and strips of records.
TEST(ObjectCounterOracle, CountsAndSizesEqualScipy)
{
    if (!ScipyOracleAvailable())
        GTEST_SKIP() << "python3 with scipy is not installed";
    const struct {
        int records, columns, rows;
        double density;
        unsigned seed;
    } cases[] = {{1, 64, 48, 0.45, 1}, {1, 50, 50, 0.6, 2}, {3, 20, 40, 0.5, 3}, {5, 7, 33, 0.35, 4}};
    // Every case's mask goes to scipy in one run, a line of output each.
    TempDir dir;
    std::vector<std::unique_ptr<CObjectCounter>> counters;
    std::vector<std::string> arguments;
    for (const auto& c : cases) {
        std::mt19937 random(c.seed);
        std::bernoulli_distribution marked(c.density);
        auto& counter = *counters.emplace_back(std::make_unique<CObjectCounter>(CObjectCounter::Above, 0.5));
        // Collects the cells of all records of a case, column after column, so scipy labels them
        // as one array while the counter gets them record by record. Objects across a border must
        // come out whole in both.
        std::vector<double> strip;
        for (int r = 0; r < c.records; ++r) {
            CDoubleVectorVector record(static_cast<size_t>(c.columns), CDoubleVector(static_cast<size_t>(c.rows)));
            for (auto& column : record)
                for (double& cell : column) {
                    cell = marked(random) ? 1.0 : 0.0;
                    strip.push_back(cell);
                }
            counter.AddRecord(record);
        }
        const std::string mask = dir / ("mask" + std::to_string(c.seed) + ".bin");
        WriteOracleDoubles(mask, strip);
        arguments.push_back(mask);
        arguments.push_back(std::to_string(c.rows));
    }
    std::string output;
    // The arguments are pairs of file and row count. Each line of the array is one column of the
    // strip, and [1:] drops the background, which scipy labels 0.
    ASSERT_TRUE(RunScipyOracle("import sys, numpy, scipy.ndimage\n"
                               "for path, rows in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                               "    a = numpy.fromfile(path, dtype='<f8').reshape(-1, int(rows))\n"
                               "    labels, n = scipy.ndimage.label(a > 0.5, structure=numpy.ones((3, 3)))\n"
                               "    sizes = sorted(numpy.bincount(labels.ravel())[1:].tolist())\n"
                               "    print(n, *sizes)\n",
                               arguments, output))
        << output;
    std::istringstream lines(output);
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "seed " << cases[k].seed;
        std::istringstream in(line);
        int expectedCount = -1;
        in >> expectedCount;
        std::vector<int> expectedSizes;
        for (int size; in >> size;)
            expectedSizes.push_back(size);
        EXPECT_EQ(counters[k]->ObjectCount(), expectedCount) << "seed " << cases[k].seed;
        EXPECT_EQ(counters[k]->SortedSizes(), expectedSizes) << "seed " << cases[k].seed;
    }
}

} // namespace
