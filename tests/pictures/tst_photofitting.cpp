// Fitting any picture to the photo box: orientation tags, both modes, odd shapes and kinds of
// picture, the ceiling, and the bitmap the editor and the companion store.
#include "PhotoFixtures.h"
#include "pictures/PhotoBox.h"
#include "pictures/PhotoFitting.h"
#include "pictures/PictureDecoder.h"

#include <QColorSpace>
#include <QTest>
#include <QtEndian>

using namespace phototest;
using pictures::PhotoFit;

namespace {

const QColor Black(0, 0, 0);

// Stripes across the long side: red, green, blue in thirds.
QImage thirds(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const bool wide = size.width() >= size.height();
    const int along = wide ? size.width() : size.height();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int third = (wide ? x : y) * 3 / along;
            image.setPixelColor(x, y, third == 0 ? Red : third == 1 ? Green : Blue);
        }
    }
    return image;
}

struct Mark {
    QPoint at;
    QColor colour;
};

using Marks = QList<Mark>;

// Where each quarter of an upright quarters() picture lands.
Marks quartersContained(QRect shown)
{
    const int x0 = shown.left() + shown.width() / 4;
    const int x1 = shown.left() + shown.width() * 3 / 4;
    const int y0 = shown.top() + shown.height() / 4;
    const int y1 = shown.top() + shown.height() * 3 / 4;
    Marks marks{{{x0, y0}, Red}, {{x1, y0}, Green}, {{x0, y1}, Blue}, {{x1, y1}, White}};
    if (shown.top() > 0)
        marks << Mark{{58, 0}, Black} << Mark{{58, 117}, Black};
    if (shown.left() > 0)
        marks << Mark{{0, 59}, Black} << Mark{{116, 59}, Black};
    return marks;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(PhotoFit)
Q_DECLARE_METATYPE(Marks)

class PhotoFittingTest : public QObject
{
    Q_OBJECT

private slots:
    void fits_data();
    void fits();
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
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray jpeg = jpegWithOrientation(storedFor(upright, orientation), orientation);
        QTest::addRow("orientation %d, conter", orientation)
            << jpeg << PhotoFit::Contain << quartersContained(QRect(0, 30, 117, 58)) << 40;
        // The middle half across, the whole height.
        QTest::addRow("orientation %d, cobrir", orientation)
            << jpeg << PhotoFit::Cover
            << Marks{{{20, 20}, Red}, {{96, 20}, Green}, {{20, 97}, Blue}, {{96, 97}, White}} << 40;
    }

    const QByteArray wide = encoded(thirds({300, 100}), "png");
    QTest::newRow("wide, cobrir: the middle third") << wide << PhotoFit::Cover
                                                   << Marks{{{2, 2}, Green}, {{114, 115}, Green}} << 8;
    QTest::newRow("wide, conter") << wide << PhotoFit::Contain
                                  << Marks{{{58, 20}, Black}, {{10, 58}, Red}, {{58, 58}, Green}, {{106, 58}, Blue}, {{58, 100}, Black}}
                                  << 8;
    const QByteArray tall = encoded(thirds({100, 300}), "png");
    QTest::newRow("tall, cobrir: the middle third") << tall << PhotoFit::Cover
                                                   << Marks{{{2, 2}, Green}, {{114, 115}, Green}} << 8;
    QTest::newRow("tall, conter") << tall << PhotoFit::Contain
                                  << Marks{{{20, 59}, Black}, {{58, 10}, Red}, {{58, 59}, Green}, {{58, 108}, Blue}, {{100, 59}, Black}}
                                  << 8;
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

    QTest::newRow("CMYK JPEG") << cmykJpeg(quarters({400, 200})) << PhotoFit::Contain
                               << quartersContained(QRect(0, 30, 117, 58)) << 60;

    QImage deep(400, 200, QImage::Format_RGBA64);
    deep.fill(Red);
    deep.setColorSpace(QColorSpace::SRgb);
    QTest::newRow("16-bit PNG") << encoded(deep, "png") << PhotoFit::Contain
                                << Marks{{{58, 10}, Black}, {{58, 59}, Red}} << 4;

    // Left half transparent, right half red at half opacity.
    QImage clear(200, 200, QImage::Format_ARGB32);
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
    QVERIFY2(!input.isEmpty(), "the fixture could not be made (ImageMagick's convert is in the test group)");

    QImage fitted;
    const base::Error error = pictures::fitPhoto(input, fit, &fitted);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(fitted.size(), pictures::PhotoBoxSize);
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

void PhotoFittingTest::refuses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");

    QTest::newRow("over the ceiling: 20000 x 10001") << pngStating({20000, 10001}) << 7 << QStringLiteral("200 megapíxeis");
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
    QVERIFY(fitted.isNull());
}

void PhotoFittingTest::storesA24BitBitmapOfTheBox()
{
    pictures::PictureFile photo;
    const base::Error error = pictures::takePhoto(encoded(quarters({640, 480}), "jpeg"), &photo);
    QVERIFY2(!error, qPrintable(error.description));
    QVERIFY(photo.bytes.startsWith("BM"));
    QCOMPARE(qFromLittleEndian<qint32>(photo.bytes.constData() + 18), 117);
    QCOMPARE(qFromLittleEndian<qint32>(photo.bytes.constData() + 22), 118);
    QCOMPARE(qFromLittleEndian<quint16>(photo.bytes.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(photo.bytes.constData() + 30), quint32(0));
    QCOMPARE(pictures::sniffPictureFormat(photo.bytes), pictures::PictureFormat::Bmp);
    QImage decoded;
    QVERIFY(!pictures::decodePicture(photo.bytes, &decoded));
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), photo.image.convertToFormat(QImage::Format_RGB32));

    // A pasted image's bytes are fitted the same way as the file that holds them.
    pictures::PictureFile pasted;
    QVERIFY(!pictures::takePhoto(encoded(quarters({640, 480}), "png"), &pasted));
    QCOMPARE(pasted.image.size(), pictures::PhotoBoxSize);
    QVERIFY(near(pasted.image.pixelColor(20, 20), Red, 2));
}

void PhotoFittingTest::takesOwnFormatsAsTheyAre()
{
    QImage small(9, 7, QImage::Format_RGB32);
    small.fill(Green);
    const QByteArray bmp = encoded(small, "bmp");
    pictures::PictureFile photo;
    QVERIFY(!pictures::takePhoto(bmp, &photo));
    QCOMPARE(photo.bytes, bmp);
    QCOMPARE(photo.image.size(), QSize(9, 7));
}

QTEST_MAIN(PhotoFittingTest)
#include "tst_photofitting.moc"
