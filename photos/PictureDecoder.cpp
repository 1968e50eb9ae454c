/*
 * Chooses a decoder by the format sniffed from the bytes, and unknown bytes give InvalidPicture;
 * of the three decoders, only the WMF one takes the device pixel ratio.
 */
#include "photos/PictureDecoder.h"

#include "photos/BmpDecoder.h"
#include "photos/IcoDecoder.h"
#include "photos/PictureFormat.h"
#include "photos/WmfDecoder.h"

namespace photos {

app::Error decodePicture(QByteArrayView bytes, QImage *image, qreal devicePixelRatio)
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
    return app::makeError(app::InvalidPicture);
}

} // namespace photos
