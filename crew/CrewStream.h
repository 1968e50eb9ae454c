// The crew table's records one at a time, for reading the whole crew without holding it:
// every record in row id order, one statement stepping through the table, or any record by its
// rowid. A row's values are views into SQLite's own copy: they stay valid until the next step,
// seek or release, and must not outlive a write to the table. While ordered rows remain, the
// stream holds a read transaction, so it sees one state of the table from its first row to
// its last.
#pragma once

#include "base/Error.h"
#include "crew/CrewFields.h"
#include "crew/CrewRecord.h"
#include "crew/StatementCache.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

struct sqlite3_stmt;

namespace crew {

class CrewConnection;
class CrewTable;

class CrewStream
{
public:
    // The table's fields (CrewFields), also named as CrewStream::Nome and so on.
    using Field = crew::Field;
    using enum crew::Field;

    // Reads through the table's connection, addressing its records by their real row id. The
    // table must not renew its connection while ordered rows remain, which would start them
    // again from the first: a batch that writes is begun before the stream is made.
    explicit CrewStream(const CrewTable &table);
    CrewStream(const CrewStream &) = delete;
    CrewStream &operator=(const CrewStream &) = delete;

    // The lowest and highest rowid, for telling how far the stream has gone; both 0 when
    // the table is empty.
    base::Error bounds(Bookmark *first, Bookmark *last);

    // Steps to the next record; *hasRow is false past the last one.
    base::Error next(bool *hasRow);

    // Makes the record with that rowid the stream's row; *found is false when there is none.
    // The ordered steps are not disturbed.
    base::Error seek(Bookmark bookmark, bool *found);
    // Lets go of the row that seek found, before the table is written.
    void release();

    Bookmark bookmark() const;
    // A field held as text (TextFields) in UTF-8, as a label shows it (see fieldText): NULL as
    // empty, integers in decimal, reals in their shortest exact form, text as stored.
    QByteArrayView text(Field field);
    // Every field exactly as stored, read before any text() of the row.
    std::vector<StoredField> storedFields() const;
    // Foto's exact bytes; empty when NULL.
    QByteArrayView foto() const;

private:
    // The query of every field and the row id, with clause after it; "%1" names the row id.
    QByteArray statement(const char *clause) const;

    const CrewConnection &m_connection;
    QByteArray m_rowId;
    StatementCache m_statements; // the ordered steps, the seek, the bounds
    sqlite3_stmt *m_current = nullptr;
    bool m_seeking = false; // m_current is the seek's, to be reset before the table is written
    std::array<QByteArray, CrewFields.size()> m_realText;
};

} // namespace crew
