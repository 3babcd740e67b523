#pragma once
// Two-dimensional work arrays of reals: an outer array of pointers to inner
// arrays, indexed grid[first][second]. Copies of a field's value matrix use
// the column as the first index and the row as the second, as the matrix
// does; the analysis and the recording build their work grids the same way.
//
// Alloc2DArray and Free2DArray are the plain pair; C2DArray owns one array
// and releases it when it goes, so that no early return leaks one.
#include <utility>

// An outer array of outer arrays of inner reals each, every cell set to
// value when fill is set (left as allocated otherwise); the caller owns it.
// Counts of 0 give empty arrays. A negative count or a request beyond
// MaxCells throws ERangeError, and a request the memory cannot hold throws
// EOutOfMemory, both with a message that names the size; nothing leaks.
double** Alloc2DArray(int outer, int inner, bool fill, double value);

// Releases an array made by Alloc2DArray with the same outer count (inner is
// not used); sets grid to null when clear is set. A null grid is left alone.
void Free2DArray(double**& grid, int outer, int inner, bool clear);

// The largest number of cells one work array may hold (2 GB of reals).
constexpr long long Array2DMaxCells = 1LL << 28;

class C2DArray {
public:
    C2DArray() = default;
    C2DArray(int outer, int inner, bool fill = true, double value = 0.0)
        : grid_(Alloc2DArray(outer, inner, fill, value)), outer_(outer), inner_(inner)
    {
    }
    ~C2DArray() { Free2DArray(grid_, outer_, inner_, true); }
    C2DArray(C2DArray&& other) noexcept
        : grid_(std::exchange(other.grid_, nullptr)), outer_(std::exchange(other.outer_, 0)),
          inner_(std::exchange(other.inner_, 0))
    {
    }
    C2DArray& operator=(C2DArray&& other) noexcept
    {
        if (this != &other) {
            Free2DArray(grid_, outer_, inner_, true);
            grid_ = std::exchange(other.grid_, nullptr);
            outer_ = std::exchange(other.outer_, 0);
            inner_ = std::exchange(other.inner_, 0);
        }
        return *this;
    }
    C2DArray(const C2DArray&) = delete;
    C2DArray& operator=(const C2DArray&) = delete;

    // Releases the present array and makes a new one.
    void Reset(int outer, int inner, bool fill = true, double value = 0.0)
    {
        Free2DArray(grid_, outer_, inner_, true);
        outer_ = inner_ = 0;
        grid_ = Alloc2DArray(outer, inner, fill, value);
        outer_ = outer;
        inner_ = inner;
    }
    void Clear()
    {
        Free2DArray(grid_, outer_, inner_, true);
        outer_ = inner_ = 0;
    }

    double** Get() const { return grid_; }
    double* operator[](int i) const { return grid_[i]; }
    explicit operator bool() const { return grid_ != nullptr; }
    int Outer() const { return outer_; }
    int Inner() const { return inner_; }

private:
    double** grid_ = nullptr;
    int outer_ = 0;
    int inner_ = 0;
};
