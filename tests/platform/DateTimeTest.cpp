/*
 * Checks the conversions between date and time values, their parts and their text, and the clock
 * that Now and Date read. A value is a double whose whole part counts days from 30 December 1899
 * and whose fraction is the part of the day gone by. Tests that depend on the user's conventions
 * put a LocaleGuard in place before converting, and the clock test swaps the clock source and puts
 * it back at its end. The stored-date test runs the same texts under three conventions, since
 * program files must give the same day under each.
 */
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/StoredDate.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(DateTime, DaysSince1899)
{
    const struct {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1899, 12, 29, -1},
        {2000, 2, 29, 36585}, {2013, 5, 31, 41425}, {1970, 1, 1, 25569}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.days, y, m, d);
        // Packing the parts into one number, such as 20130531, compares all three at once.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    // 14:05:59 is 50759 seconds, and 50759 / 86400 gives the fraction 0.587488425925.
    EXPECT_NEAR(EncodeDate(2013, 5, 31) + EncodeTime(14, 5, 59, 0), 41425.587488425925, 1e-9);
    EXPECT_THROW(EncodeDate(2013, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(41425.587488425925, h, n, s, ms);
    EXPECT_EQ(h * 10000 + n * 100 + s, 140559);
    // The fraction is not exact in binary, so decoding has to round to the millisecond; cutting
    // off could give 58 seconds and 999 ms.
    EXPECT_EQ(ms, 0);
    // The count starts with Sunday as 1, which leaves 0 for values outside the calendar.
    EXPECT_EQ(DayOfWeek(EncodeDate(2013, 5, 31)), 6); // a Friday
}

// One value and its text under a locale; the text serves both as the expected output and as the
// input read back.
struct DateCase {
    FormatSettings locale;
    double value;
    const char* text;
};

class DateTextUnderLocale : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextUnderLocale, WritesAndReadsBack)
{
    LocaleGuard guard(GetParam().locale);
    EXPECT_EQ(DateTimeToStr(GetParam().value), GetParam().text);
    // 1e-8 of a day is just under a millisecond, enough for text that holds whole seconds.
    EXPECT_NEAR(StrToDateTime(GetParam().text), GetParam().value, 1e-8);
}

const double kMay31 = 41425.587488425925;

// A value without a fraction is written without its time, and one within day 0 without its date:
// 0.5 is "12:00:00", while 2.25 is six o'clock on 1 January 1900.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTextUnderLocale,
    ::testing::Values(DateCase{FormatSettings::German(), kMay31, "31.05.2013 14:05:59"},
                      DateCase{FormatSettings::English(), kMay31, "31/05/2013 14:05:59"},
                      DateCase{FormatSettings::German(), 41425.0, "31.05.2013"},
                      DateCase{FormatSettings::German(), 0.5, "12:00:00"},
                      DateCase{FormatSettings::German(), 2.25, "01.01.1900 06:00:00"}));

TEST(DateTime, ReadingFollowsTheLocale)
{
    FormatSettings us = FormatSettings::English();
    us.ShortDateFormat = "m/d/yyyy";
    LocaleGuard guard(us);
    EXPECT_EQ(StrToDate("5/31/2013"), 41425);
    EXPECT_EQ(DateToStr(41425), "5/31/2013");
    // With the month first, 2/1 is 1 February. Two-digit years fall in different centuries: 13 is
    // 2013, 99 is 1999.
    EXPECT_EQ(StrToDate("2/1/13"), EncodeDate(2013, 2, 1));
    EXPECT_EQ(StrToDate("2/1/99"), EncodeDate(1999, 2, 1));
    // The locale's order and separator are binding: 31 is not tried as a day when it stands in the
    // month's place, and dots do not replace slashes.
    for (const char* bad : {"", "31/5/2013", "5.31.2013", "a/b/c", "5/31", "1/2/3/4"}) {
        if (std::string(bad) == "5/31")
            continue; // day and month alone take the current year
        EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
    }
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    EXPECT_NEAR(StrToTime("14:05"), EncodeTime(14, 5, 0, 0), 1e-12);
}

TEST(DateTime, ValuesBeyondTheCalendarAreConversionErrors)
{
    LocaleGuard guard(FormatSettings::German());
    // The calendar's ends still convert.
    EXPECT_EQ(DateTimeToStr(2958465.5), "31.12.9999 12:00:00");
    // -693593 is the first day of year 1, so -693594 below is already outside.
    EXPECT_EQ(DateToStr(-693593.0), "01.01.0001");
    const double inf = std::numeric_limits<double>::infinity();
    // The values cover the first day past either end, numbers too large for 32-bit and 64-bit
    // integers, and NaN, for which every range comparison is false.
    for (double value : {1e20, -1e20, 1e19, -1e19, 1.7976931348623157e308, -1.7976931348623157e308,
                         99999999999.0, 2958466.0, -693594.0, -693594.5,
                         std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        EXPECT_THROW(DateToStr(value), EConvertError) << value;
        EXPECT_THROW(TimeToStr(value), EConvertError) << value;
        EXPECT_THROW(DateTimeToStr(value), EConvertError) << value;
        EXPECT_THROW(FormatDateTime("yyyymmdd", value), EConvertError) << value;
        // Starting at 1 shows that the decoders write the zeros themselves; they report a bad
        // value that way instead of throwing.
        int y = 1, m = 1, d = 1, h = 1, n = 1, s = 1, ms = 1;
        DecodeDate(value, y, m, d);
        DecodeTime(value, h, n, s, ms);
        EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>(7, 0)) << value;
        EXPECT_EQ(DayOfWeek(value), 0) << value;
    }
    // Runs of digits longer than any date or time field are no date, however
    // long (an int of 32 bits ends at ten digits).
    double value = 0;
    // Some of these would look valid after wrapping: 4294967296 is 2^32 and becomes 0 in 32 bits,
    // and 18446744073709551617 is 2^64 + 1 and becomes 1.
    for (const char* text : {"99999999999", "1234567", "31.05.99999999999", "99999999999.05.2013",
                             "31.4294967296.2013", "31.05.18446744073709551617"})
        EXPECT_FALSE(TryStrToDate(text, value)) << text;
    for (const char* text : {"99999999999:00", "14:4294967296", "14:05:99999999999"})
        EXPECT_FALSE(TryStrToTime(text, value)) << text;
    EXPECT_THROW(StrToDateTime("31.05.2013 99999999999:00"), EConvertError);
}

TEST(DateTime, NowComesFromTheClockSource)
{
    ManualClock clock(0, kMay31);
    SetClockSource(&clock);
    EXPECT_DOUBLE_EQ(Now(), kMay31);
    EXPECT_DOUBLE_EQ(Date(), 41425.0);
    // One day in milliseconds moves both the date and the tick count; SleepMs then adds its 250 to
    // the same clock, giving 86400250.
    clock.Advance(86400000);
    EXPECT_NEAR(Now(), kMay31 + 1, 1e-9);
    SleepMs(250);
    EXPECT_EQ(TickMs(), 86400250u);
    // The source points to a local object, so it has to be reset before the test returns. The
    // ticks after this come from a running clock, hence only a lower bound for the sleep.
    SetClockSource(nullptr);
    uint64_t t0 = TickMs();
    SleepMs(5);
    EXPECT_GE(TickMs(), t0 + 5);
}

// Dates in the program's files: written in one form whatever the user's
// conventions, read in that form and in every form the user's conventions
// of any system wrote before, as the same day.
TEST(StoredDates, AreTheSameDayUnderEveryDateOrder)
{
    FormatSettings usa = FormatSettings::English();
    usa.ShortDateFormat = "m/d/yyyy";
    // 5 December can be read in either order, as 12 May when the month comes first; 16 December
    // cannot, because there is no month 16.
    const double dec5 = EncodeDate(2026, 12, 5);
    const double dec16 = EncodeDate(2026, 12, 16);
    const double may12 = EncodeDate(2026, 5, 12);
    for (const FormatSettings& user : {FormatSettings::German(), FormatSettings::English(), usa}) {
        SCOPED_TRACE(::testing::PrintToString(user));
        const LocaleGuard guard(user);
        const bool monthFirst = user.ShortDateFormat == "m/d/yyyy";
        EXPECT_EQ(StoredDateToStr(dec5), "05.12.2026");
        EXPECT_EQ(StoredTimeToStr(EncodeTime(8, 23, 4, 0)), "08:23:04");
        EXPECT_EQ(StoredDateTimeToStr(dec16 + EncodeTime(8, 23, 4, 0)), "16.12.2026 08:23:04");
        EXPECT_EQ(StoredDateTimeToStr(dec16), "16.12.2026");
        // Dots and dashes fix the order by themselves, so "5.12.26" stays 5 December despite
        // MonthFirst. With slashes, a number above 12 decides, then the order passed in, and only
        // then the user's own convention, as the last row shows.
        const struct {
            const char* text;
            DayMonthOrder order;
            double day;
        } cases[] = {
            {"05.12.2026", DayMonthOrder::Unknown, dec5},   {"5.12.26", DayMonthOrder::MonthFirst, dec5},
            {"2026-12-05", DayMonthOrder::Unknown, dec5},   {"05-12-2026", DayMonthOrder::Unknown, dec5},
            {"16/12/2026", DayMonthOrder::Unknown, dec16},  {"12/16/2026", DayMonthOrder::Unknown, dec16},
            {"05/12/2026", DayMonthOrder::DayFirst, dec5},  {"12/5/2026", DayMonthOrder::MonthFirst, dec5},
            {"05/12/2026", DayMonthOrder::Unknown, monthFirst ? may12 : dec5},
        };
        for (const auto& c : cases) {
            double v = 0;
            EXPECT_TRUE(TryStoredStrToDate(c.text, v, c.order)) << c.text;
            EXPECT_EQ(v, c.day) << c.text;
        }
        double v = 0;
        // A stored date needs all three parts and nothing after them; a bare number such as 45000
        // is not taken as a day count.
        for (const char* bad : {"", "16.12", "32.12.2026", "16/13/2026", "16.12.2026x", "45000"})
            EXPECT_FALSE(TryStoredStrToDate(bad, v)) << bad;
        EXPECT_TRUE(TryStoredStrToTime("08.23.04", v));
        EXPECT_NEAR(v, EncodeTime(8, 23, 4, 0), 1e-9);
        EXPECT_TRUE(TryStoredStrToDateTime("12/16/2026 08:23:04", v));
        EXPECT_NEAR(v, dec16 + EncodeTime(8, 23, 4, 0), 1e-9);
        // Only a slashed date with a number above 12 reveals its order; a dotted one gives Unknown
        // even with a 16 in it.
        EXPECT_EQ(DateOrderShown("16/12/2026"), DayMonthOrder::DayFirst);
        EXPECT_EQ(DateOrderShown("12/16/2026"), DayMonthOrder::MonthFirst);
        EXPECT_EQ(DateOrderShown("05/12/2026"), DayMonthOrder::Unknown);
        EXPECT_EQ(DateOrderShown("16.12.2026"), DayMonthOrder::Unknown);
    }
}

} // namespace
