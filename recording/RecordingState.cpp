#include "recording/RecordingState.h"

#include "device/ComPortQEL2.h"
#include "modules/DblVec.h"

#include <algorithm>

CRecordingState::~CRecordingState()
{
    ClearRing();
}

void CRecordingState::ClearRing()
{
    for (std::unique_ptr<CDblVec>& column : RingColumns)
        column.reset();
}

void CRecordingState::StartUpFill()
{
    ClearRing();
    for (int i = 0; i <= 5; ++i)
        RingColumns[static_cast<size_t>(i)] = std::make_unique<CDblVec>(2, 0.0);
    RingIndex = 6;
}

void CRecordingState::PrepareColumns(int count, int length)
{
    ClearRing();
    for (int i = 0; i < count && i < RingSlots; ++i)
        RingColumns[static_cast<size_t>(i)] = std::make_unique<CDblVec>(length, 0.0);
    RingIndex = 0;
    RingWrapped = 0;
    LinesTaken = 0;
}

void CRecordingState::SetRingGeometry(int dimX, int overlap)
{
    RingLength = 3 * (dimX - overlap);
    RingWrapAt = RingLength;
    // The files start at 0, N and 2N of a ring of 3N (N = dimX - overlap):
    // each holds dimX columns, so consecutive files share exactly overlap
    // columns and every column lies in a file, also without overlap.
    RingMark1 = dimX - overlap;
    RingMark2 = 2 * RingMark1;
}

CDblVec* CRecordingState::TakeSlot(double time, int length)
{
    if (RingIndex < 0 || RingIndex >= RingSlots)
        RingIndex = 0;
    std::unique_ptr<CDblVec>& column = RingColumns[static_cast<size_t>(RingIndex)];
    if (!column)
        column = std::make_unique<CDblVec>(length, 0.0);
    CDblVec* taken = column.get();
    RingTimes[static_cast<size_t>(RingIndex)] = time;
    ++RingIndex;
    ++LinesTaken;
    // A ring without a length (single files) still never runs past its slots.
    const int wrapAt = RingWrapAt > 0 && RingWrapAt <= RingSlots ? RingWrapAt : RingSlots;
    if (RingIndex >= wrapAt) {
        RingIndex = 0;
        ++RingWrapped;
    }
    return taken;
}

void CRecordingState::GiveBackSlot()
{
    if (RingIndex > 0) {
        --RingIndex;
    } else if (RingWrapped > 0) {
        --RingWrapped;
        RingIndex = (RingWrapAt > 0 && RingWrapAt <= RingSlots ? RingWrapAt : RingSlots) - 1;
    } else {
        return;
    }
    if (LinesTaken > 0)
        --LinesTaken;
}

int CRecordingState::LineSlot(int ringIndex, int k, int ringLength)
{
    int slot = ringIndex - k;
    if (slot < 0)
        slot += ringLength;
    return slot;
}

int CRecordingState::CountIds(int first, int last)
{
    // Counted one by one: a range that does not start at a multiple of 16
    // may hold an id ending in F that n / 16 misses.
    int count = 0;
    for (int id = first; id <= last; ++id)
        if ((id & 0xF) != 0xF)
            ++count;
    return count;
}

int CRecordingState::CountSubSensors(int first, int last)
{
    return std::max(CComPortQEL2::ValuesPerDataSet(first, last), 0);
}
