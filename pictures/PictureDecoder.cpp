#include "pictures/PictureDecoder.h"

#include "pictures/BmpDecoder.h"
#include "pictures/IcoDecoder.h"
#include "pictures/PictureFormat.h"
#include "pictures/wmf/WmfDecoder.h"

namespace pictures {

base::Error decodePicture(QByteArrayView bytes, QImage *image, qreal devicePixelRatio)
{
    switch (sniffPictureFormat(bytes)) {
    case PictureFormat::Bmp:
        return decodeBmp(bytes, image);
    case PictureFormat::Ico:
        return decodeIco(bytes, image);
    case PictureFormat::Wmf:
        return decodeWmf(bytes, image, devicePixelRatio);
    case PictureFormat::Unknown:
        break;
    }
    return base::makeError(base::InvalidPicture);
}

} // namespace pictures
