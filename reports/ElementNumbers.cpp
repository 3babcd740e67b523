/*
 * Turns text and reals into ints; both truncating functions leave the range check to TruncFits.
 */
#include "reports/ElementNumbers.h"

#include "platform/Numbers.h"

#include <cmath>
#include <limits>

bool TruncatedNumber(std::string_view text, int& value)
{
    double real = 0;
    return TryStrToFloatAnySep(text, real) && TruncFits(real, value);
}

int IntegerField(std::string_view text, int fallback)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

int TruncToInt(double x)
{
    int whole = 0;
    // NaN must leave here: x > 0 is false for it, so the last line would return the int minimum.
    if (TruncFits(x, whole) || std::isnan(x))
        return whole;
    return x > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
