// The backup copy made before the first save, met through the window: whatever lies in its
// way is named and never written through, a copy is taken only of a sound crew file, and
// another program racing for the copy's file name never gets anything written outside the
// game folder. Every check on the files goes through a separate connection or their bytes.
#include "CrewFixture.h"
#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// File names in the game folder that the editor uses for the crew, its backup copy and the copy
// still being written.
const QString Database = QStringLiteral("stshv11.avm");
const QString Backup = QStringLiteral("stshv11.avm.bak");
const QString Part = QStringLiteral("stshv11.avm.bak.part");
// Names in insertion order; the first row is the one the window shows and saveName replaces.
const QString NamesQuery = QStringLiteral("SELECT Nome FROM Disponiveis ORDER BY rowid");

// Each row gets a picture built from its own seed, i * 7919, so the hex of the Foto column tells
// the rows apart.
std::vector<FixtureRow> crewOf(int size, int pictureSide)
{
    std::vector<FixtureRow> rows;
    for (int i = 0; i < size; ++i)
        rows.push_back({QStringLiteral("Astronauta %1").arg(i), makeBmp(pictureSide, pictureSide, quint32(i) * 7919)});
    return rows;
}

// Gives null only when a window that did not end at start is never exposed; a window that ended at
// start comes back without being shown.
std::unique_ptr<app::ContactosISS> startWindow(const QString &directory)
{
    auto window = std::make_unique<app::ContactosISS>();
    window->start(directory);
    if (!window->ended()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
    }
    return window;
}

// "Aceito", a new name, "Grava".
void saveName(app::ContactosISS &window, const QString &name)
{
    const app::WindowDesign &c = window.controls();
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    c.Text3->setText(name);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
}

// lstat does not follow links, so a symbolic link to a regular file counts as not regular here.
bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// What lies in a folder: each name with its kind and, for files, their bytes.
QStringList inventory(const QString &directory)
{
    QStringList entries;
    const QFileInfoList infos = QDir(directory).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos) {
        // Only regular files are read: opening a FIFO or another special file would block or have
        // side effects.
        const QString kind = info.isSymLink() ? QStringLiteral("link to ") + info.symLinkTarget()
            : info.isDir()                    ? QStringLiteral("dir")
            : !isRegularFile(info.filePath()) ? QStringLiteral("special")
                                              : QString::fromLatin1(fileBytes(info.filePath()).toHex());
        entries << info.fileName() + u':' + kind;
    }
    return entries;
}

} // namespace

// Each test builds its own temporary game folder and checks the result through separate
// connections or raw bytes, never through the editor.
class BackupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyOfTheCrewFile_data();
    void copyOfTheCrewFile();
    void fileInTheWayIsNamedAndNeverWritten_data();
    void fileInTheWayIsNamedAndNeverWritten();
    void unsoundCrewFileIsNotCopied_data();
    void unsoundCrewFileIsNotCopied();
    void refusedSaveLeavesNoCopy_data();
    void refusedSaveLeavesNoCopy();
    void raceForThePartFileWritesNothingOutside();
    void leftoverPartFileAtStart_data();
    void leftoverPartFileAtStart();
};

// Runs once, before any window is made.
void BackupTest::initTestCase()
{
    app::setUpApplication();
}

// setup runs through a separate connection before the window opens; mode is set on the crew file
// and must come back on the copy.
void BackupTest::copyOfTheCrewFile_data()
{
    QTest::addColumn<QString>("setup"); // run on the crew file before the editor opens it
    QTest::addColumn<int>("mode");

    QTest::newRow("rollback journal") << "" << 0644;
    QTest::newRow("WAL") << "PRAGMA journal_mode = WAL" << 0644;
    QTest::newRow("pages of 64 KB, readable by its owner only") << "PRAGMA page_size = 65536; VACUUM" << 0600;
    QTest::newRow("readable by the group") << "" << 0640;
}

void BackupTest::copyOfTheCrewFile()
{
    QFETCH(QString, setup);
    QFETCH(int, mode);

    QTemporaryDir game;
    const QString path = game.filePath(Database);
    QVERIFY(createCrewDatabase(path, crewOf(40, 24)));
    if (!setup.isEmpty())
        QVERIFY(exec(path, setup));
    // Set after setup, so the setup connection cannot change the mode that is compared.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    // Names with picture hex, so the copy is compared down to the bytes of each picture.
    const QStringList original = query(path, QStringLiteral("SELECT Nome || hex(Foto) FROM Disponiveis ORDER BY rowid"));

    MessageBoxWatcher watcher;
    auto window = startWindow(game.path());
    QVERIFY(window);
    saveName(*window, QStringLiteral("Nova"));
    QVERIFY(watcher.boxes().isEmpty());
    // Destroying the window before the checks closes the editor's connection, so nothing is still
    // held open while the files are read.
    window.reset();

    const QString backup = game.filePath(Backup);
    QVERIFY(isRegularFile(backup));
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(backup).constData(), &info) == 0);
    // The copy keeps the crew file's permission bits, for example 0600 stays readable by its owner
    // only.
    QCOMPARE(int(info.st_mode & 0777), mode);
    QCOMPARE(query(backup, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    QCOMPARE(query(backup, QStringLiteral("SELECT Nome || hex(Foto) FROM Disponiveis ORDER BY rowid")), original);
    QCOMPARE(query(path, NamesQuery).first(), QStringLiteral("Nova"));
    // Once the copy is finished, the part file no longer exists under its name.
    QVERIFY(!QFile::exists(game.filePath(Part)));
}

void BackupTest::fileInTheWayIsNamedAndNeverWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("thing");
    // Otherwise a piece of text the single message must contain.
    QTest::addColumn<QString>("told"); // empty: a sound backup, which is kept

    QTest::newRow("backup: a sound copy of the crew") << Backup << "crew" << "";
    QTest::newRow("backup: an empty file, as 'sqlite3 stshv11.avm.bak' leaves") << Backup << "empty" << "está vazio";
    QTest::newRow("backup: a directory") << Backup << "directory" << "é uma pasta";
    QTest::newRow("backup: a FIFO") << Backup << "fifo" << "não é um ficheiro normal";
    QTest::newRow("backup: a link to nothing outside the folder") << Backup << "link:nothing" << "ligação simbólica";
    QTest::newRow("backup: a link to a copy of the crew outside") << Backup << "link:crew" << "ligação simbólica";
    QTest::newRow("backup: a link to a text file outside") << Backup << "link:text" << "ligação simbólica";
    QTest::newRow("backup: a hard link to the crew file") << Backup << "hard link:crew" << "é o próprio ficheiro 'stshv11.avm' com outro nome";
    QTest::newRow("backup: a hard link to a copy of the crew outside") << Backup << "hard link:copy" << "uma ligação física";
    QTest::newRow("backup: a text file") << Backup << "text" << "não é uma base de dados";
    QTest::newRow("backup: a database without the crew table") << Backup << "other table" << "não tem a tabela 'Disponiveis'";
    QTest::newRow("backup: a copy cut short") << Backup << "cut short" << "danificado";
    QTest::newRow("part file: a link to a file outside") << Part << "link:text" << "ligação simbólica";
    QTest::newRow("part file: a link to nothing outside the folder") << Part << "link:nothing" << "ligação simbólica";
    QTest::newRow("part file: a directory") << Part << "directory" << "é uma pasta";
    QTest::newRow("part file: a file another program writes") << Part << "text" << "está a ser escrito por outro programa";
}

void BackupTest::fileInTheWayIsNamedAndNeverWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, thing);
    QFETCH(QString, told);

    QTemporaryDir game;
    QTemporaryDir outside;
    const QString path = game.filePath(Database);
    QVERIFY(createCrewDatabase(path, crewOf(60, 24)));
    const QStringList original = query(path, NamesQuery);
    const QString inTheWay = game.filePath(name);
    const QString target = outside.filePath(QStringLiteral("alvo"));
    // Builds the thing named by the row. A "link:" row makes its target outside and then a
    // symbolic link to it; "link:nothing" makes no target, so the link dangles. "hard link:crew"
    // links the crew file itself, and "hard link:copy" links a copy made outside.
    const auto putInTheWay = [&] {
        if (thing == QLatin1String("crew") || thing == QLatin1String("link:crew")) {
            QVERIFY(QFile::copy(path, thing == QLatin1String("crew") ? inTheWay : target));
        } else if (thing == QLatin1String("text") || thing == QLatin1String("link:text")) {
            QFile text(thing == QLatin1String("text") ? inTheWay : target);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("Nome;Foto\nAna;\n");
        } else if (thing == QLatin1String("empty")) {
            QFile empty(inTheWay);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (thing == QLatin1String("directory")) {
            QVERIFY(QDir(game.path()).mkdir(name));
        } else if (thing == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(inTheWay).constData(), 0644) == 0);
        } else if (thing == QLatin1String("other table")) {
            QVERIFY(createCrewDatabase(inTheWay, {}, QStringLiteral("CREATE TABLE Outra (Nome TEXT); INSERT INTO Outra VALUES ('x')")));
        } else if (thing == QLatin1String("cut short")) {
            QVERIFY(QFile::copy(path, inTheWay));
            QVERIFY(QFile::resize(inTheWay, QFileInfo(inTheWay).size() / 2));
        }
        if (thing.startsWith(QLatin1String("link:")))
            QVERIFY(QFile::link(target, inTheWay));
        if (thing == QLatin1String("hard link:copy"))
            QVERIFY(QFile::copy(path, target));
        if (thing.startsWith(QLatin1String("hard link:")))
            QVERIFY(::link(QFile::encodeName(thing.endsWith(QLatin1String("crew")) ? path : target).constData(),
                        QFile::encodeName(inTheWay).constData()) == 0);
    };

    MessageBoxWatcher watcher;
    // A backup lies there from an earlier day; a part file is another program's, made while the editor runs.
    if (name == Backup)
        putInTheWay();
    auto window = startWindow(game.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    if (name == Part)
        putInTheWay();
    // A failed QVERIFY inside the lambda only leaves the lambda, so the failure is checked here
    // before going on.
    if (QTest::currentTestFailed())
        return;
    // Snapshots taken after the thing is in place, so everything below is measured against it.
    const QByteArray crewBefore = fileBytes(path);
    const QStringList gameBefore = inventory(game.path());
    const QStringList outsideBefore = inventory(outside.path());
    saveName(*window, QStringLiteral("Nova"));

    // Nothing outside the game folder was made or written, whatever the answer.
    QCOMPARE(inventory(outside.path()), outsideBefore);
    // A sound backup is kept as it is: the .bak entries, bytes included, stay the same and the
    // save still happens.
    if (told.isEmpty()) {
        QVERIFY(watcher.boxes().isEmpty());
        QCOMPARE(inventory(game.path()).filter(QStringLiteral(".bak")), gameBefore.filter(QStringLiteral(".bak")));
        QCOMPARE(query(path, NamesQuery).first(), QStringLiteral("Nova"));
        return;
    }
    // Told which file is in the way, why it cannot serve and what to do; nothing was written.
    QCOMPARE(watcher.boxes().size(), 1);
    const QString text = watcher.boxes().first().text;
    // The message must carry 58, the path of the thing in quotes, the reason from the row and the
    // advice to rename it.
    QVERIFY2(text.contains(QStringLiteral("58")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(inTheWay))), qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Mude-lhe o nome")), qPrintable(text));
    QCOMPARE(fileBytes(path), crewBefore);
    QCOMPARE(inventory(game.path()), gameBefore);
    // The button stays enabled, so the player can try again once the thing is moved.
    QVERIFY(window->controls().cmdUpdate->isEnabled());

    // The player moves it aside and presses "Grava" again: the copy is made, then the save.
    QVERIFY(::rename(QFile::encodeName(inTheWay).constData(), QFile::encodeName(game.filePath(QStringLiteral("posto de lado"))).constData()) == 0);
    QTest::mouseClick(window->controls().cmdUpdate, Qt::LeftButton);
    // Still one message: the retry produced no new one.
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY(isRegularFile(game.filePath(Backup)));
    // The copy holds the crew as it was before the save, not with the new name.
    QCOMPARE(query(game.filePath(Backup), NamesQuery), original);
    QCOMPARE(query(game.filePath(Backup), QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    QCOMPARE(query(path, NamesQuery).first(), QStringLiteral("Nova"));
    QVERIFY(!QFile::exists(game.filePath(Part)));
    QCOMPARE(inventory(outside.path()), outsideBefore);
}

void BackupTest::unsoundCrewFileIsNotCopied_data()
{
    QTest::addColumn<QString>("fault");

    // The file is emptied after the window has loaded it; the other row damages it before the
    // window opens.
    QTest::newRow("emptied while the editor runs") << "emptied";
    QTest::newRow("pages past the first records overwritten") << "overwritten";
}

void BackupTest::unsoundCrewFileIsNotCopied()
{
    QFETCH(QString, fault);

    QTemporaryDir game;
    const QString path = game.filePath(Database);
    QVERIFY(createCrewDatabase(path, crewOf(200, 24)));
    if (fault == QLatin1String("overwritten")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Starts 8 pages of 4096 bytes before the end and fills 4 of those pages with one repeated
        // byte, leaving the last 4 pages intact.
        QVERIFY(file.seek(file.size() - 8 * 4096));
        file.write(QByteArray(4 * 4096, '\x5a'));
    }
    MessageBoxWatcher watcher;
    auto window = startWindow(game.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    // The first record loads, so the damage lies beyond what the window reads at start.
    QCOMPARE(window->controls().Text3->text(), QStringLiteral("Astronauta 0"));
    if (fault == QLatin1String("emptied"))
        QVERIFY(QFile::resize(path, 0));
    const QByteArray before = fileBytes(path);
    saveName(*window, QStringLiteral("Nova"));

    QCOMPARE(watcher.boxes().size(), 1);
    const QString text = watcher.boxes().first().text;
    QVERIFY2(text.contains(QStringLiteral("3197")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("vazio ou danificado")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("não foi feita a cópia de segurança e nada foi gravado")), qPrintable(text));
    QCOMPARE(fileBytes(path), before);
    // Only the crew file remains: no backup, no part file and no journal was left.
    QCOMPARE(QDir(game.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{Database});
}

void BackupTest::refusedSaveLeavesNoCopy_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another program does while the editor shows the first record
    QTest::addColumn<QString>("told");

    // meanwhile is "replaced" or SQL run through a separate connection; told is the text the
    // message must contain.
    QTest::newRow("the crew file replaced by a copy of itself") << "replaced" << "foi substituído";
    QTest::newRow("the record shown changed") << "UPDATE Disponiveis SET Stress = 1 WHERE rowid = 1" << "outro programa alterou";
    QTest::newRow("the record shown deleted") << "DELETE FROM Disponiveis WHERE rowid = 1" << "outro programa alterou ou apagou";
}

void BackupTest::refusedSaveLeavesNoCopy()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, told);

    QTemporaryDir game;
    const QString path = game.filePath(Database);
    QVERIFY(createCrewDatabase(path, crewOf(20, 24)));
    MessageBoxWatcher watcher;
    auto window = startWindow(game.path());
    QVERIFY(window);
    QVERIFY(!window->ended());
    // The copy and the rename put a different file under the same name, with the same content.
    if (meanwhile == QLatin1String("replaced")) {
        QVERIFY(QFile::copy(path, game.filePath(QStringLiteral("novo"))));
        QVERIFY(::rename(QFile::encodeName(game.filePath(QStringLiteral("novo"))).constData(), QFile::encodeName(path).constData()) == 0);
    } else {
        QVERIFY(exec(path, meanwhile));
    }
    // Taken after the other program's change, so the comparison shows the editor added nothing.
    const QStringList before = query(path, NamesQuery);
    saveName(*window, QStringLiteral("Nova"));

    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY2(watcher.boxes().first().text.contains(told), qPrintable(watcher.boxes().first().text));
    QCOMPARE(query(path, NamesQuery), before);
    // Nothing was written, so no copy was left for it.
    QCOMPARE(QDir(game.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{Database});
}

void BackupTest::raceForThePartFileWritesNothingOutside()
{
    // The crew is large enough that the copy takes a while, so the links land during it too.
    QTemporaryDir outside;
    // Files outside the game folder that the racing links point at; neither may change.
    const QString victim = outside.filePath(QStringLiteral("outra.db"));
    QVERIFY(createCrewDatabase(victim, {{QStringLiteral("Alheio")}}));
    const QString empty = outside.filePath(QStringLiteral("vazio"));
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    const QStringList outsideBefore = inventory(outside.path());
    QTemporaryDir source;
    const QString large = source.filePath(Database);
    QVERIFY(createCrewDatabase(large, crewOf(300, 48)));

    // Links made and removed back to back, or with pauses that let a copy start, or a whole copy through.
    const QStringList pauses = {QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("40000")};
    // round % 2 alternates the link target and round % 3 the pause, so the nine rounds cover all
    // six pairs, while the wait before saving grows by 17 ms each round, from 0 to 136 ms.
    for (int round = 0; round < 9; ++round) {
        QTemporaryDir game;
        const QString path = game.filePath(Database);
        QVERIFY(QFile::copy(large, path));
        const QStringList original = query(path, NamesQuery);
        MessageBoxWatcher watcher;
        auto window = startWindow(game.path());
        QVERIFY(window);

        QProcess loop;
        // Arguments: the target, the part file's path, 10 seconds to loop, and the pause in
        // microseconds.
        loop.start(QStringLiteral(RELINK_LOOP), {round % 2 ? victim : empty, game.filePath(Part), QStringLiteral("10"), pauses[round % 3]});
        // Waits for the program's first output, which it gives once the link has first been put in
        // place.
        QVERIFY(loop.waitForReadyRead(10000));
        QTest::qWait(round * 17);
        saveName(*window, QStringLiteral("Nova"));
        // Stopped before the checks, so the folder no longer changes while it is inspected.
        loop.kill();
        QVERIFY(loop.waitForFinished(10000));

        // Whichever way the race went: nothing outside written, and the answer is one of two.
        QCOMPARE(inventory(outside.path()), outsideBefore);
        QCOMPARE(query(victim, NamesQuery), QStringList{"Alheio"});
        // No message means the copy and the save both went through.
        if (watcher.boxes().isEmpty()) {
            QVERIFY(isRegularFile(game.filePath(Backup)));
            QCOMPARE(query(game.filePath(Backup), NamesQuery), original);
            QCOMPARE(query(path, NamesQuery).first(), QStringLiteral("Nova"));
            continue;
        }
        QCOMPARE(watcher.boxes().size(), 1);
        const QString text = watcher.boxes().first().text;
        QVERIFY2(text.contains(QStringLiteral("58")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(game.filePath(Part)))), qPrintable(text));
        QCOMPARE(query(path, NamesQuery), original);
        // QFile::exists follows links, so the isSymLink check also rules out a dangling link left
        // under the backup's name.
        QVERIFY(!QFile::exists(game.filePath(Backup)) && !QFileInfo(game.filePath(Backup)).isSymLink());

        // With the other program gone and its link removed, "Grava" makes the copy and saves.
        ::unlink(QFile::encodeName(game.filePath(Part)).constData());
        QTest::mouseClick(window->controls().cmdUpdate, Qt::LeftButton);
        QCOMPARE(watcher.boxes().size(), 1);
        QVERIFY(isRegularFile(game.filePath(Backup)));
        QCOMPARE(query(game.filePath(Backup), NamesQuery), original);
        QCOMPARE(query(path, NamesQuery).first(), QStringLiteral("Nova"));
    }
}

void BackupTest::leftoverPartFileAtStart_data()
{
    QTest::addColumn<QString>("thing");
    // True only for a half copy, which the editor should delete at start; everything else must
    // stay as it was.
    QTest::addColumn<bool>("removed");

    QTest::newRow("half a copy, left by a copy that was killed") << "half" << true;
    QTest::newRow("a link to a file outside") << "link" << false;
    QTest::newRow("a directory") << "directory" << false;
    QTest::newRow("half a copy of another user's") << "other user's" << false;
    // Another program (an import) is writing its copy there: the part file is held locked.
    QTest::newRow("a copy being written") << "being written" << false;
}

void BackupTest::leftoverPartFileAtStart()
{
    QFETCH(QString, thing);
    QFETCH(bool, removed);

    // Changing a file's owner needs root, so this row is skipped for anyone else.
    if (thing == QLatin1String("other user's") && ::geteuid() != 0)
        QSKIP("only root can make a file of another user's");
    QTemporaryDir game;
    QTemporaryDir outside;
    const QString path = game.filePath(Database);
    const QString part = game.filePath(Part);
    QVERIFY(createCrewDatabase(path, crewOf(60, 24)));
    const QByteArray crewBytes = fileBytes(path);
    const QString target = outside.filePath(QStringLiteral("alvo"));
    {
        QFile text(target);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("de outro programa");
    }
    if (thing == QLatin1String("link")) {
        QVERIFY(QFile::link(target, part));
    } else if (thing == QLatin1String("directory")) {
        QVERIFY(QDir(game.path()).mkdir(Part));
    } else {
        QFile half(part);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(crewBytes.left(crewBytes.size() / 2));
        half.close();
        if (thing == QLatin1String("other user's"))
            QVERIFY(::chown(QFile::encodeName(part).constData(), 65534, 65534) == 0);
    }
    QProcess writer;
    if (thing == QLatin1String("being written")) {
        // flock holds an exclusive lock on the part file for as long as cat runs, and cat runs
        // until its input closes.
        writer.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), part, QStringLiteral("cat")});
        QVERIFY(writer.waitForStarted());
        // Gives flock time to take the lock before the window starts.
        QTest::qWait(300);
    }
    const QStringList gameBefore = inventory(game.path());
    const QStringList outsideBefore = inventory(outside.path());

    MessageBoxWatcher watcher;
    auto window = startWindow(game.path());
    // Closing the input ends cat and frees the lock, but only after the window has started and met
    // the locked file.
    writer.closeWriteChannel();
    writer.waitForFinished(10000);
    QVERIFY(window);
    QVERIFY(!window->ended());
    QVERIFY(watcher.boxes().isEmpty());
    QCOMPARE(inventory(outside.path()), outsideBefore);
    QStringList expected = gameBefore;
    // Only the part file's entry goes; every other entry in the game folder must match.
    if (removed)
        expected.removeIf([](const QString &entry) { return entry.startsWith(Part + u':'); });
    QCOMPARE(inventory(game.path()), expected);
    // The crew file is untouched whatever lay in the way.
    QCOMPARE(fileBytes(path), crewBytes);
}

ZYL_TEST_MAIN(BackupTest)
#include "tst_backup.moc"
