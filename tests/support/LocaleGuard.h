#pragma once
#include "platform/Locale.h"

#include <ostream>

// Sets the number and date conventions for one test and restores them after.
class LocaleGuard {
public:
    explicit LocaleGuard(const FormatSettings& settings) : saved_(CurrentFormat()) { SetFormatSettings(settings); }
    ~LocaleGuard() { SetFormatSettings(saved_); }

private:
    FormatSettings saved_;
};

// Short names in test output instead of a byte dump.
inline void PrintTo(const FormatSettings& s, std::ostream* os)
{
    *os << "decimal '" << s.DecimalSeparator << "', date " << s.ShortDateFormat << " with '" << s.DateSeparator << "'";
}
