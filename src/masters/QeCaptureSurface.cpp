/*
 * Implements the capture surface. Create sizes a zero-filled buffer of padded rows. ToRgb turns
 * any picture into RGB888. Copy and Stretch draw into the buffer, checking every coordinate
 * against both the picture and the surface, so parts that fall outside are skipped. Copy and
 * Stretch read the red, green, blue byte order that ToRgb gives and store blue, green, red. Create
 * has to succeed before drawing, because Pixel indexes the buffer without any checks.
 */
#include "masters/QeCaptureSurface.h"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <new>

bool QeCaptureSurface::Create(int width, int height)
{
    // The surface is emptied first, so every failure below leaves width, height and stride at
    // zero.
    m_width = m_height = 0;
    m_stride = 0;
    m_bits.clear();
    if (width <= 0 || height <= 0)
        return false;
    // Three bytes a pixel, rounded up to a multiple of 4: width 5 gives 15 bytes, then (15 + 3) &
    // ~3 = 16 bytes a row.
    const int64_t stride = (3 * int64_t(width) + 3) & ~int64_t(3);
    // Worked in 64 bits so that the product in this check cannot overflow itself.
    if (stride * height > std::numeric_limits<int32_t>::max())
        return false;
    try {
        // assign fills with zeros, which is black whatever the byte order.
        m_bits.assign(size_t(stride) * size_t(height), 0);
    } catch (const std::bad_alloc &) {
        m_bits.clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_stride = size_t(stride);
    return true;
}

QImage QeCaptureSurface::ToRgb(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB888);
    // A white canvas with the picture painted over it blends each pixel with white by its alpha.
    QImage flat(picture.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

void QeCaptureSurface::Copy(const QImage &rgb, int dstX, int dstY, int w, int h, int srcX, int srcY)
{
    if (rgb.isNull() || w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y) {
        // Computed in 64 bits so that a large offset plus the loop index cannot overflow an int.
        const int64_t sy = int64_t(srcY) + y, dy = int64_t(dstY) + y;
        if (sy < 0 || sy >= rgb.height() || dy < 0 || dy >= m_height)
            continue;
        const uint8_t *srcRow = rgb.constScanLine(int(sy));
        for (int x = 0; x < w; ++x) {
            const int64_t sx = int64_t(srcX) + x, dx = int64_t(dstX) + x;
            if (sx < 0 || sx >= rgb.width() || dx < 0 || dx >= m_width)
                continue;
            // The source row holds red first and the surface wants blue first, so the bytes are
            // swapped below.
            const uint8_t *s = srcRow + 3 * sx;
            uint8_t *d = Pixel(int(dx), int(dy));
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

namespace {

// One destination pixel's share of the source along one axis: the source pixels it covers and
// how much of each. With the source measured in units of 1/dn pixel, destination pixel i spans
// [i * sn, (i + 1) * sn) and source pixel s spans [s * dn, (s + 1) * dn).
struct Tap {
    int source;
    int64_t weight;
};

// For each of the dn destination pixels, lists the source pixels (offset by srcStart) it covers
// and the overlap of each. Example with dn = 2 and sn = 3: pixel 0 spans [0, 3) and gets source 0
// with weight 2 and source 1 with weight 1; pixel 1 spans [3, 6) and gets source 1 with weight 1
// and source 2 with weight 2. Sources outside [0, srcLimit) are dropped, so a pixel's weights can
// sum to less than sn.
std::vector<std::vector<Tap>> areaTaps(int dn, int sn, int srcStart, int srcLimit)
{
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(dn));
    for (int i = 0; i < dn; ++i) {
        const int64_t lo = int64_t(i) * sn, hi = int64_t(i + 1) * sn;
        // Starts at the source pixel that holds lo and stops at the first one that starts at or
        // after hi.
        for (int64_t s = lo / dn; s * dn < hi; ++s) {
            const int64_t a = std::max(lo, s * dn), b = std::min(hi, (s + 1) * dn);
            const int64_t src = srcStart + s;
            if (b > a && src >= 0 && src < srcLimit)
                taps[size_t(i)].push_back({int(src), b - a});
        }
    }
    return taps;
}

} // namespace

void QeCaptureSurface::Stretch(const QImage &rgb, int dstX, int dstY, int dw, int dh,
                               int srcX, int srcY, int sw, int sh)
{
    if (rgb.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const auto colTaps = areaTaps(dw, sw, srcX, rgb.width());
    const auto rowTaps = areaTaps(dh, sh, srcY, rgb.height());

    // Row by row: each source row a destination row covers is averaged across first, then the
    // rows are weighed together. Only two rows' worth of memory, whatever the picture's size.
    std::vector<int64_t> colWeight(size_t(dw), 0);
    // Each column divides by the weight that survived clipping, so dropped source pixels do not
    // darken the average.
    for (int x = 0; x < dw; ++x)
        for (const Tap &t : colTaps[size_t(x)])
            colWeight[size_t(x)] += t.weight;
    std::vector<double> across(size_t(dw) * 3), sum(size_t(dw) * 3);
    for (int y = 0; y < dh; ++y) {
        const int64_t dy = int64_t(dstY) + y;
        // A row whose taps all fell outside the picture keeps its old pixels.
        if (dy < 0 || dy >= m_height || rowTaps[size_t(y)].empty())
            continue;
        std::fill(sum.begin(), sum.end(), 0.0);
        int64_t rowWeight = 0;
        for (const Tap &rt : rowTaps[size_t(y)]) {
            const uint8_t *srcRow = rgb.constScanLine(rt.source);
            for (int x = 0; x < dw; ++x) {
                double r = 0, g = 0, b = 0;
                for (const Tap &t : colTaps[size_t(x)]) {
                    const uint8_t *s = srcRow + 3 * size_t(t.source);
                    r += double(t.weight) * s[0];
                    g += double(t.weight) * s[1];
                    b += double(t.weight) * s[2];
                }
                across[3 * size_t(x)] = r;
                across[3 * size_t(x) + 1] = g;
                across[3 * size_t(x) + 2] = b;
            }
            const double w = double(rt.weight);
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += w * across[i];
            rowWeight += rt.weight;
        }
        for (int x = 0; x < dw; ++x) {
            const int64_t dx = int64_t(dstX) + x;
            if (dx < 0 || dx >= m_width || colWeight[size_t(x)] == 0)
                continue;
            // The product of column weight and row weight is the total area summed into v, so
            // dividing gives the average.
            const double total = double(colWeight[size_t(x)]) * double(rowWeight);
            const double *v = sum.data() + 3 * size_t(x);
            uint8_t *d = Pixel(int(dx), int(dy));
            // Adding 0.5 before truncation rounds to the nearest value. Red and blue are swapped
            // here as in Copy.
            d[0] = uint8_t(std::clamp(v[2] / total + 0.5, 0.0, 255.0));
            d[1] = uint8_t(std::clamp(v[1] / total + 0.5, 0.0, 255.0));
            d[2] = uint8_t(std::clamp(v[0] / total + 0.5, 0.0, 255.0));
        }
    }
}
