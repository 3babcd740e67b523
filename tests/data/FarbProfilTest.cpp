/*
 * Checks a colour profile, a list of colours parted by ascending thresholds, where entry 0 colours
 * what lies below the first threshold. Profiles are filled by InsertThreshold or AutoScale, then
 * read back through FindLevel, GetColor and the text form: entry 0's colour, followed by threshold
 * and colour pairs. Assign copies through that text, so the copy tests also cover how precisely
 * ToText writes and how FromText reads. The text depends on the decimal separator in force, which
 * a LocaleGuard sets for its scope. Thresholds holds one element more than Count, a sentinel
 * behind the last entry.
 */
#include "data/FarbProfil.h"

#include "platform/Errors.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Colours count up from 1 in insertion order, so with ascending thresholds entry k has colour k
// and a test can tell from the colour which entry it sees. Entry 0 keeps the white of a new
// profile.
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
    // Level 0 means below the first threshold; a value equal to a threshold already belongs to the
    // level it opens, so 9.999 gives 1 and 10 gives 2. NaN lands in the last level.
    const std::pair<double, int> cases[] = {{-0.001, 0}, {0, 1}, {9.999, 1}, {10, 2}, {20, 3}, {1e9, 3},
                                            {std::numeric_limits<double>::quiet_NaN(), 3}};
    for (auto [value, level] : cases)
        EXPECT_EQ(p.FindLevel(value), level) << value;

    // Among equal thresholds the last one wins, and a further equal one goes behind those present:
    // the third 10 becomes entry 3, not entry 1.
    CFarbProfil twice = Profile({10, 10});
    EXPECT_EQ(twice.FindLevel(10), 2);
    twice.InsertThreshold(10, 99);
    EXPECT_EQ(twice.Entries[3].Colour, 99);
}

TEST(FarbProfil, TextRoundsThresholdsAndUsesTheUserSeparator)
{
    // 0.125 needs a third decimal, so the two-decimal text shows 0.13, while the whole number 3 is
    // written without decimals.
    CFarbProfil p = Profile({0.125, 3});
    {
        LocaleGuard dot(FormatSettings::English());
        EXPECT_EQ(p.ToText(), "16777215 0.13 1 3 2 ");
    }
    LocaleGuard comma(FormatSettings::German());
    EXPECT_EQ(p.ToText(), "16777215 0,13 1 3 2 ");
    // The copy holds the rounded 0.13 instead of 0.125 because Assign passes through the text,
    // here written and read with a comma.
    CFarbProfil copy;
    copy.Assign(p);
    EXPECT_DOUBLE_EQ(copy.Entries[1].Threshold, 0.13);
    EXPECT_EQ(copy.Count, 3u);
}

TEST(FarbProfil, FromTextReadsBothSeparatorsAndANamedProfile)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        // Point and comma are both accepted whichever separator is set. In the last text the 7 is
        // a threshold with no colour after it; it is dropped and two entries remain.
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
    // No guard is needed here, since the threshold 0 has no decimals and reads the same under any
    // separator.
    CFarbProfil named;
    named.FromText("Karte|255 0 65280 ");
    EXPECT_EQ(named.Name, "Karte");
    EXPECT_EQ(named.PoolKey, "Karte");
    EXPECT_EQ(named.Count, 2u);
    EXPECT_EQ(named.ToText(), "Karte|255 0 65280 ");
}

TEST(FarbProfil, BadTextFailsAndLeavesTheProfileAlone)
{
    // A leading blank, a doubled blank, an empty text, a thousands separator and a word each have
    // to throw. The profile starts with one threshold, so the counts of 2 and 3 afterwards show
    // that a failed read changed neither the entries nor the sentinel.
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
    // The bar ends the name in the text, so one inside the name is written as the broken bar 0xA6,
    // and the CR LF pair becomes one blank. The literal is split because the b would otherwise be
    // read as a further hex digit of the escape.
    EXPECT_EQ(back.Name, "a\xA6" "b c");
    EXPECT_EQ(back.Count, 1u);
}

TEST(FarbProfil, AutoScaleSteps)
{
    CFarbProfil p;
    // A range of zero width adds no thresholds.
    p.AutoScale(5, 5, 0, 0xFFFFFF);
    EXPECT_EQ(p.Count, 1u);

    // Steps of 1000 from 0 to 5000 give six thresholds plus entry 0. The last one lies above the
    // range's end of 4000.
    p.AutoScale(0, 4000, 0x00FFFF, 0xFF0000);
    ASSERT_EQ(p.Count, 7u);
    for (int k = 1; k < 7; ++k)
        EXPECT_DOUBLE_EQ(p.Entries[k].Threshold, (k - 1) * 1000.0);
    EXPECT_EQ(p.Entries[0].Colour, 0x00FFFF);
    EXPECT_EQ(p.Entries[6].Colour, 0xFF0000);

    CFarbProfil q;
    q.AutoScale(-3.7, 6.2, 0, 0xFFFFFF);
    // The start -3.7 moves toward zero to -3, so the lowest values of the range fall into level 0.
    // The upper end 6.2 moves up to 7.
    EXPECT_DOUBLE_EQ(q.Entries[1].Threshold, -3);
    EXPECT_DOUBLE_EQ(q.Entries.back().Threshold, 7);

    CFarbProfil r;
    r.AutoScale(12.3, 47.9, 0, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(r.Entries[1].Threshold, 10);
    EXPECT_DOUBLE_EQ(r.Entries.back().Threshold, 50);

    CFarbProfil even = Profile({1, 2, 3, 4});
    // With the same colour, 7, for both ends, the four existing thresholds are spread evenly
    // instead, 30 / 3 = 10 apart, and the entries keep their own colours.
    even.AutoScale(0, 30, 7, 7);
    const double expected[] = {0, 10, 20, 30};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(even.Entries[k + 1].Threshold, expected[k]);
    EXPECT_EQ(even.Entries[2].Colour, 2);

    // A range lost in the magnitude of its values ends.
    CFarbProfil huge;
    // Near 1e17 neighbouring doubles are 16 apart, so this range spans just four of them and a
    // smaller step may not move the threshold at all.
    huge.AutoScale(1e17, 1e17 + 64, 0, 0xFFFFFF);
    EXPECT_GE(huge.Count, 2u);
}
// Every finite range, zero-width ones included, from the smallest subnormal
// to the largest real: the scaling ends, its thresholds are finite and in
// order, the colours step from low to high, and the profile's text reads
// back (the colour editor's "temp. Übernehmen" copies through it) with
// thresholds that lie within the range's steps.
TEST(FarbProfil, AutoScaleEndsWithFiniteThresholdsOverTheWholeRange)
{
    for (const char* locale : {"dot", "comma"}) {
        LocaleGuard guard(locale[0] == 'd' ? FormatSettings::English() : FormatSettings::German());
        for (const EndRange r : EndRanges()) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << r.Low << " .. " << r.High << " " << locale);
            // Both ways of scaling are run: building new steps between two colours, and spreading
            // four existing thresholds when the two colours are equal.
            for (const bool spread : {false, true}) {
                CFarbProfil p = spread ? Profile({1, 2, 3, 4}) : CFarbProfil();
                {
                    HangGuard hang("AutoScale");
                    p.AutoScale(r.Low, r.High, spread ? 7 : 0x00FFFF, spread ? 7 : 0xFF0000);
                }
                ASSERT_EQ(p.Thresholds.size(), p.Count + 1);
                if (r.Low < r.High) {
                    ASSERT_GE(p.Count, spread ? 5u : 2u);
                }
                // Entry 0 has no threshold of its own in the text, so finiteness is checked from
                // entry 1 on; entry 0 takes part only as the lower neighbour.
                for (size_t k = 1; k < p.Count; ++k) {
                    ASSERT_TRUE(std::isfinite(p.Entries[k].Threshold)) << k;
                    ASSERT_LE(p.Entries[k - 1].Threshold, p.Entries[k].Threshold) << k;
                }
                if (!spread && r.Low < r.High) {
                    EXPECT_EQ(p.Entries.front().Colour, 0x00FFFF);
                    EXPECT_EQ(p.Entries.back().Colour, 0xFF0000);
                }
                if (spread && r.Low < r.High) {
                    // Compared exactly: the outer thresholds must be the range's ends themselves,
                    // not sums of rounded steps.
                    EXPECT_EQ(p.Entries[1].Threshold, r.Low);
                    EXPECT_EQ(p.Entries[4].Threshold, r.High);
                }
                CFarbProfil copy;
                ASSERT_NO_THROW(copy.Assign(p)) << p.ToText();
                ASSERT_EQ(copy.Count, p.Count);
                for (size_t k = 1; k < p.Count; ++k) {
                    ASSERT_TRUE(std::isfinite(copy.Entries[k].Threshold)) << k;
                    ASSERT_LE(copy.Entries[k - 1].Threshold, copy.Entries[k].Threshold) << k;
                }
                // Rounding the largest real up to fewer digits, such as 1.79769313486232E308,
                // gives a number no double holds, so this end has to survive the text unchanged.
                if (spread && r.Low == -kLargest && r.Low < r.High) {
                    EXPECT_EQ(copy.Entries[1].Threshold, -kLargest);
                }
            }
        }
    }
}

TEST(FarbProfil, FindLevelEqualsAnUpperBoundSearch)
{
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> small(-5, 5);
    for (int round = 0; round < 200; ++round) {
        CFarbProfil p;
        // Profiles of zero to eight thresholds take turns, and the fixed seed makes each run
        // repeat the same ones.
        const int n = round % 9;
        for (int i = 0; i < n; ++i)
            p.InsertThreshold(small(rng), i); // repeated thresholds on purpose
        for (double v = -6; v <= 6; v += 0.5) {
            const auto first = p.Thresholds.begin();
            const auto end = first + p.Count; // the sentinel is never a candidate
            // upper_bound finds the first threshold above v, so the entry before it is the last
            // one at or below v. The half steps of v hit thresholds exactly as well as the gaps
            // between them.
            const int expected = static_cast<int>(std::upper_bound(first, end, v) - first) - 1;
            ASSERT_EQ(p.FindLevel(v), expected) << "round " << round << " value " << v;
        }
        // Each comparison with NaN is false, so the same search would run to the end and yield the
        // last entry.
        EXPECT_EQ(p.FindLevel(std::numeric_limits<double>::quiet_NaN()), static_cast<int>(p.Count) - 1);
    }
}

TEST(FarbProfil, InterpolateColorsFromEntryZeroStepsFromOneStepBelow)
{
    CFarbProfil p = Profile({10, 20, 30});
    p.SetEntryColor(0, 0);
    p.SetEntryColor(3, 0x0000FF);
    p.InterpolateColors(0, 3);
    // s = 10 - (20 - 10) = 0; the factors are 10/30, 20/30 and 1.
    EXPECT_EQ(p.Entries[0].Colour, 0);
    EXPECT_EQ(p.Entries[1].Colour, 85);
    EXPECT_EQ(p.Entries[2].Colour, 170);
    EXPECT_EQ(p.Entries[3].Colour, 255);
    EXPECT_EQ(p.BackgroundColour, 0);

    // With a single threshold there is no second one to take the step below from; entry 1 keeps
    // its colour.
    CFarbProfil two = Profile({5});
    two.InterpolateColors(0, 1);
    EXPECT_EQ(two.Entries[1].Colour, 1);
    // A negative start, an empty span, an end past the last entry 2 and a reversed pair all leave
    // the colours untouched.
    for (auto [a, b] : {std::pair{-1, 2}, {2, 2}, {1, 3}, {2, 1}}) {
        CFarbProfil q = Profile({1, 2});
        q.InterpolateColors(a, b);
        EXPECT_EQ(q.Entries[1].Colour, 1) << a << "," << b;
        EXPECT_EQ(q.Entries[2].Colour, 2) << a << "," << b;
    }
}

TEST(FarbProfil, CopiesKeepSmallAutoScaleStepsApartUnderBothSeparators)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        CFarbProfil fine;
        // Two decimals would write the first several thresholds all as 0 and merge their levels,
        // so the text needs more digits here.
        fine.AutoScale(0, 0.001, 0, 0xFFFFFF); // step 0.00015625
        ASSERT_GT(fine.Count, 5u);
        CFarbProfil copy;
        copy.Assign(fine);
        ASSERT_EQ(copy.Count, fine.Count);
        for (unsigned k = 1; k < fine.Count; ++k) {
            // Written just precisely enough to stay apart: well within a step.
            EXPECT_NEAR(copy.Entries[k].Threshold, fine.Entries[k].Threshold, 0.00015625 / 10) << k;
            if (k > 1) {
                EXPECT_LT(copy.Entries[k - 1].Threshold, copy.Entries[k].Threshold) << k;
            }
            EXPECT_EQ(copy.Entries[k].Colour, fine.Entries[k].Colour);
        }
        // Ordinary thresholds stay in the two-decimal form, equal ones equal.
        CFarbProfil plain = Profile({0.125, 3, 3});
        const std::string sep = settings.DecimalSeparator == ',' ? "," : ".";
        EXPECT_EQ(plain.ToText(), "16777215 0" + sep + "13 1 3 2 3 3 ");
        CFarbProfil back;
        back.FromText(plain.ToText());
        EXPECT_EQ(back.ToText(), plain.ToText());
    }
}
} // namespace

namespace {

// A copy through the text keeps every threshold in its place: equal ones stay
// equal, the others keep their order, so each value between two thresholds
// falls into the same band as in the original.
void ExpectCopyKeepsTheBands(const CFarbProfil& original, const std::string& label)
{
    CFarbProfil copy;
    copy.Assign(original);
    ASSERT_EQ(copy.Count, original.Count) << label;
    // Starts at 2 because the first pair of real thresholds is entries 1 and 2.
    for (unsigned k = 2; k < original.Count; ++k) {
        const double a = original.Entries[k - 1].Threshold, b = original.Entries[k].Threshold;
        const double ca = copy.Entries[k - 1].Threshold, cb = copy.Entries[k].Threshold;
        if (a == b) {
            EXPECT_EQ(ca, cb) << label << " entries " << k - 1 << ", " << k;
        } else {
            ASSERT_LT(ca, cb) << label << " entries " << k - 1 << ", " << k << ": " << copy.ToText();
            // The midpoint must fall into the same level in both profiles, so rounding may not
            // carry a threshold across half the gap to its neighbour.
            const double between = a + (b - a) / 2;
            EXPECT_EQ(copy.FindLevel(between), original.FindLevel(between)) << label << " value " << between;
        }
    }
    // A copy of the copy reads the same text.
    CFarbProfil again;
    again.Assign(copy);
    EXPECT_EQ(again.ToText(), copy.ToText()) << label;
}

TEST(FarbProfil, ACopyKeepsEqualThresholdsTogetherAndTheRestInOrder)
{
    // In two decimals 5.006 and 5.007 both become 5.01. The pair 1.0049 and 1.0051 differs in two
    // decimals, 1.00 and 1.01, yet meets at 1.005 in three, so more digits alone do not keep
    // neighbours apart.
    const std::vector<std::vector<double>> cases = {
        {0, 5.006, 5.006, 5.007},
        {5.006, 5.006, 5.007, 5.007, 9},
        {1, 1.004, 1.004, 1.004, 1.0049, 1.0051, 1.006},
        {-2.0049, -2.0049, -2.0041, 0},
    };
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (const auto& thresholds : cases) {
            CFarbProfil p;
            int colour = 1;
            for (double t : thresholds)
                p.InsertThreshold(t, colour++);
            ExpectCopyKeepsTheBands(p, p.ToText());
        }
    }
    // Close and repeated thresholds of every kind.
    std::mt19937 random(82);
    std::uniform_int_distribution<int> step(0, 12);
    for (int round = 0; round < 200; ++round) {
        CFarbProfil p;
        double t = 3.0;
        for (int k = 1; k < 9; ++k) {
            const int s = step(random);
            // Draws of 0 to 3 repeat the threshold; the others add 0.0028 to 0.0084, less than the
            // 0.01 that two decimals can resolve.
            t += s < 4 ? 0.0 : s * 0.0007;
            p.InsertThreshold(t, k);
        }
        ExpectCopyKeepsTheBands(p, p.ToText());
    }
}

} // namespace
