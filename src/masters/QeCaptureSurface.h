#pragma once
// The drawing surface the JPEG encoder captures a picture into: a 24-bit bitmap, black when
// made, with the two ways of drawing a picture region onto it that the encoder needs, a plain
// copy and an averaging stretch. Pixels are kept as blue, green, red bytes.

#include <QImage>

#include <cstdint>
#include <vector>

class QeCaptureSurface {
public:
    // Makes a width x height surface, every pixel black. False (and an empty surface) when a
    // side is not positive, the rows would exceed what a 32-bit image size can describe
    // (rows padded to 4 bytes, as device-independent bitmaps lay them out), or the memory
    // cannot be had.
    bool Create(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The picture as 8-bit red, green and blue (QImage::Format_RGB888). A picture with an
    // alpha channel is laid over white first, so transparent parts come out white.
    static QImage ToRgb(const QImage &picture);

    // Copies w x h pixels from (srcX, srcY) of the RGB888 picture to (dstX, dstY). Whatever
    // falls outside the picture or the surface is left as it is.
    void Copy(const QImage &rgb, int dstX, int dstY, int w, int h, int srcX, int srcY);

    // Draws the sw x sh region at (srcX, srcY) of the RGB888 picture onto dw x dh pixels at
    // (dstX, dstY). Each destination pixel is the area-weighted average of the source pixels it
    // covers (a box filter, which is what a halftoning stretch does when it shrinks), rounded
    // to the nearest value. Source pixels outside the picture do not count; a destination
    // pixel that covers none of the picture is left as it is.
    void Stretch(const QImage &rgb, int dstX, int dstY, int dw, int dh,
                 int srcX, int srcY, int sw, int sh);

    // Pixel (x, y), rows counted from the top: three bytes, blue, green, red.
    const uint8_t *Pixel(int x, int y) const { return m_bits.data() + rowOffset(y) + 3 * size_t(x); }
    uint8_t *Pixel(int x, int y) { return m_bits.data() + rowOffset(y) + 3 * size_t(x); }

private:
    size_t rowOffset(int y) const { return size_t(y) * m_stride; }

    int m_width = 0;
    int m_height = 0;
    size_t m_stride = 0;
    std::vector<uint8_t> m_bits;
};
