#pragma once
// The program's own baseline JPEG encoder: a picture region is sampled into quantised DCT
// coefficients (SampleHDC), then coded with Huffman tables built for that picture alone and laid
// out as a JFIF file (SaveFile, or SaveToByteArray for the same bytes in memory).
//
// Use: create; optionally set Quality and call SetSamplingFrequencies; call SampleHDC; optionally
// set Comment; call SaveFile as often as wanted. A new encoder codes Y, Cb and Cr with 2x2, 1x1,
// 1x1 sampling at quality 75. Errors are thrown as clsQeJPEG::RuntimeError with the number and
// description callers report.

#include "platform/QeError.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

class QeCaptureSurface;

class clsQeJPEG {
public:
    // A run-time error: its number and description, as a trap shows them. Numbers used here:
    // 1 (the encoder's own checks), 6 "Overflow", 9 "Subscript out of range", and the file
    // errors 57 "Device I/O error", 58 "File already exists", 61 "Disk full", 70 "Permission
    // denied", 75 "Path/File access error" and 76 "Path not found".
    class RuntimeError : public QeError {
    public:
        using QeError::QeError;
    };

    // One colour component of the frame.
    struct Component {
        int identifier = 0;          // 1, 2, 3
        int H = 1;                   // horizontal sampling factor, 1..4
        int V = 1;                   // vertical sampling factor, 1..4
        int tableSelector = 0;       // quantisation and Huffman tables: 0 for Y, 1 for Cb and Cr
        // 64 quantised values per 8x8 block in zigzag order, blocks in raster order of the
        // component's plane padded to multiples of 8.
        std::vector<int16_t> coefficients;
    };

    // A Huffman table: BITS and HUFFVAL as stored in a DHT segment, and per symbol its code
    // (-1 when it has none) and its code size held as the value of the code's top bit
    // (2 to the power size - 1; 0 when it has none).
    struct HuffmanTable {
        std::array<uint8_t, 16> bits{};
        std::vector<uint8_t> huffval;
        std::array<int32_t, 256> code{};
        std::array<int32_t, 256> topBit{};
        int codeLength(int symbol) const;   // 0 when the symbol has no code
    };

    clsQeJPEG();
    ~clsQeJPEG();
    clsQeJPEG(const clsQeJPEG &) = delete;
    clsQeJPEG &operator=(const clsQeJPEG &) = delete;

    // 1..100. Setting a value outside is ignored.
    int Quality() const { return m_quality; }
    void setQuality(int quality);

    // Y, Cb, Cr sampling factors, each 1..4; H2, V2, H3 and V3 all 0 make a grey (one
    // component) image. Throws error 1 "Invalid Sampling Value" and keeps the previous set-up
    // otherwise. Discards any sample.
    void SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3);

    // Samples the lWidth x lHeight region whose top-left corner is (lSrcLeft, lSrcTop) of the
    // picture. Returns 0 when sampled, 1 when the capture bitmap cannot be made (a side not
    // positive, or too large); the encoder then holds no sample. Parts of the region outside
    // the picture come out black.
    int SampleHDC(const QImage &picture, int lWidth, int lHeight, int lSrcLeft = 0, int lSrcTop = 0);

    // Written as a comment segment. Longer than 65533 characters: error 1 "Illegal Comment Length".
    QString Comment() const { return m_comment; }
    void setComment(const QString &comment);

    // Writes the sample as a new JPEG file: 0 written, 1 empty name, 2 a file of that name
    // exists (left untouched). File-system failures are thrown as run-time errors and leave no
    // file behind; with no sample, error 9.
    int SaveFile(const QString &FileName);
    // The bytes SaveFile would write.
    QByteArray SaveToByteArray();

    // ---- what the encoder holds, for its callers and checks ----
    int SamplePrecision() const { return m_precision; }
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    int ComponentCount() const { return int(m_components.size()); }
    const Component &ComponentAt(int index) const { return m_components.at(size_t(index)); }
    int Hmax() const { return m_hmax; }
    int Vmax() const { return m_vmax; }
    // Quantisation table of slot 0 (luminance) or 1 (chrominance), zigzag order, as the
    // current Quality makes it.
    const std::array<uint16_t, 64> &QuantTable(int slot) const { return m_quant.at(size_t(slot)); }
    // The Huffman tables the last SaveFile built (slots 0 and 1).
    const HuffmanTable &DCTable(int slot) const { return m_dcTables.at(size_t(slot)); }
    const HuffmanTable &ACTable(int slot) const { return m_acTables.at(size_t(slot)); }

    // Zigzag index (0..63) of vertical frequency v and horizontal frequency u.
    static int ZigzagIndex(int v, int u);
    // The magnitude category of a value: 0 for 0, else the bit count of its absolute value.
    static int Category(int value);
    // Optimal code lengths (limited to 16 bits) from symbol frequencies: fills BITS and
    // HUFFVAL. freq holds symbols 0..255 and the reserved 256, and ends all zero.
    static void OptimizeHuffman(HuffmanTable &table, std::array<int64_t, 257> &freq);
    // Codes and code sizes from BITS and HUFFVAL; error 1 "Bad Huffman Table" for a malformed
    // table (largestSymbol 11 for DC tables, 255 for AC tables).
    static void ExpandHuffman(HuffmanTable &table, int largestSymbol);
    // Size of the output buffer for an estimate of the coded data in bytes and a comment.
    static int64_t OutputBufferSize(int64_t estimate, int commentLength);
    // The encoder's banner, written as a comment segment into every file.
    static QString Banner();

private:
    struct ScanEntry {
        int component;
        int dcSelector;
        int acSelector;
    };
    using Plan = std::vector<ScanEntry>;
    using Group = std::vector<int>;   // plan positions coded in one scan
    class Output;

    // sampling
    void BuildQuantTables();
    void ScaleQuantTable(int slot);
    void ForwardDCT();
    void QuantizeBlock(int slot, std::vector<int16_t> &out);
    void ReadPlane(const QeCaptureSurface &surface, int component, int pw, int ph);

    // entropy coding
    std::vector<Group> GroupScans(const Plan &plan, int first, int last) const;
    int64_t OptimizeTables(const Plan &plan, int first, int last);
    void WriteScans(Output &out, const Plan &plan, int first, int last);
    void WriteScan(Output &out, const ScanEntry &entry);
    void WriteInterleavedScan(Output &out, const Plan &plan, const Group &group);
    static void PutCode(Output &out, const HuffmanTable &table, int symbol);
    void EncodeBlock(Output &out, const int16_t *block, int &predictor, int dcSel, int acSel);
    void CountDCSymbols(int component, std::array<int64_t, 257> &freq) const;
    void CountDCSymbolsInterleaved(int component, std::array<int64_t, 257> &freq) const;
    void CountACSymbols(int component, bool interleaved, std::array<int64_t, 257> &freq) const;
    template <class Visit> void WalkInterleaved(int component, Visit visit) const;
    void CheckSample(int component) const;
    size_t BlockColumns(int component) const;
    size_t BlockRows(int component) const;

    // file layout
    QByteArray BuildFile();
    void WriteAPP0(Output &out);
    void WriteCOM(Output &out, const QString &text);
    void WriteDQT(Output &out, qsizetype segmentStart, int table);
    void WriteSOF(Output &out, int code);
    void WriteDHT(Output &out, qsizetype segmentStart, int table, bool isAC);

    int m_quality = 75;
    QString m_comment;
    int m_precision = 8;
    int m_width = 0;
    int m_height = 0;
    int m_hmax = 1;
    int m_vmax = 1;
    std::vector<Component> m_components;

    std::array<std::array<uint16_t, 64>, 4> m_quant{};     // zigzag order
    std::array<std::array<float, 64>, 4> m_divisors{};     // zigzag order
    // The tables the current sample was quantised with: the file carries these.
    std::array<std::array<uint16_t, 64>, 2> m_sampledQuant{};
    std::array<float, 64> m_workspace{};                   // sample (y, x) at 8y + x

    std::array<HuffmanTable, 4> m_dcTables;
    std::array<HuffmanTable, 4> m_acTables;
};
