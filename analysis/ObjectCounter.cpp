#include "analysis/ObjectCounter.h"

#include "modules/TextLookup.h"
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
    return mode_ == Below ? value < limit_ : value > limit_;
}

void CObjectCounter::Merge(int a, int b)
{
    sizes_[static_cast<size_t>(a)] += sizes_[static_cast<size_t>(b)];
    sizes_.erase(sizes_.begin() + b);
    for (std::vector<int>* labels : {&current_, &previous_})
        for (int& label : *labels) {
            if (label == b)
                label = a;
            else if (label > b)
                --label;
        }
}

void CObjectCounter::AddRecord(const CDoubleVectorVector& values)
{
    size_t rows = current_.size();
    for (const CDoubleVector& column : values)
        rows = std::max(rows, column.size());
    current_.resize(rows, -1);
    previous_.resize(rows, -1);
    const int count = static_cast<int>(rows);

    for (const CDoubleVector& column : values) {
        for (int j = 0; j < count; ++j) {
            const size_t row = static_cast<size_t>(j);
            if (row >= column.size() || !Marked(column[row])) {
                current_[row] = -1;
                continue;
            }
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
                if (o != -1) {
                    if (s == -1) {
                        s = o;
                    } else if (s != o) {
                        const int a = std::min(s, o);
                        const int b = std::max(s, o);
                        Merge(a, b);
                        s = a;
                    }
                }
            }
            if (s != -1) {
                ++sizes_[static_cast<size_t>(s)];
                current_[row] = s;
            } else {
                sizes_.push_back(1);
                current_[row] = static_cast<int>(sizes_.size()) - 1;
            }
        }
        previous_ = current_;
    }
}

std::vector<int> CObjectCounter::SortedSizes() const
{
    std::vector<int> sorted = sizes_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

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
    closeSpike(z, c);
    spikes.AxisMax = z + 0.5;
    return spikes;
}

std::string ObjectCountMessage(int count)
{
    return GetText(kTextObjectCount) + IntToStr(count);
}
