#pragma once
// The encoder's output buffer and bit writer, shared by its coding and file-layout stages.

#include "masters/clsQeJPEG.h"

class clsQeJPEG::Output {
public:
    // capacity: the size the estimate asks for; the buffer grows past it only when the coded
    // data turn out larger.
    explicit Output(int64_t capacity)
    {
        if (capacity > 0)
            m_bytes.reserve(qsizetype(capacity));
    }

    qsizetype Position() const { return m_bytes.size(); }
    qsizetype Capacity() const { return m_bytes.capacity(); }
    void Byte(int value) { m_bytes.append(char(uint8_t(value))); }
    void Word(int value)
    {
        Byte(value >> 8);
        Byte(value);
    }
    void PatchWord(qsizetype at, int value)
    {
        m_bytes[at] = char(uint8_t(value >> 8));
        m_bytes[at + 1] = char(uint8_t(value));
    }
    void Marker(int code)
    {
        Byte(0xFF);
        Byte(code);
    }

    // ---- bit writer: codes and extra bits most significant bit first; every 0xFF byte of
    // coded data is followed by a 0x00 byte ----
    void ResetBitWriter()
    {
        m_acc = 0;
        m_count = 0;
    }
    // Appends the low `size` bits of value (size 0..24).
    void PutBits(int size, uint32_t value)
    {
        if (size <= 0)
            return;
        m_acc = (m_acc << size) | (value & ((uint32_t(1) << size) - 1));
        m_count += size;
        while (m_count >= 8) {
            m_count -= 8;
            const int byte = int((m_acc >> m_count) & 0xFF);
            Byte(byte);
            if (byte == 0xFF)
                Byte(0x00);
        }
        m_acc &= (uint64_t(1) << m_count) - 1;
    }
    // Completes a partly filled last byte with 1-bits.
    void FlushBitWriter()
    {
        if (m_count > 0)
            PutBits(8 - m_count, 0xFF);
    }

    QByteArray Take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
    uint64_t m_acc = 0;
    int m_count = 0;
};
