// The launcher's choice of game folder: what an argument names, and the folder remembered.
#include "base/Error.h"
#include "launcher/GameFolderArgument.h"
#include "launcher/LastFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class LauncherTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void resolvesArgument_data();
    void resolvesArgument();
    void holdsCrewOnlyWithTheDatabaseFile();
    void remembersTheLastFolder();
    void rememberingIntoAnUnwritableFolderIsHarmless();

private:
    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }

    QTemporaryDir m_dir;
};

void LauncherTest::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("game")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pasta com espaços")));
    for (const char *file : {"game/stshv11.avm", "game/STSHV11.AVM", "game/outra.avm",
                             "pasta com espaços/stshv11.avm"}) {
        QFile database(path(QString::fromUtf8(file)));
        QVERIFY(database.open(QIODevice::WriteOnly));
    }
}

void LauncherTest::resolvesArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("folder");

    QTest::newRow("a folder") << "game" << int(base::NoError) << "game";
    QTest::newRow("a folder named with a trailing slash") << "game/" << int(base::NoError) << "game";
    QTest::newRow("the crew database in a folder") << "game/stshv11.avm" << int(base::NoError) << "game";
    QTest::newRow("the crew database in a folder with spaces and accents")
        << "pasta com espaços/stshv11.avm" << int(base::NoError) << "pasta com espaços";
    QTest::newRow("a folder without a crew database, for the editor to report")
        << "pasta com espaços/.." << int(base::NoError) << "";
    QTest::newRow("the name in capitals, which the editor would not open")
        << "game/STSHV11.AVM" << int(base::BadFileName) << "";
    QTest::newRow("another file") << "game/outra.avm" << int(base::BadFileName) << "";
    QTest::newRow("a missing file in a folder") << "game/nada.avm" << int(base::FileNotFound) << "";
    QTest::newRow("a missing folder") << "nenhuma/stshv11.avm" << int(base::PathNotFound) << "";
}

void LauncherTest::resolvesArgument()
{
    QFETCH(QString, argument);
    QFETCH(int, errorNumber);
    QFETCH(QString, folder);

    QString resolved;
    const base::Error error = launcher::GameFolderArgument::resolve(path(argument), &resolved);
    QCOMPARE(error.number, errorNumber);
    if (error) {
        QVERIFY(resolved.isEmpty());
        // The description names what was given, so that the player sees which path is at fault.
        QVERIFY2(error.description.contains(path(argument)), qPrintable(error.description));
        return;
    }
    QVERIFY(QDir::isAbsolutePath(resolved));
    QCOMPARE(QDir(resolved).canonicalPath(), QDir(path(folder)).canonicalPath());
}

void LauncherTest::holdsCrewOnlyWithTheDatabaseFile()
{
    QVERIFY(launcher::GameFolderArgument::holdsCrew(path(QStringLiteral("game"))));
    QVERIFY(!launcher::GameFolderArgument::holdsCrew(m_dir.path()));
    QVERIFY(QDir(path(QStringLiteral("game"))).mkpath(QStringLiteral("sub/stshv11.avm")));
    QVERIFY2(!launcher::GameFolderArgument::holdsCrew(path(QStringLiteral("game/sub"))), "a folder is no database");
}

void LauncherTest::remembersTheLastFolder()
{
    const QString config = path(QStringLiteral("config"));
    const launcher::LastFolder last(config);
    QCOMPARE(last.fileName(), QDir(config).filePath(QStringLiteral("zylcrew/zylcrew-open.conf")));
    QVERIFY(last.read().isEmpty());

    const QString game = path(QStringLiteral("pasta com espaços"));
    last.write(game);
    QVERIFY(QFileInfo(last.fileName()).isFile());
    QCOMPARE(launcher::LastFolder(config).read(), game);
    last.write(path(QStringLiteral("game")));
    QCOMPARE(launcher::LastFolder(config).read(), path(QStringLiteral("game")));
}

void LauncherTest::rememberingIntoAnUnwritableFolderIsHarmless()
{
    // The configuration folder is a file: nothing can be kept, and nothing is read back.
    QFile blocker(path(QStringLiteral("config-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const launcher::LastFolder last(path(QStringLiteral("config-file")));
    last.write(path(QStringLiteral("game")));
    QVERIFY(!QFileInfo::exists(last.fileName()));
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

QTEST_GUILESS_MAIN(LauncherTest)
#include "tst_launcher.moc"
