#pragma once
// Date and time values: days since 30.12.1899 with the time of day as the
// fraction (31.05.2013 14:05:59 is 41425.587488425925). The calendar runs
// from 01.01.0001 to 31.12.9999: a value beyond it (NaN and the infinities
// too) decodes as all zeros (day of week 0), and the writers below throw
// EConvertError for it.
#include <string>
#include <string_view>

using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);            // throws EConvertError
TDateTime EncodeTime(int hour, int minute, int second, int ms); // throws EConvertError
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms);
int DayOfWeek(TDateTime value); // 1 = Sunday .. 7 = Saturday
// The year a date text means by its digits: a year of one or two digits
// stands for 1950 to 2049, a longer one for itself.
int ExpandYear(int y, size_t digits);

// Current local date and time; the clock source in platform/Clock.h can fix it in tests.
TDateTime Now();

// While one lives, Now() keeps the offset from UTC that local time had when
// it was made: the time stamps of a recording stay in order, and their
// differences are the time that passed, when the clocks go back or forward
// or the time zone changes meanwhile. Holds nest; the outermost counts.
// Window thread only.
class LocalOffsetHold {
public:
    LocalOffsetHold();
    ~LocalOffsetHold();
    LocalOffsetHold(const LocalOffsetHold&) = delete;
    LocalOffsetHold& operator=(const LocalOffsetHold&) = delete;
};
TDateTime Date();
TDateTime Time();

// Formats with the pattern letters d dd m mm yy yyyy h hh n nn s ss z zzz,
// '/' the date separator, ':' the time separator, "..." literal text.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
std::string DateToStr(TDateTime value);  // short date
std::string TimeToStr(TDateTime value);  // long time
// Short date; a blank and the long time when there is a time part; the time
// alone for a value below 1.
std::string DateTimeToStr(TDateTime value);

// Reads the locale's date order with its date separator (a two-digit year
// means the years 1950 to 2049), times as h:n[:s] with the time separator.
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);
bool TryStrToDate(std::string_view text, TDateTime& value);
bool TryStrToTime(std::string_view text, TDateTime& value);
bool TryStrToDateTime(std::string_view text, TDateTime& value);
