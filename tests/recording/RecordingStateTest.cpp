// The recording ring: its geometry from the field settings, the counting of
// bus ids, the taking and giving back of slots and the start-up fill.
#include "modules/DblVec.h"
#include "recording/RecordingState.h"

#include <gtest/gtest.h>

TEST(RecordingState, RingGeometryFollowsTheFieldLength)
{
    struct Case {
        int dimX, overlap, length, mark1, mark2;
    };
    const Case cases[] = {
        {100, 0, 300, 100, 200}, // the most the ring holds
        {10, 5, 15, 5, 10},
        {10, 2, 24, 8, 16},
    };
    for (const Case& c : cases) {
        CRecordingState state;
        state.SetRingGeometry(c.dimX, c.overlap);
        EXPECT_EQ(state.RingLength, c.length) << c.dimX << "/" << c.overlap;
        EXPECT_EQ(state.RingWrapAt, c.length);
        EXPECT_EQ(state.RingMark1, c.mark1);
        EXPECT_EQ(state.RingMark2, c.mark2);
    }
}

TEST(RecordingState, IdsWithLowDigitFAreNoSensors)
{
    // Sensors count id by id; the values of a data set of sub-sensors count
    // n - n / 16 for n ids, as a block read asks for them.
    struct Case {
        int first, last, count, subSensors;
    };
    const Case cases[] = {{0x10, 0x21, 17, 17}, {0x00, 0x1F, 30, 30}, {0x10, 0x1E, 15, 15}, {0x10, 0x2F, 30, 30},
                          {0x1A, 0x1A, 1, 1},   {0x20, 0x1F, 0, 0},
                          // Ranges not aligned to 16 that hold an id ending in F.
                          {0x0E, 0x10, 2, 3}, {0x1D, 0x1F, 2, 3}, {0x1E, 0x20, 2, 3}, {0x08, 0x27, 30, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(CRecordingState::CountIds(c.first, c.last), c.count) << std::hex << c.first << ".." << c.last;
        EXPECT_EQ(CRecordingState::CountSubSensors(c.first, c.last), c.subSensors)
            << std::hex << c.first << ".." << c.last;
    }
}

TEST(RecordingState, SlotsWrapAtTheRingLengthAndGoBack)
{
    CRecordingState state;
    state.SetRingGeometry(3, 1); // 6 slots
    state.PrepareColumns(2, 4);
    for (int i = 0; i < 6; ++i) {
        CDblVec* column = state.TakeSlot(100.0 + i, 4);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->Size(), 4) << "a slot without a column gets one";
    }
    EXPECT_EQ(state.RingIndex, 0);
    EXPECT_EQ(state.RingWrapped, 1);
    EXPECT_DOUBLE_EQ(state.RingTimes[5], 105.0);
    // A failed line gives its slot back, across the wrap too.
    state.GiveBackSlot();
    EXPECT_EQ(state.RingIndex, 5);
    EXPECT_EQ(state.RingWrapped, 0);

    // Without a ring length (single files) the slots still end at the last one.
    CRecordingState single;
    single.RingIndex = CRecordingState::RingSlots - 1;
    single.TakeSlot(1.0, 2);
    EXPECT_EQ(single.RingIndex, 0);
}

TEST(RecordingState, LinesCountBackAcrossTheRingStart)
{
    // dim_x 10, overlap 2: 24 slots; with the next slot 1 line 2 is slot 23.
    EXPECT_EQ(CRecordingState::LineSlot(1, 2, 24), 23);
    EXPECT_EQ(CRecordingState::LineSlot(1, 1, 24), 0);
    EXPECT_EQ(CRecordingState::LineSlot(10, 3, 24), 7);
}

TEST(RecordingState, StartUpFillAndInitialisation)
{
    CRecordingState state;
    state.StartUpFill();
    EXPECT_EQ(state.RingIndex, 6);
    for (int i = 0; i < CRecordingState::RingSlots; ++i) {
        if (i <= 5)
            EXPECT_EQ(state.RingColumns[i]->ToText(), "0 0");
        else
            EXPECT_EQ(state.RingColumns[i], nullptr);
    }
    state.RingWrapped = 3;
    state.PrepareColumns(CRecordingState::PreparedColumns, 3);
    EXPECT_EQ(state.RingIndex, 0);
    EXPECT_EQ(state.RingWrapped, 0);
    EXPECT_EQ(state.RingColumns[58]->ToText(), "0 0 0");
    EXPECT_EQ(state.RingColumns[59], nullptr);
}
