// Entropy coding: Huffman tables built for each picture from its own symbol statistics, the
// block coder and the scans.
#include "masters/clsQeJPEG.h"
#include "masters/clsQeJPEG_p.h"

#include <algorithm>

namespace {

// Error 1 is what ExpandHuffman and PutCode throw for a table that cannot code its symbols.
clsQeJPEG::RuntimeError badTable() { return {1, QStringLiteral("Bad Huffman Table")}; }
// Error 9 is what CheckSample throws when the encoder has no sample, or has one whose size does
// not match the current frame.
clsQeJPEG::RuntimeError outOfRange() { return {9, QStringLiteral("Subscript out of range")}; }

// Rounds up for a non-negative a and a positive b; for example ceilDiv(100, 8) is 13.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Adds the AC symbols of one block to the statistics.
void countBlockAC(const int16_t *block, std::array<int64_t, 257> &freq)
{
    // The statistics must list exactly the symbols EncodeBlock will emit, or PutCode meets a
    // symbol with no code. For example, 20 zeros followed by a 3 give one ZRL (0xF0), then run 4
    // with category 2, which is symbol 0x42. Trailing zeros give one EOB (0x00), and a block whose
    // last coefficient is non-zero gives none.
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int v = block[k];
        if (v == 0) {
            ++run;
            continue;
        }
        while (run > 15) {
            ++freq[0xF0];
            run -= 16;
        }
        ++freq[size_t(run * 16 + clsQeJPEG::Category(v))];
        run = 0;
    }
    if (run > 0)
        ++freq[0x00];
}

} // namespace

int clsQeJPEG::Category(int value)
{
    // The magnitude is taken in unsigned arithmetic so that the most negative int does not
    // overflow. For example, -5 gives 5, which is 101 in binary and so category 3.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// ---- table construction ----

void clsQeJPEG::OptimizeHuffman(HuffmanTable &table, std::array<int64_t, 257> &freq)
{
    // The reserved symbol keeps every real symbol away from the all-ones code.
    freq[256] = 1;
    // next chains together the symbols merged into one subtree; codeSize counts how many merges
    // each symbol has been through, which is its code length.
    std::array<int, 257> codeSize{};
    std::array<int, 257> next;
    next.fill(-1);

    // Each pass merges the two least frequent live symbols until only one is left. The reserved
    // symbol always has frequency 1, so the loop has at least one entry. With no real symbols it
    // ends at once, and ExpandHuffman then rejects the empty table.
    for (;;) {
        // The smallest and the next smallest non-zero frequency; a later symbol wins ties.
        int c1 = -1, c2 = -1;
        int64_t v1 = 0, v2 = 0;
        for (int i = 0; i <= 256; ++i) {
            const int64_t f = freq[size_t(i)];
            if (f == 0)
                continue;
            if (c1 < 0 || f <= v1) {
                c2 = c1;
                v2 = v1;
                c1 = i;
                v1 = f;
            } else if (c2 < 0 || f <= v2) {
                c2 = i;
                v2 = f;
            }
        }
        if (c2 < 0)
            break;
        // c2's frequency moves to c1 and c2 drops out of later searches; its chain is appended to
        // c1's chain below.
        freq[size_t(c1)] += freq[size_t(c2)];
        freq[size_t(c2)] = 0;
        // Every symbol in both chains gets one bit deeper. The walk leaves c1 at the tail of its
        // chain, which is where c2's chain is linked on.
        ++codeSize[size_t(c1)];
        while (next[size_t(c1)] >= 0) {
            c1 = next[size_t(c1)];
            ++codeSize[size_t(c1)];
        }
        next[size_t(c1)] = c2;
        ++codeSize[size_t(c2)];
        while (next[size_t(c2)] >= 0) {
            c2 = next[size_t(c2)];
            ++codeSize[size_t(c2)];
        }
    }

    // count[l] is the number of codes of length l. A degenerate chain of 257 symbols can reach
    // length 256, hence the size.
    std::array<int, 258> count{};
    int largest = 0;
    for (int i = 0; i <= 256; ++i) {
        if (codeSize[size_t(i)]) {
            ++count[size_t(codeSize[size_t(i)])];
            largest = std::max(largest, codeSize[size_t(i)]);
        }
    }
    // No code longer than 16 bits: a pair of the longest codes gives way to one code a bit
    // shorter and a shorter code is split into two.
    for (int i = largest; i > 16; --i) {
        // The Kraft sum is kept. For example, with count[17]=2, count[15]=0 and count[14]=1, j is
        // 14: the two 17-bit codes become one 16-bit code, and the 14-bit code becomes two 15-bit
        // codes.
        while (count[size_t(i)] > 0) {
            int j = i - 2;
            while (j > 0 && count[size_t(j)] == 0)
                --j;
            count[size_t(i)] -= 2;
            count[size_t(i - 1)] += 1;
            count[size_t(j + 1)] += 2;
            count[size_t(j)] -= 1;
        }
    }
    // Drop the reserved symbol's code, one of the longest.
    if (largest > 16)
        --count[16];
    else if (largest > 0)
        --count[size_t(largest)];

    // Only lengths 1..16 go into BITS; count[0] is never used.
    for (size_t l = 0; l < 16; ++l)
        table.bits[l] = uint8_t(count[l + 1]);
    // The symbols are ordered by their unlimited code size and ascending within each size. The
    // limiting keeps that order, so the canonical codes follow it. The reserved symbol 256 is
    // never listed.
    table.huffval.clear();
    for (int size = 1; size <= largest; ++size)
        for (int s = 0; s < 256; ++s)
            if (codeSize[size_t(s)] == size)
                table.huffval.push_back(uint8_t(s));
    // freq is left all zero so the caller can reuse the same array for the next table.
    freq.fill(0);
}

// Canonical codes: consecutive values within a length, then a shift left to move to the next
// length.
void clsQeJPEG::ExpandHuffman(HuffmanTable &table, int largestSymbol)
{
    table.code.fill(-1);
    table.topBit.fill(0);
    std::array<bool, 256> seen{};
    size_t k = 0;
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = table.bits[size_t(length - 1)];
        // BITS claims more symbols than HUFFVAL holds, or more than 256 symbols in total.
        if (k + size_t(n) > 256 || k + size_t(n) > table.huffval.size())
            throw badTable();
        for (int i = 0; i < n; ++i) {
            const int symbol = table.huffval[k++];
            // This rejects a symbol outside the table's alphabet or one that is listed twice.
            if (symbol > largestSymbol || seen[size_t(symbol)])
                throw badTable();
            seen[size_t(symbol)] = true;
            table.code[size_t(symbol)] = int32_t(code);
            // With this representation, codeLength can recover the size and 0 means no code.
            table.topBit[size_t(symbol)] = int32_t(1) << (length - 1);
            ++code;
        }
        // More codes than a length can hold. For example, bits[0]=3 leaves code at 3, which is not
        // below 2.
        if (code >= (uint32_t(1) << length))
            throw badTable();
        code <<= 1;
    }
    // An empty table would leave every symbol without a code.
    if (k == 0)
        throw badTable();
}

// ---- scans and statistics ----

std::vector<clsQeJPEG::Group> clsQeJPEG::GroupScans(const Plan &plan, int first, int last) const
{
    // At most three components and ten blocks per MCU in an interleaved scan.
    std::vector<Group> groups;
    // Plan positions are taken in order. A group closes at three members or at the last position.
    // An entry that would push the MCU past 10 blocks starts a new group, and an entry over 10
    // blocks on its own becomes a non-interleaved scan. The default 2x2, 1x1, 1x1 gives 4+1+1=6
    // blocks, so there is one scan of three components. A 4x4 Y (16 blocks) is coded alone,
    // followed by one scan holding Cb and Cr.
    Group current;
    int sum = 0;
    for (int p = first; p <= last; ++p) {
        const Component &c = m_components.at(size_t(plan.at(size_t(p)).component));
        const int blocks = c.H * c.V;
        if (sum + blocks <= 10) {
            current.push_back(p);
            sum += blocks;
            if (current.size() == 3 || p == last) {
                groups.push_back(current);
                current.clear();
                sum = 0;
            }
        } else if (current.empty()) {
            groups.push_back({p});
        } else {
            groups.push_back(current);
            current = {p};
            sum = blocks;
        }
    }
    // This covers an entry that started a new group through the else branch at the last position.
    if (!current.empty())
        groups.push_back(current);
    return groups;
}

// The component's plane width is ceil(width*H/Hmax), and the result is that width in 8-pixel
// blocks. For example, width 100 with H=1 and Hmax=2 gives a plane 50 wide, which is 7 blocks.
size_t clsQeJPEG::BlockColumns(int component) const
{
    const Component &c = m_components.at(size_t(component));
    return size_t(ceilDiv(ceilDiv(int64_t(m_width) * c.H, m_hmax), 8));
}

size_t clsQeJPEG::BlockRows(int component) const
{
    const Component &c = m_components.at(size_t(component));
    return size_t(ceilDiv(ceilDiv(int64_t(m_height) * c.V, m_vmax), 8));
}

// This guards all direct indexing into coefficients in the counters and the scan writers.
void clsQeJPEG::CheckSample(int component) const
{
    if (component < 0 || size_t(component) >= m_components.size() || m_width <= 0 || m_height <= 0)
        throw outOfRange();
    const auto &coefficients = m_components[size_t(component)].coefficients;
    if (coefficients.empty() || coefficients.size() != BlockColumns(component) * BlockRows(component) * 64)
        throw outOfRange();
}

// Visits the blocks of one component in the order an interleaved scan codes them: MCUs in
// raster order, in each MCU the component's V rows of H blocks. Blocks past the component's
// plane (only in the last MCU column and row) are dummies, visited as nullptr.
template <class Visit>
void clsQeJPEG::WalkInterleaved(int component, Visit visit) const
{
    // The MCU grid comes from the full frame, so a component's blocks can run past its plane. For
    // example, at width 100 and Hmax 2 there are 7 MCU columns: Y then addresses 14 block columns,
    // but bw is 13.
    const Component &c = m_components[size_t(component)];
    const size_t mcuCols = size_t(ceilDiv(m_width, 8 * int64_t(m_hmax)));
    const size_t mcuRows = size_t(ceilDiv(m_height, 8 * int64_t(m_vmax)));
    const size_t bw = BlockColumns(component), bh = BlockRows(component);
    for (size_t mr = 0; mr < mcuRows; ++mr)
        for (size_t mc = 0; mc < mcuCols; ++mc)
            for (size_t r = 0; r < size_t(c.V); ++r)
                for (size_t col = 0; col < size_t(c.H); ++col) {
                    const size_t row = mr * size_t(c.V) + r, column = mc * size_t(c.H) + col;
                    visit(row < bh && column < bw ? c.coefficients.data() + (row * bw + column) * 64
                                                  : nullptr);
                }
}

// This is the non-interleaved order: raster order over the plane with one predictor starting at 0,
// matching WriteScan.
void clsQeJPEG::CountDCSymbols(int component, std::array<int64_t, 257> &freq) const
{
    const auto &coefficients = m_components[size_t(component)].coefficients;
    int predictor = 0;
    for (size_t b = 0; b < coefficients.size(); b += 64) {
        ++freq[size_t(Category(coefficients[b] - predictor))];
        predictor = coefficients[b];
    }
}

// A dummy block is coded as DC difference 0 (category 0) and leaves the predictor unchanged, as
// WriteInterleavedScan does.
void clsQeJPEG::CountDCSymbolsInterleaved(int component, std::array<int64_t, 257> &freq) const
{
    int predictor = 0;
    WalkInterleaved(component, [&](const int16_t *block) {
        if (!block) {
            ++freq[0];
            return;
        }
        ++freq[size_t(Category(block[0] - predictor))];
        predictor = block[0];
    });
}

// A dummy block has no AC values, so it is only an EOB.
void clsQeJPEG::CountACSymbols(int component, bool interleaved, std::array<int64_t, 257> &freq) const
{
    if (interleaved) {
        WalkInterleaved(component, [&](const int16_t *block) {
            if (block)
                countBlockAC(block, freq);
            else
                ++freq[0x00];
        });
        return;
    }
    const auto &coefficients = m_components[size_t(component)].coefficients;
    for (size_t b = 0; b < coefficients.size(); b += 64)
        countBlockAC(coefficients.data() + b, freq);
}

int64_t clsQeJPEG::OptimizeTables(const Plan &plan, int first, int last)
{
    // The grouping is the same one WriteScans uses, so each component is counted in the order and
    // with the dummies it will be coded with.
    const std::vector<Group> groups = GroupScans(plan, first, last);
    std::vector<bool> interleaved(plan.size(), false);
    for (const Group &g : groups)
        if (g.size() > 1)
            for (int p : g)
                interleaved[size_t(p)] = true;
    // Only the table slots in use are built; at() rejects a selector outside 0..3.
    std::array<bool, 4> dcMarked{}, acMarked{};
    for (int p = first; p <= last; ++p) {
        CheckSample(plan[size_t(p)].component);
        dcMarked.at(size_t(plan[size_t(p)].dcSelector)) = true;
        acMarked.at(size_t(plan[size_t(p)].acSelector)) = true;
    }

    std::array<int64_t, 257> freq{};
    int64_t totalBits = 0;
    // Entries sharing a slot pool their statistics; with the default plan, Cb and Cr build slot 1
    // together.
    for (int k = 0; k < 4; ++k) {
        if (dcMarked[size_t(k)]) {
            for (int p = first; p <= last; ++p) {
                const ScanEntry &e = plan[size_t(p)];
                if (e.dcSelector != k)
                    continue;
                if (interleaved[size_t(p)])
                    CountDCSymbolsInterleaved(e.component, freq);
                else
                    CountDCSymbols(e.component, freq);
            }
            // A copy is kept because OptimizeHuffman consumes freq.
            const std::array<int64_t, 257> counts = freq;
            OptimizeHuffman(m_dcTables[size_t(k)], freq);
            ExpandHuffman(m_dcTables[size_t(k)], 11);
            // A DC symbol s is followed by s extra bits.
            for (int s = 0; s < 256; ++s)
                if (counts[size_t(s)])
                    totalBits += counts[size_t(s)] * (m_dcTables[size_t(k)].codeLength(s) + s);
        }
        if (acMarked[size_t(k)]) {
            for (int p = first; p <= last; ++p) {
                const ScanEntry &e = plan[size_t(p)];
                if (e.acSelector == k)
                    CountACSymbols(e.component, interleaved[size_t(p)], freq);
            }
            const std::array<int64_t, 257> counts = freq;
            OptimizeHuffman(m_acTables[size_t(k)], freq);
            ExpandHuffman(m_acTables[size_t(k)], 255);
            for (int s = 0; s < 256; ++s)
                if (counts[size_t(s)])
                    totalBits += counts[size_t(s)] * (m_acTables[size_t(k)].codeLength(s) + (s & 15));
        }
    }
    // The estimate rounds up to whole bytes. It covers the entropy-coded data only, without
    // segments or padding.
    return (totalBits + 7) / 8;
}

void clsQeJPEG::PutCode(Output &out, const HuffmanTable &table, int symbol)
{
    const int length = table.codeLength(symbol);
    if (length == 0)   // the tables are built from the same symbols, so this cannot happen
        throw badTable();
    out.PutBits(length, uint32_t(table.code[size_t(symbol)]));
}

// The predictor is passed by reference so that it carries from block to block of the same
// component across calls.
void clsQeJPEG::EncodeBlock(Output &out, const int16_t *block, int &predictor, int dcSel, int acSel)
{
    const HuffmanTable &dc = m_dcTables[size_t(dcSel)];
    const HuffmanTable &ac = m_acTables[size_t(acSel)];
    int diff = block[0] - predictor;
    predictor = block[0];
    int size = Category(diff);
    // For example, a difference of -3 has category 2; -4 has low two bits 00, which are 3's bits
    // 11 complemented.
    if (diff < 0)
        --diff;   // the low bits are then the ones'-complement form
    PutCode(out, dc, size);
    out.PutBits(size, uint32_t(diff));

    int run = 0;
    for (int k = 1; k < 64; ++k) {
        int v = block[k];
        if (v == 0) {
            ++run;
            continue;
        }
        // Each ZRL stands for 16 zeros; the remainder of the run goes into the next symbol.
        while (run >= 16) {
            PutCode(out, ac, 0xF0);
            run -= 16;
        }
        size = Category(v);
        if (v < 0)
            --v;
        PutCode(out, ac, run * 16 + size);
        out.PutBits(size, uint32_t(v));
        run = 0;
    }
    // A block whose coefficient 63 is non-zero ends without an EOB.
    if (run > 0)
        PutCode(out, ac, 0x00);
}

void clsQeJPEG::WriteScans(Output &out, const Plan &plan, int first, int last)
{
    // The grouping must match OptimizeTables, which built the tables from the same groups.
    for (const Group &g : GroupScans(plan, first, last)) {
        if (g.size() == 1)
            WriteScan(out, plan[size_t(g[0])]);
        else
            WriteInterleavedScan(out, plan, g);
    }
}

// The header holds one component, spectral selection 0..63 and no successive approximation, as a
// baseline scan requires.
void clsQeJPEG::WriteScan(Output &out, const ScanEntry &entry)
{
    CheckSample(entry.component);
    const Component &c = m_components[size_t(entry.component)];
    out.Marker(0xDA);
    out.Word(8);
    out.Byte(1);
    out.Byte(c.identifier);
    out.Byte(entry.dcSelector * 16 + entry.acSelector);
    out.Byte(0x00);
    out.Byte(0x3F);
    out.Byte(0x00);

    // Resetting the bit writer before the first code keeps bits from an earlier scan out of this
    // one.
    out.ResetBitWriter();
    int predictor = 0;
    for (size_t b = 0; b < c.coefficients.size(); b += 64)
        EncodeBlock(out, c.coefficients.data() + b, predictor, entry.dcSelector, entry.acSelector);
    out.FlushBitWriter();
}

void clsQeJPEG::WriteInterleavedScan(Output &out, const Plan &plan, const Group &group)
{
    out.Marker(0xDA);
    // The length is 6 plus 2 per component; three components give 12.
    out.Word(6 + 2 * int(group.size()));
    out.Byte(int(group.size()));
    for (int p : group) {
        const ScanEntry &e = plan[size_t(p)];
        CheckSample(e.component);
        out.Byte(m_components[size_t(e.component)].identifier);
        out.Byte(e.dcSelector * 16 + e.acSelector);
    }
    out.Byte(0x00);
    out.Byte(0x3F);
    out.Byte(0x00);

    out.ResetBitWriter();
    // Each member of the group keeps its own DC predictor, starting at 0.
    std::vector<int> predictor(group.size(), 0);
    const size_t mcuCols = size_t(ceilDiv(m_width, 8 * int64_t(m_hmax)));
    const size_t mcuRows = size_t(ceilDiv(m_height, 8 * int64_t(m_vmax)));
    for (size_t mr = 0; mr < mcuRows; ++mr) {
        for (size_t mc = 0; mc < mcuCols; ++mc) {
            // Within an MCU, the components follow group order, each contributing V rows of H
            // blocks; this is the order WalkInterleaved counted them in.
            for (size_t g = 0; g < group.size(); ++g) {
                const ScanEntry &e = plan[size_t(group[g])];
                const Component &c = m_components[size_t(e.component)];
                const size_t bw = BlockColumns(e.component), bh = BlockRows(e.component);
                for (size_t r = 0; r < size_t(c.V); ++r) {
                    for (size_t col = 0; col < size_t(c.H); ++col) {
                        const size_t row = mr * size_t(c.V) + r, column = mc * size_t(c.H) + col;
                        if (row < bh && column < bw) {
                            EncodeBlock(out, c.coefficients.data() + (row * bw + column) * 64,
                                        predictor[g], e.dcSelector, e.acSelector);
                        } else {
                            // A dummy block: the DC of the block before it and no AC values.
                            PutCode(out, m_dcTables[size_t(e.dcSelector)], 0);
                            // These are the same two symbols CountDCSymbolsInterleaved and
                            // CountACSymbols counted for a dummy block.
                            PutCode(out, m_acTables[size_t(e.acSelector)], 0x00);
                        }
                    }
                }
            }
        }
    }
    // Flushing completes the last byte before the next marker is written.
    out.FlushBitWriter();
}
