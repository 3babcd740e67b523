/*
 * Maps a panel's flag set to descriptor flags, settles the choice between GDI support and double
 * buffering, and computes the palette of an indexed format. Nothing here keeps state or calls
 * OpenGL: the results are plain values worked out from the arguments.
 */
#include "views/GLPixelFormat.h"

#include <cstddef>

namespace {

struct FlagMapping {
    TPFDFlag Element;
    uint32_t Descriptor;
};

// Set bits and descriptor bits are numbered differently, so each flag needs its own pair:
// f_PFD_STEREO is element 9, bit 512 in the set, but descriptor value 2.
constexpr FlagMapping kFlagMappings[] = {
    {f_PFD_DRAW_TO_WINDOW, PFD_DRAW_TO_WINDOW},
    {f_PFD_DRAW_TO_BITMAP, PFD_DRAW_TO_BITMAP},
    {f_PFD_SUPPORT_GDI, PFD_SUPPORT_GDI},
    {f_PFD_SUPPORT_OPENGL, PFD_SUPPORT_OPENGL},
    {f_PFD_GENERIC_ACCELERATED, PFD_GENERIC_ACCELERATED},
    {f_PFD_GENERIC_FORMAT, PFD_GENERIC_FORMAT},
    {f_PFD_NEED_PALETTE, PFD_NEED_PALETTE},
    {f_PFD_NEED_SYSTEM_PALETTE, PFD_NEED_SYSTEM_PALETTE},
    {f_PFD_STEREO, PFD_STEREO},
    {f_PFD_SWAP_LAYER_BUFFERS, PFD_SWAP_LAYER_BUFFERS},
};

// Cuts one channel's bits out of a palette index and stretches them to 0 .. 255. With 3 bits at
// shift 2, index 20 gives 5, and 5 * 255 / 7 is 182. A channel without bits is 0, which also keeps
// the mask from becoming a zero divisor.
uint8_t ChannelValue(int index, int bits, int shift)
{
    if (bits <= 0)
        return 0;
    const int mask = (1 << bits) - 1;
    return static_cast<uint8_t>(((index >> shift) & mask) * 255 / mask);
}

} // namespace

uint32_t PFDDescriptorFlags(TPFDFlags flags)
{
    uint32_t result = 0;
    for (const FlagMapping& mapping : kFlagMappings)
        if (flags.Contains(mapping.Element))
            result |= mapping.Descriptor;
    if (!flags.Contains(f_PFD_SUPPORT_GDI))
        result |= PFD_DOUBLEBUFFER;
    return result;
}

PixelFormatRequest DescribePixelFormat(TPFDFlags flags, TPFDPixelTypes pixelType, int colorBits, int depthBits)
{
    PixelFormatRequest request;
    request.Flags = PFDDescriptorFlags(flags);
    request.PixelType = pixelType == f_PFD_TYPE_COLORINDEX ? 1 : 0;
    request.ColorBits = colorBits;
    request.DepthBits = depthBits;
    return request;
}

TPFDFlags AdjustPFDFlags(TPFDFlags old, TPFDFlags requested)
{
    const bool gdi = requested.Contains(f_PFD_SUPPORT_GDI);
    const bool doubleBuffer = requested.Contains(f_PFD_DOUBLEBUFFER);
    if (gdi && doubleBuffer)
        return old.Contains(f_PFD_SUPPORT_GDI) ? requested.Without(f_PFD_SUPPORT_GDI)
                                               : requested.Without(f_PFD_DOUBLEBUFFER);
    if (!gdi && !doubleBuffer)
        return old.Contains(f_PFD_SUPPORT_GDI) ? requested.With(f_PFD_DOUBLEBUFFER) : requested.With(f_PFD_SUPPORT_GDI);
    return requested;
}

std::vector<PaletteEntry> BuildLogicalPalette(int colorBits, int redBits, int redShift, int greenBits, int greenShift,
                                              int blueBits, int blueShift)
{
    std::vector<PaletteEntry> palette;
    // Formats deeper than 16 bits get an empty palette; 16 bits still give 65536 entries.
    if (colorBits <= 0 || colorBits > 16)
        return palette;
    palette.resize(static_cast<size_t>(1) << colorBits);
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        PaletteEntry& entry = palette[static_cast<size_t>(i)];
        entry.Red = ChannelValue(i, redBits, redShift);
        entry.Green = ChannelValue(i, greenBits, greenShift);
        entry.Blue = ChannelValue(i, blueBits, blueShift);
    }
    return palette;
}
