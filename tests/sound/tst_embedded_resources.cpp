// The resources compiled into zylcore, read back exactly as the program finds them.
#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

namespace {

// Returns the resource's bytes, or an empty array when it cannot be opened, so a resource that is
// not linked in fails the size comparisons rather than the reads.
QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The offset plus two bytes must lie inside `bytes`, so callers compare the size before reading.
quint16 u16At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 u32At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace

class EmbeddedResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void foundByTypeAndId_data();
    void foundByTypeAndId();
    void clickChunks();
    void clickFormat();
    void background();
    void icon();
};

void EmbeddedResourcesTest::foundByTypeAndId_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size");
    QTest::newRow("click sound ATM_SOUND 10") << QStringLiteral(":/ATM_SOUND/10") << qint64(20352);
    QTest::newRow("background picture") << QStringLiteral(":/resources/background.bmp") << qint64(921654);
    QTest::newRow("window icon") << QStringLiteral(":/resources/zylcrew.ico") << qint64(766);
}

void EmbeddedResourcesTest::foundByTypeAndId()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    // Existence is checked before the size so that a missing resource is reported by its path
    // rather than as size 0.
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not linked in")));
    QCOMPARE(qint64(resource(path).size()), size);
}

void EmbeddedResourcesTest::clickChunks()
{
    const QByteArray wave = resource(QStringLiteral(":/ATM_SOUND/10"));
    QCOMPARE(wave.size(), 20352);
    QCOMPARE(wave.left(4), QByteArray("RIFF"));
    // The RIFF size counts every byte after its own 8-byte tag and size field.
    QCOMPARE(u32At(wave, 4), quint32(20352 - 8));
    QCOMPARE(wave.mid(8, 4), QByteArray("WAVE"));

    // Chunks in order, each with its size, covering the file to its last byte.
    const QList<QPair<QByteArray, quint32>> expected = {
        {"fmt ", 16}, {"data", 20126}, {"LIST", 138}, {"cue ", 28}};
    // Each chunk is an 8-byte tag and size, then its body padded to an even length: fmt ends at
    // 12+8+16 = 36, data at 36+8+20126 = 20170, LIST at 20170+146 = 20316, cue at 20316+36 =
    // 20352, the file's size.
    qsizetype offset = 12;
    for (const auto &[tag, size] : expected) {
        QCOMPARE(wave.mid(offset, 4), tag);
        QCOMPARE(u32At(wave, offset + 4), size);
        offset += 8 + size + (size & 1);
    }
    QCOMPARE(offset, wave.size());

    // The LIST chunk starts after the RIFF header (12), the whole fmt chunk (24) and the data
    // chunk's header and body.
    const qsizetype list = 12 + 24 + 8 + 20126;
    QCOMPARE(wave.mid(list + 8, 4), QByteArray("INFO"));
    const qsizetype cue = list + 8 + 138;
    // The first field of the cue chunk's body is its point count: a single cue point.
    QCOMPARE(u32At(wave, cue + 8), quint32(1));
}

void EmbeddedResourcesTest::clickFormat()
{
    const QByteArray wave = resource(QStringLiteral(":/ATM_SOUND/10"));
    QCOMPARE(wave.size(), 20352);
    // The fmt body starts at 20, after the 12-byte RIFF header and the chunk's own 8-byte header.
    QCOMPARE(u16At(wave, 20), quint16(1));     // PCM
    QCOMPARE(u16At(wave, 22), quint16(1));     // mono
    QCOMPARE(u32At(wave, 24), quint32(44100)); // samples per second
    // Bytes per second is the sample rate times the block alignment: 44100 × 2.
    QCOMPARE(u32At(wave, 28), quint32(88200)); // bytes per second
    QCOMPARE(u16At(wave, 32), quint16(2));     // block alignment
    QCOMPARE(u16At(wave, 34), quint16(16));    // bits per sample

    // A click: loud at once, silent at the end.
    const auto sample = [&](int n) { return qint16(u16At(wave, 44 + 2 * n)); };
    int loudest = 0;
    // Samples begin at 44, after the data chunk's header at 36; the first 441 samples are the
    // first 10 ms at 44,100 Hz.
    for (int n = 0; n < 441; ++n)
        loudest = qMax(loudest, qAbs(int(sample(n))));
    QVERIFY2(loudest > 16000, qPrintable(QString::number(loudest)));
    // The data chunk holds 20126 / 2 = 10063 samples, so 10062 is the last one.
    QCOMPARE(sample(10062), qint16(0));
}

void EmbeddedResourcesTest::background()
{
    const QByteArray bmp = resource(QStringLiteral(":/resources/background.bmp"));
    QCOMPARE(bmp.size(), 921654);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    // 921654 = 54 header bytes + 640 × 480 pixels × 3 bytes, with no row padding since 640 × 3 is
    // a multiple of 4.
    QCOMPARE(u32At(bmp, 2), quint32(921654));
    // Pixels follow the 14-byte file header and the 40-byte info header.
    QCOMPARE(u32At(bmp, 10), quint32(54));
    QCOMPARE(u32At(bmp, 14), quint32(40));
    QCOMPARE(qint32(u32At(bmp, 18)), 640);
    QCOMPARE(qint32(u32At(bmp, 22)), 480);
    QCOMPARE(u16At(bmp, 28), quint16(24));
    QCOMPARE(u32At(bmp, 30), quint32(0)); // uncompressed

    const QImage picture = QImage::fromData(bmp, "BMP");
    QCOMPARE(picture.size(), QSize(640, 480));
    // Dark where the window's light text lies over it.
    qint64 lightness = 0;
    // Every fourth pixel of a 360 × 240 area: 90 columns by 60 rows, so the average grey must stay
    // below 40.
    for (int y = 20; y < 260; y += 4)
        for (int x = 20; x < 380; x += 4)
            lightness += qGray(picture.pixel(x, y));
    QVERIFY(lightness / (60 * 90) < 40);
}

void EmbeddedResourcesTest::icon()
{
    const QByteArray ico = resource(QStringLiteral(":/resources/zylcrew.ico"));
    QCOMPARE(ico.size(), 766);
    QCOMPARE(u16At(ico, 0), quint16(0));
    QCOMPARE(u16At(ico, 2), quint16(1)); // icon
    QCOMPARE(u16At(ico, 4), quint16(1)); // one image
    // Width and height bytes of the single directory entry.
    QCOMPARE(quint8(ico[6]), quint8(32));
    QCOMPARE(quint8(ico[7]), quint8(32));
    QCOMPARE(quint8(ico[8]), quint8(16)); // colours
    QCOMPARE(u16At(ico, 12), quint16(4)); // bits per pixel
    const quint32 imageSize = u32At(ico, 14);
    const quint32 imageOffset = u32At(ico, 18);
    // The image fills the file to its end: offset 22 (6-byte header plus one 16-byte entry) plus
    // 40+64+512+128 = 744 bytes gives 766.
    QCOMPARE(qsizetype(imageOffset + imageSize), ico.size());
    QCOMPARE(u32At(ico, imageOffset), quint32(40));
    QCOMPARE(qint32(u32At(ico, imageOffset + 4)), 32);
    // The height is doubled because the colour bitmap and the AND mask are stacked.
    QCOMPARE(qint32(u32At(ico, imageOffset + 8)), 64); // colour bitmap and AND mask
    QCOMPARE(u16At(ico, imageOffset + 14), quint16(4));
    // Header, 16-entry palette, 4-bit colour rows, 1-bit mask rows.
    QCOMPARE(imageSize, quint32(40 + 16 * 4 + 32 * 16 + 32 * 4));

    const QImage picture = QImage::fromData(ico, "ICO");
    QCOMPARE(picture.size(), QSize(32, 32));
    QVERIFY(picture.hasAlphaChannel());
    // The mask leaves the corner transparent and the centre opaque.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(16, 16)), 255);
}

QTEST_GUILESS_MAIN(EmbeddedResourcesTest)
#include "tst_embedded_resources.moc"
