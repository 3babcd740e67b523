#pragma once
// The figures of the statistics methods as plain functions: the summary of
// minimum, mean and maximum over a range of records, the labels of the
// histogram's bars, where a marker stands on the class axis, and the bar
// label of the layer comparison. Numbers use the user's decimal separator.
#include "platform/FiniteStatistics.h"

#include <string>
#include <vector>

class CFarbProfil;

// Minimum, mean and maximum of each record, summed up over the records.
struct RecordSeriesSummary {
    struct Figure {
        double Smallest = 0;
        double Largest = 0;
        FiniteSum Sum;
        double Average = 0;
    };
    Figure Minimum, Mean, Maximum;
    int Records = 0;

    void Add(double minimum, double mean, double maximum);
    // Divides the sums by the number of records.
    void Finish();
};

// "smallest...(average)...largest" of a figure, "0.00" each.
std::string SummaryRange(const RecordSeriesSummary::Figure& figure);

// The label of a histogram bar: the count ("0.0") and its share of total
// ("(12.5%)"), or "0" for an empty class.
std::string HistogramBarLabel(double count, double total);

// The place of value on the class axis of profile: class c plus the share
// f of the way through it; f is 0.5 in the outer classes, whose width is
// unbounded. A class wider than the largest real still places its values
// on the way through it.
double HistogramMarkerPlace(const CFarbProfil& profile, double value);

// Summed class counts over records; a record whose profile has more classes
// than those before widens the sums.
void AddClassCounts(std::vector<double>& sums, const std::vector<double>& counts);

// The layer comparison's bar label: "%8.2f @ name".
std::string LayerComparisonLabel(double value, const std::string& layerName);
