#pragma once
// The user's number and date conventions, read once at start. Tests replace
// them with SetFormatSettings to run under both ',' and '.'.
#include <string>

struct FormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // Date pattern: d, dd, m, mm, yy, yyyy and '/' for the date separator.
    std::string ShortDateFormat = "dd/mm/yyyy";
    // Time pattern: h, hh, n, nn (minutes), s, ss and ':' for the time separator.
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";

    static FormatSettings German();  // 31.05.2013 14:05:59, decimal ','
    static FormatSettings English(); // 31/05/2013 14:05:59, decimal '.'
};

const FormatSettings& CurrentFormat();
void SetFormatSettings(const FormatSettings& settings);
// Reads the system locale (Qt's view of LC_NUMERIC and LC_TIME) into the
// current settings. Called once by the program entry.
void LoadSystemFormatSettings();

inline char DecimalSeparator() { return CurrentFormat().DecimalSeparator; }
