// Writes CSV rows as RFC 4180 has them: fields between commas, rows ended by CR LF, and a
// field quoted (through libcsv) when it holds a comma, a semicolon, a quote, a line break or
// a space at either end, so that spreadsheets and CsvReader read back exactly its bytes.
//
// A field that a spreadsheet would run as a formula (one that starts with =, +, -, @, a tab
// or a carriage return) is written behind a single quote, as OWASP's guidance on CSV
// injection has it: spreadsheets show it as text and save it back as it was, and CsvRow
// takes the quote off again. So that the quote is told from one the text itself starts with,
// a field of quotes followed by such a character gets one quote more.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace companion {

// Whether a field of the file is text behind the quote that keeps spreadsheets from running
// it as a formula (the quote is then its first byte).
bool isFormulaGuarded(QByteArrayView bytes);

class CsvWriter
{
public:
    // Appends to *out; the caller writes it out and clears it as it sees fit.
    explicit CsvWriter(QByteArray *out) : m_out(out) {}

    void field(QByteArrayView bytes); // text
    void field(qint64 number);
    void endRow();

private:
    void append(QByteArrayView bytes);

    QByteArray *m_out;
    bool m_rowStarted = false;
};

} // namespace companion
