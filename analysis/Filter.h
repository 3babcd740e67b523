#pragma once
// One spatial filter of the analysis: a rectangular mask of weights laid
// over a grid of values cell by cell, one of the formulas of its formula
// list that turns the masked cells into the output value, up to three
// parameters A, B, C, and a rule per border ring saying how the grid is
// extended beyond its edges before the mask is applied.
//
// A filter is stored as one line of blank-separated tokens (ToText,
// FromText): name, mask width, mask height, kind, parameter count, the
// parameters, one code per border ring, then the weights row offset by row
// offset. Reals are written in the scientific form "0.0E+0000" with the
// user's decimal separator.
//
// Grids are arrays of columns of reals, grid[column][row]. The mask cell
// (a, b) covers the grid cell (x - HalfWidth + a, y - HalfHeight + b) of the
// output cell (x, y); its weight is Weights[b * MaskWidth + a]. Cells holding
// MF_NO_VALUE or MF_MARKED_NO_VALUE are not valued and are skipped.
//
// A filter is owned by whoever made it: the analysis page for the chosen
// filter, a sequence step for its own.
#include "platform/StringList.h"

#include <array>
#include <string>
#include <vector>

class CFilter {
public:
    static constexpr int MaxRings = 10;
    static constexpr int MaxParams = 3;

    // The eight German formula texts and the one ring option; a 1 x 1 mask of
    // weight 1, kind 0, no parameter, every ring code -1.
    CFilter();
    // The same with each list taken from a text id's text, split at '#'.
    CFilter(int formulaListTextId, int ringOptionListTextId);
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // False for a text that is not a whole filter. The name is taken as soon
    // as the text has enough tokens; everything else only from a whole one.
    bool FromText(const std::string& text);
    std::string ToText() const;

    // The name, or the text of the name's text id when it came from one.
    std::string GetName() const;
    // False, and nothing changes, for an empty name or the present one.
    bool SetName(const std::string& name);
    // False, and nothing changes, for a kind outside the formula list; else
    // the kind with its parameter count and default parameters.
    bool SetKind(int kind);

    int GetKind() const { return kind_; }
    int GetParamCount() const { return paramCount_; }
    int GetMaskWidth() const { return maskWidth_; }
    int GetMaskHeight() const { return maskHeight_; }
    int GetHalfWidth() const { return halfWidth_; }
    int GetHalfHeight() const { return halfHeight_; }
    int GetNameTextId() const { return nameTextId_; }
    const TStringList& GetKindList() const { return formulas_; }
    const TStringList& GetRingOptionList() const { return ringOptions_; }
    // max(width, height) / 2.
    int RingCount() const;

    // Fills the border rings around the data in columns x0..x1 and rows
    // y0..y1; the grid has RingCount() cells of room on every side. Ring
    // code 0 copies the neighbour outward; every ring of code 0 or more gets
    // its corners averaged from the valued neighbours toward the data.
    bool PadBorders(int x0, int y0, int x1, int y1, double** grid);
    // The filtered value of the output cell (x, y) of a padded grid. A
    // marked cell comes back unchanged.
    double ApplyAt(int x, int y, double** grid);
    // ApplyAt for the output cells (x, y) .. (x, y + count - 1), into
    // out[0 .. count - 1], with the same values. The median formulas with
    // every weight 1 sort the windows without a marker a block of cells at
    // a time, by the same network ApplyAt uses, so even ties of 0 and -0
    // come out alike.
    void ApplyColumn(int x, int y, int count, double** grid, double* out);

    // Written directly by the parameter editors and the runs.
    std::array<double, MaxParams> Params{};
    std::vector<double> Weights;
    std::array<int, MaxRings> RingCodes;
    // Scratch of the last computation: the sum of weights it used.
    double WeightSum = 0;

private:
    double Weight(int index) const;
    double Median();
    // The formula over the mask's columns of a window (columns[i] from the
    // window's top), with one weight per mask cell; the median takes the
    // cells whose weight in chosen is 1. Kind 6 before its rounding.
    // leftRange tells where the correlation's sums left the range.
    double Formula(double* const* columns, const double* weights, const double* chosen, bool& leftRange);
    // The formula over the window's values and weights scaled by powers of
    // two and scaled back, for a window whose plain sums left the range;
    // plain where a value, weight or parameter is not finite.
    double Rescaled(double* const* columns, const double* weights, double plain);

    int kind_ = 0;
    int paramCount_ = 0;
    int maskWidth_ = 1;
    int halfWidth_ = 0;
    int maskHeight_ = 1;
    int halfHeight_ = 0;
    int nameTextId_ = -1;
    std::string name_;
    TStringList formulas_;
    TStringList ringOptions_;
    // The median formula of ApplyColumn over the windows of one column.
    void MedianColumn(int x, int y, int count, double** grid, double* out);

    // Kept across calls so that no list is made per cell.
    std::vector<double> medianSet_;
    // The weights padded to the mask, and a scaled window with its weights.
    std::vector<double> weightScratch_;
    std::vector<double> scaled_;
    // ApplyColumn's scratch: the windows of a block of cells, place by
    // place, and the running count of rows holding a marker.
    std::vector<double> block_;
    std::vector<int> markedRows_;
};

// A real in the form of filter and step texts: two significant digits and
// a four-digit exponent with the user's separator (1.2E+0002).
// The copies of the median's vector code this processor can run, widest
// first ("avx512f", "avx2", "x86-64"; "plain" off x86-64), the one that runs,
// and the choice of another for comparing them (false: no such copy here).
std::vector<std::string> MedianCopies();
std::string MedianCopyName();
bool ChooseMedianCopy(const std::string& name);

std::string FilterRealText(double value);
// Reads a real of a filter or step text, written under either separator.
bool ReadFilterReal(const std::string& text, double& value);
