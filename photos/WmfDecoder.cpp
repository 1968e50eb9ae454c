/*
 * Recognises a metafile by a fixed four-byte signature, reading nothing unless at least four bytes
 * are present.
 */
#include "photos/WmfDecoder.h"

namespace photos {

bool looksLikeWmf(QByteArrayView bytes)
{
    return bytes.size() >= 4 && static_cast<quint8>(bytes[0]) == 0xD7 && static_cast<quint8>(bytes[1]) == 0xCD
        && static_cast<quint8>(bytes[2]) == 0xC6 && static_cast<quint8>(bytes[3]) == 0x9A;
}

app::Error decodeWmf(QByteArrayView, QImage *, qreal)
{
    return app::makeError(app::InvalidPicture);
}

} // namespace photos
