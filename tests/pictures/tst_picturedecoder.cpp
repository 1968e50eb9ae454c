// The picture loader on hand-made files: which icon image is chosen, transparency, the pixel
// limit, files that are cut short or lie about their sizes, and loading from disk.
#include "ImageComparison.h"
#include "pictures/PictureDecoder.h"
#include "pictures/PictureFile.h"
#include "pictures/writers/BmpWriter.h"
#include "pictures/writers/ByteWriter.h"
#include "pictures/writers/IcoWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace phototest;
using namespace pictures::writers;

namespace {

// Encodes an image as PNG in memory; used both for PNG-compressed icon entries and for bare PNG
// input that the decoder must refuse.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Bytes of a 1-bit mask for a square of side pixels, each row padded to a multiple of 32 bits.
// Side 16 gives 4 bytes a row and 64 in all. Side 300 gives 40 bytes a row. With set, every bit is
// 1.
QByteArray mask(int side, bool set = false)
{
    return QByteArray((side + 31) / 32 * 4 * side, set ? '\xFF' : '\0');
}

// An icon image of one colour at the given depth; 0 bits makes a PNG-compressed image.
IconEntry solidImage(int side, int bits, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    // Depth 0 stands for a PNG-compressed entry, which the directory lists at 32 bits.
    switch (bits) {
    case 0:
        return {pngBytes(image), side, side, 32};
    case 4:
    case 8:
        // The palette holds the colour as entry 0, then zeroed 4-byte entries up to 2^bits. Every
        // pixel index is zero, so each pixel takes the colour, and the zero mask leaves it opaque.
        data = iconBitmap({side, side, quint16(bits)}, palette({colour}) + QByteArray(4 * ((1 << bits) - 1), '\0'),
                          QByteArray(rowBytes(side, bits) * side, '\0'), mask(side));
        break;
    case 24:
        // 24-bit rows carry their colours directly, so there is no palette.
        data = iconBitmap({side, side, 24}, {}, rows24(image), mask(side));
        break;
    default:
        // Any other depth, 32 included, is built by iconImage32.
        return iconImage32(image);
    }
    return {data, side, side, quint16(bits)};
}

// A 2 x 2 magenta image placed in the output before decoding; finding it unchanged afterwards
// shows that a refused input wrote nothing.
const QImage sentinel = [] {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return image;
}();

// Either the bytes decode, or they are refused as an invalid picture and leave the image alone.
void decodesOrIsRefused(const QByteArray &bytes, bool decodes)
{
    QImage image = sentinel;
    const base::Error error = pictures::decodePicture(bytes, &image);
    // The error tests true only when decoding failed, so !error matches decodes exactly when the
    // outcome is the expected one.
    QCOMPARE(!error, decodes);
    if (error) {
        QCOMPARE(error.number, int(base::InvalidPicture));
        QCOMPARE(image, sentinel);
    }
}

} // namespace

// Data-driven cases: each *_data slot fills rows that the slot of the same name runs against
// decodePicture or loadPictureFile.
class PictureDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void iconChoice_data();
    void iconChoice();
    void malformedIcon_data();
    void malformedIcon();
    void iconTransparency_data();
    void iconTransparency();
    void bitmapSizeLimit_data();
    void bitmapSizeLimit();
    void truncatedBitmap_data();
    void truncatedBitmap();
    void narrowColourFieldsReachFullIntensity_data();
    void narrowColourFieldsReachFullIntensity();
    void wideAlphaMaskDecodesSafely();
    void formatIsToldByContent_data();
    void formatIsToldByContent();
    void loadFile_data();
    void loadFile();
    void unreadableFileFails();
};

// The entry chosen is the largest by the sides its own data states, then the deepest among equal
// sides. Rows list the winner in different positions to show that order plays no part.
void PictureDecoderTest::iconChoice_data()
{
    QTest::addColumn<QList<IconEntry>>("entries");
    QTest::addColumn<int>("side");
    QTest::addColumn<QRgb>("colour");

    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    QTest::newRow("largest wins wherever it stands")
        << QList{solidImage(16, 32, red), solidImage(48, 32, green), solidImage(32, 32, blue)} << 48 << green;
    QTest::newRow("deeper wins among equal sizes, deep one last")
        << QList{solidImage(32, 4, red), solidImage(32, 8, blue), solidImage(32, 24, green)} << 32 << green;
    QTest::newRow("deeper wins among equal sizes, deep one first")
        << QList{solidImage(32, 32, green), solidImage(32, 8, red)} << 32 << green;
    // Size ranks before depth: 32 x 32 at 4 bits beats 16 x 16 at 32 bits.
    QTest::newRow("larger but shallower beats smaller and deeper")
        << QList{solidImage(16, 32, red), solidImage(32, 4, blue)} << 32 << blue;
    // A PNG entry competes like any other: at 64 it is the largest, and at 32 it beats an 8-bit
    // bitmap, so it ranks as the deepest.
    QTest::newRow("PNG-compressed image is the largest")
        << QList{solidImage(32, 32, red), solidImage(64, 0, green)} << 64 << green;
    QTest::newRow("PNG-compressed image among bitmaps of its size, deepest")
        << QList{solidImage(32, 8, red), solidImage(32, 0, green)} << 32 << green;

    // The directory claims 255 x 255 for a 16 x 16 bitmap. The 32 x 32 entry is still expected, so
    // the choice follows the sizes in the image data, not in the directory.
    IconEntry boasting = solidImage(16, 32, red);
    boasting.width = boasting.height = 255;
    QTest::newRow("directory overstating an image's size is not believed")
        << QList{boasting, solidImage(32, 32, blue)} << 32 << blue;
}

void PictureDecoderTest::iconChoice()
{
    QFETCH(QList<IconEntry>, entries);
    QFETCH(int, side);
    QFETCH(QRgb, colour);

    QImage image;
    const base::Error error = pictures::decodePicture(iconFile(entries), &image);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(image.size(), QSize(side, side));
    // Samples the centre pixel; the OR with 0xFF000000 compares the colour as fully opaque.
    QCOMPARE(image.pixel(side / 2, side / 2), colour | 0xFF000000u);
}

// Each row corrupts an otherwise decodable icon. The file starts with a 6-byte header (reserved,
// type, count), then 16-byte directory entries whose image size sits at offset 8 and image offset
// at offset 12.
void PictureDecoderTest::malformedIcon_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number");

    const QByteArray good = iconFile({solidImage(16, 8, qRgb(1, 2, 3))});
    const int invalid = base::InvalidPicture;

    // A header with a count of zero images.
    QTest::newRow("no images") << (le16(0) + le16(1) + le16(0)) << invalid;
    // The header promises 3 entries, but only one 16-byte entry follows.
    QTest::newRow("directory longer than the file") << (le16(0) + le16(1) + le16(3) + good.mid(6, 16)) << invalid;
    // Type 2 in place of 1.
    QTest::newRow("cursor, not icon") << (le16(0) + le16(2) + good.mid(4)) << invalid;

    QByteArray offsetBeyondEnd = good;
    // An offset one byte past the end of the file.
    putLe32(&offsetBeyondEnd, 6 + 12, good.size() + 1);
    QTest::newRow("image offset beyond the end") << offsetBeyondEnd << invalid;

    QByteArray sizeBeyondEnd = good;
    // The image starts after the 22 bytes of header and directory, so a size equal to the whole
    // file runs past the end.
    putLe32(&sizeBeyondEnd, 6 + 8, good.size());
    QTest::newRow("image size beyond the end") << sizeBeyondEnd << invalid;

    QByteArray hugeSize = good;
    // Offset plus 0xFFFFFFF0 exceeds 2^32, so a check done in 32-bit arithmetic would wrap around
    // and pass.
    putLe32(&hugeSize, 6 + 8, 0xFFFFFFF0u);
    QTest::newRow("image size near 4 GB") << hugeSize << invalid;

    QByteArray offsetInDirectory = good;
    // Offset 6 points back at the directory entry itself.
    putLe32(&offsetInDirectory, 6 + 12, 6);
    QTest::newRow("image offset inside the directory") << offsetInDirectory << invalid;

    QByteArray colourRowsCut = iconFile({solidImage(16, 24, qRgb(1, 2, 3))});
    // Removes the 64-byte mask of a 16 x 16 image and 10 bytes of colour rows. It then sets the
    // entry's size to what remains after the 22-byte header and directory, so only the bitmap's
    // own length check can catch the shortfall.
    colourRowsCut.chop(mask(16).size() + 10);
    putLe32(&colourRowsCut, 6 + 8, colourRowsCut.size() - 22);
    QTest::newRow("colour rows cut short") << colourRowsCut << invalid;

    QByteArray maskMissing = good;
    // The same size fix-up, with only the mask removed; below 32 bits the mask rows must be
    // present.
    maskMissing.chop(mask(16).size());
    putLe32(&maskMissing, 6 + 8, maskMissing.size() - 22);
    QTest::newRow("8-bit image without its mask") << maskMissing << invalid;

    // The header states 300 pixels wide and one row high. The 1200 bytes are exactly one 32-bit
    // row, and the 40 bytes one mask row.
    QTest::newRow("bitmap wider than 256")
        << iconFile({{iconBitmap({300, 1, 32}, {}, QByteArray(1200, '\0'), mask(300).left(40)), 0, 1, 32}}) << invalid;
    QTest::newRow("negative width")
        << iconFile({{iconBitmap({-4, 4, 32}, {}, QByteArray(64, '\0'), mask(4)), 4, 4, 32}}) << invalid;
    QTest::newRow("unknown depth")
        << iconFile({{iconBitmap({4, 4, 7}, {}, QByteArray(64, '\0'), mask(4)), 4, 4, 7}}) << invalid;
    // The height of 8 covers both the colour rows and the mask rows of a 4 x 4 image. 17 colours
    // exceed the 16 that a 4-bit image can index.
    QTest::newRow("palette longer than the depth allows")
        << iconFile({{infoHeader({4, 8, 4, 0, 17}) + QByteArray(17 * 4, '\0') + QByteArray(16, '\0') + mask(4), 4, 4, 4}})
        << invalid;
    // Compression 1 on an icon bitmap; the 1024 bytes fill a 256-entry palette at 4 bytes each.
    QTest::newRow("compressed bitmap")
        << iconFile({{infoHeader({4, 8, 8, 1}) + QByteArray(1024 + 64, '\0') + mask(4), 4, 4, 8}}) << invalid;

    // Bytes 16 and 20 hold the width and height in the PNG header chunk, after the 8-byte
    // signature and the chunk's length and type. 100000 squared is 10^10 pixels, which is refused
    // as out of memory rather than invalid.
    QByteArray bomb = pngBytes(QImage(16, 16, QImage::Format_ARGB32));
    qToBigEndian<quint32>(100000, bomb.data() + 16);
    qToBigEndian<quint32>(100000, bomb.data() + 20);
    QTest::newRow("PNG image stating 10 gigapixels") << iconFile({{bomb, 0, 0, 32}}) << int(base::OutOfMemory);
    // A fuzzer's find: sides of 2^32 - 1, beyond PNG's own limit, once overflowed the area.
    QByteArray sidesBeyondPng = bomb;
    // Unlike the 10-gigapixel case, these sides are refused as invalid, not as out of memory.
    qToBigEndian<quint32>(0xFFFFFFFFu, sidesBeyondPng.data() + 16);
    qToBigEndian<quint32>(0xFFFFFFFFu, sidesBeyondPng.data() + 20);
    QTest::newRow("PNG image with sides beyond PNG's limit") << iconFile({{sidesBeyondPng, 0, 0, 32}}) << invalid;

    QByteArray noHeaderChunk = pngBytes(QImage(16, 16, QImage::Format_ARGB32));
    // Bytes 12 to 15 are the first chunk's type; renaming it leaves the data without a header
    // chunk.
    noHeaderChunk.replace(12, 4, "IDAT");
    QTest::newRow("PNG image without its header chunk") << iconFile({{noHeaderChunk, 16, 16, 32}}) << invalid;
    QTest::newRow("PNG signature alone") << iconFile({{QByteArray("\x89PNG\r\n\x1a\n", 8), 16, 16, 32}}) << invalid;
    // The 32 x 32 entry is the one chosen, and it holds only 10 zero bytes. The whole file fails
    // rather than falling back on the 16 x 16 entry.
    QTest::newRow("one good image, one lying")
        << iconFile({solidImage(16, 32, qRgb(1, 2, 3)), {QByteArray(10, '\0'), 32, 32, 32}}) << invalid;
}

// Every malformed icon must fail with the listed number and leave the sentinel in place.
void PictureDecoderTest::malformedIcon()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);

    QImage image = sentinel;
    const base::Error error = pictures::decodePicture(bytes, &image);
    QCOMPARE(error.number, number);
    QCOMPARE(image, sentinel);
}

void PictureDecoderTest::iconTransparency_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>("pixels"); // top-left, top-right, bottom-left, bottom-right

    // 2 x 2 images; rows are stored bottom-up, the mask's set bits mark transparent pixels.
    const QByteArray bottomMaskedLeft("\x80\0\0\0", 4);
    // A mask row with no bit set, padded to 4 bytes.
    const QByteArray clear = le32(0);

    // Two rows of two pixels, each pixel 3 bytes in blue, green, red order, plus 2 padding bytes
    // per row. The first row stored is the bottom one, so its masked first pixel becomes all zero,
    // qRgba(0, 0, 0, 0), rather than its stored colour with alpha 0.
    QByteArray rows24 = QByteArray("\x00\x00\xFF" "\x00\xFF\x00" "\0\0", 8) + QByteArray("\xFF\x00\x00" "\xFF\xFF\xFF" "\0\0", 8);
    QTest::newRow("24-bit image takes its transparency from the mask")
        << iconFile({{iconBitmap({2, 2, 24}, {}, rows24, bottomMaskedLeft + clear), 2, 2, 24}})
        << QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 255, 255), qRgba(0, 0, 0, 0), qRgb(0, 255, 0)};
    // A colours-used count of 2 puts an 8-byte table before the 24-bit rows; the decoder must step
    // over it and read the same pixels.
    QTest::newRow("24-bit image after a table of the colours it uses")
        << iconFile({{infoHeader({2, 4, 24, 0, 2}) + palette({qRgb(0, 0, 255), qRgb(0, 255, 0)}) + rows24 + bottomMaskedLeft
                          + clear, 2, 2, 24}})
        << QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 255, 255), qRgba(0, 0, 0, 0), qRgb(0, 255, 0)};

    // Each pixel is blue, green, red, alpha. The top-right pixel keeps red 3 with alpha 1, which
    // no premultiplied value could hold. The bottom-left keeps alpha 0x80 although the mask marks
    // it transparent.
    const QByteArray rows32 = QByteArray("\x32\x64\xC8\x80" "\x00\x00\x00\x00" "\x10\x20\x30\xFF" "\x01\x02\x03\x01", 16);
    QTest::newRow("32-bit image keeps its alpha unpremultiplied, mask ignored")
        << iconFile({{iconBitmap({2, 2, 32}, {}, rows32, bottomMaskedLeft + clear), 2, 2, 32}})
        << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0xFF), qRgba(3, 2, 1, 1), qRgba(0xC8, 0x64, 0x32, 0x80), qRgba(0, 0, 0, 0)};
    // With the mask rows omitted entirely, a 32-bit image that has alpha still decodes.
    QTest::newRow("32-bit image without mask rows")
        << iconFile({{iconBitmap({2, 2, 32}, {}, rows32, {}), 2, 2, 32}})
        << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0xFF), qRgba(3, 2, 1, 1), qRgba(0xC8, 0x64, 0x32, 0x80), qRgba(0, 0, 0, 0)};

    // Every alpha byte is zero, so the image is treated as opaque and takes its transparency from
    // the mask. The result is the same pixels as the 24-bit rows.
    const QByteArray noAlpha = QByteArray("\x00\x00\xFF\x00" "\x00\xFF\x00\x00" "\xFF\x00\x00\x00" "\xFF\xFF\xFF\x00", 16);
    QTest::newRow("32-bit image with no alpha at all falls back on the mask")
        << iconFile({{iconBitmap({2, 2, 32}, {}, noAlpha, bottomMaskedLeft + clear), 2, 2, 32}})
        << QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 255, 255), qRgba(0, 0, 0, 0), qRgb(0, 255, 0)};

    // 4-bit with two palette entries; index 5 lies beyond them.
    const QByteArray rows4 = QByteArray("\x10\0\0\0", 4) + QByteArray("\x05\0\0\0", 4);
    // The high nibble is the first pixel. The bottom row, 0x10, gives index 1 then 0. The top row,
    // 0x05, gives index 0 then 5, and index 5 comes out black.
    QTest::newRow("palette index beyond the colours used is black")
        << iconFile({{infoHeader({2, 4, 4, 0, 2}) + palette({qRgb(9, 9, 9), qRgb(200, 0, 0)}) + rows4 + clear + clear, 2, 2, 4}})
        << QList<QRgb>{qRgb(9, 9, 9), qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(9, 9, 9)};

    // A header size of 124 gives the longer header. A 1-bit row fills pixels from the top bit
    // down, so the bottom row 0x40 is black then white, and the top row 0x80 is white then black.
    QTest::newRow("1-bit image with a longer header")
        << iconFile({{infoHeader({2, 4, 1, 0, 0, 124}) + palette({qRgb(0, 0, 0), qRgb(255, 255, 255)})
                          + QByteArray("\x40\0\0\0\x80\0\0\0", 8) + clear + clear, 2, 2, 1}})
        << QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)};
}

// Decoding must succeed and produce ARGB32; pixels are read in the order named in the data column.
void PictureDecoderTest::iconTransparency()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, pixels);

    QImage image;
    const base::Error error = pictures::decodePicture(bytes, &image);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    const QList<QRgb> actual{image.pixel(0, 0), image.pixel(1, 0), image.pixel(0, 1), image.pixel(1, 1)};
    QCOMPARE(actual, pixels);
}

// The limit is 64 megapixels and is judged on the header's sides alone. Rows past the limit carry
// no pixel bytes at all, yet they still fail as out of memory.
void PictureDecoderTest::bitmapSizeLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number");

    const QByteArray colours = palette({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // 8192 x 8192 is exactly the limit: 8 MB of 1-bit rows.
    QTest::newRow("64 megapixels exactly")
        << bmpFile(infoHeader({8192, 8192, 1}), colours, QByteArray(8192 / 8 * 8192, '\0')) << int(base::NoError);
    // 8192 x 8193 is one row over the limit; failing as out of memory with no pixel bytes shows
    // that the size is checked before the data.
    QTest::newRow("one row more than the limit, no pixels behind it")
        << bmpFile(infoHeader({8192, 8193, 1}), colours, {}) << int(base::OutOfMemory);
    // A negative height means rows stored top-down; its magnitude, 8193, is what counts against
    // the limit.
    QTest::newRow("top-down height beyond the limit")
        << bmpFile(infoHeader({8192, -8193, 1}), colours, {}) << int(base::OutOfMemory);
    // Width 0x7FFFFFFF and height 0x80000000, read as signed, would overflow a 32-bit product; the
    // result must still be out of memory.
    QTest::newRow("largest width and height a header can state")
        << bmpFile(infoHeader({0x7FFFFFFF, qint32(0x80000000u), 32}), {}, {}) << int(base::OutOfMemory);
    // A zero width is invalid rather than an empty image.
    QTest::newRow("zero width") << bmpFile(infoHeader({0, 4, 24}), {}, QByteArray(64, '\0')) << int(base::InvalidPicture);
    // 20 bytes end six bytes into the info header that follows the 14-byte file header.
    QTest::newRow("header cut short") << bmpFile(infoHeader({4, 4, 24}), {}, {}).left(20) << int(base::InvalidPicture);
}

void PictureDecoderTest::bitmapSizeLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);

    QImage image = sentinel;
    const base::Error error = pictures::decodePicture(bytes, &image);
    QCOMPARE(error.number, number);
    // On success, the only size the data can give is 8192 x 8192.
    if (error)
        QCOMPARE(image, sentinel);
    else
        QCOMPARE(image.size(), QSize(8192, 8192));
}

void PictureDecoderTest::truncatedBitmap_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");

    const QByteArray colours = palette({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)});
    // Four 24-bit pixels take 12 bytes, already a multiple of 4, so four rows take 48 bytes.
    const QByteArray rows24(12 * 4, '\x7F');
    QTest::newRow("uncompressed, every row") << bmpFile(infoHeader({4, 4, 24}), {}, rows24) << true;
    QTest::newRow("uncompressed, last byte missing") << bmpFile(infoHeader({4, 4, 24}), {}, rows24.chopped(1)) << false;
    QByteArray offsetBeyondEnd = bmpFile(infoHeader({4, 4, 24}), {}, rows24);
    // Byte 10 of the file header holds the offset of the pixel data.
    putLe32(&offsetBeyondEnd, 10, offsetBeyondEnd.size() + 100);
    QTest::newRow("pixel offset beyond the end") << offsetBeyondEnd << false;
    // An offset into the colour table counts as pointing after it, as some writers mean it; the
    // bytes from the offset on must still be as many as the rows take.
    QByteArray offsetInTable = bmpFile(infoHeader({4, 2, 8, 0, 3}), colours, QByteArray(4 * 2, '\x01'));
    // 14 + 40 is the start of the 12-byte colour table, right after the file and info headers.
    // From there 20 bytes remain, at least the 8 that two rows need. Chopping one byte leaves 19,
    // still enough; chopping 13 leaves 7, too few.
    putLe32(&offsetInTable, 10, 14 + 40);
    QTest::newRow("pixel offset inside the colour table") << offsetInTable << true;
    QTest::newRow("pixel offset inside the colour table, last row short") << offsetInTable.chopped(1) << true;
    QTest::newRow("pixel offset inside the colour table, rows cut beyond it")
        << offsetInTable.chopped(colours.size() + 1) << false;

    // Run-length rows of 4 pixels: a run of 4 then end of line, the last one end of bitmap.
    const QByteArray line("\x04\x01\x00\x00", 4);
    const QByteArray endOfBitmap("\x00\x01", 2);
    // Compression 1 with 3 colours. Each line is a run of 4 pixels at index 1, then an end-of-line
    // code.
    const QByteArray rle8 = infoHeader({4, 4, 8, 1, 3});
    QTest::newRow("run-length, ends with end of bitmap") << bmpFile(rle8, colours, line.repeated(4) + endOfBitmap) << true;
    QTest::newRow("run-length, ends after its last row") << bmpFile(rle8, colours, line.repeated(4)) << true;
    // An end-of-bitmap code after one row leaves three rows unfilled, and that is accepted.
    QTest::newRow("run-length, ends early with end of bitmap") << bmpFile(rle8, colours, line + endOfBitmap) << true;
    // Data that stops after two rows, with no end-of-bitmap code, is refused.
    QTest::newRow("run-length, rows missing") << bmpFile(rle8, colours, line.repeated(2)) << false;
    // 0x00 0x04 starts a literal of 4 bytes, but only 2 remain.
    QTest::newRow("run-length, literal runs past the end")
        << bmpFile(rle8, colours, line.repeated(3) + QByteArray("\x00\x04\x01\x02", 4)) << false;
    // 0x00 0x02 is a move that needs two more bytes; only one follows.
    QTest::newRow("run-length, move cut short") << bmpFile(rle8, colours, line + QByteArray("\x00\x02\x01", 3)) << false;
    // A move 9 rows down in a 4-row image is accepted, not refused.
    QTest::newRow("run-length, move past the last row")
        << bmpFile(rle8, colours, line + QByteArray("\x00\x02\x00\x09", 4)) << true;
    // Compression 2, one row of 4 pixels. A literal of 3 nibbles fits in 2 bytes, already on a
    // word boundary, and end of bitmap follows.
    QTest::newRow("4-bit run-length, odd literal padded")
        << bmpFile(infoHeader({4, 1, 4, 2, 3}), colours, QByteArray("\x00\x03\x12\x10\x00\x01", 6)) << true;
    // A literal of 5 nibbles takes 3 bytes, padded to 4, but only 3 bytes follow.
    QTest::newRow("4-bit run-length, literal padding missing")
        << bmpFile(infoHeader({4, 1, 4, 2, 3}), colours, QByteArray("\x00\x05\x12\x10\x12", 5)) << false;
    // 2554 x 18803 is about 48 million pixels, under the 64-megapixel limit. Its run-length data
    // is only an end-of-line and one run, and the file must be refused.
    QTest::newRow("tiny file claiming 48 megapixels of run-length data")
        << bmpFile(infoHeader({2554, 18803, 4, 2, 3}), colours, QByteArray("\x00\x00\x04\x11", 4)) << false;
}

void PictureDecoderTest::truncatedBitmap()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    decodesOrIsRefused(bytes, decodes);
}

// One row of two pixels for each field layout; the white and middle columns are the colours
// expected after conversion to ARGB32.
void PictureDecoderTest::narrowColourFieldsReachFullIntensity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("white");
    QTest::addColumn<QRgb>("middle");

    // One row of two pixels: white, then each field at about half.
    QTest::newRow("16-bit 5-5-5")
        << bmpFile(infoHeader({2, 1, 16}), {}, le16(0x7FFF) + le16(0x4210)) << qRgb(255, 255, 255) << qRgb(132, 132, 132);
    // With 5-6-5 masks, 0x8410 puts 16 of 31 into red and blue, giving 132, and 32 of 63 into
    // green, giving 130. In the 5-5-5 row above, 0x4210 gives 132 rather than 128, so an all-ones
    // field reaches 255.
    QTest::newRow("16-bit 5-6-5 by masks")
        << bmpFile(infoHeader({2, 1, 16, 3}), le32(0xF800) + le32(0x07E0) + le32(0x001F), le16(0xFFFF) + le16(0x8410))
        << qRgb(255, 255, 255) << qRgb(132, 130, 132);
    // The 56-byte header has room for four masks after the 40 standard bytes, and they are written
    // there. 0x8888 holds 8 of 15 in every field, alpha included, giving 136.
    QTest::newRow("16-bit 4-4-4-4 with alpha, Adobe header")
        << bmpFile(infoHeader({2, 1, 16, 3, 0, 56}) .replace(40, 16, le32(0x0F00) + le32(0x00F0) + le32(0x000F) + le32(0xF000)),
                   {}, le16(0xFFFF) + le16(0x8888))
        << qRgba(255, 255, 255, 255) << qRgba(136, 136, 136, 136);
    // 8-bit fields are taken as they stand: 0x80 stays 128.
    QTest::newRow("32-bit 8-8-8 untouched")
        << bmpFile(infoHeader({2, 1, 32}), {}, le32(0x00FFFFFF) + le32(0x00808080)) << qRgb(255, 255, 255) << qRgb(128, 128, 128);
    // Without compression, the masks an Adobe header has room for are not used.
    QTest::newRow("32-bit 8-8-8, Adobe header without masks")
        << bmpFile(infoHeader({2, 1, 32, 0, 0, 56}), {}, le32(0x00FFFFFF) + le32(0x00808080)) << qRgb(255, 255, 255)
        << qRgb(128, 128, 128);
    // A 52-byte header without compression 3 reads its 16-bit pixels as 5-5-5, as in the first
    // row.
    QTest::newRow("16-bit 5-5-5, Adobe header without masks")
        << bmpFile(infoHeader({2, 1, 16, 0, 0, 52}), {}, le16(0x7FFF) + le16(0x4210)) << qRgb(255, 255, 255)
        << qRgb(132, 132, 132);
}

void PictureDecoderTest::narrowColourFieldsReachFullIntensity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, white);
    QFETCH(QRgb, middle);

    QImage image;
    const base::Error error = pictures::decodePicture(bytes, &image);
    QVERIFY2(!error, qPrintable(error.description));
    // Converting first keeps the comparison independent of the format the decoder chose.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(pixels.pixel(0, 0), white);
    QCOMPARE(pixels.pixel(1, 0), middle);
}

// A fuzzer's find: a 16-bit bitmap whose alpha mask spans 31 bits once overflowed the
// arithmetic that widens narrow fields (caught by the sanitizer build of this test).
void PictureDecoderTest::wideAlphaMaskDecodesSafely()
{
    const QByteArray bytes = QByteArray::fromBase64(
        "Qk2QAAAAAAAAAEYAAAA4AAAABgAAAPr///8BABAAAwAAAEoAAAASCwAAEgsAAAAAAAAAAAAAAA8AAPAAAAD///9/APAAAAAPAA8ADwAPAA8ADwAP"
        "AA8ADwAPAA8AD/AA8ADwAPAA8ADwAPAA8ADwAPAA8ADwAA8ADwAPAA8ADwAPAA8ADwAPAA8ADwAPxgAAAA==");
    QImage image;
    const base::Error error = pictures::decodePicture(bytes, &image);
    // Either outcome passes; the test asks only that decoding ends with a 6 x 6 image or an
    // invalid-picture error.
    if (!error)
        QCOMPARE(image.size(), QSize(6, 6));
    else
        QCOMPARE(error.number, int(base::InvalidPicture));
}

// Only bitmaps and icons are accepted, and they are told apart by their leading bytes.
void PictureDecoderTest::formatIsToldByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");

    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QTest::newRow("bitmap") << bmpFile(infoHeader({3, 2, 24}), {}, QByteArray(12 * 2, '\0')) << true;
    QTest::newRow("icon") << iconFile({solidImage(3, 32, qRgb(1, 2, 3))}) << true;
    // A PNG is accepted inside an icon but not on its own.
    QTest::newRow("bare PNG") << pngBytes(red) << false;
    QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14) << false;
    // A leading "BA" is refused even though a valid bitmap follows it.
    QTest::newRow("OS/2 bitmap array") << QByteArray("BA") + bmpFile(infoHeader({3, 2, 24}), {}, QByteArray(24, '\0')) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte of a bitmap") << QByteArray("B") << false;
    QTest::newRow("bitmap signature alone") << QByteArray("BM") << false;
    // Reserved and type 1, but no image count.
    QTest::newRow("icon signature alone") << QByteArray("\0\0\1\0", 4) << false;
}

void PictureDecoderTest::formatIsToldByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    decodesOrIsRefused(bytes, decodes);
}

// Each name refers to a file that loadFile writes; extensions play no part, since the content
// decides the format.
void PictureDecoderTest::loadFile_data()
{
    QTest::addColumn<QString>("relativeName"); // under a fresh temporary directory
    QTest::addColumn<int>("number");

    QTest::newRow("icon named like a bitmap") << "icon.bmp" << int(base::NoError);
    QTest::newRow("bitmap with no extension") << "bitmap" << int(base::NoError);
    // The doubled separator must still reach sub/icon.bmp.
    QTest::newRow("doubled separator in the name") << "sub//icon.bmp" << int(base::NoError);
    QTest::newRow("missing file") << "gone.bmp" << int(base::FileNotFound);
    // Opening a directory fails with a file-access error, not file-not-found.
    QTest::newRow("directory") << "sub" << int(base::FileAccess);
    QTest::newRow("text named like an icon") << "notes.ico" << int(base::InvalidPicture);
    QTest::newRow("empty file") << "empty.bmp" << int(base::InvalidPicture);
}

void PictureDecoderTest::loadFile()
{
    QFETCH(QString, relativeName);
    QFETCH(int, number);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // sub is both the parent of sub/icon.bmp and the name opened in the directory row.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QByteArray icon = iconFile({solidImage(16, 32, qRgb(10, 20, 30))});
    const QByteArray bitmap = bmpFile(infoHeader({3, 2, 24}), {}, QByteArray(24, '\x40'));
    const QList<std::pair<QString, QByteArray>> files{
        {"icon.bmp", icon}, {"sub/icon.bmp", icon}, {"bitmap", bitmap}, {"notes.ico", "not a picture"}, {"empty.bmp", {}}};
    for (const auto &[name, bytes] : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const QImage oldImage = sentinel;
    // Filled beforehand, so the failure branch can show that loadPictureFile left both fields as
    // they were.
    pictures::PictureFile picture{"old bytes", oldImage};
    const QString fullName = dir.path() + "/" + relativeName;
    const base::Error error = pictures::loadPictureFile(QFile::encodeName(fullName), &picture);
    QCOMPARE(error.number, number);
    if (error) {
        QCOMPARE(picture.bytes, QByteArray("old bytes"));
        QCOMPARE(picture.image, oldImage);
        if (number != base::InvalidPicture)
            QVERIFY2(error.description.contains(fullName), qPrintable(error.description));
        return;
    }
    // cleanPath collapses the doubled separator, so this reads the same file the loader read.
    QFile original(QDir::cleanPath(fullName));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // On success the raw bytes are kept as read, and the image equals what decodePicture gives for
    // them.
    QCOMPARE(picture.bytes, original.readAll());
    QImage decoded;
    QVERIFY(!pictures::decodePicture(picture.bytes, &decoded));
    QCOMPARE(picture.image, decoded);
}

void PictureDecoderTest::unreadableFileFails()
{
    // The superuser can read the file whatever its permissions, so the expected error would not
    // occur.
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    QTemporaryDir dir;
    const QString name = dir.filePath("locked.ico");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(iconFile({solidImage(16, 32, qRgb(1, 2, 3))}));
    file.close();
    // Only the owner's write bit remains, so opening for reading is denied.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));

    pictures::PictureFile picture;
    QCOMPARE(pictures::loadPictureFile(QFile::encodeName(name), &picture).number, int(base::PermissionDenied));
    // The failed load leaves the bytes empty.
    QVERIFY(picture.bytes.isEmpty());
}

// The test runs without a GUI application.
QTEST_GUILESS_MAIN(PictureDecoderTest)
#include "tst_picturedecoder.moc"
