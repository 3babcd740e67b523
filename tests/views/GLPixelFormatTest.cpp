/*
 * Checks how a set of format flags becomes the numbers of a pixel format descriptor.
 * DescribePixelFormat and PFDDescriptorFlags turn flags into bits, while AdjustPFDFlags decides
 * from the old and the requested set whether GDI support or double buffering is stored. The
 * palette test covers the colour table built from a bit count and a shift for each of red, green
 * and blue. The tests need no GL context and share only the constant default flags, so they can
 * run in any order.
 */
#include "views/GLPixelFormat.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const TPFDFlags kDefaults{f_PFD_DRAW_TO_WINDOW, f_PFD_DRAW_TO_BITMAP, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER};

TEST(GLPixelFormat, DefaultsAskForADoubleBufferedWindowFormat)
{
    const PixelFormatRequest request = DescribePixelFormat(kDefaults, f_PFD_TYPE_RGBA, 32, 32);
    // 4 for the window, 8 for the bitmap, 32 for OpenGL and 1 for double buffering add up to 45.
    EXPECT_EQ(request.Flags, 45u);
    EXPECT_EQ(request.PixelType, 0);
    EXPECT_EQ(request.ColorBits, 32);
    EXPECT_EQ(request.DepthBits, 32);
    EXPECT_EQ(request.StencilBits, 8);
    EXPECT_EQ(DescribePixelFormat(kDefaults, f_PFD_TYPE_COLORINDEX, 8, 16).PixelType, 1);
}

TEST(GLPixelFormat, DescriptorFlagsOfEveryElement)
{
    const std::pair<TPFDFlag, uint32_t> cases[] = {
        {f_PFD_DRAW_TO_WINDOW, 4},    {f_PFD_DRAW_TO_BITMAP, 8},       {f_PFD_SUPPORT_OPENGL, 32},
        {f_PFD_GENERIC_ACCELERATED, 4096}, {f_PFD_GENERIC_FORMAT, 64}, {f_PFD_NEED_PALETTE, 128},
        {f_PFD_NEED_SYSTEM_PALETTE, 256},  {f_PFD_STEREO, 2},          {f_PFD_SWAP_LAYER_BUFFERS, 2048},
    };
    // Double buffering comes from the absence of GDI support alone.
    for (const auto& [element, flag] : cases)
        EXPECT_EQ(PFDDescriptorFlags(TPFDFlags{element}), flag | PFD_DOUBLEBUFFER) << element;
    // GDI support is 16 and suppresses the double buffer bit, even when the set asks for both, as
    // in the next line.
    EXPECT_EQ(PFDDescriptorFlags(TPFDFlags{f_PFD_SUPPORT_GDI}), 16u);
    EXPECT_EQ(PFDDescriptorFlags(TPFDFlags{f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER}), 16u);
}

TEST(GLPixelFormat, SetterKeepsExactlyOneOfGdiAndDoubleBuffer)
{
    const TPFDFlags gdiOnly{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_GDI};
    const TPFDFlags doubleOnly{f_PFD_DRAW_TO_WINDOW, f_PFD_DOUBLEBUFFER};
    const TPFDFlags both{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER};
    const TPFDFlags neither{f_PFD_DRAW_TO_WINDOW};
    struct Case {
        TPFDFlags old, requested, stored;
    };
    // When the request holds both or neither, the result is the opposite of the old choice; the
    // window flag is kept throughout.
    const Case cases[] = {
        {doubleOnly, both, gdiOnly},   // the newly added one wins
        {gdiOnly, both, doubleOnly},
        {doubleOnly, neither, gdiOnly}, // the one the old set lacked is added
        {gdiOnly, neither, doubleOnly},
        {doubleOnly, gdiOnly, gdiOnly}, // already one of them: stored as asked
        {gdiOnly, doubleOnly, doubleOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustPFDFlags(c.old, c.requested).Bits(), c.stored.Bits())
            << c.old.Bits() << " -> " << c.requested.Bits();
}

TEST(GLPixelFormat, PaletteOfThreeThreeTwoBits)
{
    // Red in bits 0-2, green in 3-5, blue in 6-7.
    const std::vector<PaletteEntry> palette = BuildLogicalPalette(8, 3, 0, 3, 3, 2, 6);
    // Eight bits index 2^8 = 256 entries.
    ASSERT_EQ(palette.size(), 256u);
    const auto rgb = [](const PaletteEntry& e) { return std::array<int, 3>{e.Red, e.Green, e.Blue}; };
    EXPECT_EQ(rgb(palette[0]), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(palette[255]), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(palette[7]), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(palette[0x38]), (std::array<int, 3>{0, 255, 0}));
    // 0x40 sets only the lower of the two blue bits: 1 * 255 / 3 = 85.
    EXPECT_EQ(rgb(palette[0x40]), (std::array<int, 3>{0, 0, 85}));
    EXPECT_EQ(rgb(palette[3]), (std::array<int, 3>{109, 0, 0})); // 3 * 255 / 7
    for (const PaletteEntry& entry : palette)
        EXPECT_EQ(entry.Flags, 0);
    EXPECT_TRUE(BuildLogicalPalette(0, 0, 0, 0, 0, 0, 0).empty());
}

} // namespace
