// Bounds-checked little-endian reads over a record's parameters. A read past the
// end yields zero and marks the reader failed, so a handler checks ok() once.
#pragma once

#include "base/ByteReader.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace pictures {

class WmfBytes
{
public:
    explicit WmfBytes(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    bool has(qsizetype offset, qsizetype length) const
    {
        // Comparing length with size minus offset, rather than adding offset and length, cannot
        // overflow; a zero length at offset equal to size passes.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    bool ok() const { return m_ok; }

    quint8 u8(qsizetype offset) { return read<quint8>(offset); }
    quint16 u16(qsizetype offset) { return read<quint16>(offset); }
    // The same two bytes are read as signed, so 0xFFFF gives -1.
    qint16 s16(qsizetype offset) { return static_cast<qint16>(u16(offset)); }
    quint32 u32(qsizetype offset) { return read<quint32>(offset); }
    qint32 s32(qsizetype offset) { return static_cast<qint32>(u32(offset)); }
    QByteArrayView view(qsizetype offset, qsizetype length)
    {
        // A failed slice marks the reader failed and gives an empty view, so the caller's single
        // ok() check catches it.
        if (!has(offset, length)) {
            m_ok = false;
            return {};
        }
        return m_bytes.sliced(offset, length);
    }
    QByteArrayView rest(qsizetype offset)
    {
        // An offset equal to the size gives an empty view without failing.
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
        // An empty optional means the value did not fit in the bytes.
        if (const std::optional<T> value = base::readLittleEndian<T>(m_bytes, offset))
            return *value;
        m_ok = false;
        return 0;
    }

    QByteArrayView m_bytes;
    // Starts true, and once false never becomes true again.
    bool m_ok = true;
};

} // namespace pictures
