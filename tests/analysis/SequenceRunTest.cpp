#include "analysis/FilterRun.h"
#include "analysis/SequenceRun.h"
#include "data/Messfeld.h"
#include "tests/analysis/AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The steps of one sequence, owned.
struct SequenceFixture {
    CSequenceStepVector steps;

    CSequenceStep& Add(int code, int sourceCount = 0)
    {
        CSequenceStep& step = *steps.push_back(std::make_unique<CSequenceStep>(
            static_cast<int>(steps.size()), ViewOf(steps), CSequenceStep::Offline, sourceCount));
        step.SetOperation(code);
        return step;
    }
};

// What the hooks saw, in order: "show k", "wait ms", "save k name".
struct SequenceEvents {
    std::vector<std::string> log;
    std::vector<SequenceStepShown> shown;

    SequenceRunHooks Hooks()
    {
        return {[this](const SequenceStepShown& s) {
                    log.push_back("show " + std::to_string(s.StepIndex));
                    shown.push_back(s);
                },
                [this](int ms) { log.push_back("wait " + std::to_string(ms)); },
                [this](const SequenceStepShown& s) {
                    log.push_back("save " + std::to_string(s.StepIndex) + " " + s.Name);
                }};
    }
};

void SetConstantY(CSequenceStep& step, double value)
{
    std::string text = std::to_string(value);
    step.SetOperandY(-1, text);
}

const CDoubleVectorVector kSequenceField = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

TEST(SequenceRun, AMiddleStepShowsAndWaitsTheLastNever)
{
    EnglishTexts texts;
    SequenceFixture f;
    SetConstantY(f.Add(0), 0);             // t = 0: neither shown nor waited for
    f.Add(7).Params = {2, 0, 0};           // shows its result for 2 s
    f.Add(7).Params = {2, 0, 0};           // the last step: shown, no wait
    SequenceEvents events;
    CSequenceRun run;
    EXPECT_EQ(run.RunRecord(f.steps, kSequenceField, {}, {true, false}, events.Hooks()), 3);
    EXPECT_EQ(events.log, (std::vector<std::string>{"show 1", "wait 2000", "show 2"}));
    EXPECT_EQ(events.shown.back().WaitMs, 0);
    EXPECT_EQ(events.shown.back().Values, kSequenceField);

    // Over several records a display time shows nothing but the last step.
    events = {};
    run.RunRecord(f.steps, kSequenceField, {}, {false, false}, events.Hooks());
    EXPECT_EQ(events.log, (std::vector<std::string>{"show 2"}));
}

TEST(SequenceRun, AStepWithoutAResultIsSkippedAndTheRestRuns)
{
    EnglishTexts texts;
    SequenceFixture f;
    // X naming a layer gives no result; so does Y naming a layer the record lacks.
    CSequenceStep& layerX = f.Add(0, 2);
    std::string text;
    layerX.SetOperandX(2, text);
    CSequenceStep& layerY = f.Add(0, 2);
    layerY.SetOperandY(3, text); // layer 2 of step 1: index 1
    ASSERT_EQ(layerY.GetYLayerIndex(), 1);
    SetConstantY(f.Add(0), 1);
    SequenceEvents events;
    CSequenceRun run;
    const CDoubleVectorVector layer0 = {{100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
    EXPECT_EQ(run.RunRecord(f.steps, kSequenceField, {&layer0}, {true, false}, events.Hooks()), 1);
    ASSERT_EQ(events.shown.size(), 1u);
    EXPECT_EQ(events.shown[0].StepIndex, 2);
    EXPECT_EQ(events.shown[0].Values[3][2], 13);

    // With the layer there the second step adds it.
    const CDoubleVectorVector layer1 = {{1, 1, MF_MARKED_NO_VALUE}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    events = {};
    EXPECT_EQ(run.RunRecord(f.steps, kSequenceField, {&layer0, &layer1}, {true, false}, events.Hooks()), 2);
    EXPECT_EQ(layerY.Result()[3][2], 13);
    EXPECT_EQ(layerY.Result()[0][2], MF_MARKED_NO_VALUE);
}

TEST(SequenceRun, LaterStepsSeeTheFilteredResult)
{
    EnglishTexts texts;
    SequenceFixture f;
    CSequenceStep& filtered = f.Add(0);
    SetConstantY(filtered, 0);
    filtered.Filter = std::make_unique<CFilter>();
    ASSERT_TRUE(filtered.Filter->FromText("mean 3 3 0 0 0 1 1 1 1 1 1 1 1 1"));
    CSequenceStep& next = f.Add(0);
    std::string text;
    next.SetOperandX(1, text); // result R0
    SetConstantY(next, 0);
    SequenceEvents events;
    CSequenceRun run;
    run.RunRecord(f.steps, kSequenceField, {}, {true, false}, events.Hooks());

    CFilter reference;
    ASSERT_TRUE(reference.FromText("mean 3 3 0 0 0 1 1 1 1 1 1 1 1 1"));
    CDoubleVectorVector expected;
    CFilterRun filterRun;
    filterRun.Apply(reference, kSequenceField, expected);
    ASSERT_EQ(events.shown.size(), 1u);
    EXPECT_EQ(events.shown[0].Values, expected);
    EXPECT_NE(expected, kSequenceField);
}

TEST(SequenceRun, NamedResultsAndTheLastStepAreSaved)
{
    EnglishTexts texts;
    SequenceFixture f;
    f.Add(7).Params = {0, 1, 0}; // names its result, no display time
    SetConstantY(f.Add(0), 0);
    SequenceEvents events;
    CSequenceRun run;
    // A single record saves the named result even without a save choice.
    run.RunRecord(f.steps, kSequenceField, {}, {true, false}, events.Hooks());
    EXPECT_EQ(events.log, (std::vector<std::string>{"show 0", "save 0 result sequence step 0", "show 1"}));
    // Saving over an archive saves the last result of each record only.
    events = {};
    run.RunRecord(f.steps, kSequenceField, {}, {false, true}, events.Hooks());
    EXPECT_EQ(events.log, (std::vector<std::string>{"show 1", "save 1 "}));
    ASSERT_EQ(events.shown.size(), 1u);
    EXPECT_TRUE(events.shown[0].Save);
}

TEST(SequenceRun, NoStepsOrNoCellsDoNothing)
{
    SequenceEvents events;
    CSequenceRun run;
    EXPECT_EQ(run.RunRecord({}, kSequenceField, {}, {true, true}, events.Hooks()), 0);
    SequenceFixture f;
    f.Add(0);
    EXPECT_EQ(run.RunRecord(f.steps, {}, {}, {true, true}, events.Hooks()), 0);
    EXPECT_TRUE(events.log.empty());
}

} // namespace
