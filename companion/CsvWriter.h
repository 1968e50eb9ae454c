// Writes CSV rows as RFC 4180 has them: fields between commas, rows ended by CR LF, and a
// field quoted (through libcsv) when it holds a comma, a semicolon, a quote, a line break or
// a space at either end, so that spreadsheets and CsvReader read back exactly its bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace companion {

class CsvWriter
{
public:
    // Appends to *out; the caller writes it out and clears it as it sees fit.
    explicit CsvWriter(QByteArray *out) : m_out(out) {}

    void field(QByteArrayView bytes);
    void field(qint64 number);
    void endRow();

private:
    QByteArray *m_out;
    bool m_rowStarted = false;
};

} // namespace companion
