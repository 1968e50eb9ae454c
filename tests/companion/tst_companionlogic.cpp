// The companion's parts that need no process: CSV reading and writing as spreadsheets do it,
// and the console's wording of errors.
#include "companion/CommandLine.h"
#include "companion/CsvReader.h"
#include "companion/CsvWriter.h"

#include <QBuffer>
#include <QTest>

using companion::CsvReader;
using companion::CsvRow;

namespace {

struct ReadRow {
    qint64 line;
    QList<QByteArray> fields;
};

base::Error readAll(const QByteArray &bytes, QList<ReadRow> *rows, char *delimiter = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(&buffer, QStringLiteral("teste.csv"));
    const base::Error error = reader.read([&](const CsvRow &row) {
        ReadRow read{row.line(), {}};
        for (int i = 0; i < row.size(); ++i)
            read.fields << row.field(i).toByteArray();
        rows->append(read);
        return base::Error{};
    });
    if (delimiter)
        *delimiter = reader.delimiter();
    return error;
}

} // namespace

class CompanionLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void readsSpreadsheetCsv_data();
    void readsSpreadsheetCsv();
    void malformedCsvNamesItsLine_data();
    void malformedCsvNamesItsLine();
    void writtenFieldsReadBackExactly_data();
    void writtenFieldsReadBackExactly();
    void consoleTextSendsToTheCommandNotTheButton_data();
    void consoleTextSendsToTheCommandNotTheButton();
};

void CompanionLogicTest::readsSpreadsheetCsv_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<QList<QByteArray>>("lastRow");

    using Fields = QList<QByteArray>;
    QTest::newRow("plain, CR LF") << QByteArray("a,b\r\n1,2\r\n") << ',' << QList<qint64>{1, 2} << Fields{"1", "2"};
    QTest::newRow("LF only, no final line break") << QByteArray("a,b\n1,2") << ',' << QList<qint64>{1, 2} << Fields{"1", "2"};
    QTest::newRow("quoted comma") << QByteArray("a,b\r\n1,\"Silva, Ana\"\r\n") << ',' << QList<qint64>{1, 2}
                                  << Fields{"1", "Silva, Ana"};
    QTest::newRow("doubled quotes") << QByteArray("a,b\r\n1,\"Ana \"\"Zé\"\" Silva\"\r\n") << ','
                                    << QList<qint64>{1, 2} << Fields{"1", "Ana \"Zé\" Silva"};
    QTest::newRow("line breaks inside quotes count as lines")
        << QByteArray("a,b\r\n1,\"um\r\ndois\ntrês\"\r\n2,x\r\n") << ',' << QList<qint64>{1, 2, 5}
        << Fields{"2", "x"};
    QTest::newRow("byte order mark, semicolons (Excel in Portuguese)")
        << QByteArray("\xEF\xBB\xBFrowid;Nome\r\n7;João Gonçalves\r\n") << ';' << QList<qint64>{1, 2}
        << Fields{"7", "João Gonçalves"};
    QTest::newRow("semicolons with quoted semicolon and comma (LibreOffice)")
        << QByteArray("rowid;Nome\n3;\"Ana; a Grande, 2.ª\"\n") << ';' << QList<qint64>{1, 2}
        << Fields{"3", "Ana; a Grande, 2.ª"};
    QTest::newRow("spaces around unquoted fields are kept") << QByteArray("a,b\n1, Ana \n") << ','
                                                            << QList<qint64>{1, 2} << Fields{"1", " Ana "};
    QTest::newRow("empty lines are skipped but counted") << QByteArray("a,b\r\n\r\n\r\n1,2\r\n") << ','
                                                         << QList<qint64>{1, 4} << Fields{"1", "2"};
    QTest::newRow("empty fields") << QByteArray("a,b,c\n,,\n") << ',' << QList<qint64>{1, 2} << Fields{"", "", ""};
    QTest::newRow("a byte order mark inside a field is data") << QByteArray("a,b\n1,\xEF\xBB\xBFZ\n") << ','
                                                              << QList<qint64>{1, 2} << Fields{"1", "\xEF\xBB\xBFZ"};
}

void CompanionLogicTest::readsSpreadsheetCsv()
{
    QFETCH(QByteArray, csv);
    QFETCH(char, delimiter);
    QFETCH(QList<qint64>, lines);
    QFETCH(QList<QByteArray>, lastRow);

    QList<ReadRow> rows;
    char found = 0;
    const base::Error error = readAll(csv, &rows, &found);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(found, delimiter);
    QList<qint64> foundLines;
    for (const ReadRow &row : rows)
        foundLines << row.line;
    QCOMPARE(foundLines, lines);
    QCOMPARE(rows.last().fields, lastRow);
}

void CompanionLogicTest::malformedCsvNamesItsLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("line");

    QTest::newRow("quote inside an unquoted field") << QByteArray("a,b\r\n1,2\r\n3,O\"Brien\r\n") << "linha 3:";
    QTest::newRow("text after a closing quote") << QByteArray("a,b\n1,\"Ana\"x\n") << "linha 2:";
    QTest::newRow("quote never closed") << QByteArray("a,b\n1,2\n\n3,\"Ana\nSilva\n") << "linha 4:";
}

void CompanionLogicTest::malformedCsvNamesItsLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, line);

    QList<ReadRow> rows;
    const base::Error error = readAll(csv, &rows);
    QCOMPARE(error.number, int(base::InvalidFileFormat));
    QVERIFY2(error.description.contains(QStringLiteral("'teste.csv'")), qPrintable(error.description));
    QVERIFY2(error.description.contains(line), qPrintable(error.description));
}

void CompanionLogicTest::writtenFieldsReadBackExactly_data()
{
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("plain") << QByteArray("Ana Silva");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("comma") << QByteArray("Silva, Ana");
    QTest::newRow("semicolon") << QByteArray("Ana; Rui");
    QTest::newRow("quotes") << QByteArray("\"Zé\" \"\"");
    QTest::newRow("CR LF, lone CR, lone LF") << QByteArray("um\r\ndois\rtrês\nquatro");
    QTest::newRow("spaces at both ends") << QByteArray("  Ana  ");
    QTest::newRow("tab at the start") << QByteArray("\tAna");
    QTest::newRow("NUL and other control bytes") << QByteArray("A\0B\x01\x1f", 5);
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "Ana");
    QTest::newRow("not UTF-8") << QByteArray("Jo\xe3o");
}

void CompanionLogicTest::writtenFieldsReadBackExactly()
{
    QFETCH(QByteArray, field);

    QByteArray csv;
    companion::CsvWriter writer(&csv);
    writer.field(QByteArrayView("rowid"));
    writer.field(QByteArrayView("Nome"));
    writer.endRow();
    writer.field(qint64(-42));
    writer.field(field);
    writer.endRow();
    writer.field(qint64(9007199254740993));
    writer.field(QByteArrayView("fim"));
    writer.endRow();

    QList<ReadRow> rows;
    const base::Error error = readAll(csv, &rows);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].fields, (QList<QByteArray>{"-42", field}));
    QCOMPARE(rows[2].fields, (QList<QByteArray>{"9007199254740993", "fim"}));
    QCOMPARE(rows[2].line, rows[1].line + 1 + field.count('\n'));
}

void CompanionLogicTest::consoleTextSendsToTheCommandNotTheButton_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("locked") << int(base::DatabaseLocked);
    QTest::newRow("read-only") << int(base::DatabaseReadOnly);
    QTest::newRow("disk full") << int(base::DiskFull);
}

void CompanionLogicTest::consoleTextSendsToTheCommandNotTheButton()
{
    QFETCH(int, number);
    const base::Error error = base::makeError(number, {QStringLiteral("stshv11.avm")});
    QVERIFY(error.description.contains(QStringLiteral("Grava")));
    const QString text = companion::consoleText(error);
    QVERIFY2(!text.contains(QStringLiteral("Grava")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("corra o comando de novo")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("stshv11.avm")));
}

QTEST_MAIN(CompanionLogicTest)
#include "tst_companionlogic.moc"
