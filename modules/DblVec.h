#pragma once
// A small vector of reals with tolerant access: an index outside the vector
// (a negative one counts as very large) reads 0.0 and writes nothing. Keeps
// per-channel values of the main window, the 2D plot page and recording.
#include <string>
#include <vector>

class CDblVec {
public:
    CDblVec() = default;
    // n copies of value; n of 0 or below gives an empty vector.
    CDblVec(int n, double value);

    // Appends value as the last element.
    void Add(double value) { values_.push_back(value); }
    void Set(unsigned int i, double value);
    double Get(unsigned int i) const;
    int Size() const { return static_cast<int>(values_.size()); }
    // The elements in the general real form with the user's decimal
    // separator, joined by single blanks; empty for an empty vector.
    std::string ToText() const;

private:
    std::vector<double> values_;
};
