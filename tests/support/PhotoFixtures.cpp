#include "PhotoFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>
#include <QtEndian>

namespace phototest {

namespace {

quint32 crc32(QByteArrayView bytes)
{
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
    writer.setQuality(95);
    if (!writer.write(image))
        qFatal("cannot write a %s fixture: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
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
    return encoded(stored, "jpeg").insert(2, exif);
}

QByteArray pngStating(QSize size)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Red);
    QByteArray png = encoded(small, "png");
    qToBigEndian<quint32>(quint32(size.width()), png.data() + 16);
    qToBigEndian<quint32>(quint32(size.height()), png.data() + 20);
    qToBigEndian<quint32>(crc32(QByteArrayView(png).sliced(12, 17)), png.data() + 29);
    return png;
}

QByteArray cmykJpeg(const QImage &image)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    QTemporaryDir dir;
    if (convert.isEmpty() || !dir.isValid())
        return {};
    const QString input = dir.filePath(QStringLiteral("in.png"));
    const QString output = dir.filePath(QStringLiteral("out.jpg"));
    if (!image.save(input) || QProcess::execute(convert, {input, QStringLiteral("-colorspace"), QStringLiteral("CMYK"), output}) != 0)
        return {};
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace phototest
