// The baseline JPEG encoder: quantisation tables, sampling, Huffman tables, the file's segments,
// and files that libjpeg decodes back into their source picture.
#include "masters/QeCaptureSurface.h"
#include "masters/clsQeJPEG.h"
#include "platform/QeSafeWrite.h"

#include "TestSupport.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

using Table = QList<int>;
using Bytes = QList<int>;

namespace {

// ---- pictures ----

// Photograph-like: colour gradients, a soft pattern, fine texture and a little noise.
QImage photoLike(int w, int h)
{
    // Builds the picture from a linear congruential generator with a fixed seed, so every call
    // with the same size gives the same image and the PSNR bounds below stay repeatable.
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // (seed >> 16) % 13 lies in 0..12, so the noise spans -6 to +6 around the gradient.
            const double noise = double((seed >> 16) % 13) - 6.0;
            // A one-pixel dimension would divide by zero, so it takes the middle of the gradient,
            // 0.5; the 1x1 rows of decodesCloseToSource rely on this.
            const double fx = w > 1 ? double(x) / (w - 1) : 0.5, fy = h > 1 ? double(y) / (h - 1) : 0.5;
            const double pattern = 40.0 * std::sin(x / 9.0) * std::cos(y / 7.0);
            const double texture = 12.0 * std::sin(x * 1.3 + y * 0.4);
            const double luma = pattern + texture + noise;
            // Sums can leave 0..255: on the right edge red can reach 40 + 170 + 40 + 12 + 6 = 268.
            // Each channel is therefore clamped before rounding.
            auto clamp = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
            img.setPixel(x, y, qRgb(clamp(40 + 170 * fx + luma), clamp(60 + 140 * fy + luma),
                                    clamp(200 - 120 * fx * fy + luma)));
        }
    }
    return img;
}

// Fills every pixel with pseudo-random bytes. The seed is taken by value, so equal seeds give
// equal pictures and the caller's variable is untouched. Such content has energy at all
// frequencies, which gives many distinct Huffman symbols and long codes.
QImage noisePicture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, qRgb(int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255)));
        }
    return img;
}

QImage uniform(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// ---- libjpeg ----

struct ErrorTrap {
    // Must stay the first member: cinfo->err points here, and trapExit casts that pointer back to
    // the whole ErrorTrap. That cast is valid only because a standard-layout struct shares its
    // address with its first member.
    jpeg_error_mgr mgr;
    // Set by setjmp in the caller before any libjpeg call that can fail; trapExit jumps back
    // through it.
    std::jmp_buf jump;
    // Receives libjpeg's formatted error text, so the text is still there after the jump.
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which would end the process. It formats the message into
// the trap, then longjmps to the caller's setjmp, where the caller destroys its libjpeg objects
// and reports the text.
void trapExit(j_common_ptr cinfo)
{
    auto *trap = reinterpret_cast<ErrorTrap *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

// Swallows warning and trace output so it does not reach stderr. libjpeg still counts warnings in
// num_warnings, which the tests read to demand a warning-free decode.
void quietOutput(j_common_ptr) {}

// Result of decode. When libjpeg stops on an error, ok stays false and error holds its message;
// the remaining fields are then not to be relied on.
struct Decoded {
    bool ok = false;
    QString error;
    long warnings = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    QImage image;                          // RGB888 or Grayscale8
    // Filled per component, not per table. In a colour file Cb and Cr each add a copy of the
    // chroma table, so index 0 is the luminance table and index 1 a chrominance one.
    QList<QList<int>> quantNatural;        // per table slot in use, natural order
    // Blocks are appended row by row, left to right, 64 values each, so block b of a component
    // starts at index 64 * b.
    QList<QList<int>> blocksZigzag;        // per component: every real block, zigzag order
};

// Decodes the bytes; with coefficients true reads the quantised coefficients instead of pixels.
Decoded decode(const QByteArray &bytes, bool coefficients = false)
{
    Decoded d;
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    // jpeg_std_error fills the manager with defaults, so the two overrides must come after it or
    // they would be reset.
    cinfo.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = trapExit;
    trap.mgr.output_message = quietOutput;
    // setjmp returns 0 on this first pass and nonzero only when trapExit jumps back. The object is
    // then destroyed and d returns with ok false.
    if (setjmp(trap.jump)) {
        d.error = QString::fromLatin1(trap.message);
        jpeg_destroy_decompress(&cinfo);
        return d;
    }
    // The error manager must be set before this call; jpeg_create_decompress keeps cinfo.err while
    // it initialises the rest.
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the QByteArray's buffer, so bytes must stay alive for the whole
    // decode.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    // With TRUE an image is required, so a stream holding only tables is reported as an error
    // through the trap.
    jpeg_read_header(&cinfo, TRUE);
    d.width = int(cinfo.image_width);
    d.height = int(cinfo.image_height);
    d.components = cinfo.num_components;
    // Coefficient mode skips the inverse DCT and returns the quantised values as stored in the
    // file. This lets tests compare them exactly with the encoder's own.
    if (coefficients) {
        jvirt_barray_ptr *arrays = jpeg_read_coefficients(&cinfo);
        // Maps zigzag position z to the row-major index in libjpeg's 8x8 block. It is used as
        // line[0][col][natural[z]] below, so blocks come out in zigzag order like the encoder's.
        static const int natural[64] = {
            0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
        for (int c = 0; c < cinfo.num_components; ++c) {
            jpeg_component_info *comp = cinfo.comp_info + c;
            QList<int> q;
            // libjpeg keeps quantval in natural, row-major order, unlike the zigzag order of the
            // DQT segment.
            for (int i = 0; i < 64; ++i)
                q << comp->quant_table->quantval[i];
            d.quantNatural << q;
            QList<int> blocks;
            // height_in_blocks and width_in_blocks count only blocks covering the component's own
            // samples, not the dummy blocks that complete a partial MCU. The count therefore
            // matches the encoder's per-component coefficient arrays.
            for (JDIMENSION row = 0; row < comp->height_in_blocks; ++row) {
                // Fetches one block row read-only (FALSE). The pointer is only guaranteed until
                // the next access, so the row is copied out at once.
                JBLOCKARRAY line = (*cinfo.mem->access_virt_barray)(
                    reinterpret_cast<j_common_ptr>(&cinfo), arrays[c], row, 1, FALSE);
                for (JDIMENSION col = 0; col < comp->width_in_blocks; ++col)
                    for (int z = 0; z < 64; ++z)
                        blocks << line[0][col][natural[z]];
            }
            d.blocksZigzag << blocks;
        }
    } else {
        jpeg_start_decompress(&cinfo);
        // A one-component file decodes to grey. Otherwise libjpeg's default conversion gives RGB,
        // three bytes per pixel in the byte order of Format_RGB888.
        const bool grey = cinfo.output_components == 1;
        d.image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                         grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        while (cinfo.output_scanline < cinfo.output_height) {
            // Decoding straight into the scanline works because both formats hold exactly
            // output_components bytes per pixel; any row padding QImage adds lies after the
            // pixels.
            JSAMPROW row = d.image.scanLine(int(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    // Finishing is valid after jpeg_read_coefficients too. It reads on to EOI and can still raise
    // an error through the trap.
    jpeg_finish_decompress(&cinfo);
    // Read after finishing, so warnings raised while reading the trailer are counted too.
    d.warnings = trap.mgr.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    d.ok = true;
    return d;
}

// Peak signal-to-noise ratio of the decoded picture against its source, over every channel.
double psnr(const QImage &source, const QImage &decoded)
{
    // A grey decode is compared against the source's luma, using the 0.299/0.587/0.114 weights
    // that also give the encoder's Y. A colour decode is compared channel by channel.
    const bool grey = decoded.format() == QImage::Format_Grayscale8;
    double sum = 0;
    qint64 n = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb s = source.pixel(x, y);
            if (grey) {
                const double luma = 0.299 * qRed(s) + 0.587 * qGreen(s) + 0.114 * qBlue(s);
                const double e = luma - decoded.constScanLine(y)[x];
                sum += e * e;
                ++n;
            } else {
                // RGB888 stores red, green and blue in consecutive bytes, three per pixel.
                const uchar *p = decoded.constScanLine(y) + 3 * x;
                const double e[3] = {double(qRed(s) - p[0]), double(qGreen(s) - p[1]), double(qBlue(s) - p[2])};
                for (double v : e)
                    sum += v * v;
                // n counts samples, not pixels, so the mean runs over every channel value.
                n += 3;
            }
        }
    const double mse = sum / double(n);
    // Identical pictures give an MSE of 0 and an infinite ratio, so 99 dB is returned instead.
    // Otherwise, for example, an MSE of 65.025 gives 10·log10(65025 / 65.025) = 30 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// ---- file structure ----

struct Segment {
    // The second byte of the marker, for example 0xD8 for SOI or 0xDA for SOS.
    int marker = 0;
    QByteArray payload;   // after the length field; for SOS the header only
    QByteArray scanData;  // SOS only: the entropy-coded bytes up to the next marker
};

// Splits a JPEG file into its marker segments, in file order. It returns an empty list when the
// file does not start with SOI, when a 0xFF is missing where a marker is due, or when bytes follow
// EOI. A file ending without EOI keeps the segments read so far, with no EOI entry.
QList<Segment> segments(const QByteArray &file)
{
    QList<Segment> out;
    auto byte = [&](qsizetype i) { return int(uchar(file.at(i))); };
    if (file.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return out;
    out << Segment{0xD8, {}, {}};
    qsizetype i = 2;
    while (i + 1 < file.size()) {
        if (byte(i) != 0xFF)
            return {};
        const int marker = byte(i + 1);
        // EOI has no length field, so it is handled before a length is read.
        if (marker == 0xD9) {
            out << Segment{0xD9, {}, {}};
            if (i + 2 != file.size())
                return {};
            break;
        }
        // The big-endian length counts its own two bytes but not the marker. For FF E0 00 10 the
        // length is 16, the payload is the 14 bytes from i + 4, and i moves on by 18 to the next
        // marker.
        const int length = byte(i + 2) * 256 + byte(i + 3);
        Segment s{marker, file.mid(i + 4, length - 2), {}};
        i += 2 + length;
        // The entropy-coded data after an SOS header has no length. It is scanned up to the first
        // 0xFF not followed by 0x00, and stuffed FF 00 pairs stay in scanData as written.
        if (marker == 0xDA) {
            const qsizetype start = i;
            while (i + 1 < file.size() && !(byte(i) == 0xFF && byte(i + 1) != 0x00))
                ++i;
            s.scanData = file.mid(start, i - start);
        }
        out << s;
    }
    return out;
}

QList<int> markers(const QList<Segment> &segs)
{
    QList<int> m;
    for (const Segment &s : segs)
        m << s.marker;
    return m;
}

// Widens each byte to an int in 0..255, so 0xFF compares as 255 rather than -1.
Bytes toBytes(const QByteArray &a)
{
    Bytes b;
    for (char c : a)
        b << int(uchar(c));
    return b;
}

// Transcodes the file's coefficients with libjpeg's own optimal Huffman tables and returns the
// DHT payloads it wrote, keyed by table class and number.
QMap<int, QByteArray> libjpegOptimalTables(const QByteArray &bytes, QString *error)
{
    QMap<int, QByteArray> tables;
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    ErrorTrap trap;   // one error manager serves both
    // Both structs share one manager, so an error in either jumps to the single setjmp below.
    src.err = dst.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = trapExit;
    trap.message[0] = 0;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // Locals changed between setjmp and longjmp have indeterminate values after the jump unless
    // they are volatile. The handler needs these flags to know which objects exist.
    volatile bool srcMade = false, dstMade = false;
    // On a jump, only the objects already created are destroyed, and any buffer jpeg_mem_dest
    // allocated is freed. free(nullptr) does nothing when there was none.
    if (setjmp(trap.jump)) {
        *error = QString::fromLatin1(trap.message);
        if (dstMade)
            jpeg_destroy_compress(&dst);
        if (srcMade)
            jpeg_destroy_decompress(&src);
        std::free(out);
        return {};
    }
    jpeg_create_decompress(&src);
    srcMade = true;
    jpeg_mem_src(&src, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&src, TRUE);
    // The coefficient arrays belong to src, so src is finished and destroyed only after dst has
    // written them.
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&src);
    jpeg_create_compress(&dst);
    dstMade = true;
    // Copies quantisation tables, sampling factors, component ids and dimensions. The recoded scan
    // thus carries the same coefficients and only its Huffman coding is chosen anew.
    jpeg_copy_critical_parameters(&src, &dst);
    // libjpeg counts symbol frequencies in a first pass and builds optimal tables from them,
    // instead of using its standard tables.
    dst.optimize_coding = TRUE;
    // jpeg_mem_dest allocates the output buffer with malloc and updates out and outSize as it
    // grows; the caller releases it with free.
    jpeg_mem_dest(&dst, &out, &outSize);
    jpeg_write_coefficients(&dst, arrays);
    jpeg_finish_compress(&dst);
    jpeg_destroy_compress(&dst);
    jpeg_finish_decompress(&src);
    jpeg_destroy_decompress(&src);
    // The bytes are copied into a QByteArray before the buffer is freed.
    const QByteArray written(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    for (const Segment &s : segments(written)) {
        // One segment may hold several tables.
        qsizetype i = 0;
        // Each table in a DHT payload is one class/number byte, sixteen counts of codes per
        // length, then as many symbols as the counts add up to. Counts summing to 12 make a
        // 29-byte table. Keys are that first byte: 0x00 and 0x01 for DC, 0x10 and 0x11 for AC.
        while (s.marker == 0xC4 && i < s.payload.size()) {
            int symbols = 0;
            for (int k = 1; k <= 16; ++k)
                symbols += uchar(s.payload.at(i + k));
            tables.insert(uchar(s.payload.at(i)), s.payload.mid(i, 17 + symbols));
            i += 17 + symbols;
        }
    }
    return tables;
}

// Encodes at the given quality. sampling must hold six factors: H and V for Y, Cb and Cr, in that
// order. An empty array means SampleHDC reported failure; errors raised while saving reach the
// caller as exceptions.
QByteArray encode(const QImage &img, int quality, const QList<int> &sampling)
{
    clsQeJPEG jpeg;
    jpeg.setQuality(quality);
    jpeg.SetSamplingFrequencies(sampling[0], sampling[1], sampling[2], sampling[3], sampling[4], sampling[5]);
    if (jpeg.SampleHDC(img, img.width(), img.height(), 0, 0) != 0)
        return {};
    return jpeg.SaveToByteArray();
}

// Expects a clsQeJPEG::RuntimeError with this number (and description, when given).
bool raises(const std::function<void()> &call, int number, const QString &description = {})
{
    // Returns false when the call throws nothing. Exceptions of other types are not caught and
    // propagate to QtTest.
    try {
        call();
    } catch (const clsQeJPEG::RuntimeError &e) {
        // An empty description checks only the number; on a mismatch the raised error is logged so
        // the failing row shows what came instead.
        if (e.number() != number || (!description.isEmpty() && e.description() != description)) {
            qWarning() << "raised" << e.number() << e.description();
            return false;
        }
        return true;
    }
    return false;
}

// Six factors in the order Y H, Y V, Cb H, Cb V, Cr H, Cr V; here every component is at full
// resolution.
const QList<int> kFull = {1, 1, 1, 1, 1, 1};
// Y at twice the chroma resolution both ways (4:2:0). headerBytes shows this is also what an
// encoder uses before any sampling call.
const QList<int> kDefault = {2, 2, 1, 1, 1, 1};
// Zero chroma factors ask for a single grey component.
const QList<int> kGrey = {1, 1, 0, 0, 0, 0};

} // namespace

// Each private slot is a test function that QtTest runs in declaration order. A slot whose name
// ends in _data fills the rows for the slot of the same name, which then runs once per row.
class TestJpegEncoder : public QObject {
    Q_OBJECT
private slots:
    void quantTables_data();
    void quantTables();
    void qualityOutsideRangeIgnored();
    void samplingSetup_data();
    void samplingSetup();
    void planesArePaddedByRepeatingEdges();
    void colourConversion_data();
    void colourConversion();
    void categories_data();
    void categories();
    void huffmanExample();
    void huffmanLimitedTo16Bits();
    void expandRejectsBadTables_data();
    void expandRejectsBadTables();
    void dcDifferencesCodeAsExpected();
    void lastCoefficientAfterLongRun();
    void uniformGreyCodesTwoBitsPerBlock();
    void segmentOrder_data();
    void segmentOrder();
    void headerBytes();
    void commentSegment();
    void decodesCloseToSource_data();
    void decodesCloseToSource();
    void coefficientsSurviveDecoding_data();
    void coefficientsSurviveDecoding();
    void huffmanTablesMatchLibjpeg_data();
    void huffmanTablesMatchLibjpeg();
    void stuffedBytes();
    void qualityChangeAfterSampling();
    void transparentPartsComeOutWhite();
    void saveFile();
    void saveFileErrors();
    void failedSampleLeavesNoSample();
    void stretchAverages_data();
    void stretchAverages();
};

// ---- quantisation ----

void TestJpegEncoder::quantTables_data()
{
    // The tables are listed in zigzag order, the order in which a DQT segment stores them.
    QTest::addColumn<int>("quality");
    QTest::addColumn<Table>("luminance");
    QTest::addColumn<Table>("chrominance");
    // Zigzag order; ties in the scaling round to even (quality 75: 8.5 gives 8, 7.5 gives 8).
    QTest::newRow("30") << 30
        << Table{27, 19, 21, 24, 21, 17, 27, 24, 22, 24, 31, 29, 27, 32, 41, 67, 44, 41, 37, 37, 41, 82,
                 59, 62, 49, 67, 97, 86, 102, 101, 96, 86, 94, 92, 107, 121, 154, 131, 107, 114, 146,
                 116, 92, 94, 134, 183, 136, 146, 159, 164, 173, 174, 173, 104, 129, 189, 203, 188, 168,
                 201, 154, 169, 173, 166}
        << Table{29, 31, 31, 41, 36, 41, 79, 44, 44, 79, 166, 111, 94, 111, 166, 166, 166, 166, 166, 166,
                 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166,
                 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166, 166,
                 166, 166, 166, 166, 166, 166, 166, 166};
    QTest::newRow("75") << 75
        << Table{8, 6, 6, 8, 6, 6, 8, 8, 7, 8, 10, 9, 8, 10, 12, 20, 14, 12, 12, 12, 12, 25, 18, 19, 15,
                 20, 30, 26, 31, 30, 29, 26, 28, 28, 32, 36, 46, 40, 32, 34, 44, 35, 28, 28, 40, 55, 41,
                 44, 48, 50, 52, 52, 52, 32, 39, 57, 61, 56, 50, 60, 46, 51, 52, 50}
        << Table{9, 10, 10, 12, 11, 12, 24, 14, 14, 24, 50, 34, 28, 34, 50, 50, 50, 50, 50, 50, 50, 50,
                 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50,
                 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    QTest::newRow("90") << 90
        << Table{4, 3, 3, 3, 3, 2, 4, 3, 3, 3, 4, 4, 4, 4, 5, 8, 6, 5, 5, 5, 5, 10, 8, 8, 6, 8, 12, 11,
                 13, 12, 12, 11, 12, 12, 13, 15, 19, 16, 13, 14, 18, 14, 12, 12, 16, 22, 17, 18, 20, 20,
                 21, 21, 21, 13, 16, 23, 25, 23, 20, 24, 19, 21, 21, 20}
        << Table{4, 4, 4, 5, 5, 5, 10, 6, 6, 10, 20, 14, 12, 14, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
                 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
                 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    // At quality 100 every entry is 1, so quantisation only rounds each coefficient.
    QTest::newRow("100") << 100 << Table(64, 1) << Table(64, 1);
    // Quality 1 scales by 5000: every entry is held at 255.
    QTest::newRow("1") << 1 << Table(64, 255) << Table(64, 255);
}

void TestJpegEncoder::quantTables()
{
    QFETCH(int, quality);
    QFETCH(Table, luminance);
    QFETCH(Table, chrominance);
    clsQeJPEG jpeg;
    jpeg.setQuality(quality);
    QCOMPARE(jpeg.Quality(), quality);
    // QuantTable is readable before any sample, so the tables follow setQuality at once.
    QCOMPARE(Table(jpeg.QuantTable(0).begin(), jpeg.QuantTable(0).end()), luminance);
    QCOMPARE(Table(jpeg.QuantTable(1).begin(), jpeg.QuantTable(1).end()), chrominance);

    // The file carries the same tables, one DQT segment each, and a decoder reads them back.
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QCOMPARE(jpeg.SampleHDC(photoLike(16, 16), 16, 16), 0);
    const QByteArray file = jpeg.SaveToByteArray();
    QList<Table> dqt;
    for (const Segment &s : segments(file))
        if (s.marker == 0xDB) {
            // 65 bytes: one byte for precision and table number, which is just the table number
            // for 8-bit entries, then the 64 entries.
            QCOMPARE(s.payload.size(), 65);
            dqt << toBytes(s.payload);
        }
    QCOMPARE(dqt.size(), 2);
    QCOMPARE(dqt[0], Table{0} + luminance);
    QCOMPARE(dqt[1], Table{1} + chrominance);
    // With coefficients true, decode also collects the quantisation tables libjpeg read.
    const Decoded d = decode(file, true);
    QVERIFY2(d.ok, qPrintable(d.error));
    // ZigzagIndex maps row v and column u of the block to a zigzag position, so each natural-order
    // entry libjpeg read must equal the listed entry at that position. Index 1 is Cb, which uses
    // table 1 per the SOF0 bytes in headerBytes.
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            QCOMPARE(d.quantNatural[0][8 * v + u], luminance[clsQeJPEG::ZigzagIndex(v, u)]);
            QCOMPARE(d.quantNatural[1][8 * v + u], chrominance[clsQeJPEG::ZigzagIndex(v, u)]);
        }
}

void TestJpegEncoder::qualityOutsideRangeIgnored()
{
    clsQeJPEG jpeg;
    // A new encoder starts at quality 75.
    QCOMPARE(jpeg.Quality(), 75);
    const auto before = jpeg.QuantTable(0);
    // Values outside 1..100 leave both the quality and the tables as they were, without raising.
    for (int q : {0, -5, 101, 1000}) {
        jpeg.setQuality(q);
        QCOMPARE(jpeg.Quality(), 75);
        QVERIFY(jpeg.QuantTable(0) == before);
    }
    jpeg.setQuality(100);
    QCOMPARE(jpeg.Quality(), 100);
    for (uint16_t q : jpeg.QuantTable(0))
        QCOMPARE(q, uint16_t(1));
}

// ---- sampling ----

void TestJpegEncoder::samplingSetup_data()
{
    QTest::addColumn<QList<int>>("factors");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("hv");   // H, V, selector per component
    QTest::newRow("grey 1x1") << QList<int>{1, 1, 0, 0, 0, 0} << true << QList<int>{1, 1, 0};
    // Luma factors must still lie in 1..4 for grey (see "grey with luma 0"), but the one component
    // always comes out 1x1.
    QTest::newRow("grey ignores its factors") << QList<int>{3, 3, 0, 0, 0, 0} << true << QList<int>{1, 1, 0};
    QTest::newRow("no subsampling") << kFull << true << QList<int>{1, 1, 0, 1, 1, 1, 1, 1, 1};
    QTest::newRow("4:2:0") << kDefault << true << QList<int>{2, 2, 0, 1, 1, 1, 1, 1, 1};
    QTest::newRow("mixed") << QList<int>{4, 1, 2, 1, 1, 1} << true << QList<int>{4, 1, 0, 2, 1, 1, 1, 1, 1};
    // A single zero chroma factor beside nonzero ones is refused; only all four zero selects grey.
    QTest::newRow("one chroma factor 0") << QList<int>{2, 2, 1, 0, 1, 1} << false << QList<int>{};
    QTest::newRow("luma factor 5") << QList<int>{5, 1, 1, 1, 1, 1} << false << QList<int>{};
    QTest::newRow("luma factor 0") << QList<int>{0, 1, 1, 1, 1, 1} << false << QList<int>{};
    QTest::newRow("grey with luma 0") << QList<int>{1, 0, 0, 0, 0, 0} << false << QList<int>{};
    QTest::newRow("chroma factor 5") << QList<int>{1, 1, 1, 1, 1, 5} << false << QList<int>{};
}

void TestJpegEncoder::samplingSetup()
{
    QFETCH(QList<int>, factors);
    QFETCH(bool, valid);
    QFETCH(QList<int>, hv);
    clsQeJPEG jpeg;
    // Sets up three components with Y at 3x1, so a refused call can be seen to leave this set-up
    // in place.
    jpeg.SetSamplingFrequencies(3, 1, 1, 1, 1, 1);   // an earlier set-up
    auto call = [&] {
        jpeg.SetSamplingFrequencies(factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]);
    };
    if (!valid) {
        QVERIFY(raises(call, 1, QStringLiteral("Invalid Sampling Value")));
        QCOMPARE(jpeg.ComponentCount(), 3);
        QCOMPARE(jpeg.ComponentAt(0).H, 3);
        QCOMPARE(jpeg.Hmax(), 3);
        return;
    }
    call();
    // hv holds three values per component, so its size over three is the component count: 1 for
    // grey, 3 for colour.
    QCOMPARE(jpeg.ComponentCount(), int(hv.size() / 3));
    int hmax = 0, vmax = 0;
    for (int c = 0; c < jpeg.ComponentCount(); ++c) {
        QCOMPARE(jpeg.ComponentAt(c).H, hv[3 * c]);
        QCOMPARE(jpeg.ComponentAt(c).V, hv[3 * c + 1]);
        QCOMPARE(jpeg.ComponentAt(c).tableSelector, hv[3 * c + 2]);
        // A new set-up drops any earlier sample, so no component has coefficients until SampleHDC
        // runs again.
        QVERIFY(jpeg.ComponentAt(c).coefficients.empty());
        hmax = std::max(hmax, hv[3 * c]);
        vmax = std::max(vmax, hv[3 * c + 1]);
    }
    // Hmax and Vmax are the largest factors over all components; for "mixed" they are 4 and 1.
    QCOMPARE(jpeg.Hmax(), hmax);
    QCOMPARE(jpeg.Vmax(), vmax);
}

void TestJpegEncoder::planesArePaddedByRepeatingEdges()
{
    // 20 x 10: a textured top-left 16 x 8 and a plain grey elsewhere. The blocks reaching past
    // the picture are plain only when the last column and row are repeated into the padding.
    QImage img = uniform(20, 10, qRgb(200, 200, 200));
    // The textured corner covers exactly the first two blocks of the top block row.
    const QImage tex = noisePicture(16, 8, 7);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            img.setPixel(x, y, tex.pixel(x, y));

    clsQeJPEG jpeg;
    jpeg.setQuality(100);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QCOMPARE(jpeg.SampleHDC(img, 20, 10, 0, 0), 0);
    QCOMPARE(jpeg.SamplePrecision(), 8);
    QCOMPARE(jpeg.ImageWidth(), 20);
    QCOMPARE(jpeg.ImageHeight(), 10);
    for (int c = 0; c < 3; ++c) {
        const auto &coef = jpeg.ComponentAt(c).coefficients;
        QCOMPARE(jpeg.ComponentAt(c).identifier, c + 1);
        // 20 x 10 needs ceil(20/8) = 3 by ceil(10/8) = 2 blocks of 64 coefficients, 384 in all.
        // Luma is not rounded up to a whole MCU.
        QCOMPARE(int(coef.size()), 24 * 16);   // 3 x 2 blocks
        for (int block : {2, 3, 4, 5}) {       // (0,2) and the whole second block row
            // Grey 200 shifts to a luma sample of 72, hence 576. Cb and Cr of any grey are 128,
            // which shifts to 0.
            const int expectedDC = c == 0 ? 8 * 72 : 0;   // uniform a gives DC 8a / Q, Q = 1
            // Allows ±1 for rounding in the forward transform.
            QVERIFY2(std::abs(coef[size_t(64 * block)] - expectedDC) <= 1, qPrintable(QString::number(block)));
            for (int k = 1; k < 64; ++k)
                QCOMPARE(coef[size_t(64 * block + k)], int16_t(0));
        }
    }

    // At 2x2/1x1/1x1 the chroma planes are 10 x 5, padded to 16 x 8.
    jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    // The second SampleHDC replaces the first sample under the new set-up.
    QCOMPARE(jpeg.SampleHDC(img, 20, 10, 0, 0), 0);
    QCOMPARE(int(jpeg.ComponentAt(0).coefficients.size()), 24 * 16);
    // Luma keeps its 3 x 2 blocks; chroma, 10 x 5, rounds up to 2 x 1 blocks, 128 values.
    QCOMPARE(int(jpeg.ComponentAt(1).coefficients.size()), 16 * 8);
    QCOMPARE(int(jpeg.ComponentAt(2).coefficients.size()), 16 * 8);
}

void TestJpegEncoder::colourConversion_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QList<int>>("dc");   // Y, Cb, Cr at quality 100 (8 x the sample)
    // White: Y 255 minus the level shift of 128 is 127, and at Q = 1 the DC is 8 x 127 = 1016.
    // Grey's Cb and Cr of 128 shift to 0.
    QTest::newRow("white") << qRgb(255, 255, 255) << QList<int>{8 * 127, 0, 0};
    QTest::newRow("black") << qRgb(0, 0, 0) << QList<int>{-8 * 128, 0, 0};
    // Mid grey 128 shifts to 0 in all three components.
    QTest::newRow("mid grey") << qRgb(128, 128, 128) << QList<int>{0, 0, 0};
    // Red: Y 76.245 - 128, Cb -43.0287, Cr 127.5.
    QTest::newRow("red") << qRgb(255, 0, 0) << QList<int>{-414, -344, 1020};
    // Blue: Y 29.07 - 128, Cb 127.5, Cr -20.73405.
    QTest::newRow("blue") << qRgb(0, 0, 255) << QList<int>{-791, 1020, -166};
}

void TestJpegEncoder::colourConversion()
{
    QFETCH(QRgb, colour);
    QFETCH(QList<int>, dc);
    clsQeJPEG jpeg;
    jpeg.setQuality(100);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    // A uniform 8 x 8 picture fills exactly one block per component, so every AC coefficient is
    // zero and only the DC carries the colour.
    QCOMPARE(jpeg.SampleHDC(uniform(8, 8, colour), 8, 8), 0);
    for (int c = 0; c < 3; ++c) {
        const auto &coef = jpeg.ComponentAt(c).coefficients;
        QCOMPARE(int(coef.size()), 64);
        // For red, 8 x (76.245 - 128) = -414.04 rounds to -414, 8 x -43.0287 = -344.2 rounds to
        // -344, and Cr 8 x 127.5 is exactly 1020.
        QCOMPARE(int(coef[0]), dc[c]);
        for (int k = 1; k < 64; ++k)
            QCOMPARE(coef[size_t(k)], int16_t(0));
    }
}

// ---- entropy coding ----

void TestJpegEncoder::categories_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("category");
    // The category is the number of bits needed for the magnitude, the same for v and -v; 0 needs
    // none.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("-1") << -1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("-2") << -2 << 2;
    QTest::newRow("3") << 3 << 2;
    QTest::newRow("-4") << -4 << 3;
    // 1023 is ten 1-bits, the largest value in category 10. -2047 needs 11 bits, and 11 is the
    // largest DC symbol ExpandHuffman accepts in the DC rows below.
    QTest::newRow("1023") << 1023 << 10;
    QTest::newRow("-2047") << -2047 << 11;
}

void TestJpegEncoder::categories()
{
    QFETCH(int, value);
    QFETCH(int, category);
    QCOMPARE(clsQeJPEG::Category(value), category);
}

void TestJpegEncoder::huffmanExample()
{
    // One slot for each byte symbol 0..255 plus one more; only the first three are used here.
    std::array<int64_t, 257> freq{};
    freq[0] = 2;
    freq[1] = 1;
    freq[2] = 1;
    clsQeJPEG::HuffmanTable t;
    // Symbol 0, twice as frequent, gets a 1-bit code, and symbols 1 and 2 get 2 and 3 bits.
    // bits[k] counts the codes of length k + 1, and huffval lists symbols from the shortest code
    // to the longest.
    clsQeJPEG::OptimizeHuffman(t, freq);
    QCOMPARE(Table(t.bits.begin(), t.bits.end()), (Table{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(Table(t.huffval.begin(), t.huffval.end()), (Table{0, 1, 2}));
    // OptimizeHuffman takes freq by reference and leaves it cleared.
    for (int64_t f : freq)
        QCOMPARE(f, int64_t(0));
    // Codes are assigned canonically: 0, then 10, then 110. Each length's first code is the
    // previous code plus one, shifted left by one.
    clsQeJPEG::ExpandHuffman(t, 11);
    QCOMPARE(t.code[0], 0b0);
    QCOMPARE(t.codeLength(0), 1);
    QCOMPARE(t.code[1], 0b10);
    QCOMPARE(t.codeLength(1), 2);
    QCOMPARE(t.code[2], 0b110);
    QCOMPARE(t.codeLength(2), 3);
    // topBit holds 4 = 0b100 for this 3-bit code, and 0 for a symbol without a code.
    QCOMPARE(t.topBit[2], 4);
    // -1 marks a symbol that is not in the table.
    QCOMPARE(t.code[3], -1);
    QCOMPARE(t.topBit[3], 0);
}

void TestJpegEncoder::huffmanLimitedTo16Bits()
{
    // Fibonacci frequencies make a code tree as deep as there are symbols.
    std::array<int64_t, 257> freq{};
    int64_t a = 1, b = 1;
    // With Fibonacci frequencies 1, 1, 2, 3, 5, ... an unlimited Huffman tree would give the two
    // rarest of the 30 symbols codes of 29 bits, far beyond the 16 JPEG allows.
    for (int s = 0; s < 30; ++s) {
        freq[size_t(s)] = a;
        const int64_t c = a + b;
        a = b;
        b = c;
    }
    clsQeJPEG::HuffmanTable t;
    clsQeJPEG::OptimizeHuffman(t, freq);
    int symbols = 0;
    double kraft = 0;
    for (int l = 1; l <= 16; ++l) {
        symbols += t.bits[size_t(l - 1)];
        // The Kraft sum adds 2^-l per code of length l. It equals 1 when the code space is full,
        // so a value below 1 shows a code was left unused.
        kraft += t.bits[size_t(l - 1)] / std::pow(2.0, l);
    }
    QCOMPARE(symbols, 30);
    QCOMPARE(int(t.huffval.size()), 30);
    QVERIFY(t.bits[15] > 0);   // it did need the full 16 bits
    QVERIFY(kraft < 1.0);      // room is left: no code is all 1-bits
    // 255 as the largest symbol admits any AC symbol.
    clsQeJPEG::ExpandHuffman(t, 255);
    // The frequent symbols have the short codes.
    QVERIFY(t.codeLength(29) < t.codeLength(20));
    QVERIFY(t.codeLength(20) < t.codeLength(5));
}

void TestJpegEncoder::expandRejectsBadTables_data()
{
    QTest::addColumn<Table>("bits");
    QTest::addColumn<Table>("huffval");
    QTest::addColumn<int>("largest");
    QTest::addColumn<bool>("valid");
    // Lengths 1, 2 and 3 give 0, 10 and 110, leaving 111 unused.
    QTest::newRow("good") << Table{1, 1, 1} << Table{0, 1, 2} << 11 << true;
    QTest::newRow("DC symbol above 11") << Table{1, 1} << Table{0, 12} << 11 << false;
    // The same table passes with 255 as the limit, so only the limit rejected it in the row above.
    QTest::newRow("AC symbol 12") << Table{1, 1} << Table{0, 12} << 255 << true;
    QTest::newRow("symbol twice") << Table{1, 1} << Table{3, 3} << 255 << false;
    // Two 1-bit codes are 0 and 1, and 1 consists only of 1-bits.
    QTest::newRow("all-ones code") << Table{2} << Table{0, 1} << 255 << false;
    // After 0, only 10 and 11 remain as 2-bit codes, so three cannot fit.
    QTest::newRow("code space overrun") << Table{1, 3} << Table{0, 1, 2, 3} << 255 << false;
    QTest::newRow("no symbol") << Table{} << Table{} << 255 << false;
}

void TestJpegEncoder::expandRejectsBadTables()
{
    QFETCH(Table, bits);
    QFETCH(Table, huffval);
    QFETCH(int, largest);
    QFETCH(bool, valid);
    clsQeJPEG::HuffmanTable t;
    for (int i = 0; i < bits.size(); ++i)
        t.bits[size_t(i)] = uint8_t(bits[i]);
    for (int v : huffval)
        t.huffval.push_back(uint8_t(v));
    // ok is false only when ExpandHuffman raises number 1 with this description; a normal return
    // makes it true.
    const bool ok = !raises([&] { clsQeJPEG::ExpandHuffman(t, largest); }, 1,
                            QStringLiteral("Bad Huffman Table"));
    QCOMPARE(ok, valid);
}

void TestJpegEncoder::dcDifferencesCodeAsExpected()
{
    // Six plain blocks whose DC values at quality 75 (DC step 8) are 1, 0, 2, 0, 3, -1: the
    // differences 1, -1, 2, -2, 3, -4 fall in categories 1, 1, 2, 2, 2, 3.
    const int greys[6] = {129, 128, 130, 128, 131, 127};
    // Six 8 x 8 blocks side by side, each one plain grey, so each block has only a DC coefficient.
    QImage img(48, 8, QImage::Format_RGB32);
    for (int b = 0; b < 6; ++b)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                img.setPixel(8 * b + x, y, qRgb(greys[b], greys[b], greys[b]));
    clsQeJPEG jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    // The default quality 75 applies. Its luminance DC step is 8, the first table entry, so grey
    // 129 gives a Y sample of 1, a DC of 8 x 1, and 8 / 8 = 1.
    QCOMPARE(jpeg.SampleHDC(img, 48, 8), 0);
    const QList<int> dcs{1, 0, 2, 0, 3, -1};
    for (int b = 0; b < 6; ++b)
        QCOMPARE(int(jpeg.ComponentAt(0).coefficients[size_t(64 * b)]), dcs[b]);

    // The tables are read after saving, and their contents follow this sample's symbol counts.
    const QByteArray file = jpeg.SaveToByteArray();
    // Category counts 1: 2, 2: 3, 3: 1 give the codes 2 -> 0, 1 -> 10, 3 -> 110.
    QCOMPARE(Table(jpeg.DCTable(0).huffval.begin(), jpeg.DCTable(0).huffval.end()), (Table{2, 1, 3}));
    // One code each of lengths 1, 2 and 3.
    QCOMPARE(int(jpeg.DCTable(0).bits[0]), 1);
    QCOMPARE(int(jpeg.DCTable(0).bits[1]), 1);
    QCOMPARE(int(jpeg.DCTable(0).bits[2]), 1);
    // Blocks: 10 1 0 | 10 0 0 | 0 10 0 | 0 01 0 | 0 11 0 | 110 011 0, then 1-bits to the byte.
    QByteArray scan;
    for (const Segment &s : segments(file))
        if (s.marker == 0xDA)
            scan = s.scanData;
    // A negative value is sent as value + 2^category - 1: -4 in category 3 is 3, bits 011, and -2
    // in category 2 is 1, bits 01. Each block ends with the 1-bit code 0 for EOB, the only AC
    // symbol. The 27 bits plus five fill bits give A8 42 6C DF.
    QCOMPARE(toBytes(scan), (Bytes{0xA8, 0x42, 0x6C, 0xDF}));

    const Decoded d = decode(file, true);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.warnings, 0L);
    for (int b = 0; b < 6; ++b)
        QCOMPARE(d.blocksZigzag[0][64 * b], dcs[b]);
}

void TestJpegEncoder::lastCoefficientAfterLongRun()
{
    // One grey block holding only the highest frequency: after 62 zeros the last coefficient
    // codes as three ZRL symbols and symbol 0xE4 (run 14, size 4), with no EOB.
    QImage img(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // This is the (7, 7) cosine basis at amplitude 100. The transform gives 100 x 4 x 4 /
            // 4 = 400, and the quality-75 step at the last zigzag position is 50, so the quantised
            // value is 8.
            const int g = int(std::lround(128 + 100 * std::cos((2 * x + 1) * 7 * M_PI / 16)
                                                    * std::cos((2 * y + 1) * 7 * M_PI / 16)));
            img.setPixel(x, y, qRgb(g, g, g));
        }
    clsQeJPEG jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    QCOMPARE(jpeg.SampleHDC(img, 8, 8), 0);
    const auto &coef = jpeg.ComponentAt(0).coefficients;
    for (int k = 0; k < 63; ++k)
        QCOMPARE(coef[size_t(k)], int16_t(0));
    // Position 63 is both the last zigzag index and the natural (7, 7).
    QCOMPARE(coef[63], int16_t(8));

    const QByteArray file = jpeg.SaveToByteArray();
    // ZRL (0xF0) occurs three times and 0xE4 once, so 0xF0 gets code 0 and 0xE4 code 10.
    QCOMPARE(Table(jpeg.ACTable(0).huffval.begin(), jpeg.ACTable(0).huffval.end()), (Table{0xF0, 0xE4}));
    // EOB never occurs because the block's last coefficient is nonzero, so symbol 0x00 has no
    // code.
    QCOMPARE(jpeg.ACTable(0).code[0x00], -1);
    // DC 0 | ZRL 0 0 0 | 10 1000 | fill: 0000 1010 00 + 111111.
    QByteArray scan;
    for (const Segment &s : segments(file))
        if (s.marker == 0xDA)
            scan = s.scanData;
    // The DC difference 0 is category 0, the DC table's only symbol, coded 0. The value 8 in
    // category 4 is sent as 1000. Bits 0 000 10 1000 plus six 1-bits make 0A 3F.
    QCOMPARE(toBytes(scan), (Bytes{0x0A, 0x3F}));
    const Decoded d = decode(file, true);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.warnings, 0L);
    QCOMPARE(d.blocksZigzag[0][63], 8);
}

void TestJpegEncoder::uniformGreyCodesTwoBitsPerBlock()
{
    clsQeJPEG jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    // Grey 128 shifts to 0 in every component, so every coefficient is 0.
    QCOMPARE(jpeg.SampleHDC(uniform(16, 16, qRgb(128, 128, 128)), 16, 16), 0);
    const QByteArray file = jpeg.SaveToByteArray();
    // Slot 0 serves Y and slot 1 serves Cb and Cr. Each table has one symbol, DC category 0 or
    // EOB, coded as the 1-bit 0.
    for (int slot = 0; slot < 2; ++slot) {
        for (const clsQeJPEG::HuffmanTable *t : {&jpeg.DCTable(slot), &jpeg.ACTable(slot)}) {
            QCOMPARE(int(t->bits[0]), 1);
            QCOMPARE(Table(t->huffval.begin(), t->huffval.end()), Table{0});
            QCOMPARE(t->code[0], 0);
        }
    }
    // 4 blocks for each of 3 components, 2 bits each: three zero bytes.
    QByteArray scan;
    for (const Segment &s : segments(file))
        if (s.marker == 0xDA)
            scan = s.scanData;
    QCOMPARE(toBytes(scan), (Bytes{0, 0, 0}));
    // A table whose only code is one bit long must still decode in libjpeg.
    QVERIFY(decode(file).ok);
}

// ---- file layout ----

void TestJpegEncoder::segmentOrder_data()
{
    QTest::addColumn<QList<int>>("sampling");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QList<int>>("order");
    // SOI, APP0, the banner COM, two DQT, SOF0, four DHT, one SOS, EOI.
    const QList<int> colour{0xD8, 0xE0, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
    QTest::newRow("colour") << kDefault << QString() << colour;
    // The caller's comment stands before the banner.
    QTest::newRow("colour with comment") << kFull << QStringLiteral("Header")
        << QList<int>{0xD8, 0xE0, 0xFE, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
    // Grey needs one DQT and one DC/AC pair of DHT.
    QTest::newRow("grey") << kGrey << QString()
        << QList<int>{0xD8, 0xE0, 0xFE, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA, 0xD9};
    // 16 luma blocks per MCU cannot share a scan: Y alone, then Cb and Cr together.
    QTest::newRow("4x4 luma") << QList<int>{4, 4, 1, 1, 1, 1} << QString()
        << QList<int>{0xD8, 0xE0, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xDA, 0xD9};
}

void TestJpegEncoder::segmentOrder()
{
    QFETCH(QList<int>, sampling);
    QFETCH(QString, comment);
    QFETCH(QList<int>, order);
    clsQeJPEG jpeg;
    jpeg.SetSamplingFrequencies(sampling[0], sampling[1], sampling[2], sampling[3], sampling[4], sampling[5]);
    jpeg.setComment(comment);
    // 45 x 37 leaves partial blocks and partial MCUs at every sampling used here.
    const QImage img = photoLike(45, 37);
    QCOMPARE(jpeg.SampleHDC(img, 45, 37), 0);
    const QByteArray file = jpeg.SaveToByteArray();
    // segments returns an empty list for a malformed marker chain, so the order check also catches
    // such a file.
    const QList<Segment> segs = segments(file);
    QCOMPARE(markers(segs), order);

    // The banner is the last comment; a comment of the caller's stands before it.
    QList<QByteArray> coms;
    for (const Segment &s : segs)
        if (s.marker == 0xFE)
            coms << s.payload;
    // The banner is clsQeJPEG::Banner() in Latin-1: three lines joined by CRLF, with no CRLF after
    // the last.
    QCOMPARE(coms.last(), clsQeJPEG::Banner().toLatin1());
    QVERIFY(coms.last().startsWith("JPEG Encoder Class\r\n"));
    QCOMPARE(coms.last().count("\r\n"), 2);
    QVERIFY(!coms.last().endsWith("\r\n"));
    if (!comment.isEmpty())
        QCOMPARE(coms.first(), comment.toLatin1());

    // DHT segments: table class and number, BITS and as many symbols as BITS counts.
    QList<int> dhtIds;
    // Each DHT segment must hold exactly one table, its size equal to 17 plus the symbols counted.
    for (const Segment &s : segs)
        if (s.marker == 0xC4) {
            int symbols = 0;
            for (int i = 1; i <= 16; ++i)
                symbols += uchar(s.payload.at(i));
            QCOMPARE(s.payload.size(), 17 + symbols);
            dhtIds << uchar(s.payload.at(0));
        }
    // DC 0 and AC 0 first, then DC 1 and AC 1 for chroma.
    QCOMPARE(dhtIds, (sampling == kGrey ? QList<int>{0x00, 0x10} : QList<int>{0x00, 0x10, 0x01, 0x11}));

    // SOS headers: components in order, table 0 for Y and 1 for the others.
    QList<QByteArray> sos;
    for (const Segment &s : segs)
        if (s.marker == 0xDA)
            sos << s.payload;
    // SOS payload: the component count; per component, its id and a byte with the DC table in the
    // high nibble and the AC table in the low; then spectral start 0, end 63 and approximation 0,
    // as in a baseline scan.
    if (sampling == kGrey) {
        QCOMPARE(toBytes(sos[0]), (Bytes{1, 1, 0x00, 0x00, 0x3F, 0x00}));
    } else if (sos.size() == 2) {
        QCOMPARE(toBytes(sos[0]), (Bytes{1, 1, 0x00, 0x00, 0x3F, 0x00}));
        // At 4x4 an interleaved MCU would hold 16 + 1 + 1 = 18 blocks, above the JPEG limit of 10.
        // So Y gets the first scan alone, and Cb and Cr share the second.
        QCOMPARE(toBytes(sos[1]), (Bytes{2, 2, 0x11, 3, 0x11, 0x00, 0x3F, 0x00}));
    } else {
        QCOMPARE(toBytes(sos[0]), (Bytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0x00, 0x3F, 0x00}));
    }

    const Decoded d = decode(file);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.warnings, 0L);
    const double p = psnr(img, d.image);   // quality 75
    // 27 dB is the bound for the default quality 75.
    QVERIFY2(p > 27, qPrintable(QStringLiteral("PSNR %1 dB").arg(p)));
}

void TestJpegEncoder::headerBytes()
{
    clsQeJPEG jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QCOMPARE(jpeg.SampleHDC(photoLike(740, 120), 740, 120), 0);
    const QByteArray file = jpeg.SaveToByteArray();
    // APP0: length 16, "JFIF" and a zero, version 1.01, density unit 0 with a 1:1 ratio, and no
    // thumbnail.
    QCOMPARE(toBytes(file.left(20)),
             (Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00,
                    0x00, 0x01, 0x00, 0x01, 0x00, 0x00}));
    const qsizetype sof = file.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    // SOF0: length 17, precision 8, height 0x0078 = 120, width 0x02E4 = 740, three components.
    // Each component has an id, H and V in one byte (0x11 = 1x1) and its quantisation table.
    QCOMPARE(toBytes(file.mid(sof, 19)),
             (Bytes{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x78, 0x02, 0xE4, 0x03, 0x01, 0x11, 0x00, 0x02,
                    0x11, 0x01, 0x03, 0x11, 0x01}));
    // Quality 75: the luminance table starts 8, 6, 6, 8, 6, 6, 8, 8.
    const qsizetype dqt = file.indexOf("\xFF\xDB");
    // DQT: length 0x43 = 67, table byte 0 (8-bit entries, table 0), then the entries in zigzag
    // order.
    QCOMPARE(toBytes(file.mid(dqt, 13)),
             (Bytes{0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x08, 0x06, 0x06, 0x08, 0x08}));

    // The default sampling and a grey picture.
    clsQeJPEG def;
    // A fresh encoder with no sampling call.
    QCOMPARE(def.SampleHDC(photoLike(37, 19), 37, 19), 0);
    const QByteArray f2 = def.SaveToByteArray();
    // Y reads 0x22, so the default is 2x2 luma with 1x1 chroma.
    QCOMPARE(toBytes(f2.mid(f2.indexOf("\xFF\xC0"), 19)),
             (Bytes{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 19, 0x00, 37, 0x03, 0x01, 0x22, 0x00, 0x02,
                    0x11, 0x01, 0x03, 0x11, 0x01}));
    clsQeJPEG grey;
    grey.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    QCOMPARE(grey.SampleHDC(photoLike(37, 19), 37, 19), 0);
    const QByteArray f3 = grey.SaveToByteArray();
    // Grey: length 11 = 8 + 3 bytes for the one component.
    QCOMPARE(toBytes(f3.mid(f3.indexOf("\xFF\xC0"), 13)),
             (Bytes{0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 19, 0x00, 37, 0x01, 0x01, 0x11, 0x00}));

    QCOMPARE(clsQeJPEG::OutputBufferSize(1000, 0), int64_t(2301));
}

void TestJpegEncoder::commentSegment()
{
    clsQeJPEG jpeg;
    // The COM length field counts its own two bytes, so 65533 characters is the longest comment
    // that fits: 65533 + 2 = 65535.
    QVERIFY(raises([&] { jpeg.setComment(QString(65534, QLatin1Char('x'))); }, 1,
                   QStringLiteral("Illegal Comment Length")));
    // A refused comment leaves the earlier one in place, here the empty default.
    QCOMPARE(jpeg.Comment(), QString());
    jpeg.setComment(QString(65533, QLatin1Char('x')));
    QCOMPARE(jpeg.Comment().size(), 65533);
    QCOMPARE(jpeg.SampleHDC(photoLike(8, 8), 8, 8), 0);
    QList<Segment> segs = segments(jpeg.SaveToByteArray());
    // Segment 2 follows SOI and APP0; it holds the caller's comment, which comes before the
    // banner.
    QCOMPARE(segs[2].marker, 0xFE);
    QCOMPARE(segs[2].payload.size(), 65533);

    // One byte per character in the Windows ANSI code page; what it cannot hold becomes "?".
    jpeg.setComment(QStringLiteral("Caf\u00e9 \u20ac5 \u2019\u0915"));
    segs = segments(jpeg.SaveToByteArray());
    // In Windows-1252, é is 0xE9, € is 0x80 and ’ is 0x92. The last character has no byte there
    // and becomes '?'.
    QCOMPARE(toBytes(segs[2].payload), (Bytes{'C', 'a', 'f', 0xE9, ' ', 0x80, '5', ' ', 0x92, '?'}));
    jpeg.setComment(QString());
    // An empty comment writes no segment, leaving only the banner's COM.
    QCOMPARE(markers(segments(jpeg.SaveToByteArray())).count(0xFE), 1);
}

// ---- round trips through libjpeg ----

void TestJpegEncoder::decodesCloseToSource_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("sampling");
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("minPsnr");
    // The company pictures: no subsampling, quality 90.
    QTest::newRow("740x120 q90") << 740 << 120 << kFull << 90 << 30.0;
    QTest::newRow("37x19 q90") << 37 << 19 << kFull << 90 << 30.0;
    // A 1 x 1 picture is padded out to whole blocks and must still come back at 1 x 1.
    QTest::newRow("1x1 q90") << 1 << 1 << kFull << 90 << 30.0;
    QTest::newRow("9x7 q90") << 9 << 7 << kFull << 90 << 30.0;
    QTest::newRow("640x480 q90") << 640 << 480 << kFull << 90 << 30.0;
    QTest::newRow("740x120 q90 4:2:0") << 740 << 120 << kDefault << 90 << 30.0;
    QTest::newRow("37x19 q90 4:2:0") << 37 << 19 << kDefault << 90 << 30.0;
    QTest::newRow("20x10 q90 4:2:0") << 20 << 10 << kDefault << 90 << 30.0;
    QTest::newRow("1x1 q90 4:2:0") << 1 << 1 << kDefault << 90 << 30.0;
    QTest::newRow("33x17 q90 2x1") << 33 << 17 << QList<int>{2, 1, 1, 1, 1, 1} << 90 << 30.0;
    QTest::newRow("33x17 q90 1x2") << 33 << 17 << QList<int>{1, 2, 1, 1, 1, 1} << 90 << 30.0;
    // 4x4 luma needs two scans (see segmentOrder).
    QTest::newRow("70x50 q90 4x4 two scans") << 70 << 50 << QList<int>{4, 4, 1, 1, 1, 1} << 90 << 30.0;
    QTest::newRow("37x19 grey q90") << 37 << 19 << kGrey << 90 << 30.0;
    QTest::newRow("1x1 grey") << 1 << 1 << kGrey << 90 << 30.0;
    // Quality 100 is held to the higher bound of 40 dB.
    QTest::newRow("740x120 q100") << 740 << 120 << kFull << 100 << 40.0;
    QTest::newRow("740x120 q75") << 740 << 120 << kDefault << 75 << 27.0;
}

void TestJpegEncoder::decodesCloseToSource()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, sampling);
    QFETCH(int, quality);
    QFETCH(double, minPsnr);
    const QImage img = photoLike(width, height);
    clsQeJPEG jpeg;
    jpeg.setQuality(quality);
    jpeg.SetSamplingFrequencies(sampling[0], sampling[1], sampling[2], sampling[3], sampling[4], sampling[5]);
    QCOMPARE(jpeg.SampleHDC(img, width, height, 0, 0), 0);

    // The folder and the file are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    QCOMPARE(jpeg.SaveFile(path), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // SaveFile and SaveToByteArray must give the same bytes for the same sample.
    QCOMPARE(file, jpeg.SaveToByteArray());

    const Decoded d = decode(file);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.warnings, 0L);
    QCOMPARE(d.width, width);
    QCOMPARE(d.height, height);
    QCOMPARE(d.components, sampling == kGrey ? 1 : 3);
    const double p = psnr(img, d.image);
    QVERIFY2(p > minPsnr, qPrintable(QStringLiteral("PSNR %1 dB").arg(p)));
}

void TestJpegEncoder::coefficientsSurviveDecoding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("sampling");
    QTest::addColumn<int>("quality");
    // Noise gives every kind of symbol, long codes and 0xFF bytes; odd sizes give dummy blocks.
    QTest::newRow("noise 4:2:0 q75") << 37 << 19 << kDefault << 75;
    QTest::newRow("noise 20x10 4:2:0 q100") << 20 << 10 << kDefault << 100;
    QTest::newRow("noise 1x1 q100") << 33 << 9 << kFull << 100;
    QTest::newRow("noise 2x1 q50") << 41 << 23 << QList<int>{2, 1, 1, 1, 1, 1} << 50;
    QTest::newRow("noise 1x2 q40") << 23 << 41 << QList<int>{1, 2, 1, 1, 1, 1} << 40;
    QTest::newRow("noise 4x4 q90") << 70 << 50 << QList<int>{4, 4, 1, 1, 1, 1} << 90;
    // Cr at 1x2 beside Cb at 1x1: the chroma components may differ from each other, not only from
    // Y.
    QTest::newRow("noise 3x2/1x1/1x2 q60") << 50 << 30 << QList<int>{3, 2, 1, 1, 1, 2} << 60;
    // Quality 10 gives large steps and long zero runs.
    QTest::newRow("noise grey q10") << 30 << 30 << kGrey << 10;
}

void TestJpegEncoder::coefficientsSurviveDecoding()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, sampling);
    QFETCH(int, quality);
    clsQeJPEG jpeg;
    jpeg.setQuality(quality);
    jpeg.SetSamplingFrequencies(sampling[0], sampling[1], sampling[2], sampling[3], sampling[4], sampling[5]);
    QCOMPARE(jpeg.SampleHDC(noisePicture(width, height, 99), width, height), 0);
    const Decoded d = decode(jpeg.SaveToByteArray(), true);
    QVERIFY2(d.ok, qPrintable(d.error));
    QCOMPARE(d.warnings, 0L);
    QCOMPARE(d.blocksZigzag.size(), jpeg.ComponentCount());
    for (int c = 0; c < jpeg.ComponentCount(); ++c) {
        const auto &mine = jpeg.ComponentAt(c).coefficients;
        // Both sides hold real blocks only, in row order with 64 zigzag values each, so sizes and
        // positions line up. A mismatch is reported by component, block and position.
        QCOMPARE(qsizetype(mine.size()), d.blocksZigzag[c].size());
        for (size_t i = 0; i < mine.size(); ++i)
            if (mine[i] != d.blocksZigzag[c][qsizetype(i)])
                QFAIL(qPrintable(QStringLiteral("component %1 block %2 position %3: %4 decoded as %5")
                                     .arg(c).arg(i / 64).arg(i % 64).arg(mine[i]).arg(d.blocksZigzag[c][qsizetype(i)])));
    }
}

void TestJpegEncoder::huffmanTablesMatchLibjpeg_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QList<int>>("sampling");
    QTest::addColumn<int>("quality");
    QTest::newRow("photo 740x120 q90") << photoLike(740, 120) << kFull << 90;
    QTest::newRow("photo 37x19 4:2:0 q75") << photoLike(37, 19) << kDefault << 75;
    QTest::newRow("noise 45x29 4:2:0 q30") << noisePicture(45, 29, 3) << kDefault << 30;
    QTest::newRow("noise 64x64 q100") << noisePicture(64, 64, 4) << kFull << 100;
    QTest::newRow("noise grey 19x37 q60") << noisePicture(19, 37, 8) << kGrey << 60;
    // A plain picture gives almost only zero AC coefficients, so the tables hold very few symbols.
    QTest::newRow("plain 16x16") << uniform(16, 16, qRgb(10, 200, 30)) << kFull << 90;
}

void TestJpegEncoder::huffmanTablesMatchLibjpeg()
{
    // libjpeg builds its optimal tables by the same procedure, ties included: from the same
    // coefficients it must arrive at the same tables.
    QFETCH(QImage, picture);
    QFETCH(QList<int>, sampling);
    QFETCH(int, quality);
    const QByteArray mine = encode(picture, quality, sampling);
    QVERIFY(!mine.isEmpty());
    QMap<int, QByteArray> own;
    // Each DHT segment holds one table (checked in segmentOrder), so the whole payload is the
    // table, keyed by its class/number byte.
    for (const Segment &s : segments(mine))
        if (s.marker == 0xC4)
            own.insert(uchar(s.payload.at(0)), s.payload);
    QString error;
    const QMap<int, QByteArray> theirs = libjpegOptimalTables(mine, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both must have the same set of tables, then identical bytes: the counts per length and the
    // symbol order.
    QCOMPARE(theirs.keys(), own.keys());
    for (int key : own.keys())
        QCOMPARE(toBytes(own[key]), toBytes(theirs[key]));
}

void TestJpegEncoder::stuffedBytes()
{
    clsQeJPEG jpeg;
    jpeg.setQuality(100);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    // Noise at quality 100 gives large, varied coefficients, so 0xFF bytes turn up in the coded
    // data.
    QCOMPARE(jpeg.SampleHDC(noisePicture(64, 64, 5), 64, 64), 0);
    const QByteArray file = jpeg.SaveToByteArray();
    QByteArray scan;
    for (const Segment &s : segments(file))
        if (s.marker == 0xDA)
            scan = s.scanData;
    QVERIFY(scan.size() > 1000);
    int stuffed = 0;
    // Every 0xFF in the scan must be followed by a stuffed 0x00. The ++i below steps over that
    // zero so it is not examined as data.
    for (qsizetype i = 0; i < scan.size(); ++i)
        if (uchar(scan[i]) == 0xFF) {
            QVERIFY(i + 1 < scan.size());
            QCOMPARE(int(uchar(scan[i + 1])), 0);
            ++stuffed;
            ++i;
        }
    QVERIFY(stuffed > 0);
    // The file ends with EOI directly after the scan data.
    QVERIFY(file.endsWith("\xFF\xD9"));
}

void TestJpegEncoder::qualityChangeAfterSampling()
{
    // A file carries the tables its sample was quantised with, whatever Quality says later.
    const QImage img = photoLike(64, 48);
    clsQeJPEG jpeg;
    jpeg.setQuality(90);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QCOMPARE(jpeg.SampleHDC(img, 64, 48), 0);
    // Changing the quality after SampleHDC does not requantise the sample already taken.
    jpeg.setQuality(20);
    const QByteArray file = jpeg.SaveToByteArray();
    const qsizetype dqt = file.indexOf("\xFF\xDB");
    // dqt + 5 skips FF DB, the two length bytes and the table byte. 4, 3, 3, 3 starts the quality
    // 90 table, not the quality 20 one.
    QCOMPARE(toBytes(file.mid(dqt + 5, 4)), (Bytes{4, 3, 3, 3}));
    const Decoded d = decode(file);
    QVERIFY(d.ok);
    QVERIFY(psnr(img, d.image) > 30);
}

void TestJpegEncoder::transparentPartsComeOutWhite()
{
    // The left 8 x 8 is opaque blue; the right 8 x 8 stays fully transparent.
    QImage img(16, 8, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, qRgba(0, 0, 200, 255));
    const Decoded d = decode(encode(img, 100, kFull));
    QVERIFY(d.ok);
    // Pixels (3, 4) and (12, 4) lie in separate blocks with 1x1 sampling, so each reads its own
    // half unblended.
    const uchar *left = d.image.constScanLine(4) + 3 * 3;
    const uchar *right = d.image.constScanLine(4) + 3 * 12;
    QVERIFY(std::abs(left[0] - 0) <= 2 && std::abs(left[2] - 200) <= 2);
    // Transparent pixels come out white, not the black their zero RGB values would give.
    for (int k = 0; k < 3; ++k)
        QVERIFY(right[k] >= 253);
}

// ---- SaveFile ----

void TestJpegEncoder::saveFile()
{
    QTemporaryDir dir;
    clsQeJPEG jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    jpeg.setQuality(90);
    QCOMPARE(jpeg.SampleHDC(photoLike(37, 19), 37, 19), 0);

    // An empty file name returns 1.
    QCOMPARE(jpeg.SaveFile(QString()), 1);

    // Existing files are never touched, hidden and read-only ones included.
    for (const QString name : {QStringLiteral(".hidden.jpg"), QStringLiteral("readonly.jpg")}) {
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        if (name.startsWith(QLatin1String("readonly")))
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        // 2 means the name is taken; the file must keep its content "old".
        QCOMPARE(jpeg.SaveFile(path), 2);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }

    // The same sample may be saved more than once.
    const QString a = dir.filePath(QStringLiteral("a.jpg")), b = dir.filePath(QStringLiteral("b.jpg"));
    QCOMPARE(jpeg.SaveFile(a), 0);
    QCOMPARE(jpeg.SaveFile(b), 0);
    QFile fa(a), fb(b);
    QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    const QByteArray bytes = fa.readAll();
    // Two saves of the same sample give identical bytes, so saving leaves the sample intact.
    QCOMPARE(bytes, fb.readAll());
    QVERIFY(decode(bytes).ok);
    // a.jpg now exists, so a third save is refused with 2.
    QCOMPARE(jpeg.SaveFile(a), 2);
}

void TestJpegEncoder::saveFileErrors()
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("none/x.jpg"));
    const QString target = dir.filePath(QStringLiteral("x.jpg"));

    clsQeJPEG jpeg;
    // No sample yet: nothing to code, and no file.
    QVERIFY(raises([&] { jpeg.SaveFile(target); }, 9));
    // Error 9 comes before any file is created.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(raises([&] { jpeg.SaveToByteArray(); }, 9));

    QCOMPARE(jpeg.SampleHDC(photoLike(16, 16), 16, 16), 0);
    // A missing folder is not created: 76 with "Path not found".
    QVERIFY(raises([&] { jpeg.SaveFile(missingFolder); }, 76, QStringLiteral("Path not found")));
    // A folder as the target raises 75.
    QVERIFY(raises([&] { jpeg.SaveFile(dir.path()); }, 75));

    // A link as a folder of the path, where another member of the group of the folder holding it
    // may have moved it there (even the user's own): refused, and nothing is made where it leads.
    const QString shared = dir.filePath(QStringLiteral("shared")), own = dir.filePath(QStringLiteral("own"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")) && QDir(dir.path()).mkdir(QStringLiteral("own")));
    // shared/d is a symbolic link to own.
    QVERIFY(QFile::link(own, shared + QStringLiteral("/d")));
    // Besides the owner, the group gets read, write and search permission on shared.
    QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::WriteGroup | QFile::ExeGroup));
    QVERIFY(shareByGroup(shared));
    // Saving through the link raises 75. own must stay empty, so not even a temporary file was
    // left where the link leads.
    QVERIFY(raises([&] { jpeg.SaveFile(shared + QStringLiteral("/d/x.jpg")); }, 75));
    QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A file put at the name while the picture is written is never replaced.
    const QString late = dir.filePath(QStringLiteral("late.jpg"));
    // The hook runs at each step of the save. At Synced it creates late.jpg, so the name is taken
    // while the save is still in progress.
    QeSafeWrite::SetStepHook([&late](QeSafeWrite::Step s) {
        if (s != QeSafeWrite::Step::Synced)
            return;
        QFile f(late);
        // NewOnly fails when the file already exists, so the hook writes at most once.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.write("put there meanwhile");
    });
    const bool refused = raises([&] { jpeg.SaveFile(late); }, 58, QStringLiteral("File already exists"));
    // The hook is cleared before QVERIFY, which returns from the test on failure and would
    // otherwise leave it installed for later saves.
    QeSafeWrite::SetStepHook({});
    QVERIFY(refused);
    QFile lateFile(late);
    QVERIFY(lateFile.open(QIODevice::ReadOnly));
    QCOMPARE(lateFile.readAll(), QByteArray("put there meanwhile"));
    // Only these three entries may remain; no data of the refused save is left under another name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("late.jpg"), QStringLiteral("own"), QStringLiteral("shared")}));

    // A read-only folder.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    // Owner read and search only, with no write permission.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (!QFileInfo(locked).isWritable())   // root writes anywhere
        QVERIFY(raises([&] { jpeg.SaveFile(locked + QStringLiteral("/x.jpg")); }, 70));
    // Write permission is restored so that QTemporaryDir can remove the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // SOF0 holds two-byte sizes: a wider picture overflows and no file is written.
    QCOMPARE(jpeg.SampleHDC(photoLike(8, 8), 65536, 8, 0, 0), 0);
    // 65536 does not fit SOF0's 16-bit width, so error 6 is raised and no file is written.
    QVERIFY(raises([&] { jpeg.SaveFile(target); }, 6, QStringLiteral("Overflow")));
    QVERIFY(!QFileInfo::exists(target));
    // SampleHDC accepts a region larger than the 8 x 8 picture; failedSampleLeavesNoSample shows
    // the part outside comes out black.
    QCOMPARE(jpeg.SampleHDC(photoLike(8, 8), 65535, 8, 0, 0), 0);
    QCOMPARE(jpeg.SaveFile(target), 0);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // Height 0x0008, then width 0xFFFF = 65535.
    QCOMPARE(toBytes(file.mid(file.indexOf("\xFF\xC0"), 9)),
             (Bytes{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x08, 0xFF, 0xFF}));
}

void TestJpegEncoder::failedSampleLeavesNoSample()
{
    clsQeJPEG jpeg;
    QCOMPARE(jpeg.SampleHDC(photoLike(16, 16), 16, 16), 0);
    QVERIFY(!jpeg.SaveToByteArray().isEmpty());
    // A zero or negative width or height returns 1 and discards the previous sample.
    for (const QSize size : {QSize(0, 10), QSize(10, 0), QSize(-8, 8)}) {
        QCOMPARE(jpeg.SampleHDC(photoLike(16, 16), size.width(), size.height()), 1);
        // The requested width is still recorded even though the sample was refused.
        QCOMPARE(jpeg.ImageWidth(), size.width());
        QVERIFY(raises([&] { jpeg.SaveToByteArray(); }, 9));
    }
    // A new set-up discards a sample too.
    QCOMPARE(jpeg.SampleHDC(photoLike(16, 16), 16, 16), 0);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QVERIFY(raises([&] { jpeg.SaveToByteArray(); }, 9));
    // A region reaching past the picture: the part outside is black.
    QCOMPARE(jpeg.SampleHDC(uniform(8, 8, qRgb(255, 255, 255)), 16, 8, 0, 0), 0);
    // A 16 x 8 region over an 8 x 8 white picture.
    const Decoded d = decode(jpeg.SaveToByteArray());
    QVERIFY(d.ok);
    // Pixel 2 of row 4 lies inside the picture and stays white; pixel 13 lies outside and comes
    // out black.
    QVERIFY(d.image.constScanLine(4)[3 * 2] > 250);
    QVERIFY(d.image.constScanLine(4)[3 * 13] < 5);
}

// ---- the capture surface ----

void TestJpegEncoder::stretchAverages_data()
{
    QTest::addColumn<QList<int>>("source");   // one row of grey values
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected");
    // Two into one each: (0 + 100) / 2 = 50 and (200 + 50) / 2 = 125.
    QTest::newRow("halve") << QList<int>{0, 100, 200, 50} << 2 << QList<int>{50, 125};
    // Three into two: each takes one whole pixel and half of the middle one.
    QTest::newRow("three into two") << QList<int>{0, 90, 180} << 2 << QList<int>{30, 150};
    // At the same size each pixel is copied unchanged.
    QTest::newRow("same size") << QList<int>{7, 8, 9} << 3 << QList<int>{7, 8, 9};
    // The mean of all five values: 150 / 5 = 30.
    QTest::newRow("into one") << QList<int>{10, 20, 30, 40, 50} << 1 << QList<int>{30};
}

void TestJpegEncoder::stretchAverages()
{
    QFETCH(QList<int>, source);
    QFETCH(int, width);
    QFETCH(QList<int>, expected);
    // Two identical rows, so halving to one row leaves the values unchanged. Green 0 and blue 255
    // show that only red varies.
    QImage img(int(source.size()), 2, QImage::Format_RGB888);
    for (int x = 0; x < source.size(); ++x) {
        img.setPixel(x, 0, qRgb(source[x], 0, 255));
        img.setPixel(x, 1, qRgb(source[x], 0, 255));
    }
    QeCaptureSurface surface;
    QVERIFY(surface.Create(8, 8));
    // The target starts at (1, 2), as the reads below assume. Three into two: the first target
    // pixel covers source 0 to 1.5, (0 + 0.5 x 90) / 1.5 = 30. The second covers 1.5 to 3, (0.5 x
    // 90 + 180) / 1.5 = 150.
    surface.Stretch(img, 1, 2, width, 1, 0, 0, int(source.size()), 2);
    for (int x = 0; x < width; ++x) {
        const uint8_t *p = surface.Pixel(1 + x, 2);
        // Pixel returns the bytes in blue, green, red order, as the checks on p[2] and p[0] show.
        QCOMPARE(int(p[2]), expected[x]);   // red
        QCOMPARE(int(p[1]), 0);
        QCOMPARE(int(p[0]), 255);           // blue
    }
    // A new surface reads 0 where nothing has been drawn.
    QCOMPARE(int(surface.Pixel(0, 2)[0]), 0);   // outside the target: untouched
    QCOMPARE(int(surface.Pixel(1, 3)[0]), 0);
    // Create refuses a zero or negative size.
    QVERIFY(!surface.Create(0, 5));
    QVERIFY(!surface.Create(5, -1));
}

// QTEST_MAIN supplies main, creates the application object and runs every slot. The .moc include
// is needed because Q_OBJECT appears in this .cpp.
QTEST_MAIN(TestJpegEncoder)
#include "tst_jpegencoder.moc"
