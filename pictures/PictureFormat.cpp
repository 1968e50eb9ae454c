/*
 * Tells a BMP by its leading "BM", an ICO by the four bytes 0, 0, 1, 0, and a metafile through
 * looksLikeWmf; anything else is Unknown.
 */
#include "pictures/PictureFormat.h"

#include "pictures/wmf/WmfDecoder.h"

namespace pictures {

PictureFormat sniffPictureFormat(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return PictureFormat::Bmp;
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0)
        return PictureFormat::Ico;
    if (looksLikeWmf(bytes))
        return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

} // namespace pictures
