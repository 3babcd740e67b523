/*
 * Turns calendar dates, times of day and their texts into one double and back. Split is the core
 * on the way out: it rounds a value to whole milliseconds and parts it into day and time, and the
 * decoders, DayOfWeek and the writers rest on it, so they agree on which day a value rounded at
 * midnight belongs to. On the way in, the readers cut a text into numbers and pass them to
 * TryEncodeDate and TryEncodeTime, which check the ranges. Now() takes its time from the current
 * clock and shares an offset and a count with the LocalOffsetHold objects.
 */
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/QuotedPiece.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int64_t kMsPerDay = 86400000;

// 2000 is a leap year, 1900 is not.
bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table unchecked; TryEncodeDate tests it first.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 to the date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d)
{
    // January and February count with the year before, so that a year starts in March and the leap
    // day is its last day.
    y -= m <= 2;
    // An era is 400 years, 146097 days. The 399 taken off makes the division round down for
    // negative years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The five months from March to July have 153 days, and so have the next five; the integer
    // division spreads the 30 and 31 day months correctly. 1 January is day 306 of a year begun in
    // March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 01.01.1970 the era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468; // days since 1970-01-01
}

// The inverse of DaysFromCivil, by the same eras and years from March.
void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, or the last days of a long cycle would fall
    // into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 to 9 are March to December, 10 and 11 January and February,
    // which belong to the next calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// -25569. Added to a TDateTime day it gives the days since 1970 that CivilFromDays takes. It must
// stand before the two limits below, which are computed from it at start-up in this order.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30); // negative: days 1899-12-30 .. 1970

// The days the calendar holds: 01.01.0001 to 31.12.9999.
const int64_t kFirstDay = DaysFromCivil(1, 1, 1) - kEpochOffset;
const int64_t kLastDay = DaysFromCivil(9999, 12, 31) - kEpochOffset;

// Whole milliseconds of a value, rounded, with the date part and time of day
// split the way the value means them (negative values count the time forward
// from the date's midnight too). False, with both parts 0, for a value that
// is no day of the calendar: NaN, an infinity or one beyond its first or
// last day, which no integer conversion may touch.
bool Split(TDateTime value, int64_t& day, int64_t& msOfDay)
{
    day = 0;
    msOfDay = 0;
    // Written as a negated "inside" test because comparisons with NaN are false. The limits lie
    // one day out since a negative value moves away from zero with the time: kFirstDay - 0.5 is
    // noon of 01.01.0001.
    if (!(value > static_cast<double>(kFirstDay - 1) && value < static_cast<double>(kLastDay + 1)))
        return false;
    // Truncation, not floor: -1.25 is day -1 at 06:00, not day -2 at 18:00.
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    int64_t ms = 0, d = 0;
    if (!TruncFits(std::round(frac * kMsPerDay), ms) || !TruncFits(whole, d))
        return false;
    // Rounding can fill up the day: 1.9999999999 gives 86400000 ms and becomes day 2 at midnight.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        d += value < 0 ? -1 : 1;
    }
    // Needed again after the carry: the last half millisecond of 31.12.9999 rounds into a day the
    // calendar lacks.
    if (d < kFirstDay || d > kLastDay)
        return false;
    day = d;
    msOfDay = ms;
    return true;
}

// Split for the writers: a value beyond the calendar is a conversion error.
void SplitOrThrow(TDateTime value, int64_t& day, int64_t& msOfDay)
{
    if (!Split(value, day, msOfDay)) {
        char text[40];
        std::snprintf(text, sizeof text, "%g", value);
        throw EConvertError(std::string("'") + text + "' is not a valid date and time");
    }
}

// Pads on the left and never cuts: Pad(7, 3) is "007", Pad(2013, 2) stays "2013".
std::string Pad(int v, int width)
{
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

std::string_view TrimField(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

// Splits at sep into numbers; false for anything but digits and for a
// number of more than six digits.
bool ReadNumbers(std::string_view t, char sep, std::vector<int>& out)
{
    out.clear();
    int v = 0;
    int digits = 0;
    // Runs one step past the end so that the last number is closed like the others. A field
    // without digits fails, so an empty text and "1..2" are refused.
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == sep) {
            if (digits == 0)
                return false;
            out.push_back(v);
            v = 0;
            digits = 0;
        } else if (t[i] >= '0' && t[i] <= '9') {
            // No date or time field has more than six digits; stopping here
            // also keeps the value far from the end of int's range.
            if (++digits > 6)
                return false;
            v = v * 10 + (t[i] - '0');
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int ExpandYear(int y, size_t digits)
{
    // The digits written decide, not the value: "13" means 2013, but "0013" the year 13.
    if (digits > 2)
        return y;
    return y < 50 ? 2000 + y : 1900 + y;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value)
{
    // The month is tested before DaysInMonth uses it. On failure value stays as it was.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    value = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime v = 0;
    if (!TryEncodeDate(year, month, day, v))
        throw EConvertError("Invalid argument to date encode");
    return v;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& value)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        return false;
    // The 1000.0 makes the sum a double, so the division keeps the fraction: 12:00 is 43200000 /
    // 86400000 = 0.5.
    value = (((hour * 60 + minute) * 60 + second) * 1000.0 + ms) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int ms)
{
    TDateTime v = 0;
    if (!TryEncodeTime(hour, minute, second, ms, v))
        throw EConvertError("Invalid argument to time encode");
    return v;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    int64_t d = 0, ms = 0;
    if (!Split(value, d, ms)) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(d + kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms)
{
    int64_t d = 0, t = 0;
    // The result can be ignored: on failure Split leaves 0, which decodes as midnight.
    Split(value, d, t);
    ms = static_cast<int>(t % 1000);
    t /= 1000;
    second = static_cast<int>(t % 60);
    t /= 60;
    minute = static_cast<int>(t % 60);
    hour = static_cast<int>(t / 60);
}

// The remainder of a negative day is negative in C++, hence the added 7. Day 0 gives 6 + 1 = 7,
// day -1 gives 5 + 1 = 6, a Friday.
int DayOfWeek(TDateTime value)
{
    int64_t d = 0, ms = 0;
    if (!Split(value, d, ms))
        return 0;
    // 30.12.1899 was a Saturday (7).
    int64_t w = ((d % 7) + 7 + 6) % 7; // 0 = Sunday
    return static_cast<int>(w) + 1;
}

namespace {
std::atomic<int> g_holds {0};          // living LocalOffsetHold objects
std::atomic<double> g_heldOffset {0.0}; // the offset the outermost one keeps
} // namespace

LocalOffsetHold::LocalOffsetHold()
{
    // Only the outermost hold reads the clock; a nested one must not replace the offset. Test and
    // increment are two steps, so holds may not be made on several threads at once.
    if (g_holds == 0) {
        double local = 0, offset = 0;
        CurrentClock().LocalNowAndOffset(local, offset);
        g_heldOffset = offset;
    }
    ++g_holds;
}

LocalOffsetHold::~LocalOffsetHold()
{
    // The old offset stays stored but counts for nothing once the number is 0; the next outermost
    // hold overwrites it.
    --g_holds;
}

TDateTime Now()
{
    if (g_holds == 0)
        return CurrentClock().LocalNow();
    double local = 0, offset = 0;
    CurrentClock().LocalNowAndOffset(local, offset);
    // Back to UTC by today's offset, then forward by the held one. With +2 h held and the clocks
    // gone back to +1 h, a local 02:30 is returned as 03:30.
    return local - offset + g_heldOffset;
}

TDateTime Date()
{
    return std::floor(Now());
}

TDateTime Time()
{
    // One reading for both terms: two calls could fall on either side of midnight.
    TDateTime n = Now();
    return n - std::floor(n);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value)
{
    const FormatSettings& fs = CurrentFormat();
    int64_t day = 0, msOfDay = 0;
    // Must come before the decoders, which would quietly give zeros for a value beyond the
    // calendar.
    SplitOrThrow(value, day, msOfDay);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    std::string out;
    size_t i = 0;
    // Counts the same letter in either case from i on and moves i past the run; the count chooses
    // the form.
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c)
            ++n;
        i += n;
        return n;
    };
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = static_cast<char>(c | 0x20);
        if (c == '"' || c == '\'') {
            // An unclosed quote takes the rest of the pattern as literal text.
            size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos)
                close = pattern.size();
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (lc == 'd') {
            size_t n = run('d');
            out += n >= 2 ? Pad(d, 2) : std::to_string(d);
        } else if (lc == 'm') {
            size_t n = run('m');
            out += n >= 2 ? Pad(mo, 2) : std::to_string(mo);
        } else if (lc == 'y') {
            size_t n = run('y');
            out += n <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
        } else if (lc == 'h') {
            size_t n = run('h');
            out += n >= 2 ? Pad(h, 2) : std::to_string(h);
        } else if (lc == 'n') {
            // Minutes have a letter of their own, as m is the month wherever it stands.
            size_t n = run('n');
            out += n >= 2 ? Pad(mi, 2) : std::to_string(mi);
        } else if (lc == 's') {
            size_t n = run('s');
            out += n >= 2 ? Pad(s, 2) : std::to_string(s);
        } else if (lc == 'z') {
            size_t n = run('z');
            out += n >= 3 ? Pad(ms, 3) : std::to_string(ms);
        } else if (c == '/') {
            out.push_back(fs.DateSeparator);
            ++i;
        } else if (c == ':') {
            out.push_back(fs.TimeSeparator);
            ++i;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

std::string DateToStr(TDateTime value)
{
    return FormatDateTime(CurrentFormat().ShortDateFormat, value);
}

std::string TimeToStr(TDateTime value)
{
    return FormatDateTime(CurrentFormat().LongTimeFormat, value);
}

std::string DateTimeToStr(TDateTime value)
{
    int64_t day = 0, ms = 0;
    SplitOrThrow(value, day, ms);
    // Day 0 has no date to show, so 0 itself prints as a time, midnight.
    if (day == 0 && std::fabs(value) < 1.0)
        return TimeToStr(value);
    if (ms == 0)
        return DateToStr(value);
    return DateToStr(value) + " " + TimeToStr(value);
}

bool TryStrToDate(std::string_view text, TDateTime& value)
{
    const FormatSettings& fs = CurrentFormat();
    text = TrimField(text);
    std::vector<int> nums;
    if (!ReadNumbers(text, fs.DateSeparator, nums))
        return false;
    // Field order from the pattern's letters.
    std::string order;
    // The first place of each letter counts: "m/d/yyyy" gives "mdy".
    for (char c : fs.ShortDateFormat) {
        char lc = static_cast<char>(c | 0x20);
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos)
            order.push_back(lc);
    }
    if (order.size() != 3)
        order = "dmy";
    int y = 0, m = 0, d = 0;
    // Digits of the year as written, for the two-digit rule.
    std::vector<size_t> widths;
    {
        // ReadNumbers drops leading zeros, so the widths are measured on the text itself. It has
        // accepted the same text, so there is one width for each number.
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == fs.DateSeparator) {
                widths.push_back(i - start);
                start = i + 1;
            }
        }
    }
    if (nums.size() == 3) {
        for (size_t k = 0; k < 3; ++k) {
            if (order[k] == 'd')
                d = nums[k];
            else if (order[k] == 'm')
                m = nums[k];
            else
                y = ExpandYear(nums[k], widths[k]);
        }
    } else if (nums.size() == 2) {
        // Day and month in the pattern's order, the current year.
        int cy = 0, cm = 0, cd = 0;
        // Through Now(), so a living hold also decides the year here.
        DecodeDate(Date(), cy, cm, cd);
        y = cy;
        size_t k = 0;
        for (char f : order) {
            if (f == 'y')
                continue;
            (f == 'd' ? d : m) = nums[k++];
        }
    } else {
        return false;
    }
    return TryEncodeDate(y, m, d, value);
}

bool TryStrToTime(std::string_view text, TDateTime& value)
{
    const FormatSettings& fs = CurrentFormat();
    text = TrimField(text);
    std::vector<int> nums;
    if (!ReadNumbers(text, fs.TimeSeparator, nums) || nums.size() < 2 || nums.size() > 3)
        return false;
    // Missing seconds are 0; milliseconds cannot be read.
    return TryEncodeTime(nums[0], nums[1], nums.size() == 3 ? nums[2] : 0, 0, value);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value)
{
    text = TrimField(text);
    size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        // The date is tried first and wins when a text reads as both.
        if (TryStrToDate(text, value))
            return true;
        return TryStrToTime(text, value);
    }
    TDateTime d = 0, t = 0;
    if (!TryStrToDate(text.substr(0, blank), d) || !TryStrToTime(text.substr(blank + 1), t))
        return false;
    // Before 30.12.1899 the time is subtracted, as Split reads it back: day -1 at 06:00 is -1.25.
    value = d >= 0 ? d + t : d - t;
    return true;
}

// This and the two readers below only turn a false from their Try function into an exception.
TDateTime StrToDate(std::string_view text)
{
    TDateTime v = 0;
    if (!TryStrToDate(text, v))
        throw EConvertError("'" + QuotedPiece(text) + "' is not a valid date");
    return v;
}

TDateTime StrToTime(std::string_view text)
{
    TDateTime v = 0;
    if (!TryStrToTime(text, v))
        throw EConvertError("'" + QuotedPiece(text) + "' is not a valid time");
    return v;
}

TDateTime StrToDateTime(std::string_view text)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(text, v))
        throw EConvertError("'" + QuotedPiece(text) + "' is not a valid date and time");
    return v;
}
