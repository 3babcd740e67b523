#pragma once
// An offscreen OpenGL context from the software renderer, current on the
// calling thread while the object lives. Binaries that use it link OSMesa
// before any other GL library, so the gl* calls reach it.
#include <GL/osmesa.h>

#include <QColor>

#include <vector>

class OsMesaContext {
public:
    OsMesaContext(int width, int height)
        : width_(width), height_(height), buffer_(static_cast<size_t>(width) * height * 4)
    {
        context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        ok_ = context_ && OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, width, height);
    }
    ~OsMesaContext()
    {
        if (context_)
            OSMesaDestroyContext(context_);
    }
    OsMesaContext(const OsMesaContext&) = delete;
    OsMesaContext& operator=(const OsMesaContext&) = delete;

    bool Ok() const { return ok_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixel at x, y counted from the bottom left, as OpenGL counts.
    QColor Pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glFinish();
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return QColor(rgba[0], rgba[1], rgba[2]);
    }

    // The whole picture, row by row from the bottom, four bytes a pixel.
    std::vector<unsigned char> Picture() const
    {
        glFinish();
        return buffer_;
    }

    // Pixels that are not white.
    int CountNonWhite() const
    {
        std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
        glFinish();
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255)
                ++count;
        return count;
    }

private:
    int width_;
    int height_;
    std::vector<unsigned char> buffer_;
    OSMesaContext context_ = nullptr;
    bool ok_ = false;
};
