/*
 * Labels marked cells while only two columns of labels are held, counts the cells per label, and
 * shapes sorted sizes into chart points. AddRecord drives the labelling: Marked judges a cell,
 * Find and Join work on parent_ and sizes_, and Compact closes the record. Between records the
 * labels are dense and each is its own parent, which the next AddRecord and the public counts
 * build on. MakeObjectSizeSpikes stands apart from the class and needs its sizes in ascending
 * order, as SortedSizes gives them.
 */
#include "analysis/ObjectCounter.h"

#include "modules/TextLookup.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int kTextObjectCount = 1881;

} // namespace

CObjectCounter::CObjectCounter(int mode, double limit) : mode_(mode), limit_(limit) {}

bool CObjectCounter::Marked(double value) const
{
    if (!IsDefinedValue(value))
        return false;
    // Both comparisons are strict, so a value equal to the limit is not marked. A mode other than
    // Below works as Above.
    return mode_ == Below ? value < limit_ : value > limit_;
}

int CObjectCounter::Find(int l)
{
    while (parent_[static_cast<size_t>(l)] != l) {
        // Each step links the label to its grandparent and goes on from there: in the chain 5, 3,
        // 1 the parent of 5 becomes 1 and the walk ends at 1.
        int& up = parent_[static_cast<size_t>(l)];
        up = parent_[static_cast<size_t>(up)];
        l = up;
    }
    return l;
}

int CObjectCounter::Join(int a, int b)
{
    a = Find(a);
    b = Find(b);
    if (a == b)
        return a;
    // The smaller label has to win: it keeps every parent at or below its label, and Compact
    // depends on that to finish in one pass.
    if (b < a)
        std::swap(a, b);
    parent_[static_cast<size_t>(b)] = a;
    sizes_[static_cast<size_t>(a)] += sizes_[static_cast<size_t>(b)];
    return a;
}

void CObjectCounter::Compact()
{
    // A first label comes before every label joined to it, so one pass in
    // label order numbers the objects and sends each label to its object.
    std::vector<int>& number = parent_;
    int objects = 0;
    for (size_t l = 0; l < number.size(); ++l) {
        const int up = number[l];
        if (up == static_cast<int>(l)) {
            // objects never exceeds l, so this write cannot destroy a size still to be read.
            // Parents 0, 0, 2, 1 become 0, 0, 1, 0: two objects, with labels 1 and 3 sent to the
            // first.
            sizes_[static_cast<size_t>(objects)] = sizes_[l];
            number[l] = objects++;
        } else {
            number[l] = number[static_cast<size_t>(up)];
        }
    }
    for (std::vector<int>* labels : {&current_, &previous_})
        for (int& label : *labels)
            if (label != -1)
                label = number[static_cast<size_t>(label)];
    sizes_.resize(static_cast<size_t>(objects));
    parent_.resize(static_cast<size_t>(objects));
    for (int l = 0; l < objects; ++l)
        parent_[static_cast<size_t>(l)] = l;
}

void CObjectCounter::AddRecord(const CDoubleVectorVector& values)
{
    // Starting from the present height means the label columns never shrink, and a shorter record
    // leaves its extra rows unmarked.
    size_t rows = current_.size();
    for (const CDoubleVector& column : values)
        rows = std::max(rows, column.size());
    current_.resize(rows, -1);
    previous_.resize(rows, -1);
    const int count = static_cast<int>(rows);

    uint64_t done = 0;
    for (const CDoubleVector& column : values) {
        // A large record takes a while: the window answers between columns.
        PulseProgress(done++, values.size());
        // After the swap current_ still holds labels from two columns back. The loop writes every
        // row, -1 included, before the row below reads it as its upper neighbour.
        std::swap(previous_, current_);
        const int marked = std::min(count, static_cast<int>(column.size()));
        for (int j = 0; j < count; ++j) {
            const size_t row = static_cast<size_t>(j);
            if (j >= marked || !Marked(column[row])) {
                current_[row] = -1;
                continue;
            }
            // The neighbours above and in the previous column are one
            // object already where they touch each other; only the
            // previous column's cell below may belong to another one.
            int s = -1;
            if (j > 0) {
                if (current_[row - 1] != -1)
                    s = current_[row - 1];
                if (previous_[row - 1] != -1)
                    s = previous_[row - 1];
            }
            if (previous_[row] != -1)
                s = previous_[row];
            if (j < count - 1) {
                const int o = previous_[row + 1];
                if (o != -1)
                    s = s == -1 ? o : Join(s, o);
            }
            if (s != -1) {
                // The label may come from a cell labelled before its object was joined to another,
                // so the count must go to the first label.
                s = Find(s);
                ++sizes_[static_cast<size_t>(s)];
                current_[row] = s;
            } else {
                // The new label is the next index of both parent_ and sizes_, so the two must grow
                // together.
                current_[row] = static_cast<int>(sizes_.size());
                parent_.push_back(current_[row]);
                sizes_.push_back(1);
            }
        }
    }
    // The last column is the current one, the one before it the previous.
    Compact();
}

std::vector<int> CObjectCounter::SortedSizes() const
{
    // Sorting works on a copy, because sizes_ is indexed by label.
    std::vector<int> sorted = sizes_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Equal neighbours are counted as one run, and each run becomes three points. Sizes 2, 2, 5 give,
// after the point at -2, (1.999, 0), (2, 2), (2.001, 0), (4.999, 0), (5, 1) and (5.001, 0), with
// the axis from 1.5 to 5.5.
ObjectSizeSpikes MakeObjectSizeSpikes(const std::vector<int>& sortedSizes)
{
    ObjectSizeSpikes spikes;
    spikes.Points.push_back({-2, 0, " "});
    if (sortedSizes.empty())
        return spikes;
    int z = sortedSizes.front();
    int c = 1;
    spikes.Points.push_back({z - 0.001, 0, " "});
    spikes.HasAxis = true;
    spikes.AxisMin = z - 0.5;
    auto closeSpike = [&spikes](int size, int count) {
        spikes.Points.push_back({static_cast<double>(size), static_cast<double>(count), IntToStr(count) + "x"});
        spikes.Points.push_back({size + 0.001, 0, IntToStr(size)});
    };
    for (size_t k = 1; k < sortedSizes.size(); ++k) {
        const int entry = sortedSizes[k];
        if (entry == z) {
            ++c;
            continue;
        }
        closeSpike(z, c);
        spikes.Points.push_back({entry - 0.001, 0, " "});
        c = 1;
        z = entry;
    }
    // The loop closes a run only when a different size follows, so the last run is closed here.
    closeSpike(z, c);
    spikes.AxisMax = z + 0.5;
    return spikes;
}

std::string ObjectCountMessage(int count)
{
    return GetText(kTextObjectCount) + IntToStr(count);
}
