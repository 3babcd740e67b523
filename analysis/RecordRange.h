#pragma once
// The record track bar of the analysis page as plain arithmetic: where its
// two time labels stand and which of the "<" and ">" buttons can be used.
// The track bar of an archive of M records runs from 0 to M, one position
// more than there are records; a record's index is the position P.
//
// All arithmetic is integer and divisions truncate, as the labels are
// placed in whole pixels.

// The left edges of Label_showindex and Label_showindexend.
struct RecordLabelPlaces {
    int IndexLeft = 0;
    int IndexEndLeft = 0;
};

// W and L: the track bar's width and left edge; wi and we: the widths of
// the two labels; rangeStart: the first record of a range whose end is not
// set yet, or -1.
//
// Without a range start the labels follow the thumb, the end label directly
// right of the other. With a start S the start label stays at S and the end
// label follows P on the side where P lies, at least 5 pixels off the other.
RecordLabelPlaces PlaceRecordLabels(int W, int L, int wi, int we, int P, int M, int rangeStart = -1);

// The position the track bar may show: the extra last position P = M goes
// back to the last record (unless the minimum is M itself).
int RecordPosition(int P, int minimum, int M);

struct RecordStepButtons {
    bool Minus = false;
    bool Plus = false;
};
// While no range is set: "<" off at the first record, ">" off at the last,
// both off with a single record.
RecordStepButtons StepButtonsForRecord(int P, int M);
