#include "analysis/SequenceStep.h"
#include "data/Messfeld.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Items(const TStringList& list)
{
    return list.Lines();
}

std::vector<int> Codes(const TStringList& operations)
{
    std::vector<int> codes;
    for (int i = 0; i < operations.Count(); ++i)
        codes.push_back(OperationCodeOf(operations, i));
    return codes;
}

TEST(StepSources, ListsOfBothModes)
{
    EnglishTexts texts;
    CSequenceStep first(0, {}, CSequenceStep::Offline, 0);
    EXPECT_EQ(Items(first.XSources), std::vector<std::string>{"actual 2D-plot"});
    EXPECT_EQ(first.YSources, nullptr);
    EXPECT_EQ(Codes(first.Operations), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    CSequenceStep third(2, {&first, &first}, CSequenceStep::Offline, 3);
    EXPECT_EQ(Items(third.XSources), (std::vector<std::string>{"actual 2D-plot", "result R0", "result R1"}));
    ASSERT_NE(third.YSources, nullptr);
    EXPECT_EQ(Items(*third.YSources),
              (std::vector<std::string>{"actual 2D-plot", "result R0", "result R1", "actual meas. array->layer1",
                                        "actual meas. array->layer2", "actual meas. array->layer3"}));
    EXPECT_EQ(Items(third.Operations),
              (std::vector<std::string>{"R2=X+Y", "R2=X-Y", "R2=X*Y", "R2=X/Y", "X>Y? 1:R2=A 0:R2=X",
                                        "X<Y? 1:R2=A 0:R2=X", "X>Y? 1:R2=A 0:R2=B",
                                        "R2=X;show for A sec.;save?=B"}));

    CSequenceStep online(2, {&first, &first}, CSequenceStep::Online, 2);
    EXPECT_EQ(Items(online.XSources),
              (std::vector<std::string>{"values from main chart", "result R0", "result R1",
                                        "actual meas. array->channel1", "actual meas. array->channel2"}));
    EXPECT_EQ(Items(*online.YSources), Items(online.XSources));
    EXPECT_EQ(OperationCodeOf(online.XSources, 4), 4);
    EXPECT_EQ(Codes(online.Operations), (std::vector<int>{0, 1, 2, 3, 12, 8, 9, 10, 11, 13}));
    EXPECT_EQ(online.Operations[4], "R2=X(t-A)");
    EXPECT_EQ(online.Operations[9], "R2=X>0?->optical alarm");
    EXPECT_EQ(online.Operations[5], "R2=X>A? * X<B?");

    CSequenceStep other(0, {}, 2, 0);
    EXPECT_EQ(other.Operations.Count(), 0);
    EXPECT_EQ(other.XSources.Count(), 0);
}

// One step over a single cell: X and Y constants, the operation, A and B.
struct Outcome {
    double cell;
    int returned;
    std::string message;
};

Outcome OneCell(int code, double x, double y, double a = 0, double b = 0)
{
    CSequenceStep step(3, {}, CSequenceStep::Offline, 0);
    step.SetOperation(code);
    step.Params = {a, b, 0};
    C2DArray input = Grid({{x}});
    C2DArray second = Grid({{y}});
    std::string none;
    step.SetOperandX(0, none);
    step.OperandY.SourceKind = StepOperand::KindSecondGrid; // Y from the second grid
    Outcome outcome{};
    outcome.returned = step.Evaluate(0, 0, input.Get(), outcome.message, second.Get());
    outcome.cell = step.Result()[0][0];
    return outcome;
}

TEST(StepEvaluate, EveryOperation)
{
    EnglishTexts texts;
    const struct {
        int code;
        double x, y, a, b;
        double cell;
        int returned;
        const char* message;
    } cases[] = {
        {0, 2, 3, 0, 0, 5, 0, ""},
        {1, 2, 3, 0, 0, -1, 0, ""},
        {2, 2, 3, 0, 0, 6, 0, ""},
        {3, 3, 2, 0, 0, 1.5, 0, ""},
        {3, 3, 0, 0, 0, 0, 0, ""}, // Y = 0 gives 0
        {4, 3, 2, 9, 0, 9, 0, ""},
        {4, 2, 2, 9, 0, 2, 0, ""},
        {5, 1, 2, 9, 0, 9, 0, ""},
        {5, 2, 2, 9, 0, 2, 0, ""},
        {6, 3, 2, 9, 8, 9, 0, ""},
        {6, 2, 2, 9, 8, 8, 0, ""},
        {7, 4, 0, 2.9, 0, 4, 2, ""},     // shows A seconds, truncated
        {7, 4, 0, -2.9, 1, 4, -2, "result sequence step 3"},
        {8, 2, 0, 2, 5, 0, 0, ""},       // strict on both sides
        {8, 3, 0, 2, 5, 1, 0, ""},
        {8, 5, 0, 2, 5, 0, 0, ""},
        {9, 1, 0, 2, 5, 1, 0, ""},
        {9, 3, 0, 2, 5, 0, 0, ""},
        {9, 6, 0, 2, 5, 1, 0, ""},
        {9, 3, 0, 5, 2, 2, 0, ""},       // below A and above B at once
        {10, 3, 0, 3, 0, 0, 0, ""},
        {10, 3.5, 0, 3, 0, 1, 0, ""},
        {11, 2.5, 0, 3, 0, 1, 0, ""},
        {11, 3, 0, 3, 0, 0, 0, ""},
        {12, 4, 7, 3.7, 0, 7, 3, ""},    // the second grid holds the values A samples back
        {13, 0, 0, 0, 0, 0, 0, ""},     // fires where its text "X>0?" says
        {13, -1, 0, 0, 0, 0, 0, ""},
        {13, 0.01, 0, 0, 0, 1, 1, "0;0"},
        {13, 1, 0, 0, 0, 1, 1, "0;0"},
        {20, 2, 3, 0, 0, 5, 0, ""},      // an unknown code adds
    };
    for (const auto& c : cases) {
        const Outcome outcome = OneCell(c.code, c.x, c.y, c.a, c.b);
        EXPECT_EQ(outcome.cell, c.cell) << "code " << c.code << " X " << c.x;
        EXPECT_EQ(outcome.returned, c.returned) << "code " << c.code;
        EXPECT_EQ(outcome.message, c.message) << "code " << c.code;
    }
}

TEST(StepEvaluate, OpticalAlarmNamesEveryCellThatFired)
{
    CSequenceStep step(0, {}, CSequenceStep::Online, 0);
    step.SetOperation(13);
    C2DArray input = Grid({{0, 1, 0, 2}});
    std::string message;
    EXPECT_EQ(step.Evaluate(0, 3, input.Get(), message, nullptr), 1);
    EXPECT_EQ(message, "0;1 0;3");
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(step.Result()[0][j], j % 2 ? 1.0 : 0.0);
}

TEST(StepEvaluate, DelayedValueWithoutASecondGridIsX)
{
    CSequenceStep step(0, {}, CSequenceStep::Online, 0);
    step.SetOperation(12);
    step.Params[0] = 5;
    C2DArray input = Grid({{4, 6}});
    std::string message;
    EXPECT_EQ(step.Evaluate(0, 1, input.Get(), message, nullptr), 0);
    EXPECT_EQ(step.Result()[0][1], 6);
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(StepEvaluate, NoValueWinsOverTheMarkedNoValue)
{
    const double n = MF_NO_VALUE, m = MF_MARKED_NO_VALUE;
    const struct {
        double x, y, cell;
    } cases[] = {{m, n, n}, {n, m, n}, {m, 2, m}, {2, m, m}, {n, 2, n}, {m, m, m}};
    for (int code : {0, 3, 10, 13})
        for (const auto& c : cases) {
            const Outcome outcome = OneCell(code, c.x, c.y);
            EXPECT_TRUE(SameBits(outcome.cell, c.cell)) << code << ": " << outcome.cell;
            EXPECT_EQ(outcome.returned, 0);
        }
}

// X + Y, X - Y, X * Y and X / Y of every pair of magnitudes, either sign,
// from the smallest subnormal to the largest real: the result is the exact
// answer rounded once (long double holds it, or its rounding, well beyond the
// range), and where that lies beyond the largest real the cell holds no value
// and counts as one that left the range, never an infinity or NaN.
TEST(StepEvaluate, ArithmeticBeyondTheLargestRealIsNoValueAndCounted)
{
    std::vector<double> values;
    for (const double m : EndMagnitudes())
        for (const double v : {m, -m})
            values.push_back(v);
    values.push_back(0);
    values.push_back(5.55);
    const int n = static_cast<int>(values.size());
    for (const int code : {0, 1, 2, 3}) {
        CSequenceStep step(0, {}, CSequenceStep::Offline, 0);
        step.SetOperation(code);
        std::string none;
        step.SetOperandX(0, none);
        step.OperandY.SourceKind = StepOperand::KindSecondGrid;
        // Every X against every Y: X down the first index, Y along the second.
        C2DArray xs(n, n, true, 0), ys(n, n, true, 0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                xs[i][j] = values[static_cast<size_t>(i)];
                ys[i][j] = values[static_cast<size_t>(j)];
            }
        std::string message;
        ASSERT_EQ(step.Evaluate(n - 1, n - 1, xs.Get(), message, ys.Get()), 0);
        std::size_t beyond = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const long double x = xs[i][j], y = ys[i][j];
                const long double exact = code == 0   ? x + y
                                          : code == 1 ? x - y
                                          : code == 2 ? x * y
                                          : y == 0    ? 0.0L
                                                      : x / y;
                double expected = static_cast<double>(exact);
                if (!std::isfinite(expected)) {
                    expected = MF_NO_VALUE;
                    ++beyond;
                }
                const double got = step.Result()[i][j];
                // Products and quotients rounded once from the exact value,
                // long double's own rounding of it within a unit of the last place.
                EXPECT_TRUE(got == expected
                            || (expected != MF_NO_VALUE && std::isfinite(got)
                                && std::fabs(got - expected) <= std::fabs(expected) * DBL_EPSILON))
                    << "code " << code << ": " << xs[i][j] << ", " << ys[i][j] << " gave " << got << " for " << expected;
            }
        EXPECT_GT(beyond, 0u) << code;
        EXPECT_EQ(step.LeftRange(), beyond) << code;
    }
}

// A result beyond the reals passed on to a later step is no value there
// too: R0 = X * 1E305 and R1 = R0 - R0 over readings of 0 to 4000 leave no
// NaN, and only the cells R0 took out of the range count.
TEST(StepEvaluate, AResultBeyondTheRangeStaysNoValueInLaterSteps)
{
    CSequenceStep first(0, {}, CSequenceStep::Offline, 0);
    first.SetOperation(2);
    std::string text = "1E305";
    first.SetOperandY(-1, text);
    CSequenceStep second(1, {&first}, CSequenceStep::Offline, 0);
    second.SetOperation(1);
    text = "";
    second.SetOperandX(1, text);
    text = "";
    second.SetOperandY(1, text);
    constexpr int columns = 20, rows = 21;
    C2DArray input(columns, rows, true, 0);
    std::size_t beyond = 0;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            input[i][j] = (i * rows + j) * 4000.0 / (columns * rows - 1);
            beyond += input[i][j] * 1e305L > DBL_MAX ? 1 : 0;
        }
    std::string message;
    ASSERT_EQ(first.Evaluate(columns - 1, rows - 1, input.Get(), message, nullptr), 0);
    ASSERT_EQ(second.Evaluate(columns - 1, rows - 1, input.Get(), message, nullptr), 0);
    EXPECT_EQ(first.LeftRange(), beyond);
    EXPECT_EQ(second.LeftRange(), 0u);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const bool left = input[i][j] * 1e305L > DBL_MAX;
            EXPECT_EQ(first.Result()[i][j], left ? MF_NO_VALUE : input[i][j] * 1e305);
            EXPECT_EQ(second.Result()[i][j], left ? MF_NO_VALUE : 0.0);
        }
}

TEST(StepEvaluate, OperandsFromEarlierStepsAndConstants)
{
    CSequenceStep first(0, {}, CSequenceStep::Offline, 0);
    first.SetOperation(2); // R0 = X * Y with Y = 3
    std::string text = "3";
    first.SetOperandY(-1, text);
    CSequenceStep second(1, {&first}, CSequenceStep::Offline, 0);
    second.SetOperation(1); // R1 = R0 - X
    text = "";
    second.SetOperandX(1, text);
    EXPECT_EQ(text, "?2208? R0"); // no text table installed
    text = "";
    second.SetOperandY(0, text);

    C2DArray input = Grid({{1, 2}, {3, MF_NO_VALUE}});
    std::string message;
    // Before the first step has a result, the second has nothing to read.
    EXPECT_EQ(second.Evaluate(1, 1, input.Get(), message, nullptr), -1);
    ASSERT_EQ(first.Evaluate(1, 1, input.Get(), message, nullptr), 0);
    ASSERT_EQ(second.Evaluate(1, 1, input.Get(), message, nullptr), 0);
    EXPECT_EQ(second.Result()[0][0], 2);
    EXPECT_EQ(second.Result()[1][0], 6);
    EXPECT_EQ(second.Result()[1][1], MF_NO_VALUE);
}

TEST(StepEvaluate, SecondGridSources)
{
    CSequenceStep step(0, {}, CSequenceStep::Offline, 2);
    std::string text;
    C2DArray input = Grid({{1, 2}});
    C2DArray layer = Grid({{10, 20}});
    std::string message;

    // X naming a layer computes nothing.
    step.OperandX.SourceKind = StepOperand::KindSecondGrid;
    EXPECT_EQ(step.Evaluate(0, 1, input.Get(), message, layer.Get()), -1);
    EXPECT_EQ(step.Result()[0][1], 0);

    // Y naming a layer reads the caller's grid and leaves it to the caller:
    // evaluating twice with it and using it afterwards is sound.
    step.SetOperandX(0, text);
    step.SetOperandY(2, text);
    EXPECT_EQ(text, "?2215?2");
    EXPECT_EQ(step.GetYLayerIndex(), 1);
    ASSERT_EQ(step.Evaluate(0, 1, input.Get(), message, layer.Get()), 0);
    ASSERT_EQ(step.Evaluate(0, 1, input.Get(), message, layer.Get()), 0);
    EXPECT_EQ(step.Result()[0][1], 22);
    layer[0][1] = 5;
    EXPECT_EQ(layer[0][1], 5);

    // Without that grid an operation with Y computes nothing; one without Y
    // computes from X alone.
    EXPECT_EQ(step.Evaluate(0, 1, input.Get(), message, nullptr), -1);
    step.SetOperation(10);
    ASSERT_EQ(step.Evaluate(0, 1, input.Get(), message, nullptr), 0);
    EXPECT_EQ(step.Result()[0][1], 1);
}

TEST(StepEvaluate, ResultGridIsKeptForOneSize)
{
    CSequenceStep step(0, {}, CSequenceStep::Online, 0);
    C2DArray input = Grid({{1, 2, 3}});
    std::string message;
    step.Evaluate(0, 2, input.Get(), message, nullptr);
    double** first = step.Result();
    step.Evaluate(0, 2, input.Get(), message, nullptr);
    EXPECT_EQ(step.Result(), first);
    step.Evaluate(0, 1, input.Get(), message, nullptr);
    EXPECT_EQ(step.GetLastSecond(), 1);
    EXPECT_EQ(step.Result()[0][1], 4);
}

TEST(StepOperation, DefaultsOnlyWhenTheCodeChanges)
{
    CSequenceStep step(0, {}, CSequenceStep::Offline, 0);
    step.SetOperation(4);
    EXPECT_EQ(step.GetParamCount(), 1);
    EXPECT_EQ(step.Params[0], 1);
    step.Params = {5, 5, 5};
    ASSERT_TRUE(step.SetOperation(6));
    EXPECT_EQ(step.GetParamCount(), 2);
    EXPECT_EQ(step.Params[0], 1);
    EXPECT_EQ(step.Params[1], 0);
    EXPECT_TRUE(step.HasY());
    step.Params[0] = 7;
    step.SetOperation(6);
    EXPECT_EQ(step.Params[0], 7);
    EXPECT_FALSE(step.SetOperation(-1));
    EXPECT_EQ(step.GetOperationCode(), 6);
    step.SetOperation(13);
    EXPECT_FALSE(step.HasY());
    EXPECT_EQ(step.GetParamCount(), 0);
    step.SetOperation(99); // kept as it is, nothing else changes
    EXPECT_EQ(step.GetOperationCode(), 99);
    EXPECT_EQ(step.GetParamCount(), 0);
    EXPECT_EQ(step.GetOperationIndex(), -1);
    step.SetOperation(7);
    EXPECT_EQ(step.GetOperationIndex(), 7);
}

TEST(StepOperand, ConstantsAndTheDelayedOperation)
{
    LocaleGuard locale(FormatSettings::German());
    CSequenceStep step(1, {}, CSequenceStep::Online, 0);
    std::string text = "2,5";
    step.SetOperandX(-1, text);
    EXPECT_EQ(step.OperandX.SourceKind, StepOperand::KindConstant);
    EXPECT_EQ(step.OperandX.Constant, 2.5);
    text = "abc";
    step.SetOperandY(-1, text);
    EXPECT_EQ(step.OperandY.Constant, 1.0);
    EXPECT_EQ(text, "1,0");
    step.SetOperation(12);
    text = "";
    step.SetOperandX(1, text);
    EXPECT_EQ(step.OperandX.SourceIndex, 0); // the delayed value is always of the chart's values
    EXPECT_EQ(step.OperandX.SourceKind, StepOperand::KindInput);
}

TEST(StepText, RoundTripWithItsFilter)
{
    EnglishTexts texts;
    LocaleGuard locale(FormatSettings::German());
    CSequenceStep step(1, {}, CSequenceStep::Offline, 2);
    step.Name = "edges";
    std::string text = "0,125";
    step.SetOperandX(-1, text);
    text = "";
    step.SetOperandY(3, text);
    step.SetOperation(6);
    step.Params = {123, 0.25, 9};
    step.Filter = std::make_unique<CFilter>(2300, 2301);
    ASSERT_TRUE(step.Filter->FromText("f 3 1 2 1 2,0E+0000 0 1,0E+0000 2,0E+0000 1,0E+0000"));
    const std::string line = step.ToText();
    EXPECT_EQ(line, "edges|-1|0,125|3|1|6|2|1,2E+0002|2,5E-0001|f 3 1 2 1 2,0E+0000 0 1,0E+0000 2,0E+0000 1,0E+0000");

    CSequenceStep back(1, {}, CSequenceStep::Offline, 2);
    ASSERT_TRUE(back.FromText(line));
    EXPECT_EQ(back.Name, "edges");
    EXPECT_EQ(back.OperandX.SourceKind, StepOperand::KindConstant);
    EXPECT_EQ(back.OperandX.Constant, 0.125);
    EXPECT_EQ(back.OperandY.SourceIndex, 3);
    EXPECT_EQ(back.OperandY.SourceKind, StepOperand::KindSecondGrid);
    EXPECT_EQ(back.GetOperationCode(), 6);
    EXPECT_EQ(back.Params[0], 120); // two significant digits
    ASSERT_NE(back.Filter, nullptr);
    EXPECT_EQ(back.Filter->ToText(), step.Filter->ToText());
    EXPECT_EQ(back.ToText(), line);

    // Without a filter field the step has none.
    ASSERT_TRUE(back.FromText("plain|0|1|0|1|0|0"));
    EXPECT_EQ(back.Filter, nullptr);
}

// Reading takes the operation as stored, not as newly chosen: parameters the
// text does not name keep the step's values instead of the operation's
// defaults, and the count is the operation's.
TEST(StepText, ReadingAppliesNoOperationDefaults)
{
    CSequenceStep step(0, {}, CSequenceStep::Offline, 0);
    step.Params = {7, 8, 9};
    ASSERT_TRUE(step.FromText("short|0|1|0|1|6|0"));
    EXPECT_EQ(step.GetOperationCode(), 6);
    EXPECT_EQ(step.GetParamCount(), 2);
    EXPECT_EQ(step.Params[0], 7);
    EXPECT_EQ(step.Params[1], 8);
}

TEST(StepText, RefusalsDropTheFilter)
{
    const char* const refused[] = {
        "a|0|1|0|1|0",            // six fields
        "a|0|x|0|1|0|0",          // X constant no number
        "a|0|1|0|1|zero|0",       // code no number
        "a|0|1|0|1|6|2|1,0E+0000", // a parameter missing
        "a|0|1|0|1|0|4|1|1|1|1",  // more than three parameters
        "a|0|1|0|1|0|-1",
        "a|5|1|0|1|0|0",          // X beyond its sources
        "a|-2|1|0|1|0|0",
        "a|0|1|0|1|6|2|x|1",
    };
    for (const char* text : refused) {
        CSequenceStep step(1, {}, CSequenceStep::Offline, 0);
        step.Filter = std::make_unique<CFilter>();
        EXPECT_FALSE(step.FromText(text)) << text;
        if (std::string(text) != "a|0|1|0|1|0") {
            EXPECT_EQ(step.Filter, nullptr) << text;
        }
    }
}

TEST(StepText, AYSourceBeyondTheLayersReadsWithBracketedItems)
{
    EnglishTexts texts;
    CSequenceStep first(0, {}, CSequenceStep::Offline, 0);
    CSequenceStep step(1, {&first}, CSequenceStep::Offline, 1);
    EXPECT_FALSE(step.FromText("far|0|1|4|1|0|0"));
    ASSERT_NE(step.YSources, nullptr);
    EXPECT_EQ(Items(*step.YSources),
              (std::vector<std::string>{"actual 2D-plot", "result R0", "actual meas. array->layer1",
                                        "[actual meas. array->layer2]", "[actual meas. array->layer3]"}));
    EXPECT_EQ(step.OperandY.SourceIndex, 4);
    EXPECT_EQ(step.GetYLayerIndex(), 2);

    // Online steps have no Y list of their own: a channel for Y is bracketed.
    CSequenceStep online(0, {}, CSequenceStep::Online, 0);
    EXPECT_FALSE(online.FromText("ch|0|1|1|1|13|0"));
    EXPECT_EQ(Items(*online.YSources),
              (std::vector<std::string>{"values from main chart", "[actual meas. array->channel1]"}));
    EXPECT_EQ(online.GetOperationCode(), 13);

    // A source thousands of layers out is not a text of this program.
    CSequenceStep far(0, {}, CSequenceStep::Offline, 0);
    EXPECT_FALSE(far.FromText("x|0|1|2000000000|1|0|0"));
}

} // namespace
