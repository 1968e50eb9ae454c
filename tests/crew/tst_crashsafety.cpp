// Kills a process in the middle of a long run of saves, several times, and
// checks that the file is still a sound database holding, for every record,
// either its old or its new value and never a mix.
#include "CrewFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

// Runs save_loop as a child process on one file and kills it at a random moment in its saves,
// eight rounds over the same file, checking the file after each kill.
class CrashSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void killedSavesLeaveOldOrNewRecords();
};

void CrashSafetyTest::killedSavesLeaveOldOrNewRecords()
{
    constexpr int Records = 6;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    std::vector<FixtureRow> rows;
    // Same bytes as save_loop's photoFor(k, false), so every starting row is already a valid old
    // pair; record 1, for example, is 151000 bytes of 'B'.
    for (int k = 1; k <= Records; ++k)
        rows.push_back({QStringLiteral("Old %1").arg(k), QByteArray(150000 + k * 1000, char('A' + k % 26))});
    QVERIFY(createCrewDatabase(path, rows));

    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.start(QStringLiteral(SAVE_LOOP), {dir.path(), QString::number(Records)});
        QVERIFY(child.waitForStarted());
        // save_loop writes its line only after its first save, so the kill always falls inside the
        // loop of saves.
        QVERIFY2(child.waitForReadyRead(10000), qPrintable(child.readAllStandardError()));
        QTest::qWait(int(QRandomGenerator::global()->bounded(20, 300)));
        // save_loop exits on any failed save, so a child that stopped before the kill means a save
        // failed.
        QVERIFY2(child.state() == QProcess::Running, qPrintable(child.readAllStandardError()));
        child.kill();
        QVERIFY(child.waitForFinished(5000));

        QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        // Each row becomes rowid|name|photo length|first and last photo character, so a photo cut
        // short or mixing old and new bytes matches neither allowed string.
        const QStringList pairs = query(path,
            QStringLiteral("SELECT rowid || '|' || Nome || '|' || length(Foto) || '|' || substr(CAST(Foto AS TEXT), 1, 1) "
                           "|| substr(CAST(Foto AS TEXT), -1, 1) FROM Disponiveis ORDER BY rowid"));
        QCOMPARE(pairs.size(), Records);
        for (int k = 1; k <= Records; ++k) {
            const QChar old(char('A' + k % 26));
            const QChar fresh(char('a' + k % 26));
            const QString size = QString::number(150000 + k * 1000);
            const QStringList allowed = {
                QStringLiteral("%1|Old %1|%2|%3%3").arg(k).arg(size).arg(old),
                QStringLiteral("%1|New %1|%2|%3%3").arg(k).arg(size).arg(fresh),
            };
            QVERIFY2(allowed.contains(pairs[k - 1]), qPrintable(pairs[k - 1]));
        }
    }
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crashsafety.moc"
