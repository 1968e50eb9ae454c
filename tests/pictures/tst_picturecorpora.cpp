// The picture loader against test images written by others: every good image that has a
// reference rendering must match it, and no bad one may crash, hang or take unbounded memory.
#include "ImageComparison.h"
#include "pictures/PictureDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTest>

using namespace phototest;

namespace {

// Each corpus row carries the outcome required of the loader for that file.
enum class Expectation {
    Matches,              // decodes to one of the references, pixel for pixel
    Decodes,              // decodes; there is no reference to compare with
    FailsOrDecodesSafely, // a corner of the format the loader may take or refuse
    // Must be refused.
    Fails,
};

// The corpora folder is set at build time through ZYL_CORPORA_DIR.
const QString corpora = QStringLiteral(ZYL_CORPORA_DIR);

// Empty when the file cannot be read; no corpus file is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of a corpus folder, by name; a missing or empty folder fails the test.
QStringList filesIn(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // qFail records the failure and the empty list adds no rows, so a missing folder cannot pass
    // unnoticed.
    if (names.isEmpty())
        QTest::qFail(qPrintable(folder + " is missing or empty"), __FILE__, __LINE__);
    return names;
}

void addRow(const QString &file, const QStringList &references, Expectation expectation)
{
    // The values must follow the column order declared in corpusFile_data.
    QTest::newRow(qPrintable(file)) << file << references << expectation;
}

// Good images of image-rs that Qt's bitmap reader refuses or renders otherwise than image-rs does.
const QHash<QString, QString> &imageRsDeviations()
{
    // Names listed here are downgraded to FailsOrDecodesSafely, even when they are also in the
    // list without a reference.
    static const QHash<QString, QString> deviations = {
        {"pal2.bmp", "2 bits a pixel, a Windows CE variant"},
        {"pal2color.bmp", "2 bits a pixel, a Windows CE variant"},
        {"rgb24rle24.bmp", "24-bit run-length coding of OS/2"},
        {"pal4rlecut.bmp", "pixels skipped by run-length moves take palette entry 0"},
        {"pal4rletrns.bmp", "pixels skipped by run-length moves take palette entry 0"},
        {"pal8badindex.bmp", "palette indices beyond the palette"},
        {"pal8os2sp.bmp", "OS/2 header with a palette shorter than the depth"},
        {"rgb32-111110.bmp", "colour fields wider than 8 bits"},
        {"rgba16-1924.bmp", "colour fields wider than 8 bits"},
        {"rgba32-61754.bmp", "colour fields wider than 8 bits"},
    };
    return deviations;
}

// Good images of image-rs that come without a reference rendering; every other one has its own.
const QStringList &imageRsWithoutReference()
{
    // Rows for these names expect only a decode and are never compared.
    static const QStringList names = {"imagemagick_invalid_run_length_issue_2321.bmp",
                                      "bmp-32bpp-conflicting-and-mask.ico", "bmp_v5_with_icc.ico",
                                      "truncated_mask_32bpp.ico"};
    return names;
}

} // namespace

class PictureCorporaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpusFile_data();
    void corpusFile();
    void pillowHopperWithOverlongRowsStaysCloseToItsSource();

private:
    void addBmpSuiteRows();
    void addImageRsRows();
    void addPillowAndOtherRows();
};

void PictureCorporaTest::initTestCase()
{
    QVERIFY2(QDir(corpora).exists(), qPrintable("picture corpora not found at " + corpora));
}

void PictureCorporaTest::addBmpSuiteRows()
{
    const QString suite = corpora + "/bmpsuite-2.8/";
    // Each line holds a path under the suite, a tab, then space-separated reference names under
    // html/.
    const QStringList lines = QString::fromUtf8(readAll(suite + "reference-map.tsv")).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), qPrintable(suite + "reference-map.tsv"));
    for (const QString &line : lines) {
        const QStringList columns = line.split('\t');
        const QString file = columns.value(0);
        QStringList references;
        // Matching any one reference passes. A line with no second column gives no references, and
        // a g/ file would then fail with "matches no reference".
        for (const QString &name : columns.value(1).split(' ', Qt::SkipEmptyParts))
            references << suite + "html/" + name;
        // Only g/ promises one rendering; q/, b/ and x/ may be taken or refused.
        const Expectation expectation = file.startsWith("g/") ? Expectation::Matches : Expectation::FailsOrDecodesSafely;
        addRow("bmpsuite-2.8/" + file, references, expectation);
    }
}

void PictureCorporaTest::addImageRsRows()
{
    const QString root = corpora + "/image-rs/tests/";
    for (const QString &kind : {QStringLiteral("bmp"), QStringLiteral("ico")}) {
        const QString folder = "images/" + kind + "/images/";
        for (const QString &name : filesIn(root + folder)) {
            const QString reference = root + "reference/" + kind + "/images/" + name + ".png";
            Expectation expectation = imageRsWithoutReference().contains(name) ? Expectation::Decodes : Expectation::Matches;
            // Checked after the reference test, so a deviation outranks a missing reference.
            if (imageRsDeviations().contains(name))
                expectation = Expectation::FailsOrDecodesSafely;
            addRow("image-rs/tests/" + folder + name, {reference}, expectation);
        }
        // Every file under bad/ must be refused.
        for (const QString &name : filesIn(root + "bad/" + kind))
            addRow("image-rs/tests/bad/" + kind + "/" + name, {}, Expectation::Fails);
    }
    for (const QString &name : filesIn(root + "images/bmp/images/lenient"))
        addRow("image-rs/tests/images/bmp/images/lenient/" + name, {}, Expectation::FailsOrDecodesSafely);
    // The ico regression files must all be refused.
    for (const QString &name : filesIn(root + "regression/ico"))
        addRow("image-rs/tests/regression/ico/" + name, {}, Expectation::Fails);
}

void PictureCorporaTest::addPillowAndOtherRows()
{
    const QString pillow = "pillow/Tests/images/";
    addRow(pillow + "hopper_mask.ico", {corpora + "/" + pillow + "hopper_mask.png"}, Expectation::Matches);
    // This bitmap is held to the pal8 rendering of bmpsuite.
    addRow(pillow + "mmap_error.bmp", {corpora + "/bmpsuite-2.8/html/pal8.png"}, Expectation::Matches);
    addRow(pillow + "l2rgb_read.bmp", {}, Expectation::Fails);
    addRow(pillow + "decompression_bomb.ico", {}, Expectation::Fails);
    // Cursors and a bare device-independent bitmap are none of the three kinds.
    for (const char *name : {"no_cursors.cur", "deerstalker.cur", "mask_1.cur", "mask_L.cur", "clipboard.dib"})
        addRow(pillow + name, {}, Expectation::Fails);
    for (const char *name : {"black_and_white.ico", "hopper.ico", "hopper_256x256.ico", "hopper_draw.ico",
                             "hopper_unexpected.ico", "pillow.ico", "python.ico", "hopper.bmp",
                             "hopper_emboss.bmp", "hopper_emboss_more.bmp", "hopper_rle8.bmp",
                             "hopper_rle8_grayscale.bmp", "rgb32bf-abgr.bmp", "rgb32bf-rgba.bmp"})
        addRow(pillow + name, {}, Expectation::Decodes);
    for (const char *name : {"libgdiplus/tests/test.ico", "libgdiplus/tests/test3.ico", "libgdiplus/tests/test.bmp",
                             "apache-poi/test-data/slideshow/clock.dib", "apache-poi/test-data/slideshow/sci_cec.dib"})
        addRow(name, {}, Expectation::Decodes);
}

void PictureCorporaTest::corpusFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("references");
    QTest::addColumn<Expectation>("expectation");
    addBmpSuiteRows();
    addImageRsRows();
    addPillowAndOtherRows();
}

void PictureCorporaTest::corpusFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, references);
    QFETCH(Expectation, expectation);

    // The sentinel proves that a failing decode leaves the output image exactly as it was given.
    const QImage untouched(3, 3, QImage::Format_RGB32);
    QImage image = untouched;
    const QByteArray bytes = readAll(corpora + "/" + file);
    QVERIFY2(!bytes.isEmpty(), qPrintable(corpora + "/" + file));
    const base::Error error = pictures::decodePicture(bytes, &image);

    if (error) {
        QVERIFY2(expectation == Expectation::Fails || expectation == Expectation::FailsOrDecodesSafely,
                 qPrintable(QString("%1 (error %2)").arg(error.description).arg(error.number)));
        // Only these two error numbers are accepted, and each must come with a description.
        QVERIFY(error.number == base::InvalidPicture || error.number == base::OutOfMemory);
        QVERIFY(!error.description.isEmpty());
        QCOMPARE(image, untouched);
        return;
    }
    QVERIFY2(expectation != Expectation::Fails, "a bad file was taken as a picture");
    QVERIFY(!image.isNull());
    // Even a decoded image must stay within the loader's pixel ceiling.
    QVERIFY(qint64(image.width()) * image.height() <= pictures::MaxPicturePixels);
    if (expectation != Expectation::Matches)
        return;
    QStringList differences;
    for (const QString &reference : references) {
        const QImage expected(reference);
        QVERIFY2(!expected.isNull(), qPrintable(reference));
        // Pixels clear in both images count as equal, and a size mismatch gives -1, so it is
        // recorded as a difference. The first exact match ends the row.
        const int difference = largestChannelDifference(image, expected);
        if (difference == 0)
            return;
        differences << QString("%1: %2").arg(QFileInfo(reference).fileName()).arg(difference);
    }
    QFAIL(qPrintable("matches no reference; largest channel differences " + differences.join(", ")));
}

// Its rows hold more pixels than the width; the extra ones are dropped, as in its well-formed twin.
void PictureCorporaTest::pillowHopperWithOverlongRowsStaysCloseToItsSource()
{
    const QString folder = corpora + "/pillow/Tests/images/";
    const QByteArray overflowingBytes = readAll(folder + "hopper_rle8_row_overflow.bmp");
    const QByteArray wellFormedBytes = readAll(folder + "hopper_rle8.bmp");
    QVERIFY2(!overflowingBytes.isEmpty() && !wellFormedBytes.isEmpty(), qPrintable(folder));
    QImage overflowing;
    QImage wellFormed;
    QVERIFY(!pictures::decodePicture(overflowingBytes, &overflowing));
    QVERIFY(!pictures::decodePicture(wellFormedBytes, &wellFormed));
    // Fewer than 2% of pixels may differ between the two decodes.
    QVERIFY(differingShare(overflowing, wellFormed) < 0.02);
}

QTEST_GUILESS_MAIN(PictureCorporaTest)
#include "tst_picturecorpora.moc"
