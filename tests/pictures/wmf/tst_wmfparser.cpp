// Metafile framing, header rules, natural size, text decoding and hostile inputs.
#include "pictures/wmf/WmfDecoder.h"
#include "pictures/wmf/WmfParser.h"
#include "pictures/wmf/WmfTextCodec.h"
#include "pictures/writers/WmfWriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace pictures;
using namespace pictures::writers;

namespace {

// Resolves a path inside the corpus directory given by the ZYL_CORPORA_DIR build definition.
QString corpus(const QString &relative)
{
    return QStringLiteral(ZYL_CORPORA_DIR) + u'/' + relative;
}

// Returns an empty array when the file cannot be opened; the tests treat that as a missing corpus
// file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Packs each value as a little-endian 16-bit word, for record parameters passed to raw.
QByteArray words(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += le16(quint16(v));
    return out;
}

// Printed as "left,top-right,bottom", the form the recordFields rows expect.
QString boxText(const WmfBox &box)
{
    return QStringLiteral("%1,%2-%3,%4").arg(box.left).arg(box.top).arg(box.right).arg(box.bottom);
}

QString pointsText(const QPolygon &points)
{
    QStringList out;
    for (const QPoint &point : points)
        out.append(QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y()));
    return out.join(u' ');
}

// Printed as "x,y widthxheight".
QString areaText(const WmfBlit::Area &area)
{
    return QStringLiteral("%1,%2 %3x%4").arg(area.x).arg(area.y).arg(area.width).arg(area.height);
}

// Merges several lambdas into one visitor for std::visit.
template<typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for clang 14, which does not deduce an aggregate's template arguments.
template<typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A record's decoded fields in a line of text, for comparing with what the bytes say.
QString fieldsText(const WmfFields &fields)
{
    // Each alternative of WmfFields prints in its own way; any type without a lambda of its own
    // prints "other".
    return std::visit(
        Overloaded{
            [](std::monostate) { return QStringLiteral("none"); },
            [](const QPoint &point) { return QStringLiteral("point %1,%2").arg(point.x()).arg(point.y()); },
            [](const WmfBox &box) { return QStringLiteral("box ") + boxText(box); },
            [](const QPolygon &points) { return QStringLiteral("polygon ") + pointsText(points); },
            [](const WmfPolyPolygon &shape) {
                QStringList out;
                for (const QPolygon &points : shape.polygons)
                    out.append(u'[' + pointsText(points) + u']');
                return QStringLiteral("polygons ") + out.join(u' ');
            },
            [](const WmfTextOut &text) {
                QString out = QStringLiteral("text at %1,%2 options %3").arg(text.at.x()).arg(text.at.y()).arg(text.options);
                // The clip rectangle is printed only when present, and the advances only when some
                // were kept.
                if (text.rect)
                    out += QStringLiteral(" rect ") + boxText(*text.rect);
                out += QStringLiteral(" bytes '%1'").arg(QString::fromLatin1(text.bytes));
                if (!text.dx.isEmpty()) {
                    QStringList dx;
                    for (qint16 advance : text.dx)
                        dx.append(QString::number(advance));
                    out += QStringLiteral(" dx ") + dx.join(u',');
                }
                return out;
            },
            [](const WmfBlit &blit) {
                // blit.bitmap indexes this table, so only the values 0 to 2 can print.
                static const char *const bitmaps[] = {"none", "dib", "bitmap16"};
                // The raster operation prints in hex: 0x00CC0020 prints as cc0020.
                return QStringLiteral("blit rop %1 to %2 from %3 bitmap %4 usage %5 bits %6%7")
                    .arg(blit.rop, 0, 16).arg(areaText(blit.destination), areaText(blit.source))
                    .arg(QLatin1String(bitmaps[blit.bitmap])).arg(blit.colorUsage).arg(blit.bits.size())
                    .arg(blit.bottomUpRows ? QStringLiteral(" bottom-up") : QString());
            },
            [](const WmfCreateBrush &brush) {
                // The colour prints as 8 zero-padded hex digits of its 0x00BBGGRR value, so pure
                // red is 000000ff.
                return QStringLiteral("brush style %1 color %2 hatch %3 bits %4")
                    .arg(brush.style).arg(brush.color.value, 8, 16, QChar(u'0')).arg(brush.hatch).arg(brush.bits.size());
            },
            [](const WmfFont &font) {
                return QStringLiteral("font %1 %2 %3 %4%5 charset %6 '%7'")
                    .arg(font.height).arg(font.width).arg(font.escapement).arg(font.weight)
                    .arg(font.italic ? QStringLiteral(" italic") : QString()).arg(font.charset).arg(font.faceName);
            },
            [](const WmfRegion &region) {
                QStringList out;
                for (const QRect &rect : region.region)
                    out.append(QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
                return QStringLiteral("region ") + out.join(u' ');
            },
            [](const auto &) { return QStringLiteral("other"); },
        },
        fields);
}

// A 100 x 100 placeable picture at 96 units per inch, so 100 x 100 pixels. Its red rectangle from
// 10 to 90 covers the centre pixel.
QByteArray simplePicture()
{
    return WmfWriter::placeable(QRect(0, 0, 100, 100))
        .window(0, 0, 100, 100)
        .brush(0, qRgb(255, 0, 0))
        .select(0)
        .rectangle(10, 10, 90, 90)
        .bytes();
}

} // namespace

class TestWmfParser : public QObject
{
    Q_OBJECT

private slots:
    // Fails at the start if the corpus directory is missing, instead of once in every corpus row.
    void initTestCase()
    {
        QVERIFY2(QDir(QStringLiteral(ZYL_CORPORA_DIR)).exists(), "picture corpora not found at " ZYL_CORPORA_DIR);
    }

    void corporaRecordCounts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("records");
        QTest::newRow("santa: 581 records and EOF") << "apache-poi/test-data/slideshow/santa.wmf" << 581;
        QTest::newRow("empty-polygon-close: 272 records and EOF")
            << "apache-poi/test-data/slideshow/empty-polygon-close.wmf" << 272;
    }
    // Counts the records the parser keeps from a real file.
    void corporaRecordCounts()
    {
        QFETCH(QString, file);
        QFETCH(int, records);
        const QByteArray bytes = readFile(corpus(file));
        QVERIFY2(!bytes.isEmpty(), qPrintable(corpus(file)));
        const std::optional<WmfDocument> document = WmfParser::parse(bytes);
        QVERIFY(document);
        QCOMPARE(document->records.size(), records);
    }

    void corporaDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QSize>("naturalSize");
        QTest::newRow("plain file without EOF is rejected") << "apache-poi/test-data/slideshow/61338.wmf" << false << QSize();
        QTest::newRow("plain file: window extent") << "apache-poi/test-data/document/testException2.doc-2.wmf" << true << QSize(443, 182);
        QTest::newRow("placeable 1200 per inch") << "pillow/Tests/images/drawing.wmf" << true << QSize(110, 110);
        QTest::newRow("placeable 1000 per inch") << "apache-poi/test-data/slideshow/santa.wmf" << true << QSize(181, 194);
        QTest::newRow("Shift_JIS text") << "apache-poi/test-data/slideshow/60677.wmf" << true << QSize(1693, 1143);
        QTest::newRow("text only") << "apache-poi/test-data/slideshow/64716_image1.wmf" << true << QSize(61, 41);
        QTest::newRow("text and lines") << "apache-poi/test-data/slideshow/64716_image2.wmf" << true << QSize(195, 49);
        QTest::newRow("symbol text") << "apache-poi/test-data/slideshow/64716_image3.wmf" << true << QSize(445, 520);
        QTest::newRow("polygons") << "apache-poi/test-data/slideshow/empty-polygon-close.wmf" << true << QSize(1073, 304);
        QTest::newRow("poly-polygons, map modes") << "libgdiplus/tests/test.wmf" << true << QSize(770, 649);
    }
    // A rejected file must leave the 3 x 3 green image untouched; an accepted one must take its
    // natural size.
    void corporaDecode()
    {
        QFETCH(QString, file);
        QFETCH(bool, valid);
        QFETCH(QSize, naturalSize);
        const QByteArray bytes = readFile(corpus(file));
        QVERIFY2(!bytes.isEmpty(), qPrintable(corpus(file)));
        QVERIFY(looksLikeWmf(bytes));
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        const base::Error error = decodeWmf(bytes, &image);
        if (!valid) {
            QCOMPARE(error.number, int(base::InvalidPicture));
            QCOMPARE(image.size(), QSize(3, 3));
            QCOMPARE(image.pixel(1, 1), qRgb(0, 255, 0));
            return;
        }
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(wmfNaturalSize(bytes), naturalSize);
        QCOMPARE(image.size(), naturalSize);
        // Something was drawn.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) != 0;
        QVERIFY(painted);
    }

    void sniffing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("metafile");
        const QByteArray plain = WmfWriter::plain().window(0, 0, 10, 10).bytes();
        // The four bytes of the placeable key are enough on their own.
        QTest::newRow("placeable key") << QByteArray("\xD7\xCD\xC6\x9A", 4) << true;
        // The plain header has type 1 at byte 0, a header of 9 words at byte 2 and version 0x0300
        // at byte 4, 18 bytes in all.
        QTest::newRow("plain header") << plain << true;
        // Version 0x0100 is accepted alongside 0x0300.
        QTest::newRow("plain header, version 1") << QByteArray(plain).replace(4, 2, QByteArray("\x00\x01", 2)) << true;
        QTest::newRow("memory metafile type 2") << QByteArray(plain).replace(0, 2, QByteArray("\x02\x00", 2)) << true;
        // Only types 1 and 2 are accepted.
        QTest::newRow("type 3") << QByteArray(plain).replace(0, 2, QByteArray("\x03\x00", 2)) << false;
        QTest::newRow("header of 10 words") << QByteArray(plain).replace(2, 2, QByteArray("\x0A\x00", 2)) << false;
        QTest::newRow("version 0x0200") << QByteArray(plain).replace(4, 2, QByteArray("\x00\x02", 2)) << false;
        // 17 bytes are one short of the 18-byte plain header.
        QTest::newRow("plain header cut short") << plain.first(17) << false;
        QTest::newRow("bitmap") << QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00", 10) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void sniffing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, metafile);
        QCOMPARE(looksLikeWmf(bytes), metafile);
    }

    // A placeable file's size is its box scaled from its units per inch to 96 per inch; a plain
    // file's size is its first window extent.
    void naturalSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("placeable at 96 per inch: one unit a pixel")
            << WmfWriter::placeable(QRect(-50, 20, 200, 100)).window(-50, 20, 200, 100).bytes() << QSize(200, 100);
        // 2880 units at 1440 per inch are 2 inches, 192 pixels at 96 per inch; 1440 units give 96.
        QTest::newRow("placeable at 1440 per inch: twips")
            << WmfWriter::placeable(QRect(0, 0, 2880, 1440), 1440).window(0, 0, 2880, 1440).bytes() << QSize(192, 96);
        // 48 units at 48 per inch are one inch, or 96 pixels; the 5000 x 5000 window plays no
        // part.
        QTest::newRow("placeable ignores its window extent")
            << WmfWriter::placeable(QRect(0, 0, 48, 96), 48).window(0, 0, 5000, 5000).bytes() << QSize(96, 192);
        // Only the first extent, 320 x 240, counts; its origin and the later 10 x 10 extent do
        // not.
        QTest::newRow("plain: first window extent in pixels")
            << WmfWriter::plain().window(100, 100, 320, 240).window(0, 0, 10, 10).bytes() << QSize(320, 240);
        QTest::newRow("plain: negative extent counts by size")
            << WmfWriter::plain().window(0, 0, 320, -240).bytes() << QSize(320, 240);
        // With an empty size, decoding must fail as invalid.
        QTest::newRow("plain without window extent: no picture")
            << WmfWriter::plain().rectangle(0, 0, 10, 10).bytes() << QSize();
        // 64000 x 32000 units at 10 per inch would be 614400 x 307200 pixels. Scaled down to about
        // 64 megapixels with the 2:1 shape kept, that is 11585 x 5793.
        QTest::newRow("huge bounds capped to 64 megapixels, shape kept")
            << WmfWriter::placeable(QRect(-32000, -16000, 64000, 32000), 10).bytes() << QSize(11585, 5793);
        // 60000 x 30 units at 1 per inch would be 5760000 x 2880 pixels. The long side stops at
        // 32768, and the short side scales with it: 2880 x 32768 / 5760000 is about 16.4, kept as
        // 16.
        QTest::newRow("thin strip capped to the longest side")
            << WmfWriter::placeable(QRect(-30000, 0, 60000, 30), 1).bytes() << QSize(32768, 16);
    }
    void naturalSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QCOMPARE(wmfNaturalSize(bytes), size);
        if (size.isEmpty()) {
            QImage image;
            QCOMPARE(decodeWmf(bytes, &image).number, int(base::InvalidPicture));
        }
    }

    // The ratio scales the pixel size and is stored on the image; zero and NaN decode as 1.
    void devicePixelRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("imageRatio");
        QTest::newRow("1x") << 1.0 << QSize(100, 100) << 1.0;
        QTest::newRow("2x") << 2.0 << QSize(200, 200) << 2.0;
        QTest::newRow("1.5x") << 1.5 << QSize(150, 150) << 1.5;
        QTest::newRow("zero falls back to 1x") << 0.0 << QSize(100, 100) << 1.0;
        QTest::newRow("NaN falls back to 1x") << qQNaN() << QSize(100, 100) << 1.0;
    }
    void devicePixelRatio()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QFETCH(qreal, imageRatio);
        QImage image;
        QVERIFY(!decodeWmf(simplePicture(), &image, ratio));
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.devicePixelRatio(), imageRatio);
        // The centre pixel lies inside the red rectangle at every ratio.
        QCOMPARE(image.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(255, 0, 0));
    }

    // Each row is one record in a plain file; the expected text is that record's decoded fields as
    // fieldsText prints them.
    void recordFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fields");
        const WmfWriter base = WmfWriter::plain();
        QTest::newRow("RECTANGLE: edges stored bottom, right, top, left")
            << WmfWriter(base).record(0x041B, {80, 90, 20, 10}).bytes() << "box 10,20-90,80";
        // Stored as y 40, then x 30.
        QTest::newRow("SETWINDOWORG: y before x") << WmfWriter(base).record(0x020B, {40, 30}).bytes() << "point 30,40";
        // The first word is the point count, 2, then the points follow.
        QTest::newRow("POLYGON: each point x before y")
            << WmfWriter(base).record(0x0324, {2, 1, 2, 3, 4}).bytes() << "polygon (1,2) (3,4)";
        // A count of 3 points with only 2 words after it gives a record with no fields.
        QTest::newRow("POLYGON: a count beyond the record leaves it unplayed")
            << WmfWriter(base).record(0x0324, {3, 1, 2}).bytes() << "none";
        // Two polygons of 1 and 2 points, then 6 words of coordinates.
        QTest::newRow("POLYPOLYGON: the counts, then every point")
            << WmfWriter(base).record(0x0538, {2, 1, 2, 5, 6, 7, 8, 9, 10}).bytes() << "polygons [(5,6)] [(7,8) (9,10)]";
        // A length of 3 bytes, the string padded to two words, then y 7 and x 5.
        QTest::newRow("TEXTOUT: the padded string, then y and x")
            << WmfWriter(base).record(0x0521, {3, 0x4241, 0x0043, 7, 5}).bytes() << "text at 5,7 options 0 bytes 'ABC'";
        QTest::newRow("TEXTOUT: a string longer than the record leaves it unplayed")
            << WmfWriter(base).record(0x0521, {32000, 0x4141, 0, 0}).bytes() << "none";
        // y and x, string length 2, options 6, the clip rectangle 1,2,3,4, the string in one word,
        // then one advance per byte.
        QTest::newRow("EXTTEXTOUT: clip rectangle, string and advances")
            << WmfWriter(base).record(0x0A32, {7, 5, 2, 0x0006, 1, 2, 3, 4, 0x6948, 10, 11}).bytes()
            << "text at 5,7 options 6 rect 1,2-3,4 bytes 'Hi' dx 10,11";
        // With options 0 there is no clip rectangle. A single advance for two bytes is dropped
        // altogether rather than kept in part.
        QTest::newRow("EXTTEXTOUT: advances cut short are dropped")
            << WmfWriter(base).record(0x0A32, {7, 5, 2, 0, 0x6948, 10}).bytes() << "text at 5,7 options 0 bytes 'Hi'";
        const QByteArray dib = WmfWriter::dib24({{qRgb(1, 2, 3), qRgb(4, 5, 6)}, {qRgb(7, 8, 9), qRgb(1, 1, 1)}});
        // The rop is two words, low first, giving cc0020. Then come usage 1, source height and
        // width 2, source y and x 0, then destination height 100, width -100, y 0 and x 100. bits
        // counts the whole DIB: a 40-byte header plus two rows of 8 bytes (6 plus padding), 56.
        QTest::newRow("STRETCHDIB: source, destination and a bottom-up DIB")
            << WmfWriter(base).raw(0x0F43, words({0x0020, 0x00CC, 1, 2, 2, 0, 0, 100, -100, 0, 100}) + dib).bytes()
            << "blit rop cc0020 to 100,0 -100x100 from 0,0 2x2 bitmap dib usage 1 bits 56 bottom-up";
        // This record has no usage word. The source is 2 x 2 at 0,0 and the destination 50 x 50 at
        // 50,50, and the bottom-up flag stays off.
        QTest::newRow("DIBSTRETCHBLT: source rows count from the top, even in a bottom-up DIB")
            << WmfWriter(base).raw(0x0B41, words({0x0020, 0x00CC, 2, 2, 0, 0, 50, 50, 50, 50}) + dib).bytes()
            << "blit rop cc0020 to 50,50 50x50 from 0,0 2x2 bitmap dib usage 0 bits 56";
        // rop 0x550009, source y 3 and x 4, then destination height 20, width 30, y 40 and x 50.
        // With no bitmap, the source takes the destination's 30 x 20.
        QTest::newRow("BITBLT without a bitmap: the source takes the destination's size")
            << WmfWriter(base).record(0x0922, {0x0009, 0x0055, 3, 4, 0, 20, 30, 40, 50}).bytes()
            << "blit rop 550009 to 50,40 30x20 from 4,3 30x20 bitmap none usage 0 bits 0";
        // Style 3 comes back as 0, and the hatch of 4 is kept; red in 0x00BBGGRR form is 0xff.
        QTest::newRow("CREATEBRUSHINDIRECT: a pattern style reads as solid")
            << WmfWriter(base).brush(3, qRgb(255, 0, 0), 4).bytes() << "brush style 0 color 000000ff hatch 4 bits 0";
        // Height -12, width 0, escapement 450, a fourth word, then weight 700. The next byte, set
        // to 1, makes the font italic. The face name stops at its NUL, so the bytes after it are
        // ignored.
        QTest::newRow("CREATEFONTINDIRECT: the face name ends at its NUL")
            << WmfWriter(base).raw(0x02FB, words({-12, 0, 450, 0, 700}) + QByteArray("\x01\x00\x00\x00\x00\x00\x00\x22", 8)
                                                   + QByteArray("Arial\0junk", 10)).bytes()
            << "font -12 0 450 700 italic charset 0 'Arial'";
        // The final scan gives top 20, bottom 30, left 10 and right 40. With right and bottom
        // exclusive, that is a rectangle 30 wide and 10 high at 10,20.
        QTest::newRow("CREATEREGION: scans become rectangles, right and bottom exclusive")
            << WmfWriter(base).raw(0x06FF, words({0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 20, 30, 10, 40, 2})).bytes()
            << "region (10,20 30x10)";
    }
    // Each row must parse to exactly one record.
    void recordFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fields);
        const std::optional<WmfDocument> document = WmfParser::parse(bytes);
        QVERIFY(document);
        QCOMPARE(document->records.size(), 1);
        QCOMPARE(fieldsText(document->records.first().fields), fields);
    }

    // Framing errors fail the whole file. Bad counts, indexes or bitmaps inside well-framed
    // records still let the picture decode.
    void hostile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const QByteArray good = simplePicture();
        const WmfWriter base = WmfWriter::placeable(QRect(0, 0, 100, 100)).window(0, 0, 100, 100);
        QTest::newRow("no end record") << base.bytes(false) << false;
        // The placeable header is 22 bytes, so 10 bytes end inside it.
        QTest::newRow("cut inside the placeable header") << good.first(10) << false;
        // 30 bytes end 8 bytes into the 18-byte plain header that follows.
        QTest::newRow("cut inside the plain header") << good.first(30) << false;
        // The end record is 6 bytes, so cutting 9 stops 3 bytes inside the rectangle record before
        // it.
        QTest::newRow("cut inside a record") << good.first(good.size() - 9) << false;
        // Removes exactly the 6-byte end record.
        QTest::newRow("cut before the end record") << good.first(good.size() - 6) << false;
        // A record's size counts its own 32-bit size field and 16-bit function, 3 words, so sizes
        // of 0 and 2 cannot hold it.
        QTest::newRow("record size zero") << WmfWriter(base).rawSized(0, 0x041B, QByteArray(8, 0)).bytes() << false;
        QTest::newRow("record size two words") << WmfWriter(base).rawSized(2, 0x041B, QByteArray(8, 0)).bytes() << false;
        // The stated size runs far past the data.
        QTest::newRow("record runs past the end") << WmfWriter(base).rawSized(0x7FFFFFFF, 0x041B, QByteArray(8, 0)).bytes() << false;
        // A rectangle needs four words; only two are given.
        QTest::newRow("rectangle shorter than its fields") << WmfWriter(base).raw(0x041B, QByteArray(4, 0)).bytes() << false;
        QTest::newRow("font shorter than its fields") << WmfWriter(base).raw(0x02FB, QByteArray(10, 0)).bytes() << false;
        // Bytes 14 and 15 of the placeable header hold its units per inch.
        QTest::newRow("placeable with zero units per inch")
            << QByteArray(good).replace(14, 2, QByteArray(2, 0)) << false;
        // Bytes 10 and 11 hold the box's right edge; zero puts it on the left edge, so the box is
        // empty.
        QTest::newRow("placeable with an empty box")
            << QByteArray(good).replace(10, 2, QByteArray(2, 0)) << false;
        QTest::newRow("polygon count beyond the record")
            << WmfWriter(base).record(0x0324, {30000, 10, 10, 20, 20}).bytes() << true;
        QTest::newRow("negative polygon count") << WmfWriter(base).record(0x0324, {-5, 10, 10}).bytes() << true;
        QTest::newRow("poly-polygon counts beyond the record")
            << WmfWriter(base).record(0x0538, {3, 65535, 65535, 65535, 1, 1}).bytes() << true;
        QTest::newRow("poly-polygon with more polygons than words")
            << WmfWriter(base).record(0x0538, {65535, 1}).bytes() << true;
        QTest::newRow("text longer than the record") << WmfWriter(base).record(0x0521, {32000, 0x4141, 0, 0}).bytes() << true;
        QTest::newRow("ext text with a clip rectangle missing")
            << WmfWriter(base).record(0x0A32, {10, 10, 4, 0x0006}).bytes() << true;
        // Selects objects 500 and 65535 when none exist, and gives other records out-of-range
        // indexes; the picture still decodes with its rectangle.
        QTest::newRow("bad object indexes")
            << WmfWriter(base).select(500).select(65535).record(0x01F0, {7}).record(0x01F0, {65535}).record(0x012C, {9999})
                   .record(0x0234, {3}).record(0x0228, {1, 2}).rectangle(0, 0, 50, 50).bytes()
            << true;
        // Restores with no saved state, at -1 and at 30000.
        QTest::newRow("restore without save") << WmfWriter(base).record(0x0127, {-1}).record(0x0127, {30000}).bytes() << true;
        QTest::newRow("zero window extent") << WmfWriter(base).window(0, 0, 0, 0).rectangle(0, 0, 50, 50).bytes() << true;
        // A 40-byte info header stating 100000 x 100000 at 32 bits, followed by only 64 bytes.
        QByteArray hugeDib;
        hugeDib += le32(40);
        hugeDib += le32(100000);
        hugeDib += le32(100000);
        hugeDib += le16(1);
        hugeDib += le16(32);
        hugeDib += QByteArray(24, 0);
        hugeDib += QByteArray(64, '\xFF');
        QByteArray stretchDib;
        // In the STRETCHDIB layout above: usage 0, and a 100 x 100 source and destination, both at
        // 0,0.
        for (int word : {0x0020, 0x00CC, 0, 100, 100, 0, 0, 100, 100, 0, 0})
            stretchDib += le16(quint16(word));
        QTest::newRow("bitmap of 10 gigapixels") << WmfWriter(base).raw(0x0F43, stretchDib + hugeDib).bytes() << true;
        QByteArray shortDib = WmfWriter::dib24({{qRgb(1, 2, 3), qRgb(4, 5, 6)}, {qRgb(7, 8, 9), qRgb(1, 1, 1)}});
        // Leaves the last row six bytes short.
        shortDib.chop(6);
        QTest::newRow("bitmap bits cut short") << WmfWriter(base).raw(0x0F43, stretchDib + shortDib).bytes() << true;
        QByteArray oversizedHeader = WmfWriter::dib24({{qRgb(1, 2, 3)}});
        // Sets the DIB header size to 0x7FFFFFFF.
        oversizedHeader.replace(0, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
        QTest::newRow("bitmap header size beyond the record") << WmfWriter(base).raw(0x0F43, stretchDib + oversizedHeader).bytes() << true;
        // A pen 32767 wide, a font at the word extremes, a rectangle over the whole 16-bit range,
        // and text drawn with that font.
        QTest::newRow("huge pen and font")
            << WmfWriter(base).pen(0, 32767, 0).select(0).record(0x02FB, {-32768, 32767, 3600, 0, 1000, 0, 0, 0, 0}).select(1)
                   .rectangle(-32768, -32768, 32767, 32767).record(0x0521, {2, 0x4141, 50, 50}).bytes()
            << true;
    }
    void hostile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QImage image;
        const base::Error error = decodeWmf(bytes, &image);
        QCOMPARE(!error, decodes);
        // Failure must leave the image null; success must fill it.
        QCOMPARE(image.isNull(), !decodes);
    }

    // Both files are well framed, so each must fail as invalid by passing a limit on the work
    // done.
    void hostileLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const WmfWriter base = WmfWriter::placeable(QRect(0, 0, 100, 100)).window(0, 0, 100, 100);
        // 300 polygons of 16000 points: past the ceiling on points drawn.
        QByteArray polygon;
        // Each record starts with the count 16000, then x and y words between 0 and 99; 300
        // records make 4.8 million points.
        polygon += le16(16000);
        for (int i = 0; i < 16000; ++i) {
            polygon += le16(quint16(i % 100));
            polygon += le16(quint16((i * 7) % 100));
        }
        WmfWriter points(base);
        for (int i = 0; i < 300; ++i)
            points.raw(0x0324, polygon);
        QTest::newRow("too many points") << points.bytes();
        // Full-picture rectangles with a wide pen, far more than the picture's pixels many times over.
        WmfWriter overdraw = WmfWriter::placeable(QRect(0, 0, 4000, 4000)).window(0, 0, 4000, 4000);
        // Each rectangle covers 16 million pixels, so 20000 of them would paint 320 billion.
        for (int i = 0; i < 20000; ++i)
            overdraw.rectangle(0, 0, 4000, 4000);
        QTest::newRow("too much painting") << overdraw.bytes();
    }
    void hostileLimits()
    {
        QFETCH(QByteArray, bytes);
        QImage image;
        QCOMPARE(decodeWmf(bytes, &image).number, int(base::InvalidPicture));
        QVERIFY(image.isNull());
    }

    // Every prefix, from empty to one byte short, lacks a complete end record and must be refused
    // as invalid.
    void truncationNeverCrashes()
    {
        const QString path = corpus(QStringLiteral("pillow/Tests/images/drawing.wmf"));
        const QByteArray bytes = readFile(path);
        QVERIFY2(!bytes.isEmpty(), qPrintable(path));
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            QImage image;
            QCOMPARE(decodeWmf(bytes.first(length), &image).number, int(base::InvalidPicture));
        }
    }

    // byteOfUnit gives, for each UTF-16 unit of the text, the index of the byte it came from.
    void textCodec_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("byteOfUnit");
        QTest::newRow("Windows-1252") << QByteArray("a\x80\xE9") << 0 << QStringLiteral("a€é") << QList<qsizetype>{0, 1, 2};
        // The double-byte characters take two bytes each, so the units start at bytes 0, 2 and 3.
        QTest::newRow("Shift_JIS double bytes") << QByteArray("\x82\xA0x\x82\xA2") << 128 << QStringLiteral("あxい")
                                                << QList<qsizetype>{0, 2, 3};
        QTest::newRow("Cyrillic") << QByteArray("\xCF\xF0") << 204 << QStringLiteral("Пр") << QList<qsizetype>{0, 1};
        QTest::newRow("Greek") << QByteArray("\xE1") << 161 << QStringLiteral("α") << QList<qsizetype>{0};
        // Charset 2 maps these Latin letters to Greek ones.
        QTest::newRow("Symbol: Greek letters and signs") << QByteArray("abp\xB3\xA5") << 2 << QStringLiteral("αβπ≥∞")
                                                          << QList<qsizetype>{0, 1, 2, 3, 4};
        QTest::newRow("Central European") << QByteArray("\x9A") << 238 << QStringLiteral("š") << QList<qsizetype>{0};
    }
    void textCodec()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, charset);
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, byteOfUnit);
        // The charset is passed as one byte.
        const WmfTextCodec::Text decoded = WmfTextCodec::decode(bytes, quint8(charset));
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.byteOfUnit, byteOfUnit);
    }
};

QTEST_MAIN(TestWmfParser)
#include "tst_wmfparser.moc"
