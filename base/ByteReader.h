// Bounds-checked field reads at byte offsets. The free functions give nothing for a field
// that would run past the end; ByteReader reads zero there and marks itself failed, so that
// a caller reading many fields checks ok() once.
#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <optional>

namespace base {

// Comparing size - offset with the width, once offset <= size holds, never adds to offset and so
// cannot overflow. With 6 bytes, a quint32 at offset 4 leaves 2 bytes and gives nullopt, while one
// at offset 2 reads bytes 2 to 5.
template<typename T>
std::optional<T> readLittleEndian(QByteArrayView bytes, qint64 offset)
{
    if (offset < 0 || offset > bytes.size() || bytes.size() - offset < qint64(sizeof(T)))
        return std::nullopt;
    return qFromLittleEndian<T>(bytes.data() + offset);
}

template<typename T>
std::optional<T> readBigEndian(QByteArrayView bytes, qint64 offset)
{
    if (offset < 0 || offset > bytes.size() || bytes.size() - offset < qint64(sizeof(T)))
        return std::nullopt;
    return qFromBigEndian<T>(bytes.data() + offset);
}

class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    // An offset equal to the size with length 0 passes, so rest(size()) is an empty view and the
    // reader stays ok.
    bool has(qsizetype offset, qsizetype length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    bool ok() const { return m_ok; }

    quint8 u8(qsizetype offset) { return read<quint8>(offset); }
    quint16 u16(qsizetype offset) { return read<quint16>(offset); }
    // Signed reads reinterpret the unsigned bits: bytes FF FF give -1.
    qint16 s16(qsizetype offset) { return static_cast<qint16>(u16(offset)); }
    quint32 u32(qsizetype offset) { return read<quint32>(offset); }
    qint32 s32(qsizetype offset) { return static_cast<qint32>(u32(offset)); }
    QByteArrayView view(qsizetype offset, qsizetype length)
    {
        if (!has(offset, length)) {
            // Nothing here sets m_ok back to true, so a later read that succeeds does not hide an
            // earlier failure.
            m_ok = false;
            return {};
        }
        return m_bytes.sliced(offset, length);
    }
    QByteArrayView rest(qsizetype offset)
    {
        if (!has(offset, 0)) {
            m_ok = false;
            return {};
        }
        return m_bytes.sliced(offset);
    }

private:
    template<typename T>
    T read(qsizetype offset)
    {
        // ByteReader reads every field little-endian; it never calls readBigEndian.
        if (const std::optional<T> value = readLittleEndian<T>(m_bytes, offset))
            return *value;
        m_ok = false;
        return 0;
    }

    QByteArrayView m_bytes;
    bool m_ok = true;
};

} // namespace base
