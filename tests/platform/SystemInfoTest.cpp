/*
 * Checks the reported Windows version, the system error texts and the beep counter; the version
 * and the beep hook are set through free functions, so the tests put them back.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, ReportsWindowsVersionSixOneUnlessTestsSayOtherwise)
{
    int major = 0, minor = 0;
    ASSERT_TRUE(GetWindowsVersion(major, minor));
    EXPECT_EQ(major * 10 + minor, 61);
    SetReportedWindowsVersion(6, 0);
    ASSERT_TRUE(GetWindowsVersion(major, minor));
    EXPECT_EQ(major * 10 + minor, 60);
    SetReportedWindowsVersion(5, 1, false);
    EXPECT_FALSE(GetWindowsVersion(major, minor));
    ResetReportedWindowsVersion();
    ASSERT_TRUE(GetWindowsVersion(major, minor));
    EXPECT_EQ(major * 10 + minor, 61);
}

TEST(SystemInfo, ErrorTextsEndWithCrLfAndUnknownNumbersHaveNone)
{
    const std::string text = SystemErrorText(2);
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(SystemErrorText(99999), "");
    EXPECT_EQ(SystemErrorText(0xFFFFFFFFu), "");
}

TEST(SystemInfo, BeepsAreCountedAndGoToTheHook)
{
    int heard = 0;
    SetBeepHook([&heard] { ++heard; });
    // Beeps from earlier tests may already be counted, so only the difference matters.
    const int before = BeepCount();
    Beep();
    Beep();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(BeepCount() - before, 2);
    // The hook refers to the local counter and must be gone before that counter is.
    SetBeepHook(nullptr);
}

} // namespace
