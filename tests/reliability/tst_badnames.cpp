// Names no game ever had, typed or pasted into the window: each is saved exactly, comes back
// exactly through the jump to the saved record, and leaves the rest of the file alone.
#include "CrewFixture.h"
#include "MessageBoxWatcher.h"
#include "TestMain.h"
#include "app/ApplicationSetup.h"
#include "app/CommandButton.h"
#include "app/ContactosISS.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

// Each row puts one name into Text3 on the first record and saves it. The name must then come back
// unchanged in three places: in the field, in the navigator's current record, and as the UTF-8
// bytes stored in Nome. The second row and every other column must stay as they were.
class BadNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameIsSavedAndReadBackExactly_data();
    void nameIsSavedAndReadBackExactly();
};

void BadNamesTest::initTestCase()
{
    app::setUpApplication();
}

void BadNamesTest::nameIsSavedAndReadBackExactly_data()
{
    QTest::addColumn<QString>("name");

    // Cycles through the five characters of the literal by i % 5, so every fifth character
    // repeats. For example, i = 7 picks index 2, the euro sign. The result is exactly 10,000
    // UTF-16 units long, with a non-ASCII character in four of every five.
    QString tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand += QChar(u"aÁ€ж航"[i % 5]);
    QTest::newRow("10,000 characters") << tenThousand;
    QTest::newRow("tab, newline and carriage return") << QStringLiteral("Ana\tMaria\nSilva\r\n");
    QTest::newRow("other C0 and C1 controls") << QStringLiteral("\x01\x07\x1b[31mRed\x7f\u0085\u009f");
    // The explicit length of 9 (three letters, the NUL, five letters) keeps the NUL and "Bruno" in
    // the string. Read as a terminated string, it would stop at "Ana".
    QTest::newRow("NUL inside") << QString::fromUtf16(u"Ana\0Bruno", 9);
    QTest::newRow("beyond the basic plane") << QStringLiteral("🚀 𝕫𝕪𝕝 👩🏽‍🚀 𠀋");
    QTest::newRow("combining marks, unnormalised") << QStringLiteral("Ine\u0301s Joa\u0303o Ç\u0327\u0301");
    QTest::newRow("right-to-left and bidi controls") << QStringLiteral("\u202eRTL\u202c عربي עברית \u200f");
    QTest::newRow("zero-width and byte order marks") << QStringLiteral("\ufeffA\u200bB\u200dC\u2060");
    QTest::newRow("noncharacters and private use") << QStringLiteral("\ufffe\uffff\ue000\U0010fffd");
    QTest::newRow("quotes and SQL") << QStringLiteral("O'Neil\"); DROP TABLE Disponiveis; --");
    QTest::newRow("format placeholders") << QStringLiteral("%1 %s %n {0} \\0");
}

void BadNamesTest::nameIsSavedAndReadBackExactly()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stshv11.avm"));
    const QByteArray photo = makeBmp(6, 6, 0x804020);
    QVERIFY(createCrewDatabase(path, {{QStringLiteral("Ana"), photo}, {QStringLiteral("Bruno"), photo}}));
    // quote() turns the photo blob into a text literal so it can be joined with the other fields.
    // Comparing this single line per row, before and after the save, shows that only Nome was
    // written.
    const QString others = QStringLiteral("SELECT quote(Foto) || Profissao || Valor || Notas FROM Disponiveis ORDER BY rowid");
    const QStringList othersBefore = query(path, others);

    MessageBoxWatcher watcher;
    app::ContactosISS window;
    window.start(dir.path());
    QVERIFY(!window.ended());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const app::WindowDesign &c = window.controls();
    QTest::mouseClick(c.cmdAdd, Qt::LeftButton);
    // What a paste does: the text goes in whole, whatever it holds.
    c.Text3->selectAll();
    // The selection covers the whole field, so insert() replaces the former name rather than
    // adding to it.
    c.Text3->insert(name);
    QCOMPARE(c.Text3->text(), name);
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);

    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(!window.ended());
    // A disabled "Grava" after the click is how the window shows that the save went through, with
    // nothing left pending.
    QVERIFY(!c.cmdUpdate->isEnabled());
    QCOMPARE(c.Text3->text(), name);
    // The record in memory must match the typed text too, not only the field that shows it.
    QCOMPARE(window.navigator().current()->nome, name);
    // Compares stored bytes rather than text read back, so a name changed in encoding, cut at the
    // NUL or trimmed would fail here. The expected hex is upper-case because SQLite's hex() writes
    // upper-case. The second row must still hold the fixture's second name.
    QCOMPARE(query(path, QStringLiteral("SELECT hex(CAST(Nome AS BLOB)) FROM Disponiveis ORDER BY rowid")),
        (QStringList{QString::fromLatin1(name.toUtf8().toHex().toUpper()), QStringLiteral("4272756E6F")}));
    QCOMPARE(query(path, others), othersBefore);
    // A name carrying SQL, controls or a NUL must leave the file sound, not only the row correct.
    QCOMPARE(query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

ZYL_TEST_MAIN(BadNamesTest)
#include "tst_badnames.moc"
