#pragma once
// The smallest and largest result value of the records of a filter or
// sequence run, for the autoscaled colour profile of their result layers:
// one range for the record being computed and one common to every record.
//
// The record's range starts afresh with the first value of each record;
// a record without any value keeps the range of the record before it (0 to
// 0 before the first). The common range starts with the first value of the
// run and only widens. Cells holding a marker take no part.
#include "data/Messfeld.h"

class CResultRange {
public:
    // The next value starts the record's range.
    void StartRecord() { recordStarted_ = false; }
    void Widen(double value);
    // Every cell of a grid of columns.
    void Widen(const CDoubleVectorVector& values);

    double RecordMin() const { return recordMin_; }
    double RecordMax() const { return recordMax_; }
    // False until the run met its first value; the common range is 0 to 0
    // until then.
    bool HasCommon() const { return commonStarted_; }
    double CommonMin() const { return commonMin_; }
    double CommonMax() const { return commonMax_; }

private:
    bool recordStarted_ = false;
    bool commonStarted_ = false;
    double recordMin_ = 0;
    double recordMax_ = 0;
    double commonMin_ = 0;
    double commonMax_ = 0;
};
