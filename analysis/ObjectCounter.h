#pragma once
// Object counter: marks the cells whose value lies above (or below) a
// limit, joins marked cells that touch, also at a corner, into objects and
// counts the objects and their sizes in cells.
//
// The records given one after the other are taken as consecutive blocks of
// columns of one long strip, so an object that crosses from the last
// column of one record into the first column of the next is one object.
// The labelling walks column by column keeping the labels of the current
// and the previous column. After each record the labels are 0 ..
// ObjectCount() - 1 in the order the objects were first met: when two
// objects meet, the one met later joins the earlier one, as if its label
// were merged into the smaller one and the labels above it moved down by
// one. Within a record the joins go through a union-find over the labels
// handed out (path halving), so a record costs time in proportion to its
// cells; the labels are made dense again at its end. A record with more
// rows than the ones before widens the label columns; rows a record lacks
// count as unmarked.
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
    // The label standing for the object of label l: the first label of it.
    int Find(int l);
    // Joins the objects of the labels a and b; the first of the two stays.
    int Join(int a, int b);
    // Numbers the objects 0 .. ObjectCount() - 1 again in the order of
    // their first labels, in sizes_ and in both label columns.
    void Compact();

    int mode_;
    double limit_;
    std::vector<int> current_;
    std::vector<int> previous_;
    // Cells per object, by label; after Compact one entry per object.
    std::vector<int> sizes_;
    // Union-find over the labels of sizes_: parent_[l] == l for the first.
    std::vector<int> parent_;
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
