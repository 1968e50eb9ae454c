// What the player draws: hand-made fixtures checked by pixels, and the reference rendering.
#include "pictures/wmf/WmfDecoder.h"
#include "pictures/writers/WmfWriter.h"

#include <QFile>
#include <QPainter>
#include <QTest>

using namespace pictures;
using namespace pictures::writers;

namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Yellow = 0xFFFFFF00;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Magenta = 0xFFFF00FF;
// Zero alpha stands for a pixel the player left untouched, since the decoded image starts
// transparent, as the ELLIPSE corner probes show.
constexpr QRgb None = 0x00000000;

// Record function numbers the fixtures emit through record and raw.
enum Function : quint16 {
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    Ellipse = 0x0418,
    Polyline = 0x0325,
    RoundRect = 0x061C,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    PatBlt = 0x061D,
    BitBlt = 0x0922,
    StretchBlt = 0x0B23,
    DibBitBlt = 0x0940,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
    IntersectClipRect = 0x0416,
    SaveDc = 0x001E,
    RestoreDc = 0x0127,
};

// One pixel check: the colour expected at a point of the decoded 100 × 100 image.
struct Probe {
    QPoint at;
    QRgb color;
};

// A 100 × 100 picture, one logical unit to a pixel, with a null pen and a red brush selected.
WmfWriter canvas()
{
    return WmfWriter::placeable(QRect(0, 0, 100, 100)).window(0, 0, 100, 100).pen(5, 0, 0).select(0).brush(0, Red).select(1);
}

// Packs each value into a 16-bit word with le16, so a negative such as -100 is written as its
// two's complement word.
QByteArray words(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += le16(quint16(v));
    return out;
}

// A 2 × 2 24-bit DIB, red and green on the top row and blue and yellow below, as the STRETCHDIB
// probes expect.
QByteArray quadrants()
{
    return WmfWriter::dib24({{Red, Green}, {Blue, Yellow}});
}

// The same quadrants as a Bitmap16: three bytes per pixel in blue, green, red order, the red-green
// row first.
QByteArray quadrantsBitmap16()
{
    QByteArray rows;
    for (QRgb c : {Red, Green})
        rows += char(qBlue(c)), rows += char(qGreen(c)), rows += char(qRed(c));
    for (QRgb c : {Blue, Yellow})
        rows += char(qBlue(c)), rows += char(qGreen(c)), rows += char(qRed(c));
    return WmfWriter::bitmap16(2, 2, 24, rows);
}

// Composites onto opaque white, so transparent areas of the decoded image compare like the white
// background of an RGB32 reference.
QImage onWhite(const QImage &image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(out.rect(), image);
    return out;
}

// Each channel, alpha included, must lie within the tolerance, so None matches only pixels that
// are nearly fully transparent.
bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Needed so QTest can store and QFETCH a QList<Probe> column.
Q_DECLARE_METATYPE(QList<Probe>)

class TestWmfPlayer : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Probe>>("probes");

        // Ellipse words run bottom, right, top, left, so the box spans 10 to 90: (50, 12) lies
        // just inside the top edge, while (13, 13) sits outside the curve in the corner.
        QTest::newRow("ELLIPSE fills inside its box only")
            << canvas().record(Ellipse, {90, 90, 10, 10}).bytes()
            << QList<Probe>{{{50, 50}, Red}, {{50, 12}, Red}, {{87, 50}, Red}, {{13, 13}, None}, {{87, 87}, None}, {{5, 50}, None}};

        // Selects a third object, a blue pen, as index 2. The words hold a count of 3, then the
        // points (10, 20), (90, 20), (90, 80); (50, 50) lies inside that corner and stays empty
        // despite the red brush.
        QTest::newRow("POLYLINE strokes without filling")
            << canvas().pen(0, 5, Blue).select(2).raw(Polyline, words({3, 10, 20, 90, 20, 90, 80})).bytes()
            << QList<Probe>{{{50, 20}, Blue}, {{90, 50}, Blue}, {{50, 50}, None}, {{50, 30}, None}};

        // Box 10 to 90 with 40 × 40 corner ellipses, so (12, 12) falls outside the rounded corner.
        QTest::newRow("ROUNDRECT rounds its corners")
            << canvas().record(RoundRect, {40, 40, 90, 90, 10, 10}).bytes()
            << QList<Probe>{{{50, 50}, Red}, {{50, 11}, Red}, {{11, 50}, Red}, {{12, 12}, None}, {{88, 88}, None}};

        // Start at 0 degrees (right), end at 90 degrees (top): the top-right quarter, counter-clockwise.
        QTest::newRow("ARC draws the counter-clockwise quarter")
            << canvas().pen(0, 4, Black).select(2).record(Arc, {10, 50, 50, 90, 90, 90, 10, 10}).bytes()
            << QList<Probe>{{{78, 22}, Black}, {{22, 78}, None}, {{22, 22}, None}, {{50, 50}, None}};

        // The wedge runs from the centre (50, 50) to the top-right quarter, so (55, 45) near the
        // centre is filled, and each other quarter stays empty.
        QTest::newRow("PIE fills the wedge to the centre")
            << canvas().record(Pie, {10, 50, 50, 90, 90, 90, 10, 10}).bytes()
            << QList<Probe>{{{65, 35}, Red}, {{55, 45}, Red}, {{35, 35}, None}, {{65, 65}, None}, {{35, 65}, None}};

        // The chord joins (90, 50) and (50, 10), the points where x − y = 40; (75, 25) gives 50
        // and lies beyond it, while (65, 35) gives 30 and lies on the centre side.
        QTest::newRow("CHORD fills between the arc and its chord")
            << canvas().record(Chord, {10, 50, 50, 90, 90, 90, 10, 10}).bytes()
            << QList<Probe>{{{75, 25}, Red}, {{65, 35}, None}, {{35, 65}, None}};

        QTest::newRow("STRETCHDIB scales a bottom-up DIB")
            << canvas().raw(StretchDib, words({0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}) + quadrants()).bytes()
            << QList<Probe>{{{25, 25}, Red}, {{75, 25}, Green}, {{25, 75}, Blue}, {{75, 75}, Yellow}};

        // Destination x 100 with width -100 runs leftwards, so the left and right columns swap.
        QTest::newRow("STRETCHDIB mirrors a negative destination width")
            << canvas().raw(StretchDib, words({0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, -100, 0, 100}) + quadrants()).bytes()
            << QList<Probe>{{{25, 25}, Green}, {{75, 25}, Red}, {{25, 75}, Yellow}, {{75, 75}, Blue}};

        // Destination 50 × 50 at (50, 50): only the bottom-right quarter is drawn, each source
        // pixel covering 25 × 25.
        QTest::newRow("DIBSTRETCHBLT copies into part of the picture")
            << canvas().raw(DibStretchBlt, words({0x0020, 0x00CC, 2, 2, 0, 0, 50, 50, 50, 50}) + quadrants()).bytes()
            << QList<Probe>{{{62, 62}, Red}, {{87, 62}, Green}, {{62, 87}, Blue}, {{87, 87}, Yellow}, {{25, 25}, None}};

        // Unscaled 2 × 2 copy to (10, 10), so each colour occupies exactly one pixel and (12, 12)
        // is past the end.
        QTest::newRow("DIBBITBLT copies pixel for pixel")
            << canvas().raw(DibBitBlt, words({0x0020, 0x00CC, 0, 0, 2, 2, 10, 10}) + quadrants()).bytes()
            << QList<Probe>{{{10, 10}, Red}, {{11, 10}, Green}, {{10, 11}, Blue}, {{11, 11}, Yellow}, {{12, 12}, None}};

        QTest::newRow("STRETCHBLT scales a Bitmap16")
            << canvas().raw(StretchBlt, words({0x0020, 0x00CC, 2, 2, 0, 0, 100, 100, 0, 0}) + quadrantsBitmap16()).bytes()
            << QList<Probe>{{{25, 25}, Red}, {{75, 25}, Green}, {{25, 75}, Blue}, {{75, 75}, Yellow}};

        // An 8 × 2 monochrome bitmap, left half zero bits, right half one bits.
        const QByteArray mono = WmfWriter::bitmap16(8, 2, 1, QByteArray("\x0F\x00\x0F\x00", 4));
        // Width 8 and height 2 at x 30, y 20 cover x 30 to 37 and y 20 to 21: (31, 20) is a zero
        // bit, (36, 21) a one bit, and (39, 20) and (31, 22) fall outside.
        QTest::newRow("BITBLT paints zero bits in the text colour, one bits in the background colour")
            << canvas().colorRecord(SetTextColor, Blue).colorRecord(SetBkColor, Yellow)
                   .raw(BitBlt, words({0x0020, 0x00CC, 0, 0, 2, 8, 20, 30}) + mono).bytes()
            << QList<Probe>{{{31, 20}, Blue}, {{36, 21}, Yellow}, {{39, 20}, None}, {{31, 22}, None}};

        // Height and width 80 at (10, 10) fill 10 to 90, so (15, 15) is inside and (5, 5) and (95,
        // 95) are not.
        QTest::newRow("PATBLT PATCOPY fills with the brush")
            << canvas().record(PatBlt, {0x0021, 0x00F0, 80, 80, 10, 10}).bytes()
            << QList<Probe>{{{50, 50}, Red}, {{15, 15}, Red}, {{5, 5}, None}, {{95, 95}, None}};

        // The red rectangle covers the picture first; xoring blue into the top-left quarter yields
        // magenta there, and (75, 75) keeps the plain red.
        QTest::newRow("PATBLT PATINVERT xors the brush into the picture")
            << canvas().rectangle(0, 0, 100, 100).brush(0, Blue).select(2).record(PatBlt, {0x0049, 0x005A, 50, 50, 0, 0}).bytes()
            << QList<Probe>{{{25, 25}, Magenta}, {{75, 75}, Red}};

        // Each PatBlt takes one quarter: the top-left is inverted from red to cyan, bottom-left
        // goes black, top-right white, and bottom-right keeps the red.
        QTest::newRow("PATBLT DSTINVERT, BLACKNESS and WHITENESS")
            << canvas().rectangle(0, 0, 100, 100).record(PatBlt, {0x0009, 0x0055, 50, 50, 0, 0})
                   .record(PatBlt, {0x0042, 0x0000, 50, 50, 50, 0}).record(PatBlt, {0x0062, 0x00FF, 50, 50, 0, 50}).bytes()
            << QList<Probe>{{{25, 25}, 0xFF00FFFF}, {{25, 75}, Black}, {{75, 25}, White}, {{75, 75}, Red}};

        // A 2 × 1 source stretched to 100 × 100: the mask's black left half clears that half and
        // its white right half keeps the destination, then green is added on the left, so the
        // right half stays untouched.
        QTest::newRow("DIBBITBLT SRCAND masks, SRCPAINT adds: a transparent sprite")
            << canvas()
                   .raw(DibStretchBlt, words({0x00C6, 0x0088, 1, 2, 0, 0, 100, 100, 0, 0}) + WmfWriter::dib24({{Black, White}}))
                   .raw(DibStretchBlt, words({0x0086, 0x00EE, 1, 2, 0, 0, 100, 100, 0, 0}) + WmfWriter::dib24({{Green, Black}}))
                   .bytes()
            << QList<Probe>{{{25, 50}, Green}, {{75, 50}, None}};

        // Clip words run bottom, right, top, left, giving the 0 to 50 square. Restoring the saved
        // state with -1 lifts the clip, so the blue rectangle at 60 to 100 is drawn in full.
        QTest::newRow("INTERSECTCLIPRECT limits drawing until RESTOREDC")
            << canvas().record(SaveDc, {}).record(IntersectClipRect, {50, 50, 0, 0}).rectangle(0, 0, 100, 100)
                   .record(RestoreDc, {-1}).brush(0, Blue).select(2).rectangle(60, 60, 100, 100).bytes()
            << QList<Probe>{{{25, 25}, Red}, {{55, 25}, None}, {{25, 55}, None}, {{80, 80}, Blue}};

    }
    void fixtures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Probe>, probes);
        QImage image;
        // A non-empty error fails the test and shows its description; one logical unit to a pixel
        // yields 100 × 100.
        const base::Error error = decodeWmf(bytes, &image);
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(image.size(), QSize(100, 100));
        for (const Probe &probe : probes) {
            const QRgb actual = image.pixel(probe.at);
            // Colours are printed as eight hex digits with alpha, so a failure shows exactly which
            // channel is off.
            QVERIFY2(near(actual, probe.color), qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                                               .arg(probe.at.x()).arg(probe.at.y())
                                                               .arg(actual, 8, 16, QChar(u'0'))
                                                               .arg(probe.color, 8, 16, QChar(u'0'))));
        }
    }

    void hatchedBrush_data()
    {
        QTest::addColumn<int>("bkMode");
        QTest::addColumn<QRgb>("gap");
        // The value goes into the 0x0102 record in hatchedBrush.
        QTest::newRow("opaque: gaps in the background colour") << 2 << Yellow;
        QTest::newRow("transparent: gaps left alone") << 1 << None;
    }
    void hatchedBrush()
    {
        QFETCH(int, bkMode);
        QFETCH(QRgb, gap);
        // Brush 2 is the blue hatch; 0x0102 carries the data row's mode.
        const QByteArray bytes = canvas().record(0x0102, {bkMode}).colorRecord(SetBkColor, Yellow).brush(2, Blue, 0).select(2)
                                     .rectangle(0, 0, 100, 100).bytes();
        QImage image;
        QVERIFY(!decodeWmf(bytes, &image));
        // Horizontal hatch lines, one every eight rows: 32 rows hold four of them.
        int lines = 0;
        int gaps = 0;
        // Rows 16 to 47 span 32 rows, so with one line every eight rows, 4 must match blue and the
        // remaining 28 the gap colour.
        for (int y = 16; y < 48; ++y) {
            const QRgb pixel = image.pixel(50, y);
            lines += near(pixel, Blue);
            gaps += near(pixel, gap);
            // Column 20 must equal column 50 in every row, which shows the lines run horizontally.
            QCOMPARE(image.pixel(20, y), pixel);
        }
        QCOMPARE(lines, 4);
        QCOMPARE(gaps, 28);
    }

    void highDensity()
    {
        QImage image;
        // A scale of 2.0 doubles the pixel size while keeping the logical size through
        // devicePixelRatio.
        QVERIFY(!decodeWmf(canvas().record(Ellipse, {90, 90, 10, 10}).bytes(), &image, 2.0));
        QCOMPARE(image.size(), QSize(200, 200));
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QCOMPARE(image.pixel(100, 100), Red);
        // The ellipse top at logical 10 becomes device row 20, so row 24 is inside and row 16
        // outside.
        QCOMPARE(image.pixel(100, 24), Red);
        QCOMPARE(image.pixel(100, 16), None);
        // Antialiased: the rim blends.
        bool blended = false;
        // Somewhere between rows 16 and 23, a partly transparent pixel must show the antialiased
        // rim.
        for (int y = 16; y < 24 && !blended; ++y)
            blended = qAlpha(image.pixel(100, y)) > 0 && qAlpha(image.pixel(100, y)) < 255;
        QVERIFY(blended);
    }

    void reference_data()
    {
        QTest::addColumn<QString>("referenceFile");
        QTest::newRow("72 dpi") << "drawing_wmf_ref.png";
        QTest::newRow("144 dpi") << "drawing_wmf_ref_144.png";
    }
    void reference()
    {
        QFETCH(QString, referenceFile);
        // ZYL_CORPORA_DIR comes from the build; if the files are missing, the emptiness checks
        // below name the path.
        const QString folder = QStringLiteral(ZYL_CORPORA_DIR "/pillow/Tests/images/");
        const QByteArray bytes = readFile(folder + QStringLiteral("drawing.wmf"));
        const QImage expected = QImage(folder + referenceFile).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!bytes.isEmpty(), qPrintable(folder + QStringLiteral("drawing.wmf")));
        QVERIFY2(!expected.isNull(), qPrintable(folder + referenceFile));
        // Scaling by the reference width over the natural width makes the rendering match each
        // reference size.
        const QSize natural = wmfNaturalSize(bytes);
        QImage image;
        QVERIFY(!decodeWmf(bytes, &image, qreal(expected.width()) / natural.width()));
        QCOMPARE(image.size(), expected.size());
        const QImage actual = onWhite(image);
        qint64 total = 0;
        int far = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb e = expected.pixel(x, y);
                // Summed over three channels, so the result ranges from 0 to 765 per pixel.
                const int diff = qAbs(qRed(a) - qRed(e)) + qAbs(qGreen(a) - qGreen(e)) + qAbs(qBlue(a) - qBlue(e));
                total += diff;
                // Counts pixels whose summed difference exceeds 288, an average of more than 96
                // per channel.
                far += diff > 3 * 96;
            }
        }
        const qreal pixels = actual.width() * actual.height();
        // Edges differ: the reference is aliased, this rendering is not.
        QVERIFY2(total / (3 * pixels) < 10.0, qPrintable(QString::number(total / (3 * pixels))));
        QVERIFY2(far / pixels < 0.05, qPrintable(QString::number(far / pixels)));
    }
};

QTEST_MAIN(TestWmfPlayer)
#include "tst_wmfplayer.moc"
