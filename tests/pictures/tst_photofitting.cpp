// Fitting any picture to the photo box: orientation tags, both modes, odd shapes and kinds of
// picture, the ceiling, and the bitmap the editor and the companion store.
#include "PhotoFixtures.h"
#include "pictures/PhotoBox.h"
#include "pictures/PhotoFitting.h"
#include "pictures/PictureDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using namespace phototest;
using pictures::PhotoFit;

namespace {

// Bars beside a contained picture are expected in this colour, and pixels left clear by a
// transparent picture come out in it too, as the transparent PNG row checks.
const QColor Black(0, 0, 0);

// Stripes across the long side: red, green, blue in thirds.
QImage thirds(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const bool wide = size.width() >= size.height();
    const int along = wide ? size.width() : size.height();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Maps each coordinate from 0 to along - 1 onto 0, 1 or 2. For 300 wide, x = 99 gives
            // 297 / 300 = 0 and x = 100 gives 1, so each stripe is a third. A square size counts
            // as wide and is striped across x.
            const int third = (wide ? x : y) * 3 / along;
            image.setPixelColor(x, y, third == 0 ? Red : third == 1 ? Green : Blue);
        }
    }
    return image;
}

// A pixel of the fitted box and the colour expected there, within the row's tolerance.
struct Mark {
    QPoint at;
    QColor colour;
};

using Marks = QList<Mark>;

// Where each quarter of an upright quarters() picture lands.
Marks quartersContained(QRect shown)
{
    // Each mark sits at the centre of its quarter of the shown rectangle, so an edge rounded by a
    // pixel or two cannot move it into another colour. QRect(0, 30, 117, 58) gives x0 = 29, x1 =
    // 87, y0 = 44 and y1 = 73.
    const int x0 = shown.left() + shown.width() / 4;
    const int x1 = shown.left() + shown.width() * 3 / 4;
    const int y0 = shown.top() + shown.height() / 4;
    const int y1 = shown.top() + shown.height() * 3 / 4;
    Marks marks{{{x0, y0}, Red}, {{x1, y0}, Green}, {{x0, y1}, Blue}, {{x1, y1}, White}};
    // The bar points are in box coordinates, 0 to 116 across and 0 to 117 down, like the 117 by
    // 118 bitmap checked below. A rectangle starting below the top leaves bars in the first and
    // last rows. One starting right of the left edge leaves bars in the first and last columns.
    if (shown.top() > 0)
        marks << Mark{{58, 0}, Black} << Mark{{58, 117}, Black};
    if (shown.left() > 0)
        marks << Mark{{0, 59}, Black} << Mark{{116, 59}, Black};
    return marks;
}

// Alpha is ignored. Red, green and blue must each lie within the tolerance on their own.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A small progressive JPEG whose frame header states size.
QByteArray progressiveJpegStating(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Progressive writing makes the encoder emit the progressive start-of-frame marker FF C2,
    // which is searched for below.
    writer.setProgressiveScanWrite(true);
    // An empty result means the fixture could not be made.
    if (!writer.write(quarters({64, 64})))
        return {};
    const qsizetype frame = bytes.indexOf("\xFF\xC2");
    if (frame < 0)
        return {};
    // In a JPEG frame header the marker is followed by a two-byte length and a one-byte precision.
    // So the height is at offset 5 and the width at 7, both big-endian. Only the stated size
    // changes; the scan data still covers 64 by 64.
    qToBigEndian<quint16>(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian<quint16>(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

// A GIF whose screen and one image state size, holding a single pixel's data.
QByteArray gifStating(QSize size)
{
    QByteArray gif("GIF89a");
    // GIF writes its 16-bit fields low byte first.
    const auto put16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    put16(size.width());
    put16(size.height());
    gif.append(QByteArray::fromHex("800000" "FF0000" "000000"));
    // 0x2C starts the image descriptor. Its position is 0, 0 and it states the same size as the
    // screen.
    gif.append(char(0x2C));
    put16(0);
    put16(0);
    put16(size.width());
    put16(size.height());
    gif.append(QByteArray::fromHex("00" "02" "024401" "00" "3B"));
    return gif;
}

} // namespace

// Lets QTest columns and QFETCH carry these two types.
Q_DECLARE_METATYPE(PhotoFit)
Q_DECLARE_METATYPE(Marks)

class PhotoFittingTest : public QObject
{
    Q_OBJECT

private slots:
    void fits_data();
    void fits();
    void readsPngRowByRowAsAWholeDecode_data();
    void readsPngRowByRowAsAWholeDecode();
    void refuses_data();
    void refuses();
    void storesA24BitBitmapOfTheBox();
    void takesOwnFormatsAsTheyAre();
};

void PhotoFittingTest::fits_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<PhotoFit>("fit");
    QTest::addColumn<Marks>("marks");
    QTest::addColumn<int>("tolerance");

    // Large enough to be decoded at reduced size, so that the scaled size must be turned too.
    const QImage upright = quarters({800, 400});
    // Every tag from 1 to 8 is expected to yield the same upright picture, so the marks do not
    // depend on the orientation. Contained, 800 by 400 scales by 117 / 800 to 58 rows, centred at
    // (118 - 58) / 2 = 30, hence QRect(0, 30, 117, 58). Covered, it is 236 wide at 118 tall, and
    // the 117 columns kept are the middle half. A tolerance of 40 allows for JPEG loss.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray jpeg = jpegWithOrientation(storedFor(upright, orientation), orientation);
        QTest::addRow("orientation %d, conter", orientation)
            << jpeg << PhotoFit::Contain << quartersContained(QRect(0, 30, 117, 58)) << 40;
        // The middle half across, the whole height.
        QTest::addRow("orientation %d, cobrir", orientation)
            << jpeg << PhotoFit::Cover
            << Marks{{{20, 20}, Red}, {{96, 20}, Green}, {{20, 97}, Blue}, {{96, 97}, White}} << 40;
    }

    // Covered, 300 by 100 becomes 354 by 118. The 117 columns kept start near 118, inside the
    // green third, which runs from 118 to 236. Contained, it becomes 117 by 39, centred near row
    // 39. So rows 20 and 100 are bars, and row 58 crosses red, green and blue at x 10, 58 and 106.
    const QByteArray wide = encoded(thirds({300, 100}), "png");
    QTest::newRow("wide, cobrir: the middle third") << wide << PhotoFit::Cover
                                                   << Marks{{{2, 2}, Green}, {{114, 115}, Green}} << 8;
    QTest::newRow("wide, conter") << wide << PhotoFit::Contain
                                  << Marks{{{58, 20}, Black}, {{10, 58}, Red}, {{58, 58}, Green}, {{106, 58}, Blue}, {{58, 100}, Black}}
                                  << 8;
    // The same picture turned tall. Contained, it is 39 columns wide, centred near column 39, so
    // columns 20 and 100 are bars.
    const QByteArray tall = encoded(thirds({100, 300}), "png");
    QTest::newRow("tall, cobrir: the middle third") << tall << PhotoFit::Cover
                                                   << Marks{{{2, 2}, Green}, {{114, 115}, Green}} << 8;
    QTest::newRow("tall, conter") << tall << PhotoFit::Contain
                                  << Marks{{{20, 59}, Black}, {{58, 10}, Red}, {{58, 59}, Green}, {{58, 108}, Blue}, {{100, 59}, Black}}
                                  << 8;
    // Covered, 3 by 2 scales up by 59 to 177 by 118, so every pixel is red. Contained, it scales
    // by 39 to 117 by 78 and takes rows 20 to 97, so rows 10 and 108 are bars.
    QImage tiny(3, 2, QImage::Format_RGB32);
    tiny.fill(Red);
    QTest::newRow("tiny, cobrir: scaled up to fill") << encoded(tiny, "png") << PhotoFit::Cover
                                                    << Marks{{{0, 0}, Red}, {{116, 117}, Red}} << 8;
    QTest::newRow("tiny, conter") << encoded(tiny, "png") << PhotoFit::Contain
                                  << Marks{{{58, 10}, Black}, {{2, 59}, Red}, {{58, 59}, Red}, {{58, 108}, Black}} << 8;

    QImage grey(200, 150, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    QTest::newRow("grayscale PNG") << encoded(grey, "png") << PhotoFit::Cover
                                   << Marks{{{0, 0}, QColor(128, 128, 128)}, {{58, 59}, QColor(128, 128, 128)}} << 4;
    QTest::newRow("grayscale JPEG") << encoded(grey, "jpeg") << PhotoFit::Contain
                                    << Marks{{{58, 10}, Black}, {{58, 59}, QColor(128, 128, 128)}} << 6;

    // The colours must be turned from CMYK to RGB, hence the wide tolerance of 60.
    QTest::newRow("CMYK JPEG") << cmykJpeg(quarters({400, 200})) << PhotoFit::Contain
                               << quartersContained(QRect(0, 30, 117, 58)) << 60;

    // Sixteen bits a channel in sRGB must come out as plain 8-bit red.
    QImage deep(400, 200, QImage::Format_RGBA64);
    deep.fill(Red);
    deep.setColorSpace(QColorSpace::SRgb);
    QTest::newRow("16-bit PNG") << encoded(deep, "png") << PhotoFit::Contain
                                << Marks{{{58, 10}, Black}, {{58, 59}, Red}} << 4;

    // Left half transparent, right half red at half opacity.
    QImage clear(200, 200, QImage::Format_ARGB32);
    // Over black, half-opaque red (220, 30, 40) gives about 220 * 128 / 255 = 110, 15 and 20, the
    // colour of the right mark. Covered, the 200 by 200 picture keeps 117 of its 118 columns, so x
    // = 20 falls in the clear left half and x = 96 in the right.
    clear.fill(Qt::transparent);
    for (int y = 0; y < 200; ++y) {
        for (int x = 100; x < 200; ++x)
            clear.setPixelColor(x, y, QColor(220, 30, 40, 128));
    }
    QTest::newRow("transparent PNG, on the box's background") << encoded(clear, "png") << PhotoFit::Cover
                                                             << Marks{{{20, 59}, Black}, {{96, 59}, QColor(110, 15, 20)}} << 4;

    // A wide-gamut picture comes out in sRGB, whose values for the same colour differ.
    const QColor inP3(180, 120, 60);
    const QColor inSrgb = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(inP3);
    // Ensures that a P3 picture passed through without conversion would fail the tolerance of 2
    // below.
    Q_ASSERT(!near(inP3, inSrgb, 8));
    QImage p3(200, 200, QImage::Format_RGB32);
    p3.fill(inP3);
    p3.setColorSpace(QColorSpace::DisplayP3);
    QTest::newRow("Display P3 PNG, turned to sRGB") << encoded(p3, "png") << PhotoFit::Cover
                                                   << Marks{{{58, 59}, inSrgb}} << 2;
}

void PhotoFittingTest::fits()
{
    QFETCH(QByteArray, input);
    QFETCH(PhotoFit, fit);
    QFETCH(Marks, marks);
    QFETCH(int, tolerance);
    // The fixture helpers give empty bytes when they could not make the input.
    QVERIFY2(!input.isEmpty(), "the fixture could not be made (ImageMagick's convert is in the test group)");

    QImage fitted;
    const base::Error error = pictures::fitPhoto(input, fit, &fitted);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(fitted.size(), pictures::PhotoBoxSize);
    // Every fitted photo is opaque, whatever the input's alpha.
    QVERIFY(!fitted.hasAlphaChannel());
    for (const Mark &mark : marks) {
        const QColor colour = fitted.pixelColor(mark.at);
        QVERIFY2(near(colour, mark.colour, tolerance),
            qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                           .arg(mark.at.x())
                           .arg(mark.at.y())
                           .arg(colour.name(), mark.colour.name())));
    }
}

void PhotoFittingTest::readsPngRowByRowAsAWholeDecode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<PhotoFit>("fit");

    // Smooth, so that the two ways' different filters and the covering crop's rounding (the row
    // reader crops before it averages, a whole decode scales and then crops) move a pixel by
    // little: red across, green down, blue along the diagonal, opacity falling across.
    const auto smoothOf = [](QSize size) -> std::function<QRgba64(int, int)> {
        return [size](int x, int y) {
            // x running from 0 to width - 1 gives 0 to 65535, and likewise y. Opacity falls from
            // 65535 to 15535 across, so no pixel is fully clear.
            return QRgba64::fromRgba64(quint16(65535 * x / (size.width() - 1)), quint16(65535 * y / (size.height() - 1)),
                quint16(65535 * (x + y) / (size.width() + size.height() - 2)), quint16(65535 - 50000 * x / (size.width() - 1)));
        };
    };
    const QSize size(900, 600);
    const std::function<QRgba64(int, int)> smooth = smoothOf(size);
    // Flat blocks for palettes, whose cube would band a gradient.
    const std::function<QRgba64(int, int)> blocks = [size](int x, int y) {
        // A 3 by 2 grid of flat blocks. across * 32767 gives 0, 32767 and 65534, and the middle
        // block of the lower row is fully transparent.
        const int across = x * 3 / size.width();
        const int down = y * 2 / size.height();
        const quint16 alpha = across == 1 && down == 1 ? 0 : 65535;
        return QRgba64::fromRgba64(quint16(across * 32767), quint16(down * 65535), quint16((2 - across) * 32767), alpha);
    };
    const struct {
        const char *name;
        phototest::PngLayout layout;
        bool interlaced;
    } cases[] = {
        {"8-bit RGB", phototest::PngLayout::Rgb8, false},
        {"16-bit RGBA", phototest::PngLayout::Rgba16, false},
        {"16-bit RGB", phototest::PngLayout::Rgb16, false},
        {"interlaced 8-bit RGB", phototest::PngLayout::Rgb8, true},
        {"interlaced 16-bit RGBA", phototest::PngLayout::Rgba16, true},
        {"palette", phototest::PngLayout::Palette, false},
        {"palette with a transparent entry", phototest::PngLayout::PaletteWithTransparency, false},
        {"interlaced palette", phototest::PngLayout::Palette, true},
        {"grey", phototest::PngLayout::Gray8, false},
        {"grey and alpha", phototest::PngLayout::GrayAlpha8, false},
        {"16-bit grey and alpha", phototest::PngLayout::GrayAlpha16, false},
    };
    for (const auto &png : cases) {
        // Palette layouts get the flat blocks and every other layout gets the gradient.
        const bool palette = png.layout == phototest::PngLayout::Palette || png.layout == phototest::PngLayout::PaletteWithTransparency;
        const QByteArray bytes = phototest::writtenPng(size, png.layout, png.interlaced, palette ? blocks : smooth);
        // Each layout is fitted both ways from the same bytes.
        QTest::addRow("%s, cobrir", png.name) << bytes << PhotoFit::Cover;
        QTest::addRow("%s, conter", png.name) << bytes << PhotoFit::Contain;
    }
    // Reduced across only, and enlarged up and down after.
    QTest::newRow("a strip, cobrir") << phototest::writtenPng({3000, 40}, phototest::PngLayout::Rgba16, false, smoothOf({3000, 40}))
                                     << PhotoFit::Cover;
}

void PhotoFittingTest::readsPngRowByRowAsAWholeDecode()
{
    QFETCH(QByteArray, input);
    QFETCH(PhotoFit, fit);

    QImage fitted;
    const base::Error error = pictures::fitPhoto(input, fit, &fitted);
    QVERIFY2(!error, qPrintable(error.description));
    const QImage whole = QImage::fromData(input, "png");
    QVERIFY(!whole.isNull());
    // The reference is the whole-picture decode fitted in one step, for comparison with fitPhoto's
    // row-by-row result.
    const QImage expected = pictures::fitImage(whole.convertToFormat(QImage::Format_ARGB32_Premultiplied), fit);
    QCOMPARE(fitted.size(), expected.size());
    // Against the whole picture premultiplied first, as putting it on the box's background
    // needs: Qt 6.4 averages a 16-bit picture's colours without weighing them by their opacity.
    // An area average both ways, but Qt's smooth scaling weighs a pixel's edges in fixed point
    // and the crop falls up to half a source pixel apart: a level or two on average, more only
    // at the edges of flat blocks.
    qint64 total = 0;
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < fitted.height(); ++y) {
        for (int x = 0; x < fitted.width(); ++x) {
            const QColor a = fitted.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            const int difference = std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
            total += difference;
            if (difference > worst) {
                worst = difference;
                worstAt = QPoint(x, y);
            }
        }
    }
    // The mean is taken over every box pixel. The bound of 1.5 catches a general shift, while a
    // worst of up to 48 allows for the edges of flat blocks.
    const double mean = double(total) / (fitted.width() * fitted.height());
    QVERIFY2(mean <= 1.5 && worst <= 48,
        qPrintable(QStringLiteral("mean %1, worst %2 at (%3, %4)").arg(mean).arg(worst).arg(worstAt.x()).arg(worstAt.y())));
}

void PhotoFittingTest::refuses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");

    // 20000 * 10001 is 200,020,000 pixels, just past 200 million.
    QTest::newRow("over the ceiling: 20000 x 10001") << pngStating({20000, 10001}) << 7 << QStringLiteral("200 megapíxeis");
    // 9000 by 9000 is 81 million pixels, under the ceiling. At 4 bytes each, though, that is 324
    // million bytes, past 256 MB, so the refusal comes from memory and not from the ceiling.
    QTest::newRow("interlaced PNG read whole past 256 MB") << pngStating({9000, 9000}, true) << 7
                                                         << QStringLiteral("entrelaçada de 9000 x 9000 píxeis só se lê inteira");
    QTest::newRow("progressive JPEG held whole past 256 MB") << progressiveJpegStating({14000, 14000}) << 7
                                                           << QStringLiteral("Um JPEG progressivo lê-se inteiro");
    // 14000 by 14000 is 196 million pixels, under the ceiling. At 4 bytes each that is 784,000,000
    // bytes, which the message gives as 748 MB in units of 1,048,576 bytes.
    QTest::newRow("GIF decoded whole past 256 MB") << gifStating({14000, 14000}) << 7
                                                 << QStringLiteral("lê-se inteira. A imagem de 14000 x 14000 píxeis precisaria de 748 MB");
    // chopped(300) drops the last 300 bytes, cutting into the interlaced passes.
    QTest::newRow("interlaced PNG cut short") << phototest::writtenPng({300, 200}, phototest::PngLayout::Rgb8, true,
                                                     [](int x, int) { return QRgba64::fromRgba64(quint16(x * 200), 0, 0, 65535); })
                                                     .chopped(300)
                                              << 481 << QString();
    QTest::newRow("text") << QByteArray("só texto, nenhuma imagem") << 481 << QString();
    QTest::newRow("PNG cut short") << encoded(quarters({40, 40}), "png").first(60) << 481 << QString();
    QTest::newRow("nothing") << QByteArray() << 481 << QString();
}

void PhotoFittingTest::refuses()
{
    QFETCH(QByteArray, input);
    QFETCH(int, number);
    QFETCH(QString, reason);

    QImage fitted;
    const base::Error error = pictures::fitPhoto(input, PhotoFit::Cover, &fitted);
    QCOMPARE(error.number, number);
    QVERIFY2(error.description.contains(reason), qPrintable(error.description));
    // A refused picture leaves the output image null.
    QVERIFY(fitted.isNull());
}

void PhotoFittingTest::storesA24BitBitmapOfTheBox()
{
    pictures::PictureFile photo;
    const base::Error error = pictures::takePhoto(encoded(quarters({640, 480}), "jpeg"), &photo);
    QVERIFY2(!error, qPrintable(error.description));
    QVERIFY(photo.bytes.startsWith("BM"));
    // The file header takes 14 bytes and the info header starts with its 4-byte size. So width is
    // at 18, height at 22, bits per pixel at 28 and compression at 30, where 0 means uncompressed.
    QCOMPARE(qFromLittleEndian<qint32>(photo.bytes.constData() + 18), 117);
    QCOMPARE(qFromLittleEndian<qint32>(photo.bytes.constData() + 22), 118);
    QCOMPARE(qFromLittleEndian<quint16>(photo.bytes.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(photo.bytes.constData() + 30), quint32(0));
    QCOMPARE(pictures::sniffPictureFormat(photo.bytes), pictures::PictureFormat::Bmp);
    QImage decoded;
    QVERIFY(!pictures::decodePicture(photo.bytes, &decoded));
    // Decoding the stored bytes gives back exactly the image kept beside them.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), photo.image.convertToFormat(QImage::Format_RGB32));

    // A pasted image's bytes are fitted the same way as the file that holds them.
    pictures::PictureFile pasted;
    QVERIFY(!pictures::takePhoto(encoded(quarters({640, 480}), "png"), &pasted));
    QCOMPARE(pasted.image.size(), pictures::PhotoBoxSize);
    // Covered, 640 by 480 becomes about 157 by 118 with 20 columns cut from each side. So box
    // pixel (20, 20) comes from source column 40, inside the red top-left quarter.
    QVERIFY(near(pasted.image.pixelColor(20, 20), Red, 2));
}

void PhotoFittingTest::takesOwnFormatsAsTheyAre()
{
    QImage small(9, 7, QImage::Format_RGB32);
    small.fill(Green);
    const QByteArray bmp = encoded(small, "bmp");
    pictures::PictureFile photo;
    QVERIFY(!pictures::takePhoto(bmp, &photo));
    // A bitmap is kept byte for byte and not fitted, so its image stays 9 by 7.
    QCOMPARE(photo.bytes, bmp);
    QCOMPARE(photo.image.size(), QSize(9, 7));
}

QTEST_MAIN(PhotoFittingTest)
#include "tst_photofitting.moc"
