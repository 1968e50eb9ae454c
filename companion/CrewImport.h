// "importar": names and photos from a CSV file into the records named by rowid, with the
// rules of "Grava", in one transaction: every row is applied or none. A row applies only to
// the astronaut it was written from. With the fingerprint it was exported with, three things
// decide: that fingerprint, the record now and the row. A record that has not changed since
// the export takes the row; one that already holds what the row says needs nothing; a row left
// as it was exported is skipped whatever the record holds; a row edited again after an earlier
// import of the same export applies while the record holds exactly what that import left
// (crew::ImportMemo); anything else is a conflict, refused. Without a fingerprint, a row whose
// unwritten columns differ from the record's is refused. A rowid given twice is refused.
// Every refused row is told, and then nothing is written.
#pragma once

#include "base/Error.h"
#include "crew/CrewBatch.h"
#include "crew/CrewStream.h"
#include "crew/CrewTable.h"
#include "crew/ImportMemo.h"

#include <QDir>
#include <QList>
#include <QString>

#include <memory>

class QTextStream;

namespace companion {

class CsvRow;

class CrewImport
{
public:
    enum class Mode { Apply, Verify };

    struct Summary {
        qint64 rows = 0;        // records named in the file
        qint64 changed = 0;     // records whose name or photo changes
        qint64 differences = 0; // values of unwritten columns that differ from a record the fingerprint matched
        qint64 skipped = 0;     // rows left as exported whose records changed since: not applied
    };

    // Tells each change (in Verify mode) and each difference in a column that is never
    // written of a record its fingerprint matched, one line each, on report.
    explicit CrewImport(QTextStream *report);

    // Reads csvPath (photo paths relative to it) and, in Apply mode, saves every change into
    // the crew database of gameDirectory; in Verify mode writes nothing. Rows that are refused
    // are each told on report (the first MaxToldRefusals, then how many more) and the import
    // fails with an error that names the first, or the one line, and nothing is written; an
    // error of the file as a whole or of the database stops it at once.
    base::Error run(const QString &gameDirectory, const QString &csvPath, Mode mode);

    const Summary &summary() const { return m_summary; }

private:
    struct ComparedColumn {
        crew::CrewStream::Field field;
        int index;
    };

    base::Error readHeader(const CsvRow &row);
    base::Error applyRow(const CsvRow &row);
    base::Error atLine(qint64 line, const base::Error &error) const;
    base::Error formatError(qint64 line, const QString &reason) const;
    base::Error compare(const CsvRow &row, crew::Bookmark bookmark, bool identified);
    // Whether the row still says what the record held when it was exported, its fingerprint.
    bool isAsExported(const CsvRow &row, const std::vector<crew::StoredField> &now, const QString &photoPath);
    base::Error conflict(const CsvRow &row, crew::Bookmark bookmark) const;
    base::Error fatal(const base::Error &error);
    void refuse(const base::Error &error);
    base::Error finish(const base::Error &error);

    static constexpr qsizetype MaxToldRefusals = 20;

    QTextStream *m_report;
    Mode m_mode = Mode::Apply;
    QString m_fileName;
    QDir m_csvDir;
    crew::CrewTable m_table;
    crew::CrewBatch m_batch{&m_table};
    std::unique_ptr<crew::CrewStream> m_records;
    bool m_headerRead = false;
    int m_columnCount = 0;
    int m_rowid = -1;
    int m_nome = -1;
    int m_foto = -1;
    int m_fingerprint = -1;
    QList<ComparedColumn> m_compared;
    Summary m_summary;
    crew::ImportMemo m_memo;
    base::Error m_memoError;
    bool m_fatal = false; // the error applyRow gave stops the import
    qint64 m_refused = 0;
    base::Error m_firstRefusal;
    QStringList m_refusals;
};

} // namespace companion
