#include "data/FarbProfil.h"

#include "platform/Errors.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

CFarbProfil Profile(std::initializer_list<double> thresholds)
{
    CFarbProfil p;
    int colour = 1;
    for (double t : thresholds)
        p.InsertThreshold(t, colour++);
    return p;
}

TEST(FarbProfil, NewProfileMapsEveryValueToWhite)
{
    CFarbProfil p;
    EXPECT_EQ(p.Count, 1u);
    EXPECT_EQ(p.Thresholds.size(), 2u);
    for (double v : {-1e300, 0.0, 1e300})
        EXPECT_EQ(p.GetColor(v), 16777215);
    EXPECT_EQ(p.ToText(), "16777215 ");
}

TEST(FarbProfil, FindLevelTakesTheLastThresholdAtOrBelowTheValue)
{
    const CFarbProfil p = Profile({0, 10, 20});
    const std::pair<double, int> cases[] = {{-0.001, 0}, {0, 1}, {9.999, 1}, {10, 2}, {20, 3}, {1e9, 3},
                                            {std::numeric_limits<double>::quiet_NaN(), 3}};
    for (auto [value, level] : cases)
        EXPECT_EQ(p.FindLevel(value), level) << value;

    CFarbProfil twice = Profile({10, 10});
    EXPECT_EQ(twice.FindLevel(10), 2);
    twice.InsertThreshold(10, 99);
    EXPECT_EQ(twice.Entries[3].Colour, 99);
}

TEST(FarbProfil, TextRoundsThresholdsAndUsesTheUserSeparator)
{
    CFarbProfil p = Profile({0.125, 3});
    {
        LocaleGuard dot(FormatSettings::English());
        EXPECT_EQ(p.ToText(), "16777215 0.13 1 3 2 ");
    }
    LocaleGuard comma(FormatSettings::German());
    EXPECT_EQ(p.ToText(), "16777215 0,13 1 3 2 ");
    CFarbProfil copy;
    copy.Assign(p);
    EXPECT_DOUBLE_EQ(copy.Entries[1].Threshold, 0.13);
    EXPECT_EQ(copy.Count, 3u);
}

TEST(FarbProfil, FromTextReadsBothSeparatorsAndANamedProfile)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (const char* text : {"255 1.5 65280", "255 1,5 65280", "255 1.5 65280 7"}) {
            CFarbProfil p;
            p.FromText(text);
            ASSERT_EQ(p.Count, 2u) << text;
            EXPECT_EQ(p.Entries[0].Colour, 255);
            EXPECT_DOUBLE_EQ(p.Entries[1].Threshold, 1.5);
            EXPECT_EQ(p.Entries[1].Colour, 65280);
            EXPECT_EQ(p.BackgroundColour, 255);
        }
    }
    CFarbProfil named;
    named.FromText("Karte|255 0 65280 ");
    EXPECT_EQ(named.Name, "Karte");
    EXPECT_EQ(named.PoolKey, "Karte");
    EXPECT_EQ(named.Count, 2u);
    EXPECT_EQ(named.ToText(), "Karte|255 0 65280 ");
}

TEST(FarbProfil, BadTextFailsAndLeavesTheProfileAlone)
{
    for (const char* text : {" 255 1.5 65280", "255  1.5 65280", "", "255 1.000,5 3", "x"}) {
        CFarbProfil p = Profile({5});
        EXPECT_THROW(p.FromText(text), EConvertError) << text;
        EXPECT_EQ(p.Count, 2u);
        EXPECT_EQ(p.Thresholds.size(), 3u);
    }
}

TEST(FarbProfil, NameWithBarOrLineBreakStaysOneReadableLine)
{
    CFarbProfil p;
    p.Name = "a|b\r\nc";
    CFarbProfil back;
    back.FromText(p.ToText());
    EXPECT_EQ(back.Name, "a\xA6" "b c");
    EXPECT_EQ(back.Count, 1u);
}

TEST(FarbProfil, AutoScaleSteps)
{
    CFarbProfil p;
    p.AutoScale(5, 5, 0, 0xFFFFFF);
    EXPECT_EQ(p.Count, 1u);

    p.AutoScale(0, 4000, 0x00FFFF, 0xFF0000);
    ASSERT_EQ(p.Count, 7u);
    for (int k = 1; k < 7; ++k)
        EXPECT_DOUBLE_EQ(p.Entries[k].Threshold, (k - 1) * 1000.0);
    EXPECT_EQ(p.Entries[0].Colour, 0x00FFFF);
    EXPECT_EQ(p.Entries[6].Colour, 0xFF0000);

    CFarbProfil q;
    q.AutoScale(-3.7, 6.2, 0, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(q.Entries[1].Threshold, -3);
    EXPECT_DOUBLE_EQ(q.Entries.back().Threshold, 7);

    CFarbProfil r;
    r.AutoScale(12.3, 47.9, 0, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(r.Entries[1].Threshold, 10);
    EXPECT_DOUBLE_EQ(r.Entries.back().Threshold, 50);

    CFarbProfil even = Profile({1, 2, 3, 4});
    even.AutoScale(0, 30, 7, 7);
    const double expected[] = {0, 10, 20, 30};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(even.Entries[k + 1].Threshold, expected[k]);
    EXPECT_EQ(even.Entries[2].Colour, 2);

    // A range lost in the magnitude of its values ends.
    CFarbProfil huge;
    huge.AutoScale(1e17, 1e17 + 64, 0, 0xFFFFFF);
    EXPECT_GE(huge.Count, 2u);
}
} // namespace
