/*
 * Checks each index against the element count, so a write never grows the vector.
 */
#include "modules/DblVec.h"

#include "platform/Numbers.h"

CDblVec::CDblVec(int n, double value)
{
    // A negative n would convert to a huge size and make assign throw.
    if (n > 0)
        values_.assign(static_cast<std::size_t>(n), value);
}

void CDblVec::Set(unsigned int i, double value)
{
    if (i < values_.size())
        values_[i] = value;
}

double CDblVec::Get(unsigned int i) const
{
    return i < values_.size() ? values_[i] : 0.0;
}

std::string CDblVec::ToText() const
{
    std::string text;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // Two elements get one blank, with none trailing.
        if (i > 0)
            text += ' ';
        text += FloatToStr(values_[i]);
    }
    return text;
}
