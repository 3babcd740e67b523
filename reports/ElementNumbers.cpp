#include "reports/ElementNumbers.h"

#include "platform/Numbers.h"

#include <cmath>
#include <limits>

bool TruncatedNumber(std::string_view text, int& value)
{
    double real = 0;
    if (!TryStrToFloatAnySep(text, real) || !std::isfinite(real))
        return false;
    real = std::trunc(real);
    if (real < std::numeric_limits<int>::min() || real > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(real);
    return true;
}

int IntegerField(std::string_view text, int fallback)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

int TruncToInt(double x)
{
    if (std::isnan(x))
        return 0;
    x = std::trunc(x);
    if (x <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (x >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(x);
}
