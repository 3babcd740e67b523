#pragma once
// The pixel format an OpenGL panel asks for: its published flag set, the
// descriptor flags that set stands for, and the logical palette of an
// indexed format. Plain values and functions, so the rules are the same
// wherever a panel is created.
#include <cstdint>
#include <initializer_list>
#include <vector>

enum TPFDPixelTypes { f_PFD_TYPE_RGBA, f_PFD_TYPE_COLORINDEX };

// Elements of the flag set, in their published order.
enum TPFDFlag {
    f_PFD_DRAW_TO_WINDOW,
    f_PFD_DRAW_TO_BITMAP,
    f_PFD_SUPPORT_GDI,
    f_PFD_SUPPORT_OPENGL,
    f_PFD_GENERIC_ACCELERATED,
    f_PFD_GENERIC_FORMAT,
    f_PFD_NEED_PALETTE,
    f_PFD_NEED_SYSTEM_PALETTE,
    f_PFD_DOUBLEBUFFER,
    f_PFD_STEREO,
    f_PFD_SWAP_LAYER_BUFFERS,
};

// A set of TPFDFlag elements.
class TPFDFlags {
public:
    constexpr TPFDFlags() = default;
    constexpr TPFDFlags(std::initializer_list<TPFDFlag> flags)
    {
        for (TPFDFlag flag : flags)
            bits_ |= Bit(flag);
    }
    constexpr bool Contains(TPFDFlag flag) const { return (bits_ & Bit(flag)) != 0; }
    constexpr TPFDFlags With(TPFDFlag flag) const { return FromBits(bits_ | Bit(flag)); }
    constexpr TPFDFlags Without(TPFDFlag flag) const { return FromBits(bits_ & ~Bit(flag)); }
    constexpr uint32_t Bits() const { return bits_; }
    constexpr bool operator==(const TPFDFlags&) const = default;

private:
    static constexpr uint32_t Bit(TPFDFlag flag) { return 1u << static_cast<unsigned>(flag); }
    static constexpr TPFDFlags FromBits(uint32_t bits)
    {
        TPFDFlags set;
        set.bits_ = bits;
        return set;
    }
    uint32_t bits_ = 0;
};

enum class TOpenGLSwapBuffers { Auto, Manual };
enum TOpenGLPrintScale { pglNone, pglPrintToFit, pglProportional };
enum TFont3DFormat { f_WGL_FONT_LINES, f_WGL_FONT_POLYGONS };

// The descriptor flag values of the published standard.
enum : uint32_t {
    PFD_DOUBLEBUFFER = 1,
    PFD_STEREO = 2,
    PFD_DRAW_TO_WINDOW = 4,
    PFD_DRAW_TO_BITMAP = 8,
    PFD_SUPPORT_GDI = 16,
    PFD_SUPPORT_OPENGL = 32,
    PFD_GENERIC_FORMAT = 64,
    PFD_NEED_PALETTE = 128,
    PFD_NEED_SYSTEM_PALETTE = 256,
    PFD_SWAP_LAYER_BUFFERS = 2048,
    PFD_GENERIC_ACCELERATED = 4096,
};

// What a panel asks for when its window is created.
struct PixelFormatRequest {
    uint32_t Flags = 0;
    int PixelType = 0; // 0 RGBA, 1 colour index
    int ColorBits = 0;
    int DepthBits = 0;
    int StencilBits = 8;
};

// The descriptor flags of a flag set: double buffering follows from the
// absence of f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER adds nothing of its own.
uint32_t PFDDescriptorFlags(TPFDFlags flags);
PixelFormatRequest DescribePixelFormat(TPFDFlags flags, TPFDPixelTypes pixelType, int colorBits, int depthBits);

// The set the PFDFlags setter stores for requested when the panel held old:
// exactly one of f_PFD_SUPPORT_GDI and f_PFD_DOUBLEBUFFER stays, the newly
// added one when both are asked for, the one old lacked when neither is.
TPFDFlags AdjustPFDFlags(TPFDFlags old, TPFDFlags requested);

struct PaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
};

// The logical palette of an indexed format of colorBits bits whose
// channels take bits at shifts: 2^colorBits entries, each channel spread
// over 0 .. 255.
std::vector<PaletteEntry> BuildLogicalPalette(int colorBits, int redBits, int redShift, int greenBits, int greenShift,
                                              int blueBits, int blueShift);
