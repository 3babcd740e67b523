#pragma once
// Rolling filters over the values of one diagram channel (a value vector
// over time): the floating average and the floating median over a window
// of O values, and the PBA filter, whose full window takes each new value
// in place of an extreme entry and gives the mean of the 2q middle entries
// around the median.
//
// Each filter gives the start-up points (the window not yet full) and the
// filtered points at the time stamps of the values, and the smallest,
// largest and summed filtered values of its statistics. The label that
// summarises them is made by VectorFilterLabel.
#include "platform/FiniteStatistics.h"

#include <string>
#include <vector>

struct VectorFilterPoint {
    double X = 0;
    double Y = 0;
    // Values in the window when the point was made; start-up points take
    // the channel's colour when it is odd and the button face when even.
    int WindowCount = 0;
};

struct VectorFilterResult {
    // False when the period is below 1 or the window choice is unknown:
    // nothing is drawn and no label is written.
    bool Valid = false;
    // The window length O; for the PBA filter also the averaged count 2q.
    int Period = 0;
    int Averaged = 0;
    std::vector<VectorFilterPoint> StartUp;
    std::vector<VectorFilterPoint> Filtered;
    // Statistics of the filtered values: their range and their sum.
    double Smallest = 0;
    double Largest = 0;
    FiniteSum Sum;
};

enum VectorFilterMethod { VectorFloatingAverage = 1, VectorFloatingMedian = 2, VectorPba = 3 };
enum PbaMode { PbaAlternate = 0, PbaGradient1 = 1, PbaGradient2 = 2 };

// x are the time stamps, y the values (as many as x).
VectorFilterResult FloatingAverage(const std::vector<double>& x, const std::vector<double>& y, int period);
VectorFilterResult FloatingMedian(const std::vector<double>& x, const std::vector<double>& y, int period);
// choice indexes the window table (0 "8:2" .. 22 "30:8").
VectorFilterResult PbaFilter(const std::vector<double>& x, const std::vector<double>& y, int choice, int mode);

// The window length and the averaged count of a PBA window choice; false
// for a choice outside the table.
bool PbaWindowOf(int choice, int& length, int& averaged);
// Number of window choices of the PBA filter.
constexpr int PbaWindowChoices = 23;

// True when the period leaves values to filter (O < I); otherwise the
// label is message 1250.
bool VectorFilterEnoughValues(int period, int valueCount);

// Label_Green's text for a result over valueCount values: the method's item
// text, the window ("[O]" or "[O:2q](mode text)"), the channel's name and
// smallest...(mean)...largest; text 1250 when there are too few values.
std::string VectorFilterLabel(int method, const std::string& itemText, const VectorFilterResult& result,
                              int valueCount, const std::string& channelName, const std::string& modeText);

// The text of message 1250.
std::string VectorFilterTooFewText();
