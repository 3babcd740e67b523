#pragma once
// Ordered map from int to int (ids to positions, codes to codes).
#include <map>

class CLongMap : public std::map<int, int> {
public:
    using std::map<int, int>::map;

    bool Contains(int key) const { return find(key) != end(); }
    // The value stored for key, or fallback when there is none.
    int Get(int key, int fallback = -1) const
    {
        auto it = find(key);
        return it == end() ? fallback : it->second;
    }
    void Set(int key, int value) { (*this)[key] = value; }
};
