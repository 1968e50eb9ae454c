// Little-endian fields appended to a byte buffer, the layout of every file written here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

namespace pictures::writers {

class ByteWriter
{
public:
    ByteWriter &u8(quint8 value)
    {
        m_bytes.append(char(value));
        return *this;
    }
    ByteWriter &u16(quint16 value) { return append(value); }
    ByteWriter &u32(quint32 value) { return append(value); }
    ByteWriter &i16(qint16 value) { return append(value); }
    ByteWriter &i32(qint32 value) { return append(value); }
    ByteWriter &tag(const char (&fourcc)[5])
    {
        m_bytes.append(fourcc, 4);
        return *this;
    }
    ByteWriter &bytes(QByteArrayView data)
    {
        m_bytes.append(data);
        return *this;
    }
    ByteWriter &zeros(qsizetype count)
    {
        m_bytes.append(count, '\0');
        return *this;
    }

    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &data() const { return m_bytes; }

private:
    template <typename T>
    ByteWriter &append(T value)
    {
        char field[sizeof(T)];
        qToLittleEndian<T>(value, field);
        m_bytes.append(field, sizeof field);
        return *this;
    }

    QByteArray m_bytes;
};

// One field as bytes, for files put together by concatenation.
inline QByteArray le16(quint16 value)
{
    return ByteWriter().u16(value).data();
}

inline QByteArray le32(quint32 value)
{
    return ByteWriter().u32(value).data();
}

// Overwrites the 32-bit field at offset, which must lie inside bytes: a test's way to make a file lie.
inline void putLe32(QByteArray *bytes, qsizetype offset, quint32 value)
{
    Q_ASSERT(offset >= 0 && offset + 4 <= bytes->size());
    qToLittleEndian(value, bytes->data() + offset);
}

} // namespace pictures::writers
