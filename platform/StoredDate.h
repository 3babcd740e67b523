#pragma once
// Dates and times inside the program's files. The user's short date format
// differs from system to system (16.12.2026, 16/12/2026, 12/16/2026), so a
// file that travels needs one stored form: the writers here put day, month
// and year with points and the time with colons, whatever the locale. The
// readers take that form and every form the program wrote before under the
// user's settings; only a date with '/' whose day and month are both 12 or
// less can be read both ways, and then the order that the rest of the file
// shows decides (see DateOrderShown), else the user's own order.
#include "platform/DateTime.h"

#include <string>
#include <string_view>

enum class DayMonthOrder { Unknown, DayFirst, MonthFirst };

std::string StoredDateToStr(TDateTime value);     // 16.12.2026; throws EConvertError beyond the calendar
std::string StoredTimeToStr(TDateTime value);     // 08:23:04
// Date, a blank and the time; the date alone at midnight, the time alone
// for a value below one day (as DateTimeToStr).
std::string StoredDateTimeToStr(TDateTime value);

// A date as d.m.y, d-m-y, y-m-d or d/m/y and m/d/y (two-digit years mean
// 1950 to 2049). order settles a '/'-date that reads both ways; Unknown
// leaves it to the user's short date format.
bool TryStoredStrToDate(std::string_view text, TDateTime& value, DayMonthOrder order = DayMonthOrder::Unknown);
// A time as h:n[:s], with ':' or '.' between the numbers.
bool TryStoredStrToTime(std::string_view text, TDateTime& value);
// A date, a blank and a time, or either alone.
bool TryStoredStrToDateTime(std::string_view text, TDateTime& value, DayMonthOrder order = DayMonthOrder::Unknown);

// What a stored date shows of its order: a '/'-date whose first number is
// above 12 was written day first, one whose second number is, month first.
// Unknown for every other text.
DayMonthOrder DateOrderShown(std::string_view text);
