// Bounds-checked little-endian field reads at byte offsets; a field that would run past the
// end of the bytes reads as nothing.
#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <optional>

namespace base {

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

} // namespace base
