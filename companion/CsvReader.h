// Reads CSV as spreadsheets write it (RFC 4180): quoted fields, doubled quotes, line breaks
// inside quotes, UTF-8 with or without a byte order mark, and comma or semicolon between
// fields, told from the first line. A file in UTF-16 or UTF-32, with or without a byte order
// mark, is refused naming its encoding. The parsing is libcsv's, in strict mode; spaces around
// unquoted fields are part of them. Rows are handed over one at a time and forgotten.
//
// Memory is bounded: a field of more than MaxFieldBytes or a line of more than MaxLineBytes is
// refused, naming its line, before more of it is read.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QIODevice;

namespace companion {

// Far beyond any field of the crew (a note is at most 65,535 characters).
inline constexpr size_t MaxFieldBytes = 1024 * 1024;
inline constexpr size_t MaxLineBytes = 4 * 1024 * 1024;

class CsvRow
{
public:
    qint64 line() const { return m_line; } // where the row starts, counting from 1
    int size() const { return int(m_ends.size()); }
    // A field's text: one written behind a quote so that no spreadsheet runs it as a formula
    // (CsvWriter) comes without that quote.
    QByteArrayView field(int index) const;
    bool isBlank() const; // every field empty, as spreadsheets write rows they did not fill

private:
    friend class CsvReader;
    void clear();

    qint64 m_line = 0;
    std::string m_bytes;
    std::vector<size_t> m_ends;
};

class CsvReader
{
public:
    // Called with each row; an error stops the reading and is returned by read().
    using RowHandler = std::function<base::Error(const CsvRow &row)>;

    // fileName names the file in messages.
    CsvReader(QIODevice *device, const QString &fileName);

    base::Error read(const RowHandler &handler);
    char delimiter() const { return m_delimiter; }
    // How many bytes have been read, for telling how far the reading has gone.
    qint64 position() const { return m_position; }

    // An InvalidFileFormat error naming the file and the line.
    static base::Error lineError(const QString &fileName, qint64 line, const QString &reason);
    // What to do with a file that is not in UTF-8, a sentence.
    static QString notUtf8Advice();

private:
    static void onField(void *data, size_t size, void *self);
    static void onRowEnd(int terminator, void *self);
    base::Error parseError(int code, size_t fieldBytes) const;

    QIODevice *m_device;
    QString m_fileName;
    char m_delimiter = ',';
    qint64 m_position = 0;
    const RowHandler *m_handler = nullptr;
    CsvRow m_row;
    qint64 m_line = 1;
    bool m_afterCarriageReturn = false;
    base::Error m_stop;
};

} // namespace companion
