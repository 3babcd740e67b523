/*
 * Folds defined values into two running ranges at once, the grid overload passing every cell
 * through the single-value one.
 */
#include "analysis/ResultRange.h"

#include <algorithm>

void CResultRange::Widen(double value)
{
    if (!IsDefinedValue(value))
        return;
    // Overwriting here, not in StartRecord, lets a record without values keep the earlier range.
    if (!recordStarted_) {
        recordStarted_ = true;
        recordMin_ = recordMax_ = value;
    }
    if (!commonStarted_) {
        commonStarted_ = true;
        commonMin_ = commonMax_ = value;
    }
    recordMin_ = std::min(recordMin_, value);
    recordMax_ = std::max(recordMax_, value);
    commonMin_ = std::min(commonMin_, value);
    commonMax_ = std::max(commonMax_, value);
}

void CResultRange::Widen(const CDoubleVectorVector& values)
{
    for (const CDoubleVector& column : values)
        for (double value : column)
            Widen(value);
}
