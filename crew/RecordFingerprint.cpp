#include "crew/RecordFingerprint.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <sqlite3.h>

#include <cstring>

namespace crew {

QByteArray recordFingerprint(const std::vector<StoredField> &stored)
{
    // Hashed in one piece: for a small record the hash's own work on each of thirty pieces cost
    // more than its bytes.
    qsizetype size = 0;
    for (const StoredField &field : stored)
        size += 1 + qsizetype(sizeof(quint64)) + field.bytes.size();
    QByteArray bytes;
    bytes.reserve(size);
    for (const StoredField &field : stored) {
        uchar number[sizeof(quint64)];
        bytes.append(char(field.type));
        qToBigEndian(quint64(field.bytes.size()), number);
        bytes.append(reinterpret_cast<const char *>(number), sizeof number);
        // Numbers are held in this machine's order; hashed in a fixed one.
        if ((field.type == SQLITE_INTEGER || field.type == SQLITE_FLOAT) && field.bytes.size() == sizeof(quint64)) {
            quint64 value = 0;
            std::memcpy(&value, field.bytes.constData(), sizeof value);
            qToBigEndian(value, number);
            bytes.append(reinterpret_cast<const char *>(number), sizeof number);
        } else {
            bytes.append(field.bytes);
        }
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex();
}

} // namespace crew
