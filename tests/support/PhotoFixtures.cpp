/*
 * Produces the image data that the photo tests decode: Qt-encoded images, JPEGs carrying an Exif
 * orientation, PNGs whose header claims a size their pixels lack, PNGs written directly through
 * libpng in a chosen colour type and depth, and CMYK JPEGs made by an external converter. quarters
 * builds an upright picture and storedFor turns it into its stored form for an orientation tag,
 * which jpegWithOrientation then encodes. writtenPng drives libpng row by row; fillRow reduces
 * each 16-bit pixel to the layout's samples, and cubeIndex matches the 216-colour palette.
 * Encoding failures stop the test with qFatal, except in cmykJpeg.
 */
#include "PhotoFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace phototest {

namespace {

quint32 crc32(QByteArrayView bytes)
{
    // This is the reflected CRC-32 of PNG chunks, computed one bit at a time. 0u - (crc & 1u) is
    // all ones when the low bit is set, so the polynomial is XORed in only then.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality matters only for lossy formats such as JPEG.
    writer.setQuality(95);
    if (!writer.write(image))
        qFatal("cannot write a %s fixture: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Halves round down: with a width of 5, the left quarters get 2 columns and the right ones 3.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, y < h ? (x < w ? Red : Green) : (x < w ? Blue : White));
    }
    return image;
}

QImage storedFor(const QImage &upright, int orientation)
{
    const QTransform clockwise = QTransform().rotate(90);
    // Each case undoes the display transformation of its tag. Cases 5 and 7 combine a quarter turn
    // with a mirror, and 1 or any value outside 2 to 8 returns the picture unchanged.
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.transformed(QTransform().rotate(180));
    case 4: return upright.mirrored(false, true);
    case 5: return upright.transformed(clockwise).mirrored(true, false);
    case 6: return upright.transformed(QTransform().rotate(-90));
    case 7: return upright.transformed(clockwise).mirrored(false, true);
    case 8: return upright.transformed(clockwise);
    default: return upright;
    }
}

QByteArray jpegWithOrientation(const QImage &stored, int orientation)
{
    // APP1, "Exif", a big-endian TIFF header, one entry: 0x0112 (orientation), a SHORT.
    QByteArray exif = QByteArray::fromHex("FFE10022" "457869660000" "4D4D002A00000008" "0001" "011200030000000100000000" "00000000");
    exif[29] = char(orientation);
    // Inserting at offset 2 places the APP1 block right after the two-byte start-of-image marker
    // that begins every JPEG.
    return encoded(stored, "jpeg").insert(2, exif);
}

QByteArray pngStating(QSize size, bool interlaced)
{
    // The pixel data stays that of an 8 × 8 picture; only the header's claims change.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Red);
    QByteArray png = encoded(small, "png");
    // In a PNG, IHDR's data starts at byte 16, after the 8-byte signature, the 4-byte length and
    // the 4-byte type. Width is at 16, height at 20 and the interlace method at 28.
    qToBigEndian<quint32>(quint32(size.width()), png.data() + 16);
    qToBigEndian<quint32>(quint32(size.height()), png.data() + 20);
    png[28] = char(interlaced ? 1 : 0);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 29, so the checksum still matches.
    qToBigEndian<quint32>(crc32(QByteArrayView(png).sliced(12, 17)), png.data() + 29);
    return png;
}

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    // The I/O pointer is the QByteArray passed to png_set_write_fn.
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// Output already lands in memory, so there is nothing to flush.
void flushNothing(png_structp) {}

int cubeIndex(QRgba64 colour)
{
    // Maps 0–65535 onto six levels, 0 to 5: 65535 * 6 / 65536 = 5, and 32768 gives 3. The product
    // always fits in an int.
    const auto level = [](quint16 value) { return (value * 6) / 65536; };
    // The index is 36·r + 6·g + b, from 0 to 215, in the same order as the palette that writtenPng
    // builds.
    return level(colour.red()) * 36 + level(colour.green()) * 6 + level(colour.blue());
}

// Fills row with pixel's values for line y in layout's samples, big-endian at 16 bits.
void fillRow(PngLayout layout, int width, int y, const std::function<QRgba64(int, int)> &pixel, std::vector<png_byte> *row)
{
    png_byte *out = row->data();
    const auto put16 = [&out](quint16 value) {
        *out++ = png_byte(value >> 8);
        *out++ = png_byte(value);
    };
    // The weights per thousand add up to 1000, so white at 65535 stays 65535.
    const auto grey = [](QRgba64 c) { return quint16((c.red() * 299u + c.green() * 587u + c.blue() * 114u) / 1000u); };
    for (int x = 0; x < width; ++x) {
        const QRgba64 c = pixel(x, y);
        switch (layout) {
        // 8-bit samples keep the high byte of each 16-bit channel.
        case PngLayout::Rgb8:
            *out++ = png_byte(c.red() >> 8);
            *out++ = png_byte(c.green() >> 8);
            *out++ = png_byte(c.blue() >> 8);
            break;
        case PngLayout::Rgba16:
            put16(c.red());
            put16(c.green());
            put16(c.blue());
            put16(c.alpha());
            break;
        case PngLayout::Rgb16:
            put16(c.red());
            put16(c.green());
            put16(c.blue());
            break;
        case PngLayout::Palette:
            *out++ = png_byte(cubeIndex(c));
            break;
        case PngLayout::PaletteWithTransparency:
            *out++ = png_byte(c.alpha() < 32768 ? 0 : std::max(1, cubeIndex(c)));
            break;
        case PngLayout::Gray8:
            *out++ = png_byte(grey(c) >> 8);
            break;
        case PngLayout::GrayAlpha8:
            *out++ = png_byte(grey(c) >> 8);
            *out++ = png_byte(c.alpha() >> 8);
            break;
        case PngLayout::GrayAlpha16:
            put16(grey(c));
            put16(c.alpha());
            break;
        }
    }
}

} // namespace

QByteArray writtenPng(QSize size, PngLayout layout, bool interlaced, const std::function<QRgba64(int x, int y)> &pixel,
    int compression)
{
    struct Shape {
        int type;
        int depth;
        int bytesPerPixel;
    };
    // bytesPerPixel sizes the row buffer: Rgba16 needs 4 channels × 2 bytes = 8.
    const Shape shape = [layout]() -> Shape {
        switch (layout) {
        case PngLayout::Rgb8: return {PNG_COLOR_TYPE_RGB, 8, 3};
        case PngLayout::Rgba16: return {PNG_COLOR_TYPE_RGB_ALPHA, 16, 8};
        case PngLayout::Rgb16: return {PNG_COLOR_TYPE_RGB, 16, 6};
        case PngLayout::Palette:
        case PngLayout::PaletteWithTransparency: return {PNG_COLOR_TYPE_PALETTE, 8, 1};
        case PngLayout::Gray8: return {PNG_COLOR_TYPE_GRAY, 8, 1};
        case PngLayout::GrayAlpha8: return {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2};
        case PngLayout::GrayAlpha16: return {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 4};
        }
        return {};
    }();
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is also null when png could not be created, so one check covers both.
    if (!info)
        qFatal("cannot start writing a PNG fixture");
    std::vector<png_byte> row(size_t(size.width()) * size_t(shape.bytesPerPixel));
    // Entry i is 51 times each base-6 digit of i, so i = 215 gives 255, 255, 255, matching
    // cubeIndex.
    std::vector<png_color> palette(216);
    for (int i = 0; i < 216; ++i)
        palette[size_t(i)] = png_color{png_byte(i / 36 * 51), png_byte(i / 6 % 6 * 51), png_byte(i % 6 * 51)};
    // libpng reports a write error by jumping back to this setjmp, which ends the test.
    if (setjmp(png_jmpbuf(png)))
        qFatal("cannot write a PNG fixture");
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), shape.depth, shape.type,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (shape.type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), 216);
    if (layout == PngLayout::PaletteWithTransparency) {
        // A single tRNS entry makes index 0 fully transparent; every other index stays opaque.
        png_byte clear = 0;
        png_set_tRNS(png, info, &clear, 1, nullptr);
    }
    png_write_info(png, info);
    // With Adam7, png_set_interlace_handling returns 7, and libpng takes each pass's pixels from
    // full rows. Every row is therefore filled and written once per pass, and pixel is called 7
    // times for each pixel.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            fillRow(layout, size.width(), y, pixel, &row);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray cmykJpeg(const QImage &image)
{
    // convert is looked up on the search path; if it is not found, the result is empty.
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    QTemporaryDir dir;
    if (convert.isEmpty() || !dir.isValid())
        return {};
    const QString input = dir.filePath(QStringLiteral("in.png"));
    const QString output = dir.filePath(QStringLiteral("out.jpg"));
    // QProcess::execute runs convert without a shell and returns its exit code; any code other
    // than 0 gives an empty result.
    if (!image.save(input) || QProcess::execute(convert, {input, QStringLiteral("-colorspace"), QStringLiteral("CMYK"), output}) != 0)
        return {};
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace phototest
