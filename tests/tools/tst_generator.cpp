// The demo and test data generator: every portrait it writes, in the crew
// table and as picture files, decodes through the program's own loader.
#include "CrewFixture.h"
#include "pictures/PictureDecoder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

// Runs the generator at MAKE_CREW_DB as a separate process and checks its output. The photos in
// the crew table and the picture files must decode, and a fixed seed must reproduce the database
// byte for byte.
class GeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    void portraitsDecode_data();
    void portraitsDecode();
    void sameSeedSameFile();
};

void GeneratorTest::portraitsDecode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");

    // Each kind is passed as --photos=; size is what every decoded portrait of that kind must
    // measure.
    QTest::newRow("bitmap") << "bmp" << QSize(99, 110);
    QTest::newRow("metafile") << "wmf" << QSize(100, 110);
    QTest::newRow("small icon") << "small-ico" << QSize(16, 16);
    QTest::newRow("big bitmap") << "big-bmp" << QSize(640, 480);
}

void GeneratorTest::portraitsDecode()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    // QProcess::execute returns the exit status, or a negative value when the program cannot start
    // or crashes, so 0 also shows that it ran.
    QCOMPARE(QProcess::execute(QStringLiteral(MAKE_CREW_DB), {path, QStringLiteral("5"), QStringLiteral("--photos=") + kind}), 0);
    // query returns each Foto as hex, and ordering by rowid keeps the insertion order.
    const QStringList photos = query(path, QStringLiteral("SELECT Foto FROM Disponiveis ORDER BY rowid"));
    QCOMPARE(photos.size(), 5);
    for (const QString &hex : photos) {
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        QImage image;
        // The test expects decodePicture to return false for a picture that decodes.
        QVERIFY(!pictures::decodePicture(bytes, &image));
        QCOMPARE(image.size(), size);
    }
}

void GeneratorTest::sameSeedSameFile()
{
    QTemporaryDir dir;
    const QString pictures = dir.filePath(QStringLiteral("fotos"));
    // With --pictures, the generator writes 9 files into the folder instead of a database. Three
    // of them must be metafiles, counted by sniffing their bytes.
    QCOMPARE(QProcess::execute(QStringLiteral(MAKE_CREW_DB), {QStringLiteral("--pictures"), pictures, QStringLiteral("9")}), 0);
    const QStringList names = QDir(pictures).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 9);
    int metafiles = 0;
    for (const QString &name : names) {
        const QByteArray bytes = fileBytes(QDir(pictures).filePath(name));
        QImage image;
        QVERIFY2(!pictures::decodePicture(bytes, &image), qPrintable(name));
        metafiles += pictures::sniffPictureFormat(bytes) == pictures::PictureFormat::Wmf;
    }
    QCOMPARE(metafiles, 3);

    const QString first = dir.filePath(QStringLiteral("a.avm"));
    const QString second = dir.filePath(QStringLiteral("b.avm"));
    for (const QString &path : {first, second})
        QCOMPARE(QProcess::execute(QStringLiteral(MAKE_CREW_DB), {path, QStringLiteral("30"), QStringLiteral("--seed=9")}), 0);
    // Two runs with the same seed must produce identical files.
    QCOMPARE(fileBytes(first), fileBytes(second));
}

QTEST_GUILESS_MAIN(GeneratorTest)
#include "tst_generator.moc"
