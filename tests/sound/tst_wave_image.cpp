/*
 * Feeds hand-built and cut-down RIFF/WAVE byte images to WaveImage::parse and checks which images
 * it accepts and what it reports for them. The helpers in the anonymous namespace build images
 * from little-endian fields. chunk writes a tag, a size and a padded body; fmtBody writes the
 * 16-byte PCM format block; riff wraps the chunks in the 12-byte RIFF header. Any size can be
 * given explicitly, so a header can claim more or fewer bytes than are present. Accepted rows give
 * the expected format and the offset and length of the sample data; rejected rows expect parse to
 * return no value.
 */
#include "sound/WaveImage.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using sound::WaveImage;

namespace {

// Every RIFF field is little-endian: 0x0102 is written as the bytes 02 01.
QByteArray le16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

QByteArray le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A chunk whose size field is `declared` (the body's size unless told), padded to even length.
QByteArray chunk(const char *tag, const QByteArray &body, qint64 declared = -1)
{
    // The size is cast to 32 bits, so a declared 0xFFFFFFFF is stored as given. The pad byte
    // follows an odd body but is never counted in the size.
    QByteArray out = QByteArray(tag, 4) + le32(quint32(declared < 0 ? body.size() : declared)) + body;
    if (body.size() % 2)
        out.append('\0');
    return out;
}

QByteArray fmtBody(quint16 format, quint16 channels, quint32 rate, quint16 bits, int blockAlign = -1)
{
    // Block align defaults to whole bytes per frame: 2 channels of 16 bits give 4. Integer
    // division gives 12-bit mono 1 and zero channels 0, so rows that need another value pass
    // blockAlign.
    const quint16 align = blockAlign < 0 ? quint16(channels * bits / 8) : quint16(blockAlign);
    // Byte rate is rate times align: 44100 Hz mono 16-bit gives 88200.
    return le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

QByteArray riff(const QByteArray &chunks, qint64 declared = -1)
{
    // The default RIFF size counts the four bytes of "WAVE" plus the chunks, so the whole image is
    // that size plus 8.
    return "RIFF" + le32(quint32(declared < 0 ? chunks.size() + 4 : declared)) + "WAVE" + chunks;
}

QByteArray pcmMono16()
{
    // This chunk is 24 bytes: 8 of tag and size and a 16-byte body. A data chunk that follows it
    // directly starts its samples at 12 + 24 + 8 = 44.
    return chunk("fmt ", fmtBody(1, 1, 44100, 16));
}

QByteArray embeddedClick()
{
    QFile resource(QStringLiteral(":/ATM_SOUND/10"));
    // The result is empty when the resource cannot be opened. The embedded-click row then fails,
    // because the empty image is one of the rejected rows.
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

} // namespace

class WaveImageTest : public QObject
{
    Q_OBJECT

private slots:
    void acceptedImages_data();
    void acceptedImages();
    void rejectedImages_data();
    void rejectedImages();
};

void WaveImageTest::acceptedImages_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<qsizetype>("dataOffset");
    QTest::addColumn<qsizetype>("dataSize");

    const QByteArray samples(100, '\x11');
    // These are the offset and length expected of the resource; the chunks after its samples must
    // not change them.
    QTest::newRow("embedded click, LIST and cue after the data")
        << embeddedClick() << 1 << 44100 << 16 << qsizetype(44) << qsizetype(20126);
    // Offset 56 is 12 bytes of RIFF header, 8 + 3 + 1 pad byte for junk, 24 for fmt and 8 for the
    // data chunk's header.
    QTest::newRow("odd-sized chunk before fmt is skipped with its pad byte")
        << riff(chunk("junk", "abc") + pcmMono16() + chunk("data", samples))
        << 1 << 44100 << 16 << qsizetype(12 + 12 + 24 + 8) << qsizetype(100);
    // The two-byte extension makes an 18-byte fmt body, 26 bytes with its header, so the samples
    // start at 12 + 26 + 8 = 46.
    QTest::newRow("fmt with an extension is read by its size")
        << riff(chunk("fmt ", fmtBody(1, 1, 22050, 16) + le16(0)) + chunk("data", samples))
        << 1 << 22050 << 16 << qsizetype(12 + 26 + 8) << qsizetype(100);
    QTest::newRow("RIFF size beyond the image: the image bounds it")
        << riff(pcmMono16() + chunk("data", samples), 1'000'000)
        << 1 << 44100 << 16 << qsizetype(44) << qsizetype(100);
    // 101 bytes at two bytes per frame hold 50 whole frames, so 100 is reported. The pad byte
    // after the odd body is not data.
    QTest::newRow("data of odd size keeps whole frames only")
        << riff(pcmMono16() + chunk("data", QByteArray(101, '\x11')))
        << 1 << 44100 << 16 << qsizetype(44) << qsizetype(100);
    QTest::newRow("stereo 8-bit")
        << riff(chunk("fmt ", fmtBody(1, 2, 11025, 8)) + chunk("data", samples))
        << 2 << 11025 << 8 << qsizetype(44) << qsizetype(100);
    QTest::newRow("empty data chunk")
        << riff(pcmMono16() + chunk("data", {}))
        << 1 << 44100 << 16 << qsizetype(44) << qsizetype(0);
}

void WaveImageTest::acceptedImages()
{
    QFETCH(QByteArray, image);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(qsizetype, dataOffset);
    QFETCH(qsizetype, dataSize);

    const std::optional<WaveImage> wave = WaveImage::parse(image);
    QVERIFY(wave);
    QCOMPARE(wave->formatTag(), WaveImage::PcmFormat);
    QCOMPARE(int(wave->channels()), channels);
    QCOMPARE(int(wave->sampleRate()), rate);
    QCOMPARE(int(wave->bitsPerSample()), bits);
    // blockAlign is compared with channels * bits / 8 rather than with a column of its own, so
    // every accepted row must be consistent.
    QCOMPARE(int(wave->blockAlign()), channels * bits / 8);
    QCOMPARE(wave->dataOffset(), dataOffset);
    QCOMPARE(wave->dataSize(), dataSize);
}

void WaveImageTest::rejectedImages_data()
{
    QTest::addColumn<QByteArray>("image");

    const QByteArray click = embeddedClick();
    const QByteArray samples(100, '\x11');
    QTest::newRow("empty") << QByteArray();
    // The fmt chunk runs from byte 12 to byte 36, so 20 bytes end inside it.
    QTest::newRow("embedded click cut inside its header") << click.left(20);
    // The samples start at 44 and run for 20126 bytes, so 10,000 bytes stop in the middle of them.
    QTest::newRow("embedded click cut inside its samples") << click.left(10'000);
    QTest::newRow("not RIFF") << QByteArray("RIFX") + click.mid(4);
    // Bytes 8 to 11 hold the form type; everything else stays valid.
    QTest::newRow("RIFF but not WAVE") << click.left(8) + "AVI " + click.mid(12);
    QTest::newRow("no data chunk") << riff(pcmMono16() + chunk("LIST", "INFO"));
    QTest::newRow("data before fmt") << riff(chunk("data", samples) + pcmMono16());
    QTest::newRow("data size beyond the image") << riff(pcmMono16() + chunk("data", samples, 5000));
    // The data end, 44 + 0xFFFFFFFF, is larger than 32 bits can hold.
    QTest::newRow("data size at the 32-bit limit") << riff(pcmMono16() + chunk("data", samples, 0xFFFFFFFF));
    // A RIFF size of 60 bounds the image to 8 + 60 = 68 bytes, but the 100 samples starting at 44
    // need 144.
    QTest::newRow("RIFF size cuts the data chunk") << riff(pcmMono16() + chunk("data", samples), 60);
    QTest::newRow("chunk size beyond the image before fmt")
        << riff(chunk("junk", "abcd", 0x7FFFFFF0) + pcmMono16() + chunk("data", samples));
    QTest::newRow("odd chunk written without its pad byte")
        << riff(QByteArray("junk") + le32(3) + "abc" + pcmMono16() + chunk("data", samples));
    QTest::newRow("fmt shorter than PCM's 16 bytes")
        << riff(chunk("fmt ", fmtBody(1, 1, 44100, 16).left(14)) + chunk("data", samples));
    QTest::newRow("IEEE float format")
        << riff(chunk("fmt ", fmtBody(3, 1, 44100, 32)) + chunk("data", samples));
    // Block align is given as 2 so that the 12-bit depth is the only thing wrong.
    QTest::newRow("12-bit samples") << riff(chunk("fmt ", fmtBody(1, 1, 44100, 12, 2)) + chunk("data", samples));
    QTest::newRow("no channels") << riff(chunk("fmt ", fmtBody(1, 0, 44100, 16, 2)) + chunk("data", samples));
    // One and two channels are accepted above; six are not.
    QTest::newRow("six channels") << riff(chunk("fmt ", fmtBody(1, 6, 44100, 16)) + chunk("data", samples));
    QTest::newRow("zero sample rate") << riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", samples));
    QTest::newRow("block align disagrees with channels and bits")
        << riff(chunk("fmt ", fmtBody(1, 1, 44100, 16, 4)) + chunk("data", samples));
}

void WaveImageTest::rejectedImages()
{
    QFETCH(QByteArray, image);
    QVERIFY(!WaveImage::parse(image));
}

QTEST_GUILESS_MAIN(WaveImageTest)
#include "tst_wave_image.moc"
