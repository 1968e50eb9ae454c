#include "pictures/BmpDecoder.h"

#include "base/ByteReader.h"
#include "pictures/PictureDecoder.h"
#include "pictures/QtImageReading.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cstdlib>
#include <optional>

namespace pictures {

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 PixelOffsetField = 10;
constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 VersionTwoHeaderSize = 52;
constexpr quint32 VersionThreeHeaderSize = 56;
constexpr quint32 VersionFourHeaderSize = 108;

enum Compression : quint32 {
    UncompressedRgb = 0,
    RunLength8 = 1,
    RunLength4 = 2,
    BitFields = 3,
    AlphaBitFields = 6,
};

struct BmpHeader {
    quint32 headerSize = 0;
    qint64 width = 0;
    qint64 height = 0; // rows, whichever way they are stored
    int bitsPerPixel = 0;
    quint32 compression = UncompressedRgb;
    quint32 pixelOffset = 0;
    bool topDown = false;
};

std::optional<BmpHeader> readHeader(QByteArrayView bytes)
{
    BmpHeader header;
    const auto pixelOffset = base::readLittleEndian<quint32>(bytes, PixelOffsetField);
    const auto headerSize = base::readLittleEndian<quint32>(bytes, FileHeaderSize);
    if (!pixelOffset || !headerSize)
        return std::nullopt;
    header.pixelOffset = *pixelOffset;
    header.headerSize = *headerSize;
    if (header.headerSize == CoreHeaderSize) {
        const auto width = base::readLittleEndian<quint16>(bytes, FileHeaderSize + 4);
        const auto height = base::readLittleEndian<quint16>(bytes, FileHeaderSize + 6);
        const auto bitsPerPixel = base::readLittleEndian<quint16>(bytes, FileHeaderSize + 10);
        if (!width || !height || !bitsPerPixel)
            return std::nullopt;
        header.width = *width;
        header.height = *height;
        header.bitsPerPixel = *bitsPerPixel;
        return header;
    }
    const auto width = base::readLittleEndian<qint32>(bytes, FileHeaderSize + 4);
    const auto height = base::readLittleEndian<qint32>(bytes, FileHeaderSize + 8);
    const auto bitsPerPixel = base::readLittleEndian<quint16>(bytes, FileHeaderSize + 14);
    const auto compression = base::readLittleEndian<quint32>(bytes, FileHeaderSize + 16);
    if (!width || !height || !bitsPerPixel || !compression)
        return std::nullopt;
    header.width = *width;
    header.height = std::llabs(qint64(*height));
    header.topDown = *height < 0;
    header.bitsPerPixel = *bitsPerPixel;
    header.compression = *compression;
    return header;
}

// Walks the run-length codes without drawing them: true when they reach the end of the bitmap,
// or its last row, before the bytes run out.
bool runLengthDataIsComplete(QByteArrayView bytes, const BmpHeader &header)
{
    qint64 position = header.pixelOffset;
    qint64 row = 0;
    while (row < header.height) {
        if (bytes.size() - position < 2)
            return false;
        const quint8 count = quint8(bytes[position]);
        const quint8 code = quint8(bytes[position + 1]);
        position += 2;
        if (count != 0)
            continue;
        if (code == 0) { // end of line
            ++row;
        } else if (code == 1) { // end of bitmap
            return true;
        } else if (code == 2) { // move right and down
            if (bytes.size() - position < 2)
                return false;
            row += quint8(bytes[position + 1]);
            position += 2;
        } else { // literal pixels, padded to a whole word
            qint64 literal = header.compression == RunLength8 ? code : (code + 1) / 2;
            literal += literal & 1;
            if (bytes.size() - position < literal)
                return false;
            position += literal;
        }
    }
    return true;
}

bool holdsAllPixels(QByteArrayView bytes, const BmpHeader &header)
{
    if (header.pixelOffset > bytes.size())
        return false;
    switch (header.compression) {
    case UncompressedRgb:
    case BitFields:
    case AlphaBitFields: {
        const qint64 rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
        return bytes.size() - header.pixelOffset >= rowBytes * header.height;
    }
    case RunLength8:
    case RunLength4:
        return runLengthDataIsComplete(bytes, header);
    default: // other codings are Qt's to accept or refuse
        return true;
    }
}

// Qt's reader knows the info header and versions four and five, but not the two Adobe versions
// in between nor alpha masks after an info header. All of these hold the masks at the same place,
// so they become a version four header: padded with zeros, pixels moved along.
QByteArray withVersionFourHeader(QByteArrayView bytes, const BmpHeader &header)
{
    const quint32 headerSize = header.compression == AlphaBitFields && header.headerSize == InfoHeaderSize
        ? VersionThreeHeaderSize
        : header.headerSize;
    const qint64 headerEnd = FileHeaderSize + headerSize;
    if (headerEnd > bytes.size())
        return {};
    const quint32 growth = VersionFourHeaderSize - headerSize;
    QByteArray out;
    out.reserve(bytes.size() + growth);
    out.append(bytes.first(headerEnd).data(), headerEnd);
    out.append(QByteArray(growth, '\0'));
    out.append(bytes.sliced(headerEnd).data(), bytes.size() - headerEnd);
    uchar *data = reinterpret_cast<uchar *>(out.data());
    if (header.pixelOffset >= headerEnd)
        qToLittleEndian<quint32>(header.pixelOffset + growth, data + PixelOffsetField);
    qToLittleEndian<quint32>(VersionFourHeaderSize, data + FileHeaderSize);
    if (header.compression == AlphaBitFields)
        qToLittleEndian<quint32>(BitFields, data + FileHeaderSize + 16);
    return out;
}

bool needsVersionFourHeader(const BmpHeader &header)
{
    return header.headerSize == VersionTwoHeaderSize || header.headerSize == VersionThreeHeaderSize
        || (header.headerSize == InfoHeaderSize && header.compression == AlphaBitFields);
}

// Bit widths of the red, green, blue and alpha fields of a 16- or 32-bit bitmap; 0 where the
// header names no such field or its mask is not one run of bits.
std::array<int, 4> fieldWidths(QByteArrayView bytes, const BmpHeader &header)
{
    if (header.headerSize < InfoHeaderSize || (header.bitsPerPixel != 16 && header.bitsPerPixel != 32))
        return {};
    std::array<quint32, 4> masks{};
    if (header.compression == UncompressedRgb) {
        if (header.bitsPerPixel == 16)
            masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (header.compression == BitFields || header.compression == AlphaBitFields) {
        // The masks follow the info header, or lie inside a longer one at the same place.
        const bool hasAlpha = header.compression == AlphaBitFields || header.headerSize >= VersionThreeHeaderSize;
        for (int i = 0; i < (hasAlpha ? 4 : 3); ++i) {
            const auto mask = base::readLittleEndian<quint32>(bytes, FileHeaderSize + InfoHeaderSize + 4 * i);
            if (!mask)
                return {};
            masks[i] = *mask;
        }
    }
    std::array<int, 4> widths{};
    for (int i = 0; i < 4; ++i) {
        const quint32 run = masks[i] >> std::countr_zero(masks[i] | 0x80000000u);
        if (masks[i] != 0 && (run & (run + 1)) == 0)
            widths[i] = std::popcount(masks[i]);
    }
    return widths;
}

// Qt widens a field narrower than eight bits by shifting it left, so that full intensity comes
// out as 248 instead of 255; this spreads each such field over the whole range again.
void widenNarrowFields(const std::array<int, 4> &widths, QImage *image)
{
    std::array<std::array<uchar, 256>, 4> tables;
    bool needed = false;
    for (int i = 0; i < 4; ++i) {
        const int width = widths[i];
        const bool narrow = width > 0 && width < 8 && (i < 3 || image->hasAlphaChannel());
        needed = needed || narrow;
        const int top = narrow ? (1 << width) - 1 : 255;
        for (int value = 0; value < 256; ++value)
            tables[i][value] = narrow ? uchar(((value >> (8 - width)) * 255 + top / 2) / top) : uchar(value);
    }
    if (!needed)
        return;
    *image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image->height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(tables[0][qRed(pixel)], tables[1][qGreen(pixel)], tables[2][qBlue(pixel)],
                            tables[3][qAlpha(pixel)]);
        }
    }
}

// Plain 24-bit pixels after an info header, the usual photo: read here, since Qt's reader takes
// several times as long over them.
bool isPlainTrueColour(const BmpHeader &header)
{
    return header.headerSize == InfoHeaderSize && header.bitsPerPixel == 24 && header.compression == UncompressedRgb
        && header.pixelOffset >= FileHeaderSize + InfoHeaderSize;
}

// Gives what Qt's reader gives: an RGB32 image with the header's resolution.
base::Error decodeTrueColour(QByteArrayView bytes, const BmpHeader &header, QImage *image)
{
    QImage decoded(int(header.width), int(header.height), QImage::Format_RGB32);
    if (decoded.isNull())
        return base::makeError(base::OutOfMemory);
    const qint64 rowBytes = (header.width * 24 + 31) / 32 * 4;
    const auto *pixels = reinterpret_cast<const uchar *>(bytes.data()) + header.pixelOffset;
    for (qint64 row = 0; row < header.height; ++row) {
        const uchar *in = pixels + row * rowBytes;
        auto *out = reinterpret_cast<QRgb *>(decoded.scanLine(int(header.topDown ? row : header.height - 1 - row)));
        // Blue, green, red read as one little-endian word are already a QRgb but for its alpha.
        // The row's last pixel is read by bytes: its word could reach past the end of the file.
        const qint64 last = header.width - 1;
        for (qint64 x = 0; x < last; ++x, in += 3)
            out[x] = 0xff000000u | qFromLittleEndian<quint32>(in);
        out[last] = qRgb(in[2], in[1], in[0]);
    }
    decoded.setDotsPerMeterX(base::readLittleEndian<qint32>(bytes, FileHeaderSize + 24).value_or(0));
    decoded.setDotsPerMeterY(base::readLittleEndian<qint32>(bytes, FileHeaderSize + 28).value_or(0));
    *image = std::move(decoded);
    return {};
}

} // namespace

base::Error decodeBmp(QByteArrayView bytes, QImage *image)
{
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return base::makeError(base::InvalidPicture);
    const std::optional<BmpHeader> header = readHeader(bytes);
    if (!header || header->width <= 0 || header->height <= 0)
        return base::makeError(base::InvalidPicture);
    if (header->width * header->height > MaxPicturePixels)
        return base::makeError(base::OutOfMemory);
    if (!holdsAllPixels(bytes, *header))
        return base::makeError(base::InvalidPicture);
    if (isPlainTrueColour(*header))
        return decodeTrueColour(bytes, *header, image);

    QImage decoded;
    const base::Error error = needsVersionFourHeader(*header)
        ? readWithQt(withVersionFourHeader(bytes, *header), "bmp", &decoded)
        : readWithQt(bytes, "bmp", &decoded);
    if (error)
        return error;
    widenNarrowFields(fieldWidths(bytes, *header), &decoded);
    *image = std::move(decoded);
    return {};
}

} // namespace pictures
