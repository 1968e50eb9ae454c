// Bounds-checked little-endian reads over a record's parameters. A read past the
// end yields zero and marks the reader failed, so a handler checks ok() once.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace photos {

// Holds only a view, so the bytes it reads must outlive it. Once any read fails, ok() stays false
// even if later reads succeed.
class WmfBytes
{
public:
    explicit WmfBytes(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    bool has(qsizetype offset, qsizetype length) const
    {
        // The check is written as length <= size - offset rather than offset + length <= size so
        // that large values cannot overflow; an empty read at the very end passes.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    bool ok() const { return m_ok; }

    quint8 u8(qsizetype offset)
    {
        if (!has(offset, 1))
            return fail();
        return static_cast<quint8>(m_bytes[offset]);
    }
    quint16 u16(qsizetype offset)
    {
        if (!has(offset, 2))
            return fail();
        // For example, the bytes 0x34 0x12 give 0x1234.
        return static_cast<quint16>(byteAt(offset) | (byteAt(offset + 1) << 8));
    }
    qint16 s16(qsizetype offset) { return static_cast<qint16>(u16(offset)); }
    quint32 u32(qsizetype offset)
    {
        if (!has(offset, 4))
            return fail();
        // The top byte is widened to quint32 before the 24-bit shift so that a byte of 0x80 or
        // more does not reach the sign bit of an int.
        return byteAt(offset) | (byteAt(offset + 1) << 8) | (byteAt(offset + 2) << 16)
            | (static_cast<quint32>(byteAt(offset + 3)) << 24);
    }
    qint32 s32(qsizetype offset) { return static_cast<qint32>(u32(offset)); }
    QByteArrayView view(qsizetype offset, qsizetype length)
    {
        if (!has(offset, length)) {
            fail();
            return {};
        }
        return m_bytes.sliced(offset, length);
    }
    QByteArrayView rest(qsizetype offset)
    {
        // With length zero an offset equal to the size passes, giving an empty view without
        // failing.
        if (!has(offset, 0)) {
            fail();
            return {};
        }
        return m_bytes.sliced(offset);
    }

private:
    quint32 byteAt(qsizetype offset) const { return static_cast<quint8>(m_bytes[offset]); }
    quint8 fail()
    {
        m_ok = false;
        return 0;
    }

    QByteArrayView m_bytes;
    bool m_ok = true;
};

} // namespace photos
