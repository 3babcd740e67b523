/*
 * Writes dates and times in one fixed form and reads them back from several. The readers share
 * SplitStoredNumbers, which yields up to three numbers with their digit widths; the widths then
 * tell a year from a day or month, and the separator tells which order applies. TryEncodeDate and
 * TryEncodeTime have the last word on whether the numbers make a real date or time.
 */
#include "platform/StoredDate.h"

#include "platform/Locale.h"

#include <array>
#include <cmath>

namespace {

std::string_view TrimStoredText(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

// Up to three numbers of at most four digits between one kind of separator
// out of seps; false for anything else. digits gets the width of each.
bool SplitStoredNumbers(std::string_view t, std::string_view seps, char& sep, std::array<int, 3>& numbers,
                  std::array<int, 3>& digits, int& count)
{
    sep = 0;
    count = 0;
    numbers = {};
    digits = {};
    bool inNumber = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                if (count == 3)
                    return false;
                inNumber = true;
                ++count;
            }
            int& width = digits[static_cast<size_t>(count - 1)];
            if (++width > 4)
                return false;
            int& n = numbers[static_cast<size_t>(count - 1)];
            n = n * 10 + (c - '0');
        } else if (inNumber && seps.find(c) != std::string_view::npos && (sep == 0 || sep == c)) {
            sep = c;
            inNumber = false;
        } else {
            return false;
        }
    }
    // The text has to end inside a number, so an empty text and "16.12." are refused.
    return inNumber;
}

// Whether the user's short date format names the month before the day.
bool UserOrderIsMonthFirst()
{
    const std::string& f = CurrentFormat().ShortDateFormat;
    const auto day = f.find_first_of("dD");
    const auto month = f.find_first_of("mM");
    // A format that lacks either letter counts as day first.
    return month != std::string::npos && day != std::string::npos && month < day;
}

} // namespace

std::string StoredDateToStr(TDateTime value)
{
    return FormatDateTime("dd'.'mm'.'yyyy", value);
}

std::string StoredTimeToStr(TDateTime value)
{
    return FormatDateTime("hh':'nn':'ss", value);
}

std::string StoredDateTimeToStr(TDateTime value)
{
    // DateTimeToStr settles what is shown and refuses a value beyond the
    // calendar; the same parts are written here in the stored form.
    const std::string shown = DateTimeToStr(value);
    const std::string date = DateToStr(value);
    // The comparison finds which parts DateTimeToStr left out, so the stored form has the same
    // parts without a second set of rules for midnight and for values below one day.
    if (shown == date)
        return StoredDateToStr(value);
    if (shown == TimeToStr(value))
        return StoredTimeToStr(value);
    return StoredDateToStr(value) + " " + StoredTimeToStr(value);
}

DayMonthOrder DateOrderShown(std::string_view text)
{
    char sep = 0;
    std::array<int, 3> n {}, w {};
    int count = 0;
    if (!SplitStoredNumbers(TrimStoredText(text), "/", sep, n, w, count) || count != 3 || w[0] > 2 || w[1] > 2)
        return DayMonthOrder::Unknown;
    // 13/5/2026 can only be day first and 5/13/2026 only month first; 5/6/2026 shows nothing and
    // stays Unknown.
    if (n[0] > 12 && n[1] >= 1 && n[1] <= 12)
        return DayMonthOrder::DayFirst;
    if (n[1] > 12 && n[0] >= 1 && n[0] <= 12)
        return DayMonthOrder::MonthFirst;
    return DayMonthOrder::Unknown;
}

bool TryStoredStrToDate(std::string_view text, TDateTime& value, DayMonthOrder order)
{
    char sep = 0;
    std::array<int, 3> n {}, w {};
    int count = 0;
    if (!SplitStoredNumbers(TrimStoredText(text), "./-", sep, n, w, count) || count != 3)
        return false;
    // Three or four digits in front can only be a year, so the width decides, not the value.
    if (w[0] > 2) // year first: 2026-12-16 (and 2026.12.16)
        return w[1] <= 2 && w[2] <= 2 && TryEncodeDate(n[0], n[1], n[2], value);
    if (w[1] > 2)
        return false;
    // The width goes along because the number alone cannot tell "26" from "0026".
    const int year = ExpandYear(n[2], static_cast<size_t>(w[2]));
    if (sep != '/')
        return TryEncodeDate(year, n[1], n[0], value);
    // An order handed in is used as it stands; Unknown asks the text itself first and the user's
    // format last.
    if (order == DayMonthOrder::Unknown)
        order = DateOrderShown(text);
    if (order == DayMonthOrder::Unknown)
        order = UserOrderIsMonthFirst() ? DayMonthOrder::MonthFirst : DayMonthOrder::DayFirst;
    return order == DayMonthOrder::MonthFirst ? TryEncodeDate(year, n[0], n[1], value)
                                              : TryEncodeDate(year, n[1], n[0], value);
}

bool TryStoredStrToTime(std::string_view text, TDateTime& value)
{
    char sep = 0;
    std::array<int, 3> n {}, w {};
    int count = 0;
    // Seconds may be missing: "8:23" gives a count of 2 and a third width of 0, which passes.
    if (!SplitStoredNumbers(TrimStoredText(text), ":.", sep, n, w, count) || count < 2 || w[0] > 2 || w[1] > 2 || w[2] > 2)
        return false;
    return TryEncodeTime(n[0], n[1], count == 3 ? n[2] : 0, 0, value);
}

bool TryStoredStrToDateTime(std::string_view text, TDateTime& value, DayMonthOrder order)
{
    text = TrimStoredText(text);
    const auto blank = text.find(' ');
    // The date comes first because both readers take points: "10.11.12" is a date, while "10.11"
    // has too few numbers for one and becomes a time.
    if (blank == std::string_view::npos)
        return TryStoredStrToDate(text, value, order) || TryStoredStrToTime(text, value);
    TDateTime date = 0, time = 0;
    if (!TryStoredStrToDate(text.substr(0, blank), date, order) || !TryStoredStrToTime(text.substr(blank + 1), time))
        return false;
    // The time of day counts away from zero in a value before day 0: day -2 at 06:00 is -2.25, not
    // -1.75.
    value = date >= 0 ? date + time : date - time;
    return true;
}
