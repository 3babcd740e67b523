#pragma once
#include "platform/Locale.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

// Sets the number and date conventions for one test and restores them after.
class LocaleGuard {
public:
    explicit LocaleGuard(const FormatSettings& settings) : saved_(CurrentFormat()) { SetFormatSettings(settings); }
    ~LocaleGuard() { SetFormatSettings(saved_); }

private:
    FormatSettings saved_;
};

// Sets the time zone of the test's process (TZ, e.g. "Europe/Berlin") for
// one test and restores it after. The program is not told: it has to notice
// the change itself.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        ::setenv("TZ", zone, 1);
    }
    ~ZoneGuard()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

// Short names in test output instead of a byte dump.
inline void PrintTo(const FormatSettings& s, std::ostream* os)
{
    *os << "decimal '" << s.DecimalSeparator << "', date " << s.ShortDateFormat << " with '" << s.DateSeparator << "'";
}
