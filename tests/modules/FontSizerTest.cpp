/*
 * Checks how CFontSizer shrinks, scales and restores a canvas font, and how numbers are split and
 * their digits counted. Most sizer tests use FakeCanvas, whose linear metrics let the expected
 * sizes be worked out by hand and whose history shows the path taken. One test repeats the steps
 * on a real QPainter through PainterFontCanvas. The canvas font must be set before the sizer is
 * made, since that is the font the sizer takes as its own and restores.
 */
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

using State = std::pair<std::string, int>;
using States = std::vector<State>;

// Fixed metrics: every character is |size| pixels wide, a line |size| + 2 high.
// Every size change is recorded with the face it was made in.
class FakeCanvas : public FontCanvas {
public:
    FakeCanvas(std::string face, int size) : face_(std::move(face)), size_(size) {}

    std::string FontName() const override { return face_; }
    // Counts as a change but adds no history entry; the next size change records the new face. A
    // first entry of "Small Fonts" at 7 therefore means that the face was set before the size.
    void SetFontName(const std::string& face) override
    {
        face_ = face;
        ++changes;
    }
    int FontSize() const override { return size_; }
    void SetFontSize(int size) override
    {
        size_ = size;
        ++changes;
        history.emplace_back(face_, size_);
    }
    // Sizes may be negative, so the metrics use the magnitude: "abc" is 36 wide at 12 and at -12.
    int TextWidth(const std::string& text) const override { return static_cast<int>(text.size()) * std::abs(size_); }
    int TextHeight(const std::string&) const override { return std::abs(size_) + 2; }

    State Font() const { return {face_, size_}; }

    States history;
    int changes = 0;

private:
    std::string face_;
    int size_;
};

TEST(FontSizer, TextThatFitsChangesNothing)
{
    FakeCanvas canvas("Arial", 12);
    CFontSizer sizer(canvas);
    // Three characters of 12 are 36 wide and the line is 12 + 2 = 14 high, so limits that are met
    // exactly count as fitting.
    EXPECT_FALSE(sizer.FitText("abc", 36, 14));
    sizer.Restore();
    EXPECT_EQ(canvas.changes, 0);
}

TEST(FontSizer, ShrinksInItsFaceToEightThenInSmallFontsToOne)
{
    for (int sign : {1, -1}) {
        FakeCanvas canvas("Arial", 12 * sign);
        CFontSizer sizer(canvas);
        // Nothing fits into 0 by 0, so the call walks through every size down to 1. It still
        // returns true, because the result reports a changed font and not a successful fit.
        EXPECT_TRUE(sizer.FitText("too long", 0, 0));
        States expected;
        for (int s = 11; s >= 8; --s)
            expected.emplace_back("Arial", s * sign);
        for (int s = 7; s >= 1; --s)
            expected.emplace_back("Small Fonts", s * sign);
        EXPECT_EQ(canvas.history, expected) << "sign " << sign;

        sizer.Restore();
        EXPECT_EQ(canvas.Font(), State("Arial", 12 * sign));
    }
}

TEST(FontSizer, StopsAtTheFirstSizeThatFits)
{
    // The next larger size just fails in each row: 4 x 10 = 40 exceeds 36, 9 + 2 = 11 exceeds 10,
    // 4 x 6 = 24 exceeds 20, and 4 + 2 = 6 exceeds 5.
    const struct {
        int maxWidth;
        int maxHeight;
        State result;
    } cases[] = {
        {36, 100, {"Arial", 9}},       // four characters of 9
        {100, 10, {"Arial", 8}},       // a line of 8 + 2
        {20, 100, {"Small Fonts", 5}}, // four characters of 5
        {100, 5, {"Small Fonts", 3}},
    };
    for (const auto& c : cases) {
        FakeCanvas canvas("Arial", 12);
        CFontSizer sizer(canvas);
        EXPECT_TRUE(sizer.FitText("abcd", c.maxWidth, c.maxHeight));
        EXPECT_EQ(canvas.Font(), c.result) << c.maxWidth << " x " << c.maxHeight;
    }
}

TEST(FontSizer, FontsItCannotShrink)
{
    {
        // Below 8 in its own face.
        FakeCanvas canvas("Arial", 6);
        CFontSizer sizer(canvas);
        // Shrinking in the own face ends at 8 and the small face is entered only from there, so a
        // font that starts at 6 has no step to take.
        EXPECT_FALSE(sizer.FitText("too long", 0, 0));
        EXPECT_EQ(canvas.changes, 0);
    }
    {
        // A face someone set after the sizer was made.
        FakeCanvas canvas("Arial", 12);
        CFontSizer sizer(canvas);
        canvas.SetFontName("Courier New");
        // Setting the face above was counted too; the reset leaves only changes made by the sizer.
        canvas.changes = 0;
        EXPECT_FALSE(sizer.FitText("too long", 0, 0));
        EXPECT_EQ(canvas.changes, 0);
    }
    {
        // Saved in "Small Fonts": down to 8 only.
        FakeCanvas canvas("Small Fonts", 10);
        CFontSizer sizer(canvas);
        // The saved face is already the small one, so there is no second stage below 8, and the
        // repeated call finds nothing left to do.
        EXPECT_TRUE(sizer.FitText("too long", 0, 0));
        EXPECT_EQ(canvas.history, (States{{"Small Fonts", 9}, {"Small Fonts", 8}}));
        EXPECT_FALSE(sizer.FitText("too long", 0, 0));
    }
    {
        // Already at the smallest size.
        FakeCanvas canvas("Arial", 12);
        CFontSizer sizer(canvas);
        EXPECT_TRUE(sizer.FitText("too long", 0, 0));
        // The text still does not fit, but no smaller size exists, so nothing changes and the
        // result is false.
        EXPECT_FALSE(sizer.FitText("too long", 0, 0));
        EXPECT_EQ(canvas.Font(), State("Small Fonts", 1));
    }
}

TEST(FontSizer, ScaleEnlargesTruncatedOrShrinksToFiveDigits)
{
    {
        FakeCanvas canvas("Arial", 9);
        CFontSizer sizer(canvas);
        EXPECT_FALSE(sizer.Scale(1.0));
        EXPECT_EQ(canvas.changes, 0);
        // 9 x 1.5 = 13.5 is cut to 13. The negative case below goes to -13, so the cut is towards
        // zero.
        EXPECT_TRUE(sizer.Scale(1.5));
        EXPECT_EQ(canvas.FontSize(), 13);
        sizer.Restore();
        EXPECT_EQ(canvas.Font(), State("Arial", 9));
        // Restore stays armed.
        canvas.SetFontSize(20);
        sizer.Restore();
        EXPECT_EQ(canvas.FontSize(), 9);
    }
    {
        FakeCanvas canvas("Arial", -9);
        CFontSizer sizer(canvas);
        EXPECT_TRUE(sizer.Scale(1.5));
        EXPECT_EQ(canvas.FontSize(), -13);
    }
    {
        // "00000" is 60 wide and "0" 14 high at 12: room of 30 by 7 fits size 5.
        FakeCanvas canvas("Arial", 12);
        CFontSizer sizer(canvas);
        // Size 6 would fit the width, 5 x 6 = 30, but its line is 8 high. Size 5 gives 25 by 7, so
        // here the height decides.
        EXPECT_TRUE(sizer.Scale(0.5));
        EXPECT_EQ(canvas.Font(), State("Small Fonts", 5));
        sizer.Restore();
        EXPECT_EQ(canvas.Font(), State("Arial", 12));
    }
}

TEST(FontSizer, PainterCanvasMeasuresAndSetsTheQtFont)
{
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(QFont("Arial", 12));
    PainterFontCanvas canvas(painter);
    EXPECT_EQ(canvas.FontName(), "Arial");
    EXPECT_EQ(canvas.FontSize(), 12);
    EXPECT_GT(canvas.TextWidth("00000"), canvas.TextWidth("0"));
    EXPECT_GT(canvas.TextHeight("0"), 0);

    // A negative size is a height in pixels and a positive one a size in points, which is why the
    // painter's font reports 20 pixels.
    canvas.SetFontSize(-20);
    EXPECT_EQ(canvas.FontSize(), -20);
    EXPECT_EQ(painter.font().pixelSize(), 20);
    // Back to points before the sizer is made, as it saves the font it finds.
    canvas.SetFontSize(12);

    CFontSizer sizer(canvas);
    const std::string text = "a rather long label for a narrow box";
    const int wide = canvas.TextWidth(text);
    // The height limit of 1000 is generous, so the width alone drives the shrinking.
    EXPECT_TRUE(sizer.FitText(text, wide / 2, 1000));
    EXPECT_LE(canvas.TextWidth(text), wide / 2);
    EXPECT_LT(canvas.FontSize(), 12);
    EXPECT_TRUE(sizer.FitText(text, 1, 1000));
    EXPECT_EQ(canvas.FontName(), "Small Fonts");
    EXPECT_EQ(canvas.FontSize(), 1);
    // The canvas keeps reporting the requested name, while QFontInfo tells which font Qt really
    // uses; the check needs that font to be installed.
    EXPECT_EQ(QFontInfo(painter.font()).family(), "DejaVu Sans") << "the small face is drawn by its mapped face";
    sizer.Restore();
    EXPECT_EQ(canvas.FontName(), "Arial");
    EXPECT_EQ(canvas.FontSize(), 12);
    painter.end();
}

TEST(NumberParts, RoundToIntTruncatesAndFracPartKeepsTheSign)
{
    // Despite its name RoundToInt cuts towards zero: 2.999 gives 2 and -0.5 gives 0. The fractions
    // are compared with a tolerance because 2.7 - 2.0 is not exactly 0.7 in binary.
    const struct {
        double x;
        double whole;
        double frac;
    } cases[] = {
        {2.7, 2.0, 0.7},   {-2.7, -2.0, -0.7}, {2.999, 2.0, 0.999}, {-0.5, 0.0, -0.5},
        {3.0, 3.0, 0.0},   {2.75, 2.0, 0.75},  {-2.75, -2.0, -0.75}, {0.0, 0.0, 0.0},
        {2147483647.5, 2147483647.0, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.x), c.whole) << c.x;
        EXPECT_NEAR(FracPart(c.x), c.frac, 1e-12) << c.x;
    }
}

// The guard lives from SetUp to TearDown, so the whole test body runs under the separators of its
// parameter.
class DigitCount : public ::testing::TestWithParam<FormatSettings> {
protected:
    void SetUp() override { guard_ = std::make_unique<LocaleGuard>(GetParam()); }
    void TearDown() override { guard_.reset(); }
    std::unique_ptr<LocaleGuard> guard_;
};

TEST_P(DigitCount, CharactersBeforeAndBehindTheSeparator)
{
    // The counts are those of the number's text: the minus sign counts, so -3.25 has 2 characters
    // in front, and 1e20 is the four characters "1E20" with no decimals.
    const struct {
        double x;
        int integer;
        int decimals;
    } cases[] = {
        {12.5, 2, 1}, {-3.25, 2, 2}, {100.0, 3, 0}, {1e20, 4, 0}, {0.0, 1, 0},
        {0.125, 1, 3}, {-0.5, 2, 1}, {1e-6, 4, 0}, {123456.789, 6, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountIntegerDigits(c.x), c.integer) << c.x;
        EXPECT_EQ(CountDecimalDigits(c.x), c.decimals) << c.x;
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, DigitCount,
                         ::testing::Values(FormatSettings::German(), FormatSettings::English()));

} // namespace
