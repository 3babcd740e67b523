#pragma once
// Object counter: marks the cells whose value lies above (or below) a
// limit, joins marked cells that touch, also at a corner, into objects and
// counts the objects and their sizes in cells.
//
// The records given one after the other are taken as consecutive blocks of
// columns of one long strip, so an object that crosses from the last
// column of one record into the first column of the next is one object.
// The labelling walks column by column keeping the labels of the current
// and the previous column; labels are always 0 .. ObjectCount() - 1, and
// when two objects meet the larger label is merged into the smaller, every
// cell carrying it takes the smaller one and the labels above it move down
// by one. A record with more rows than the ones before widens the label
// columns; rows a record lacks count as unmarked.
#include "data/Messfeld.h"

#include <string>
#include <vector>

class CObjectCounter {
public:
    static constexpr int Above = 0;
    static constexpr int Below = 1;

    // Mode Above marks v > limit, Below v < limit; markers are never marked.
    CObjectCounter(int mode, double limit);

    // Labels the columns of one record (values[column][row]) after those
    // given before.
    void AddRecord(const CDoubleVectorVector& values);

    int ObjectCount() const { return static_cast<int>(sizes_.size()); }
    // Object sizes by label.
    const std::vector<int>& Sizes() const { return sizes_; }
    std::vector<int> SortedSizes() const;
    // Labels of the last column labelled (-1: no object), by row.
    const std::vector<int>& ColumnLabels() const { return current_; }

private:
    bool Marked(double value) const;
    // Merges object b into a (a < b).
    void Merge(int a, int b);

    int mode_;
    double limit_;
    std::vector<int> current_;
    std::vector<int> previous_;
    std::vector<int> sizes_;
};

// One point of the size distribution chart.
struct ObjectSpikePoint {
    double X = 0;
    double Y = 0;
    std::string Label;
};

// The size distribution drawn as one spike per object size, its height the
// number of objects of that size (labelled "2x"), with the bottom axis from
// half a cell below the smallest to half a cell above the largest size.
struct ObjectSizeSpikes {
    std::vector<ObjectSpikePoint> Points;
    // False without any object: the axis keeps its range.
    bool HasAxis = false;
    double AxisMin = 0;
    double AxisMax = 0;
};
ObjectSizeSpikes MakeObjectSizeSpikes(const std::vector<int>& sortedSizes);

// The message of the count: text 1881 followed by the number.
std::string ObjectCountMessage(int count);
