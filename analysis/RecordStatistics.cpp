/*
 * Gathers per-record figures into running extremes and sums, and turns numbers into chart labels
 * and axis places. For a summary, Add runs once per record and Finish after the last one, because
 * SummaryRange prints averages that only Finish computes.
 */
#include "analysis/RecordStatistics.h"

#include "data/FarbProfil.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdio>

void RecordSeriesSummary::Add(double minimum, double mean, double maximum)
{
    const double values[] = {minimum, mean, maximum};
    Figure* figures[] = {&Minimum, &Mean, &Maximum};
    for (int i = 0; i < 3; ++i) {
        Figure& f = *figures[i];
        // The first record sets the extremes outright; starting from the default 0, a series of 5
        // and 7 would report 0 as its smallest. Records is raised after the loop so that all three
        // figures take this branch.
        if (Records == 0) {
            f.Smallest = f.Largest = values[i];
        } else {
            f.Smallest = std::min(f.Smallest, values[i]);
            f.Largest = std::max(f.Largest, values[i]);
        }
        f.Sum.Add(values[i]);
    }
    ++Records;
}

void RecordSeriesSummary::Finish()
{
    for (Figure* f : {&Minimum, &Mean, &Maximum})
        f->Average = f->Sum.Mean();
}

std::string SummaryRange(const RecordSeriesSummary::Figure& figure)
{
    return FormatFloat("0.00", figure.Smallest) + "...(" + FormatFloat("0.00", figure.Average) + ")..."
           + FormatFloat("0.00", figure.Largest);
}

std::string HistogramBarLabel(double count, double total)
{
    if (count < 1e-9)
        return "0";
    return FormatFloat("0.0", count) + "(" + FormatFloat("0.0", total > 0 ? 100 * count / total : 0) + "%)";
}

double HistogramMarkerPlace(const CFarbProfil& profile, double value)
{
    const int n = static_cast<int>(profile.Entries.size());
    const int c = profile.FindLevel(value);
    double f = 0.5;
    // Only inner classes have two bounds: in class 2 from 10 to 20, the value 12.5 lands at 2.25.
    // Equal thresholds keep the middle, 0.5.
    if (c > 0 && c < n - 1) {
        const double low = profile.Entries[static_cast<size_t>(c)].Threshold;
        const double high = profile.Entries[static_cast<size_t>(c) + 1].Threshold;
        if (high > low)
            f = FiniteShare(value, low, high);
    }
    return c + f;
}

void AddClassCounts(std::vector<double>& sums, const std::vector<double>& counts)
{
    // Sums only grow; a record with fewer classes leaves the later sums untouched.
    if (counts.size() > sums.size())
        sums.resize(counts.size(), 0.0);
    for (size_t k = 0; k < counts.size(); ++k)
        sums[k] += counts[k];
}

std::string LayerComparisonLabel(double value, const std::string& layerName)
{
    char number[64];
    std::snprintf(number, sizeof number, "%8.2f", value);
    for (char* c = number; *c; ++c)
        if (*c == '.')
            *c = DecimalSeparator();
    // The name is appended, not formatted: a '%' in it stays as it is.
    return std::string(number) + " @ " + layerName;
}
