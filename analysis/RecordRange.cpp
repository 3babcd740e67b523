/*
 * Stateless integer arithmetic that turns the track bar's geometry and position into label edges,
 * a displayable position and the usable step buttons.
 */
#include "analysis/RecordRange.h"

#include <algorithm>

RecordLabelPlaces PlaceRecordLabels(int W, int L, int wi, int we, int P, int M, int rangeStart)
{
    // Both divisors are kept at 1 or more, so an archive of one record or none can't divide by
    // zero.
    const int d = std::max(1, M - 1);
    const int m = std::max(1, M);
    RecordLabelPlaces places;
    if (rangeStart < 0) {
        places.IndexLeft = (W - wi - we) / d * P + L;
        places.IndexEndLeft = places.IndexLeft + wi;
    } else if (P < rangeStart) {
        places.IndexLeft = W / m * rangeStart + L;
        places.IndexEndLeft = std::min((W - we) * P / d + L, places.IndexLeft - wi - 5);
    } else {
        places.IndexLeft = (W - wi) / m * rangeStart + L;
        places.IndexEndLeft = std::max((W - we) / d * P + L, places.IndexLeft + wi + 5);
    }
    return places;
}

int RecordPosition(int P, int minimum, int M)
{
    return P == M && minimum < M ? M - 1 : P;
}

RecordStepButtons StepButtonsForRecord(int P, int M)
{
    // A single record is first and last at once, so it is handled before the two end tests.
    if (M == 1)
        return {false, false};
    if (P == M - 1)
        return {true, false};
    if (P == 0)
        return {false, true};
    return {true, true};
}
