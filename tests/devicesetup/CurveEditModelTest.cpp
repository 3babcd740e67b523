// The curve editor without widgets: selection in table and chart, the change
// menu's enabling, the step controls and stepwise moves, the commit, and the
// operations that act at once (conversions, adding and deleting points, the
// clipboard).
#include "app/Texts.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveEditModel.h"
#include "devicesetup/ParaSet.h"
#include "modules/TextLookup.h"
#include "tests/devicesetup/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// (secondary X, primary Y) of each point, in the order the curve lists them.
using EditPoints = std::vector<std::pair<int, int>>;

class RecordingCurveHost : public CurveEditHost {
public:
    bool AskDeletePoints() override
    {
        ++questions;
        return answerYes;
    }
    void ShowError(const std::string& text, const std::string& caption) override
    {
        errors.push_back(text);
        errorCaption = caption;
    }
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    void RebuildCalibrationNode() override { ++rebuilds; }
    void EnableWriteButtons(bool device) override { writeDevice = device; ++writeEnables; }

    bool answerYes = true;
    int questions = 0;
    std::vector<std::string> errors;
    std::string errorCaption;
    std::string clipboard;
    int rebuilds = 0;
    int writeEnables = 0;
    bool writeDevice = false;
};

class CurveEditTest : public ::testing::Test {
protected:
    void SetUp() override { texts_.Install(); }

    // Shows a one-curve set with these points; language holds the secondary
    // quantity code.
    void ShowCurve(const EditPoints& points, int quantityCode = 0)
    {
        // The set shown so far lives until the new one is shown: a step
        // still pending is committed into it first.
        auto next = std::make_unique<CCalibrationSet>();
        CCalibrationCurve* curve = CurveOfPoints(points);
        curve->LanguageWord = quantityCode << 2 | 2;
        next->AddCurve(curve);
        next->State = 1;
        model_.Show(next.get(), nullptr, 1);
        set_ = std::move(next);
    }
    CCalibrationCurve& Curve() { return *set_->Curve(0); }
    EditPoints Working() const
    {
        EditPoints result;
        for (const CurvePoint& p : model_.Points)
            result.emplace_back(static_cast<int>(p.X), static_cast<int>(p.Y));
        return result;
    }
    EditPoints Stored()
    {
        EditPoints result;
        for (int j = 0; j < Curve().PointCount; ++j)
            result.emplace_back(Curve().SecondaryValues[static_cast<size_t>(j)],
                                Curve().PrimaryValues[static_cast<size_t>(j)]);
        return result;
    }
    void SelectIndexes(int first, int last)
    {
        model_.SelectRows(model_.RowOfSeriesIndex(first), model_.RowOfSeriesIndex(last));
    }

    CTexts texts_;
    RecordingCurveHost host_;
    CCurveEditModel model_{&host_};
    std::unique_ptr<CCalibrationSet> set_;
};

const EditPoints FallingFour = {{40, 100}, {30, 200}, {20, 300}, {10, 400}};
const EditPoints RisingFive = {{0, 0}, {100, 1000}, {200, 2000}, {300, 3000}, {400, 4095}};
// A curve written elsewhere with a point beyond its end at the full scale.
const EditPoints BeyondTheEnd = {{0, 0}, {1500, 2997}, {4095, 4095}, {4100, 3170}};

TEST_F(CurveEditTest, FallingCurveListsRisingPrimaryValuesAndMapsRowsBackwards)
{
    ShowCurve(FallingFour);
    ASSERT_EQ(model_.Rows.size(), 4u);
    EXPECT_TRUE(model_.TableReversed());
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(model_.Rows[static_cast<size_t>(r - 1)].Number, r);
        EXPECT_EQ(model_.Rows[static_cast<size_t>(r - 1)].Primary, 100 * r);
    }
    // The series runs by rising secondary value: row 1 is its last point.
    EXPECT_EQ(Working(), (EditPoints{{10, 400}, {20, 300}, {30, 200}, {40, 100}}));
    model_.SelectRows(1, 1);
    EXPECT_EQ(model_.SelectedCurvePoint, 3);
    ASSERT_EQ(model_.Selected.size(), 1u);
    EXPECT_EQ(model_.Selected[0].Y, 100);
    // Widening over rows 1 to 3 selects series points 1 to 3.
    model_.SelectRows(1, 3);
    EXPECT_EQ(model_.SelectedCurvePoint, 1);
    EXPECT_EQ(model_.Selected.size(), 3u);
    // The shown curve's value lists follow the table.
    EXPECT_EQ(Curve().PrimaryValues, (std::vector<int>{100, 200, 300, 400}));
    EXPECT_EQ(model_.Pending, CurveOp::Idle);
    EXPECT_FALSE(model_.UndoEnabled);
}

TEST_F(CurveEditTest, IndexHeaderChartClickAndMenuEnabling)
{
    struct Case {
        const char* what;
        EditPoints points;
        int first, last; // series indexes; -1: the "Index" header
        int quantity;
        CurveMenuState expected;
    };
    auto state = [](std::initializer_list<bool> b) {
        CurveMenuState m;
        auto it = b.begin();
        m.WetDry = *it++, m.Bits12To16 = *it++, m.MoveY = *it++, m.Turn = *it++, m.MoveX = *it++;
        m.AddRight = *it++, m.AddLeft = *it++, m.Delete = *it++;
        m.Export = *it++;
        return m;
    };
    const EditPoints three = {{0, 0}, {50, 2000}, {100, 4095}};
    //                         wet  12/16 moveY turn  moveX addR  addL  del   export
    const Case cases[] = {
        {"all by the header", three, -1, -1, 0, state({false, true, true, true, true, false, false, false, true})},
        {"all, dry-base code", three, -1, -1, 2, state({true, true, true, true, true, false, false, false, true})},
        {"all, code 5", three, -1, -1, 5, state({false, true, true, true, true, false, false, false, true})},
        {"middle of three", three, 1, 1, 0, state({false, false, true, false, true, true, true, true, false})},
        {"first point", RisingFive, 0, 0, 0, state({false, false, true, false, true, true, false, false, false})},
        {"two inner", RisingFive, 1, 2, 0, state({false, false, true, true, true, false, false, true, false})},
        {"two points only", EditPoints{{0, 0}, {9, 9}}, -1, -1, 0,
         state({false, true, false, true, false, false, false, false, true})},
        // A point beyond the curve's end at the full scale lies off the
        // curve and may go; the end point may not.
        {"beyond the end", BeyondTheEnd, 3, 3, 0, state({false, false, true, false, true, false, true, true, false})},
        {"the end before it", BeyondTheEnd, 2, 2, 0, state({false, false, true, false, true, true, true, false, false})},
    };
    for (const Case& c : cases) {
        ShowCurve(c.points, c.quantity);
        if (c.first < 0)
            model_.SelectAll();
        else
            SelectIndexes(c.first, c.last);
        const CurveMenuState m = model_.MenuState("");
        const bool got[] = {m.WetDry, m.Bits12To16, m.MoveY, m.Turn, m.MoveX, m.AddRight, m.AddLeft, m.Delete, m.Export};
        const bool want[] = {c.expected.WetDry, c.expected.Bits12To16, c.expected.MoveY,    c.expected.Turn,
                             c.expected.MoveX,  c.expected.AddRight,   c.expected.AddLeft, c.expected.Delete,
                             c.expected.Export};
        for (size_t i = 0; i < std::size(got); ++i)
            EXPECT_EQ(got[i], want[i]) << c.what << ", item " << i;
        EXPECT_FALSE(m.Import) << c.what;
    }
    // A click on a chart point selects it alone, also ending a pending change.
    ShowCurve(RisingFive);
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    ASSERT_EQ(model_.Pending, CurveOp::MoveY);
    model_.ClickPoint(2);
    EXPECT_EQ(model_.Pending, CurveOp::Idle);
    EXPECT_EQ(model_.SelectedCurvePoint, 2);
    EXPECT_EQ(model_.SelectionTopRow(), 3);
    EXPECT_EQ(model_.Selected.size(), 1u);
}

TEST_F(CurveEditTest, ClipboardCheckSetsTheImportCaption)
{
    const EditPoints six = {{0, 0}, {10, 100}, {20, 200}, {30, 300}, {40, 400}, {50, 500}};
    const std::string importText = GetText(CurveOp::Import);
    struct Case {
        const char* clipboard;
        bool enabled;
        std::string suffix;
    };
    const Case cases[] = {
        {"1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n9\t10\r\n", true, "(2x3)"},
        {"11\r\n12\r\n", true, "->sek.(1x2)"},
        {"1\t2\r\n3\r\n", true, "->sek.(1x2)"},
        {"0\t2\r\n", false, ""},
        {"4095\t2\r\n", false, ""}, // the larger range value (4095 without a parameter set)
        {"4094\t1\r\n", true, "(2x1)"},
        {"1\tzwei\r\n", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        ShowCurve(six);
        SelectIndexes(1, 3);
        const CurveMenuState m = model_.MenuState(c.clipboard);
        EXPECT_EQ(m.Import, c.enabled) << c.clipboard;
        EXPECT_EQ(m.ImportCaption, importText + c.suffix) << c.clipboard;
        EXPECT_EQ(model_.ImportCaption, m.ImportCaption);
    }
    // An end point in the selection never enables the import.
    ShowCurve(six);
    SelectIndexes(0, 1);
    EXPECT_FALSE(model_.MenuState("1\t2\r\n").Import);
}

TEST_F(CurveEditTest, StepCountAndStepRange)
{
    ShowCurve(RisingFive);
    EXPECT_EQ(model_.Steps(), 25);
    // Idle: the range controls do nothing.
    model_.Change(CurveSender::StepLess);
    EXPECT_EQ(model_.TrackMax, 9);
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    const int maxima[] = {18, 36, 72, 144, 144};
    for (int expected : maxima) {
        model_.Change(CurveSender::StepLess);
        EXPECT_EQ(model_.TrackMax, expected);
        EXPECT_EQ(model_.Pending, CurveOp::MoveY);
    }
    EXPECT_EQ(model_.Steps(), 5 * (144 - 5 + 1));
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(model_.TrackMax, 9);
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    model_.Change(CurveSender::StepMore);
    EXPECT_EQ(model_.TrackMax, 9);
    model_.SetTrackPosition(9);
    EXPECT_EQ(model_.Steps(), 5);
}

TEST_F(CurveEditTest, MovingUpAndDownStopsAtTheNeighbours)
{
    // Point 2 lies 3 below its upper neighbour; the gap of 10 over 5 steps
    // gives a step width of 2.
    ShowCurve({{0, 0}, {100, 3}, {200, 10}, {300, 13}, {400, 4095}});
    model_.SetTrackPosition(9);
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    EXPECT_DOUBLE_EQ(model_.StepWidth, 2.0);
    EXPECT_EQ(model_.LimitHigh, 13);
    EXPECT_EQ(model_.LimitLow, 3);
    EXPECT_EQ(model_.HelpPoints.size(), 2u);
    model_.Change(CurveSender::UpButton);
    EXPECT_EQ(model_.Points[2].Y, 12);
    EXPECT_EQ(model_.Rows[2].Primary, 12);
    EXPECT_TRUE(model_.UpEnabled);
    model_.Change(CurveSender::UpButton);
    EXPECT_EQ(model_.Points[2].Y, 12);
    EXPECT_FALSE(model_.UpEnabled);
    EXPECT_TRUE(model_.DownEnabled);
    model_.Change(CurveSender::DownButton);
    EXPECT_EQ(model_.Points[2].Y, 10);
    EXPECT_TRUE(model_.UpEnabled);
    // The value label is filled before a step: it shows the value before it.
    EXPECT_EQ(model_.ValueLabel, GetText(5854) + "12");
    // The curve object changes only by the commit.
    EXPECT_EQ(Curve().PrimaryValues[2], 10);
    EXPECT_EQ(set_->State, 1);

    // A gap of 10 over 25 steps is raised to a width of 1.
    ShowCurve({{0, 0}, {100, 3}, {200, 10}, {300, 13}, {400, 4095}});
    model_.SetTrackPosition(5);
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    EXPECT_DOUBLE_EQ(model_.StepWidth, 1.0);
    EXPECT_EQ(model_.StepWidthLabel, GetText(5853) + " 1");

    // An end point in the selection keeps its primary value.
    ShowCurve(RisingFive);
    SelectIndexes(0, 1);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    model_.Change(CurveSender::UpButton);
    EXPECT_EQ(model_.Points[0].Y, 0);
    EXPECT_GT(model_.Points[1].Y, 1000);
    EXPECT_EQ(model_.Selected[0].Y, 0);
}

TEST_F(CurveEditTest, SidewaysMovesOfTheEndPoints)
{
    // A selection from point 0 has the left limit 0: X never reaches 0.
    ShowCurve({{5, 0}, {100, 1000}, {200, 2000}, {300, 4095}});
    model_.SetTrackPosition(9);
    SelectIndexes(0, 0);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveX);
    EXPECT_EQ(model_.LimitLow, 0.0);
    model_.ApplyDrag(-5, 0);
    EXPECT_EQ(model_.Points[0].X, 5);
    model_.ApplyDrag(-4, 0);
    EXPECT_EQ(model_.Points[0].X, 1);
    // A refused chart drag disables no button.
    EXPECT_TRUE(model_.UpEnabled);

    // The last point of a 16-bit curve lies at 65535 and can still be moved
    // to the left; it never reaches 65535 from below.
    ShowCurve({{0, 0}, {16000, 1600}, {65535, 65535}});
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveX);
    EXPECT_EQ(model_.LimitHigh, 65535.0);
    model_.Change(CurveSender::UpButton);
    EXPECT_LT(model_.Points[2].X, 65535);
    model_.ApplyDrag(100000, 0);
    EXPECT_LT(model_.Points[2].X, 65535);
    model_.Change(CurveSender::OkButton);
    EXPECT_LT(Curve().SecondaryValues[2], 65535);
    EXPECT_EQ(set_->State, 2);
}

TEST_F(CurveEditTest, TurningPoints)
{
    // The whole curve of four or more points turns about the middle of
    // points 1 and n - 2, whichever item was chosen.
    for (int item : {CurveOp::TurnLeft, CurveOp::TurnMiddle, CurveOp::TurnRight}) {
        ShowCurve(RisingFive);
        model_.SelectAll();
        model_.Change(CurveSender::MenuItem, item);
        EXPECT_EQ(model_.Pending, CurveOp::Turn);
        EXPECT_DOUBLE_EQ(model_.PivotX, 200);
        EXPECT_DOUBLE_EQ(model_.PivotY, 2000);
        EXPECT_EQ(model_.HelpA.size(), 4u);
    }
    // Steeper: points right of the pivot rise, left of it fall; the ends stay.
    model_.Change(CurveSender::UpButton);
    EXPECT_EQ(model_.Points[0].Y, 0);
    EXPECT_LT(model_.Points[1].Y, 1000);
    EXPECT_EQ(model_.Points[2].Y, 2000);
    EXPECT_GT(model_.Points[3].Y, 3000);

    // The step range of a pending turn changes the steps, not the width.
    const double width = model_.StepWidth;
    model_.Change(CurveSender::StepLess);
    EXPECT_EQ(model_.Pending, CurveOp::Turn);
    EXPECT_EQ(model_.TrackMax, 18);
    EXPECT_DOUBLE_EQ(model_.StepWidth, width);

    // Inner points between two middle points: around the middle pivot.
    ShowCurve({{0, 0}, {100, 1000}, {200, 1100}, {300, 1200}, {400, 4095}});
    SelectIndexes(1, 3);
    model_.Change(CurveSender::MenuItem, CurveOp::TurnMiddle);
    EXPECT_DOUBLE_EQ(model_.PivotX, 200);
    EXPECT_DOUBLE_EQ(model_.PivotY, 1100);
    EXPECT_EQ(model_.HelpPoints.size(), 1u);
    // Limits: the point before the selection and the second point after it.
    EXPECT_EQ(model_.LimitLow, 0);
    EXPECT_EQ(model_.LimitHigh, 4095);

    // Steeper about the left point until the last selected point meets the
    // upper limit (the second point after the selection): the refused step
    // leaves every point, also the one already changed in that pass.
    ShowCurve({{0, 0}, {100, 1000}, {200, 1100}, {300, 1200}, {400, 1250}, {500, 4095}});
    SelectIndexes(1, 3);
    model_.Change(CurveSender::MenuItem, CurveOp::TurnLeft);
    EXPECT_EQ(model_.LimitHigh, 4095);
    const EditPoints start = Working();
    int passes = 0;
    while (model_.UpEnabled && passes < 5000) {
        const EditPoints last = Working();
        model_.Change(CurveSender::UpButton);
        if (!model_.UpEnabled) {
            EXPECT_EQ(Working(), last);
        }
        ++passes;
    }
    EXPECT_LT(passes, 5000);
    EXPECT_GT(passes, 1);
    EXPECT_EQ(Working()[1], start[1]); // the pivot
    EXPECT_GT(Working()[3].second, 3000);

    // A selection whose first and last primary values lie less than 1 apart
    // cannot be turned: the step is refused, nothing is divided by 0.
    ShowCurve({{0, 0}, {100, 1000}, {200, 1000}, {300, 4095}});
    SelectIndexes(1, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::TurnRight);
    const EditPoints flat = Working();
    model_.Change(CurveSender::DownButton);
    EXPECT_EQ(Working(), flat);
    EXPECT_FALSE(model_.DownEnabled);
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(Stored(), flat);
}

TEST_F(CurveEditTest, RefusedStepsChangeNoPoint)
{
    // Moving two points up: the second meets its neighbour after the first
    // was changed; the step is refused as a whole.
    ShowCurve({{0, 0}, {100, 1000}, {200, 2000}, {300, 2001}, {400, 4095}});
    SelectIndexes(1, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    const EditPoints before = Working();
    model_.Change(CurveSender::UpButton);
    EXPECT_EQ(Working(), before);
    EXPECT_EQ(model_.Rows[1].Primary, 1000);
    EXPECT_FALSE(model_.UpEnabled);

    // Flatter about the left point until a point would pass the one before
    // it: every pass moves all points or none.
    ShowCurve({{0, 0}, {100, 1000}, {200, 1100}, {300, 3000}, {400, 4095}});
    model_.SetTrackPosition(9);
    SelectIndexes(1, 3);
    model_.Change(CurveSender::MenuItem, CurveOp::TurnLeft);
    const EditPoints start = Working();
    int steps = 0;
    while (model_.DownEnabled && steps < 100) {
        const EditPoints last = Working();
        model_.Change(CurveSender::DownButton);
        if (!model_.DownEnabled) {
            EXPECT_EQ(Working(), last);
        }
        ++steps;
    }
    EXPECT_LT(steps, 100);
    EXPECT_GT(steps, 1);
    EXPECT_NE(Working(), start);
}

TEST_F(CurveEditTest, CommitRoundsAndWritesTableOrder)
{
    // Rounded at the commit by adding 0.5 and cutting toward zero.
    ShowCurve(RisingFive);
    model_.Points[1].X = -0.7;
    model_.Points[2].X = 199.5;
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::Export);
    EXPECT_EQ(model_.Pending, CurveOp::Export);
    EXPECT_FALSE(model_.TreeEnabled);
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(Curve().SecondaryValues[1], 0);
    EXPECT_EQ(Curve().SecondaryValues[2], 200);
    EXPECT_EQ(set_->State, 2);
    EXPECT_TRUE(model_.TreeEnabled);
    EXPECT_EQ(host_.writeEnables, 1);
    EXPECT_TRUE(host_.writeDevice);

    // A falling curve: the table runs reversed, the value lists by rising
    // primary value.
    ShowCurve(FallingFour);
    SelectIndexes(1, 1);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    model_.Change(CurveSender::UpButton);
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(model_.Rows.front().Primary, 100);
    EXPECT_EQ(model_.Rows.back().Primary, 400);
    EXPECT_EQ(Curve().PrimaryValues.front(), 100);
    EXPECT_EQ(Curve().SecondaryValues.front(), 40);
    EXPECT_GT(Curve().PrimaryValues[2], 300);
    EXPECT_EQ(Curve().PointCount, 4);

    // OK while idle changes nothing.
    ShowCurve(FallingFour);
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(set_->State, 1);
    // Undo brings back the curve as shown, across commits.
    ShowCurve(RisingFive);
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::MoveY);
    model_.Change(CurveSender::UpButton);
    model_.Change(CurveSender::OkButton);
    EXPECT_TRUE(model_.UndoEnabled);
    EXPECT_NE(Curve().PrimaryValues[2], 2000);
    model_.Undo();
    EXPECT_EQ(Curve().PrimaryValues[2], 2000);
    EXPECT_EQ(Working(), RisingFive);
    EXPECT_FALSE(model_.UndoEnabled);
}

TEST_F(CurveEditTest, MeasuringRangeCurve)
{
    CParaSet para(ParaSetSource::Device, "KLab 1.4.1 2.1 1.4.1", 3, nullptr, nullptr);
    para.Words.assign(10, 0);
    para.FiMValueLow = para.FiMValueHigh = 0;
    model_.Show(nullptr, &para, 0);
    EXPECT_EQ(model_.CurveName, GetText(5828));
    EXPECT_EQ(para.FiMValueLow, 0u);
    EXPECT_EQ(para.FiMValueHigh, 65535u);
    EXPECT_EQ(para.Words[8], 0);
    EXPECT_EQ(para.Words[9], 65535);
    EXPECT_EQ(para.ChangedAddresses, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFDu}));
    std::string value;
    ASSERT_TRUE(para.FileValue("Para_FI_MVALUE_HIGH", value));
    EXPECT_EQ(value, "65535");
    ASSERT_EQ(model_.Rows.size(), 2u);
    EXPECT_EQ(model_.Rows[0].Number, 0);
    EXPECT_EQ(model_.Rows[1].Secondary, 65535);
    EXPECT_EQ(model_.Points[0].Kind, CurvePointKind::Range);

    // A falling range keeps low in row 1 and commits back into the range.
    para.FiMValueLow = 4000;
    para.FiMValueHigh = 100;
    para.ChangedAddresses.clear();
    model_.Show(nullptr, &para, 0);
    EXPECT_EQ(model_.Rows[0].Primary, 100);
    EXPECT_EQ(model_.Rows[0].Secondary, 4000);
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::Export);
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(para.FiMValueLow, 4000u);
    EXPECT_EQ(para.FiMValueHigh, 100u);
    EXPECT_FALSE(para.Modified);
    EXPECT_EQ(para.ChangedAddresses.size(), 2u);
}

TEST_F(CurveEditTest, UndoPutsTheMeasuringRangeBack)
{
    CParaSet para(ParaSetSource::Device, "KLab 1.4.1 2.1 1.4.1", 3, nullptr, nullptr);
    para.Words.assign(10, 0);
    para.FiMValueLow = 0;
    para.FiMValueHigh = 4095;
    model_.Show(nullptr, &para, 0);
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::Bits12To16);
    EXPECT_EQ(para.FiMValueHigh, 65535u);
    ASSERT_TRUE(model_.UndoEnabled);
    model_.Undo();
    // The table shows 0 .. 4095 again, and that is what the words carry.
    EXPECT_EQ(model_.Rows[1].Secondary, 4095);
    EXPECT_EQ(para.FiMValueLow, 0u);
    EXPECT_EQ(para.FiMValueHigh, 4095u);
    EXPECT_EQ(para.Words[9], 4095);
    std::string value;
    ASSERT_TRUE(para.FileValue("Para_FI_MVALUE_HIGH", value));
    EXPECT_EQ(value, "4095");
}

TEST_F(CurveEditTest, DryAndWetBaseConversions)
{
    // Dry to wet, code 2 (k = 100): 10 and 25 become 9.0909... and 20.
    ShowCurve({{0, 0}, {10, 1000}, {25, 2000}, {50, 4095}}, 2);
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::DryWet);
    EXPECT_NEAR(model_.Points[1].X, 9.0909, 1e-4);
    EXPECT_DOUBLE_EQ(model_.Points[2].X, 20);
    EXPECT_EQ(model_.Points[3].X, 50);
    EXPECT_EQ(Curve().SecondaryValues, (std::vector<int>{0, 9, 20, 50}));
    EXPECT_EQ((Curve().LanguageWord >> 2) & 0xFF, 3);
    EXPECT_EQ(Curve().LanguageWord & 3, 2);
    EXPECT_EQ(host_.rebuilds, 1);
    EXPECT_EQ(set_->State, 2);

    // Wet to dry, code 49 (k = 1000): 500 becomes 1000, the code 48.
    ShowCurve({{0, 0}, {500, 2000}, {900, 4095}}, 49);
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::DryWet);
    EXPECT_EQ(Curve().SecondaryValues[1], 1000);
    EXPECT_EQ((Curve().LanguageWord >> 2) & 0xFF, 48);

    // Values with no conversion: 0, k from wet base, and above k from wet
    // base (no dry-base value exists).
    struct Case {
        int code, value;
    };
    for (const Case c : {Case{2, 0}, Case{3, 0}, Case{49, 1000}, Case{49, 1500}}) {
        host_.errors.clear();
        const EditPoints points = {{0, 0}, {c.value, 2000}, {2000, 4095}};
        ShowCurve(points, c.code);
        model_.SelectAll();
        model_.Change(CurveSender::MenuItem, CurveOp::DryWet);
        ASSERT_EQ(host_.errors.size(), 1u) << c.value;
        EXPECT_EQ(host_.errors[0], GetText(5895));
        EXPECT_EQ(host_.errorCaption, GetText(827));
        EXPECT_EQ((Curve().LanguageWord >> 2) & 0xFF, c.code);
        EXPECT_EQ(Stored(), points);
        EXPECT_EQ(Working(), points);
        EXPECT_EQ(set_->State, 2); // the commit still runs
        EXPECT_EQ(model_.Pending, CurveOp::Idle);
    }
}

TEST_F(CurveEditTest, TwelveAndSixteenBitConversions)
{
    auto convert = [this](const EditPoints& points) {
        ShowCurve(points);
        model_.SelectAll();
        model_.Change(CurveSender::MenuItem, CurveOp::Bits12To16);
        return Stored();
    };
    const EditPoints twelve = {{0, 0}, {100, 1000}, {4095, 4095}};
    const EditPoints sixteen = {{0, 0}, {1600, 16000}, {65535, 65535}};
    EXPECT_EQ(convert(twelve), sixteen);
    EXPECT_EQ(convert(sixteen), twelve);
    // Two inner points collapsing to one value: the second is made one higher.
    EXPECT_EQ(convert({{0, 0}, {1600, 16000}, {1610, 16010}, {65535, 65535}}),
              (EditPoints{{0, 0}, {100, 1000}, {100, 1001}, {4095, 4095}}));
    // Falling: one lower (stored by rising primary value).
    EXPECT_EQ(convert({{0, 65535}, {1600, 16010}, {1610, 16000}, {65535, 0}}),
              (EditPoints{{4095, 0}, {100, 999}, {100, 1000}, {0, 4095}}));
    // A larger end value of exactly 4096 still goes to 16 bit.
    EXPECT_EQ(convert({{0, 0}, {10, 100}, {4096, 4096}}), (EditPoints{{0, 0}, {160, 1600}, {65535, 65535}}));
    // A secondary value above 4095 cannot be multiplied into a word: it is
    // kept at the word's top instead of wrapping around.
    EXPECT_EQ(convert({{0, 0}, {5000, 100}, {6000, 4095}}), (EditPoints{{0, 0}, {65535, 1600}, {65535, 65535}}));
}

TEST_F(CurveEditTest, AddingAndDeletingPoints)
{
    ShowCurve({{0, 0}, {100, 500}, {200, 900}, {300, 1100}, {400, 4095}});
    SelectIndexes(2, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::AddRight);
    EXPECT_EQ(Stored(), (EditPoints{{0, 0}, {100, 500}, {200, 900}, {250, 1000}, {300, 1100}, {400, 4095}}));
    EXPECT_EQ(model_.Points[3].Kind, CurvePointKind::Range);
    EXPECT_EQ(set_->Offsets.back(), Curve().GetBlockSize());

    ShowCurve(RisingFive);
    SelectIndexes(1, 1);
    model_.Change(CurveSender::MenuItem, CurveOp::AddLeft);
    EXPECT_EQ(Stored().size(), 6u);
    EXPECT_EQ(Stored()[1], (std::pair<int, int>{50, 500}));

    // Delete answered No: nothing changes and the page is idle.
    ShowCurve(RisingFive);
    SelectIndexes(1, 2);
    host_.answerYes = false;
    model_.Change(CurveSender::MenuItem, CurveOp::Delete);
    EXPECT_EQ(host_.questions, 1);
    EXPECT_EQ(Stored(), RisingFive);
    EXPECT_EQ(set_->State, 1);
    EXPECT_EQ(model_.Pending, CurveOp::Idle);
    EXPECT_FALSE(model_.DeletePreview);
    EXPECT_TRUE(model_.HelpA.empty());

    // Yes: the points go, the selection is cleared.
    host_.answerYes = true;
    SelectIndexes(1, 2);
    model_.Change(CurveSender::MenuItem, CurveOp::Delete);
    EXPECT_EQ(Stored(), (EditPoints{{0, 0}, {300, 3000}, {400, 4095}}));
    EXPECT_EQ(model_.SelectedCurvePoint, -1);
    EXPECT_EQ(set_->State, 2);
    EXPECT_EQ(Curve().PointCount, 3);

    // A point beyond the curve's end goes; the end point stays.
    ShowCurve(BeyondTheEnd);
    SelectIndexes(3, 3);
    model_.Change(CurveSender::MenuItem, CurveOp::Delete);
    EXPECT_EQ(Stored(), (EditPoints{{0, 0}, {1500, 2997}, {4095, 4095}}));
}

TEST_F(CurveEditTest, ClipboardExportAndImport)
{
    ShowCurve(FallingFour);
    model_.SelectAll();
    model_.Change(CurveSender::MenuItem, CurveOp::Export);
    EXPECT_EQ(host_.clipboard, "prim.\tsek.\r\n(fix:100)\t(fix:40)\r\n200\t30\r\n300\t20\r\n(fix:400)\t(fix:10)\r\n");
    EXPECT_EQ(model_.Pending, CurveOp::Export);
    // "less" runs the pending export again.
    host_.clipboard.clear();
    model_.Change(CurveSender::StepLess);
    EXPECT_FALSE(host_.clipboard.empty());
    EXPECT_EQ(set_->State, 1);
    model_.Change(CurveSender::OkButton);
    EXPECT_EQ(set_->State, 2);

    // One field per line, three lines, into a falling curve at f = 4: line 0
    // goes to point 6, line 2 to point 4.
    EditPoints falling;
    for (int i = 0; i < 8; ++i)
        falling.emplace_back(100 * i, 3500 - 500 * i);
    ShowCurve(falling);
    SelectIndexes(4, 6);
    host_.clipboard = "650\r\n550\r\n450\r\n";
    const CurveMenuState m = model_.MenuState(host_.clipboard);
    ASSERT_TRUE(m.Import);
    model_.Change(CurveSender::MenuItem, CurveOp::Import);
    EXPECT_EQ(model_.Points[6].X, 650);
    EXPECT_EQ(model_.Points[5].X, 550);
    EXPECT_EQ(model_.Points[4].X, 450);
    EXPECT_EQ(model_.Points[6].Y, 500);
    EXPECT_EQ(set_->State, 2);
    // Stored by rising primary value: point 6 is the second value.
    EXPECT_EQ(Curve().SecondaryValues[1], 650);

    // Two fields into a rising curve, in table order.
    ShowCurve(RisingFive);
    SelectIndexes(1, 3);
    host_.clipboard = "1100\t110\r\n2200\t220\r\n";
    ASSERT_TRUE(model_.MenuState(host_.clipboard).Import);
    model_.Change(CurveSender::MenuItem, CurveOp::Import);
    EXPECT_EQ(Stored(), (EditPoints{{0, 0}, {110, 1100}, {220, 2200}, {300, 3000}, {400, 4095}}));
}

// A point the editor holds beyond any whole number (as a conversion can leave
// one before the commit) is exported with all its digits, keeps its real
// through a 12/16-bit conversion, and is committed at the word's end on its
// side (nothing for not-a-number), never as an overflowed integer.
TEST_F(CurveEditTest, PointsBeyondAWholeNumberExportScaleAndCommitWithinTheWord)
{
    struct Case {
        double value;
        const char* text;
        int word;
    };
    const std::string maxText = "17976931348623157" + std::string(292, '0');
    for (const Case c : {Case{1.7976931348623157e308, maxText.c_str(), 65535},
                         Case{-1.7976931348623157e308, nullptr, 0}, Case{1e19, "10000000000000000000", 65535},
                         Case{-1e19, "-10000000000000000000", 0}, Case{9.3e18, "9300000000000000000", 65535},
                         Case{std::nan(""), "NAN", 0}}) {
        SCOPED_TRACE(c.value);
        ShowCurve(RisingFive);
        model_.SelectAll();
        model_.Points[2].X = c.value;
        model_.Change(CurveSender::MenuItem, CurveOp::Export);
        const std::string expected = c.text ? c.text : "-" + maxText;
        EXPECT_NE(host_.clipboard.find("2000\t" + expected + "\r\n"), std::string::npos) << host_.clipboard;
        model_.Change(CurveSender::OkButton);
        EXPECT_EQ(Curve().SecondaryValues[2], c.word);

        ShowCurve(RisingFive);
        model_.SelectAll();
        model_.Points[2].X = c.value;
        model_.Change(CurveSender::MenuItem, CurveOp::Bits12To16);
        EXPECT_EQ(Curve().SecondaryValues[2], c.word);
        EXPECT_EQ(Curve().SecondaryValues[1], 1600) << "the points in range scale as before";
    }
}

TEST(CurveEditCaption, ImportCaptionNumbers)
{
    struct Case {
        const char* caption;
        bool ok;
        int fields, lines;
    };
    const Case cases[] = {
        {"import from clipboard(2x3)", true, 2, 3},
        {"import from clipboard->sek.(1x12)", true, 1, 12},
        {"import from clipboard", false, 0, 0},
        {"import (x)", false, 0, 0},
    };
    for (const Case& c : cases) {
        int fields = 0;
        int lines = 0;
        EXPECT_EQ(ParseImportCaption(c.caption, fields, lines), c.ok) << c.caption;
        if (c.ok) {
            EXPECT_EQ(fields, c.fields) << c.caption;
            EXPECT_EQ(lines, c.lines) << c.caption;
        }
    }
    const CurveMenuVisibility user = CurveMenuItemsShown(1, true);
    EXPECT_TRUE(user.MoveY && user.Turn);
    EXPECT_FALSE(user.MoveX || user.Delete || user.Export);
    EXPECT_FALSE(CurveMenuItemsShown(1, false).Turn);
    EXPECT_TRUE(CurveMenuItemsShown(2, false).MoveX);
    const CurveMenuVisibility master = CurveMenuItemsShown(3, true);
    EXPECT_TRUE(master.WetDry && master.Bits12To16 && master.AddLeft && master.AddRight && master.Delete
                && master.Import && master.Export);
}

} // namespace
