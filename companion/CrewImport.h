// "importar": names and photos from a CSV file into the records named by rowid, with the
// rules of "Grava", in one transaction: every row is applied or none. A row applies only to
// the astronaut it was written from: one whose fingerprint (as exported) no longer matches the
// record, or, without a fingerprint, whose unwritten columns differ from the record's, is
// refused, as is a rowid given twice.
#pragma once

#include "base/Error.h"
#include "crew/CrewBatch.h"
#include "crew/CrewStream.h"
#include "crew/CrewTable.h"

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
    };

    // Tells each change (in Verify mode) and each difference in a column that is never
    // written of a record its fingerprint matched, one line each, on report.
    explicit CrewImport(QTextStream *report);

    // Reads csvPath (photo paths relative to it) and, in Apply mode, saves every change into
    // the crew database of gameDirectory; in Verify mode writes nothing. A bad row stops the
    // import with an error that names its line, and nothing is written.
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
    base::Error checkIdentity(const CsvRow &row, const crew::CrewRecord &record, bool *identified) const;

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
};

} // namespace companion
