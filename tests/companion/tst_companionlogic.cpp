// The companion's parts that need no process: CSV reading and writing as spreadsheets do it,
// and the console's wording of errors.
#include "companion/CommandLine.h"
#include "companion/CsvReader.h"
#include "companion/CsvWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using companion::CsvReader;
using companion::CsvRow;

namespace {

// One row as the reader handed it: the line where the row starts, counted from 1, and its fields
// as byte arrays.
struct ReadRow {
    qint64 line;
    QList<QByteArray> fields;
};

// Reads a whole byte array as a CSV file named teste.csv, the name that appears in error
// descriptions; the callback returns an empty error, which the tests treat as success. The
// delimiter is fetched after read, once the reader has seen the data.
base::Error readAll(const QByteArray &bytes, QList<ReadRow> *rows, char *delimiter = nullptr)
{
    // QBuffer needs a non-const QByteArray, so the input is copied first.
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
    void spreadsheetFilesRead_data();
    void spreadsheetFilesRead();
    void malformedCsvNamesItsLine_data();
    void malformedCsvNamesItsLine();
    void writtenFieldsReadBackExactly_data();
    void writtenFieldsReadBackExactly();
    void formulaCellsAreWrittenAsText_data();
    void formulaCellsAreWrittenAsText();
    void consoleTextSendsToTheCommandNotTheButton_data();
    void consoleTextSendsToTheCommandNotTheButton();
};

// Each row gives the input, the delimiter the reader must find, the line each row starts on and
// the fields of the last row; CR LF and LF both end a line, and the last line needs no break.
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
    // The leading byte order mark is not part of the first field, and the semicolon header gives
    // ';'.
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
    // Only a byte order mark at the very start of the input is dropped.
    QTest::newRow("a byte order mark inside a field is data") << QByteArray("a,b\n1,\xEF\xBB\xBFZ\n") << ','
                                                              << QList<qint64>{1, 2} << Fields{"1", "\xEF\xBB\xBFZ"};
    QTest::newRow("blank lines before a semicolon header") << QByteArray("\r\n\r\na;b\r\n1;Silva, Ana\r\n") << ';'
                                                           << QList<qint64>{3, 4} << Fields{"1", "Silva, Ana"};
    // As LibreOffice Calc saves the export again: the quote that kept formulas text is still there.
    QTest::newRow("formula names kept as text, saved again by LibreOffice")
        << QByteArray("\"rowid\",\"Nome\"\n1,\"'=1+2\"\n2,\"''=x\"\n3,\"'-3\"\n4,\"'Ana\"\n") << ','
        << QList<qint64>{1, 2, 3, 4, 5} << Fields{"4", "'Ana"};
}

// readAll stores the delimiter only when asked; found starts at 0, so a missing value fails the
// comparison.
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
    // Fields are compared only for the last row; the line list covers every row.
    QCOMPARE(rows.last().fields, lastRow);
}

// The spreadsheet files of tests/companion/spreadsheets, which also seed csv_fuzzer.
void CompanionLogicTest::spreadsheetFilesRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("lastName"); // the second field of the last row

    QTest::newRow("Excel, Portuguese") << "excel-pt.csv" << ';' << 4 << QByteArray("=1+2");
    QTest::newRow("LibreOffice, semicolons") << "libreoffice.csv" << ';' << 4 << QByteArray("Carla \"Rápida\"");
    QTest::newRow("LibreOffice, formula names saved again") << "libreoffice-formulas.csv" << ',' << 6 << QByteArray("@SUM(A1)");
    QTest::newRow("as exported") << "exported.csv" << ',' << 4 << QByteArray("+351 912");
    QTest::newRow("blank lines first and last") << "blank-lines.csv" << ';' << 4 << QByteArray("");
}

// Reads a real spreadsheet export and checks the delimiter, the row count including the header,
// and the second field of the last row.
void CompanionLogicTest::spreadsheetFilesRead()
{
    QFETCH(QString, file);
    QFETCH(char, delimiter);
    QFETCH(int, rows);
    QFETCH(QByteArray, lastName);

    // SPREADSHEETS is a macro giving the directory as a string literal, joined here with "/".
    QFile csv(QStringLiteral(SPREADSHEETS "/") + file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QList<ReadRow> read;
    char found = 0;
    const base::Error error = readAll(csv.readAll(), &read, &found);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(found, delimiter);
    QCOMPARE(read.size(), rows);
    // value(1) gives an empty array when the last row has fewer than two fields.
    QCOMPARE(read.last().fields.value(1), lastName);
}

// Each input must fail with InvalidFileFormat and name the line where the bad field starts.
void CompanionLogicTest::malformedCsvNamesItsLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("line");

    QTest::newRow("quote inside an unquoted field") << QByteArray("a,b\r\n1,2\r\n3,O\"Brien\r\n") << "linha 3:";
    QTest::newRow("text after a closing quote") << QByteArray("a,b\n1,\"Ana\"x\n") << "linha 2:";
    QTest::newRow("quote never closed") << QByteArray("a,b\n1,2\n\n3,\"Ana\nSilva\n") << "linha 4:";
    // One byte over the field limit, unquoted.
    QTest::newRow("a field over 1 MB") << "a,b\n1,2\n3," + QByteArray(companion::MaxFieldBytes + 1, 'x') + "\n"
                                       << "linha 3: um campo passa de 1 MB";
    QTest::newRow("a quoted field over 1 MB") << "a,b\n1,\"" + QByteArray(companion::MaxFieldBytes + 1, '\n') + "\"\n"
                                              << "linha 2: um campo passa de 1 MB";
    // Each field sits 16 bytes under the field limit, so only the line limit can trip: five of
    // them plus four commas pass four times the field limit.
    const QByteArray field(companion::MaxFieldBytes - 16, 'y');
    QTest::newRow("a line over 4 MB") << "a,b,c,d,e\n1,2,3,4,5\n" + field + ',' + field + ',' + field + ',' + field + ',' + field + "\n"
                                      << "linha 3: a linha passa de 4 MB";
}

// Every message names the file as 'teste.csv' and carries the expected line text.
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

// Each field is written between a header row and a last row and must read back byte for byte; set
// against formulaCellsAreWrittenAsText, the formula rows show the reader drops the quote the
// writer put in front.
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
    // The explicit length keeps the NUL and what follows; without it the literal would stop at the
    // NUL.
    QTest::newRow("NUL and other control bytes") << QByteArray("A\0B\x01\x1f", 5);
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "Ana");
    // A lone Latin-1 byte, invalid as UTF-8, must pass through unchanged.
    QTest::newRow("not UTF-8") << QByteArray("Jo\xe3o");
    QTest::newRow("a formula") << QByteArray("=HYPERLINK(\"http://x/?\"&B3,\"Ver foto\")");
    QTest::newRow("plus, minus, at") << QByteArray("+1-2@3");
    QTest::newRow("minus") << QByteArray("-3");
    QTest::newRow("at") << QByteArray("@SUM(A1)");
    QTest::newRow("CR at the start") << QByteArray("\rAna");
    QTest::newRow("a quote before a formula") << QByteArray("'=1+2");
    QTest::newRow("two quotes before a formula") << QByteArray("''-3");
    QTest::newRow("a quote before a name") << QByteArray("'Ana");
}

// The writer prefixes a quote to fields starting with =, +, -, @, tab or carriage return, and to a
// leading quote that comes before such a sign; a field that also needs CSV quoting is enclosed
// around the prefixed text, inner quotes doubled.
void CompanionLogicTest::formulaCellsAreWrittenAsText_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("equals") << QByteArray("=1+2") << QByteArray("'=1+2");
    QTest::newRow("a formula with a comma, quoted") << QByteArray("=HYPERLINK(\"u\",\"v\")") << QByteArray("\"'=HYPERLINK(\"\"u\"\",\"\"v\"\")\"");
    QTest::newRow("plus") << QByteArray("+5") << QByteArray("'+5");
    QTest::newRow("minus") << QByteArray("-3") << QByteArray("'-3");
    QTest::newRow("at") << QByteArray("@SUM(A1)") << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << QByteArray("\tAna") << QByteArray("'\tAna");
    // The carriage return forces CSV quoting, so the prefixed field is enclosed in double quotes
    // too.
    QTest::newRow("carriage return") << QByteArray("\rAna") << QByteArray("\"'\rAna\"");
    QTest::newRow("a quote before a formula gets one more") << QByteArray("'=x") << QByteArray("''=x");
    QTest::newRow("a quote before a name stays as it is") << QByteArray("'Ana") << QByteArray("'Ana");
    QTest::newRow("a formula sign inside stays as it is") << QByteArray("Ana=Rui") << QByteArray("Ana=Rui");
}

// Writes a negative number, then the field, and checks the exact bytes; each row ends in CR LF.
void CompanionLogicTest::formulaCellsAreWrittenAsText()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, written);

    QByteArray csv;
    companion::CsvWriter writer(&csv);
    writer.field(qint64(-7));
    writer.field(field);
    writer.endRow();
    // Numbers are numbers, not text: no quote.
    QCOMPARE(csv, "-7," + written + "\r\n");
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
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this checks integers are
    // written in full.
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

// Three database and disk errors whose usual description includes Grava.
void CompanionLogicTest::consoleTextSendsToTheCommandNotTheButton_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("locked") << int(base::DatabaseLocked);
    QTest::newRow("read-only") << int(base::DatabaseReadOnly);
    QTest::newRow("disk full") << int(base::DiskFull);
}

// The console wording drops the text mentioning Grava, asks instead to run the command again, and
// keeps the argument given to makeError.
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
