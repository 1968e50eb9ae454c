// Appends little-endian fields to a byte buffer, the layout every file written here uses.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace make_resources {

// Every multi-byte field is written least significant byte first whatever the host's byte order;
// the buffer only ever grows.
class ByteWriter
{
public:
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u16(quint16 value) { append(value); }
    void u32(quint32 value) { append(value); }
    void i16(qint16 value) { append(value); }
    void i32(qint32 value) { append(value); }
    // Copies the four characters of the literal without its terminating NUL.
    void tag(const char (&fourcc)[5]) { m_bytes.append(fourcc, 4); }
    void bytes(const QByteArray &data) { m_bytes.append(data); }
    void zeros(qsizetype count) { m_bytes.append(count, '\0'); }

    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &data() const { return m_bytes; }

private:
    template <typename T>
    void append(T value)
    {
        char field[sizeof(T)];
        // qToLittleEndian stores the value into the local array in little-endian order before it
        // is appended.
        qToLittleEndian<T>(value, field);
        m_bytes.append(field, sizeof field);
    }

    QByteArray m_bytes;
};

} // namespace make_resources
