// The encoder object: quality and quantisation tables, sampling factors, the capture of the
// picture region, colour conversion, the forward DCT and quantisation.
#include "masters/clsQeJPEG.h"
#include "masters/QeCaptureSurface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// Zigzag index of each natural position 8v + u, from walking the zigzag path: up and to the
// right on even diagonals, down and to the left on odd ones.
const std::array<int, 64> &zigzagMap()
{
    // Walks the 15 anti-diagonals v + u = diagonal. On even diagonals v counts down, and on odd
    // ones it counts up. Diagonal 1 maps (0,1) to index 1 and (1,0) to 2. Diagonal 2 maps (2,0) to
    // 3, (1,1) to 4 and (0,2) to 5.
    static const std::array<int, 64> map = [] {
        std::array<int, 64> m{};
        int index = 0;
        for (int diagonal = 0; diagonal < 15; ++diagonal) {
            // Keeps v and u inside 0..7 past the main diagonal: diagonal 9 runs i from 2 to 7.
            const int lo = diagonal < 8 ? 0 : diagonal - 7;
            const int hi = diagonal < 8 ? diagonal : 7;
            for (int i = lo; i <= hi; ++i) {
                const int v = diagonal % 2 == 0 ? diagonal - i : i;
                const int u = diagonal - v;
                m[size_t(8 * v + u)] = index++;
            }
        }
        return m;
    }();
    return map;
}

// Luminance and chrominance base tables (ITU-T T.81 Annex K, Tables K.1 and K.2), natural order.
constexpr std::array<uint16_t, 64> kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,
    12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,
    14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,
    24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<uint16_t, 64> kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99};

// The base tables in zigzag order.
std::array<uint16_t, 64> toZigzag(const std::array<uint16_t, 64> &natural)
{
    // Entry n of the natural table lands at its zigzag index, so z reads in zigzag order.
    std::array<uint16_t, 64> z{};
    for (size_t n = 0; n < 64; ++n)
        z[size_t(zigzagMap()[n])] = natural[n];
    return z;
}

// f(k) = 1 / (s(k) x sqrt 8), s(0) = 1, s(k) = sqrt 2 x cos(k pi / 16).
constexpr double kScale[8] = {0.353553390593273, 0.25489778955208,  0.270598050073098,
                              0.300672443467523, 0.353553390593273, 0.449988111568207,
                              0.653281482438186, 1.28145772387074};

// For non-negative n: 13 gives 16, and 16 stays 16.
int64_t roundUp8(int64_t n) { return (n + 7) / 8 * 8; }
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

} // namespace

int clsQeJPEG::HuffmanTable::codeLength(int symbol) const
{
    // The code length is the bit length of the symbol's topBit entry: 0 gives 0, and 4 (binary
    // 100) gives 3. at() throws std::out_of_range for a symbol beyond the table.
    int32_t top = topBit.at(size_t(symbol));
    int length = 0;
    while (top) {
        ++length;
        top >>= 1;
    }
    return length;
}

clsQeJPEG::clsQeJPEG()
{
    // The defaults are 2 x 2 luminance sampling with 1 x 1 chroma and quality 75, and the tables
    // are built to match.
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    m_quality = 75;
    BuildQuantTables();
}

clsQeJPEG::~clsQeJPEG() = default;

int clsQeJPEG::ZigzagIndex(int v, int u)
{
    return zigzagMap().at(size_t(8 * v + u));
}

void clsQeJPEG::setQuality(int quality)
{
    // A quality outside 1..100 is ignored, and the tables keep the old quality.
    if (quality < 1 || quality > 100)
        return;
    m_quality = quality;
    BuildQuantTables();
}

void clsQeJPEG::BuildQuantTables()
{
    static const std::array<uint16_t, 64> lumZ = toZigzag(kLuminance);
    static const std::array<uint16_t, 64> chrZ = toZigzag(kChrominance);
    // Quality 50 and above scales by 200 - 2q (75 gives 50, 100 gives 0). Below 50 it scales by
    // 5000 / q rounded (10 gives 500). At quality 75 a base of 16 becomes (800 + 50) / 100 = 8.5,
    // which rounds to 8. At 100 every entry gives 0.5, rounds to 0 and is clamped to 1.
    const double scale = m_quality >= 50 ? 200.0 - 2.0 * m_quality
                                         : std::nearbyint(5000.0 / m_quality);
    const std::array<uint16_t, 64> *bases[2] = {&lumZ, &chrZ};
    for (int slot = 0; slot < 2; ++slot) {
        for (size_t z = 0; z < 64; ++z) {
            // Rounded to the nearest, ties to even, not truncated.
            double value = std::nearbyint(((*bases[slot])[z] * scale + 50.0) / 100.0);
            if (value <= 0)
                value = 1;
            else if (value > 255)
                value = 255;
            m_quant[size_t(slot)][z] = uint16_t(value);
        }
        // The divisors derive from the table, so they are rebuilt after every fill.
        ScaleQuantTable(slot);
    }
}

void clsQeJPEG::ScaleQuantTable(int slot)
{
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            const int z = ZigzagIndex(v, u);
            const int q = m_quant[size_t(slot)][size_t(z)];
            if (q < 1 || q > 255)
                throw RuntimeError(1, QStringLiteral("Bad Quantization Table"));
            // The divisor folds the scaled DCT's output factors into 1 / q. For u = v = 0 and q =
            // 16 it is 0.125 / 16 = 0.0078125.
            m_divisors[size_t(slot)][size_t(z)] = float(kScale[u] * kScale[v] / q);
        }
    }
}

void clsQeJPEG::SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3)
{
    // Each sampling factor must lie in 1..4.
    auto valid = [](int f) { return f >= 1 && f <= 4; };
    if (!valid(H1) || !valid(V1))
        throw RuntimeError(1, QStringLiteral("Invalid Sampling Value"));
    std::vector<Component> components;
    // All-zero factors for the second and third components select one component with factors 1 x
    // 1.
    if (H2 == 0 && V2 == 0 && H3 == 0 && V3 == 0) {
        components.resize(1);
        components[0].H = components[0].V = 1;
        components[0].tableSelector = 0;
    } else {
        if (!valid(H2) || !valid(V2) || !valid(H3) || !valid(V3))
            throw RuntimeError(1, QStringLiteral("Invalid Sampling Value"));
        components.resize(3);
        const int h[3] = {H1, H2, H3}, v[3] = {V1, V2, V3};
        for (size_t c = 0; c < 3; ++c) {
            components[c].H = h[c];
            components[c].V = v[c];
            // Component 0 uses table slot 0 (luminance), and the others use slot 1 (chrominance).
            components[c].tableSelector = c == 0 ? 0 : 1;
        }
    }
    // hmax and vmax are the largest factors, against which each component's plane is scaled.
    m_hmax = m_vmax = 1;
    for (const Component &c : components) {
        m_hmax = std::max(m_hmax, c.H);
        m_vmax = std::max(m_vmax, c.V);
    }
    // The layout is replaced only after every check passes, so a throw keeps the previous
    // components.
    m_components = std::move(components);
}

void clsQeJPEG::setComment(const QString &comment)
{
    if (comment.size() > 65533)
        throw RuntimeError(1, QStringLiteral("Illegal Comment Length"));
    m_comment = comment;
}

int clsQeJPEG::SampleHDC(const QImage &picture, int lWidth, int lHeight, int lSrcLeft, int lSrcTop)
{
    // The size is stored before it is checked, so a failed capture keeps the requested size with
    // empty coefficients.
    m_precision = 8;
    m_height = lHeight;
    m_width = lWidth;

    // A failed capture leaves no sample behind: coding stale coefficients under the new size
    // would give a wrong picture.
    auto fail = [this] {
        for (Component &c : m_components)
            std::vector<int16_t>().swap(c.coefficients);
        return 1;
    };
    if (lWidth <= 0 || lHeight <= 0)
        return fail();
    // The surface is padded to a multiple of 8 on both sides so that every block is whole.
    const int64_t W = roundUp8(lWidth), H = roundUp8(lHeight);
    if (W > INT32_MAX || H > INT32_MAX)
        return fail();
    QeCaptureSurface surface;
    if (!surface.Create(int(W), int(H)))
        return fail();

    const QImage rgb = QeCaptureSurface::ToRgb(picture);
    try {
        int64_t prevPw = -1, prevPh = -1;
        for (size_t c = 0; c < m_components.size(); ++c) {
            Component &comp = m_components[c];
            comp.identifier = int(c) + 1;
            // The plane size is the picture size scaled by factor / maximum factor, rounded up.
            // Width 13 with H 1 and hmax 2 gives 7, padded to 8.
            const int64_t wc = ceilDiv(int64_t(lWidth) * comp.H, m_hmax);
            const int64_t hc = ceilDiv(int64_t(lHeight) * comp.V, m_vmax);
            const int64_t pw = roundUp8(wc), ph = roundUp8(hc);
            std::vector<int16_t>().swap(comp.coefficients);
            // One coefficient for each sample of the padded plane.
            comp.coefficients.reserve(size_t(pw * ph));

            // A plane with the same padded size as the one before reuses what is already drawn on
            // the surface.
            if (pw != prevPw || ph != prevPh) {
                // Planes are drawn aligned to the bottom of the surface, and ReadPlane takes the
                // same offset from the surface height.
                const int top = int(H - ph);
                // A full-size plane is copied as it is. A subsampled one is the whole region
                // averaged down to wc x hc.
                if (wc == lWidth && hc == lHeight)
                    surface.Copy(rgb, 0, top, int(wc), int(hc), lSrcLeft, lSrcTop);
                else
                    surface.Stretch(rgb, 0, top, int(wc), int(hc), lSrcLeft, lSrcTop, lWidth, lHeight);
                // Repeat the last column and then the last row out to the multiple of 8.
                for (int64_t x = wc; x < pw; ++x)
                    for (int64_t y = 0; y < hc; ++y) {
                        uint8_t *d = surface.Pixel(int(x), int(top + y));
                        const uint8_t *s = surface.Pixel(int(x - 1), int(top + y));
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    }
                for (int64_t y = hc; y < ph; ++y)
                    std::copy(surface.Pixel(0, int(top + y - 1)), surface.Pixel(int(pw), int(top + y - 1)),
                              surface.Pixel(0, int(top + y)));
                prevPw = pw;
                prevPh = ph;
            }
            ReadPlane(surface, int(c), int(pw), int(ph));
        }
    } catch (const std::bad_alloc &) {
        // An allocation failure in any plane clears them all.
        return fail();
    }
    // The tables are copied together with the coefficients, so they stay paired with the tables
    // the coefficients were quantised with.
    m_sampledQuant[0] = m_quant[0];
    m_sampledQuant[1] = m_quant[1];
    return 0;
}

void clsQeJPEG::ReadPlane(const QeCaptureSurface &surface, int component, int pw, int ph)
{
    Component &comp = m_components[size_t(component)];
    const int top = surface.Height() - ph;
    for (int by = 0; by < ph; by += 8) {
        for (int bx = 0; bx < pw; bx += 8) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const uint8_t *p = surface.Pixel(bx + x, top + by + y);
                    // The surface stores blue, green and red in that order.
                    const float b = p[0], g = p[1], r = p[2];
                    float sample;
                    switch (component) {
                    case 0:
                        // Luminance is shifted by 128 to centre on zero. The Cb and Cr formulas
                        // are already centred, so they need no shift.
                        sample = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
                        break;
                    case 1:
                        sample = -0.16874f * r - 0.33126f * g + 0.5f * b;
                        break;
                    default:
                        sample = 0.5f * r - 0.41869f * g - 0.08131f * b;
                        break;
                    }
                    m_workspace[size_t(8 * y + x)] = sample;
                }
            }
            ForwardDCT();
            // Blocks are quantised and appended in raster order: left to right, then top to
            // bottom.
            QuantizeBlock(comp.tableSelector, comp.coefficients);
        }
    }
}

namespace {

// Arai-Agui-Nakajima scaled one-dimensional DCT of the eight values d[0], d[step], ...,
// every intermediate stored as a 32-bit float.
inline void aan(float *d, int step)
{
    const float t0 = d[0] + d[7 * step], t7 = d[0] - d[7 * step];
    const float t1 = d[step] + d[6 * step], t6 = d[step] - d[6 * step];
    const float t2 = d[2 * step] + d[5 * step], t5 = d[2 * step] - d[5 * step];
    const float t3 = d[3 * step] + d[4 * step], t4 = d[3 * step] - d[4 * step];

    const float e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
    // The even part gives outputs 0, 4, 2 and 6, and the odd part below gives 5, 3, 1 and 7. All
    // come out scaled by the factors that kScale and the divisors remove.
    d[0] = e10 + e11;
    d[4 * step] = e10 - e11;
    const float z1 = float(double(e12 + e13) * 0.707106781186548);
    d[2 * step] = e13 + z1;
    d[6 * step] = e13 - z1;

    const float p10 = t4 + t5, p11 = t5 + t6, p12 = t6 + t7;
    const float z5 = float(double(p10 - p12) * 0.382683432365091);
    const float z2 = float(0.541196100146196 * double(p10) + double(z5));
    const float z4 = float(1.30656296487638 * double(p12) + double(z5));
    const float z3 = float(double(p11) * 0.707106781186548);
    const float z11 = t7 + z3, z13 = t7 - z3;
    d[5 * step] = z13 + z2;
    d[3 * step] = z13 - z2;
    d[step] = z11 + z4;
    d[7 * step] = z11 - z4;
}

} // namespace

void clsQeJPEG::ForwardDCT()
{
    // The two-dimensional DCT is done as one-dimensional passes in place over the 8 x 8 workspace.
    for (int x = 0; x < 8; ++x)
        aan(m_workspace.data() + x, 8);       // columns, top to bottom
    for (int y = 0; y < 8; ++y)
        aan(m_workspace.data() + 8 * y, 1);   // rows
}

void clsQeJPEG::QuantizeBlock(int slot, std::vector<int16_t> &out)
{
    int16_t block[64];
    const std::array<float, 64> &divisors = m_divisors[size_t(slot)];
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            // Each coefficient is stored at its zigzag position, the same index the divisors use.
            const int z = zigzagMap()[size_t(8 * v + u)];
            const float value = m_workspace[size_t(8 * v + u)] * divisors[size_t(z)];
            // lrint rounds in the current rounding mode. Under the default mode 2.5 gives 2 and
            // -1.5 gives -2.
            block[z] = int16_t(std::lrint(value));   // to the nearest, ties to even
        }
    }
    out.insert(out.end(), block, block + 64);
}
