#include "crew/RecordFingerprint.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <sqlite3.h>

#include <cstring>

namespace crew {

QByteArray recordFingerprint(const std::vector<StoredField> &stored)
{
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (const StoredField &field : stored) {
        QByteArray value = field.bytes;
        // Numbers are held in this machine's order; hashed in a fixed one.
        if ((field.type == SQLITE_INTEGER || field.type == SQLITE_FLOAT) && value.size() == sizeof(quint64)) {
            quint64 number = 0;
            std::memcpy(&number, value.constData(), sizeof number);
            qToBigEndian(number, value.data());
        }
        const char type = char(field.type);
        uchar length[sizeof(quint64)];
        qToBigEndian(quint64(value.size()), length);
        hash.addData(QByteArrayView(&type, 1));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(length), sizeof length));
        hash.addData(value);
    }
    return hash.result().toHex();
}

} // namespace crew
