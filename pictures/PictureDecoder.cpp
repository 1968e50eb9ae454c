#include "pictures/PictureDecoder.h"

#include "pictures/BmpDecoder.h"
#include "pictures/IcoDecoder.h"
#include "pictures/wmf/WmfDecoder.h"

namespace pictures {

namespace {

struct Format {
    PictureFormat format;
    bool (*sniff)(QByteArrayView bytes);
    base::Error (*decode)(QByteArrayView bytes, QImage *image, qreal devicePixelRatio);
};

// Each kind owns its sniff and its decode; the first whose sniff takes the bytes decodes them.
// Only metafiles are drawn, so only they use the device pixel ratio.
constexpr Format Formats[] = {
    {PictureFormat::Bmp, looksLikeBmp, [](QByteArrayView bytes, QImage *image, qreal) { return decodeBmp(bytes, image); }},
    {PictureFormat::Ico, looksLikeIco, [](QByteArrayView bytes, QImage *image, qreal) { return decodeIco(bytes, image); }},
    {PictureFormat::Wmf, looksLikeWmf, decodeWmf},
};

const Format *formatOf(QByteArrayView bytes)
{
    for (const Format &format : Formats) {
        if (format.sniff(bytes))
            return &format;
    }
    return nullptr;
}

} // namespace

PictureFormat sniffPictureFormat(QByteArrayView bytes)
{
    const Format *format = formatOf(bytes);
    return format ? format->format : PictureFormat::Unknown;
}

base::Error decodePicture(QByteArrayView bytes, QImage *image, qreal devicePixelRatio)
{
    const Format *format = formatOf(bytes);
    if (!format)
        return base::makeError(base::InvalidPicture);
    return format->decode(bytes, image, devicePixelRatio);
}

} // namespace pictures
