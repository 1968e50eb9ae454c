// Every record of the crew table in rowid order, for reading the whole crew without holding
// it: one statement steps through the table, and a row's values stay valid only until the
// next step. While rows remain, the stream holds a read transaction, so it sees one state of
// the table from its first row to its last.
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace crew {

class CrewStream
{
public:
    // The fields besides Foto, in the table's order.
    enum Field { Nome, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga, FieldCount };

    // Reads through db, an open connection to the crew database at filePath.
    CrewStream(sqlite3 *db, const QString &filePath);
    ~CrewStream();
    CrewStream(const CrewStream &) = delete;
    CrewStream &operator=(const CrewStream &) = delete;

    static const char *fieldName(Field field);

    // The lowest and highest rowid, for telling how far the stream has gone; both 0 when
    // the table is empty.
    base::Error bounds(Bookmark *first, Bookmark *last);

    // Steps to the next record; *hasRow is false past the last one.
    base::Error next(bool *hasRow);

    Bookmark bookmark() const;
    // A field as UTF-8 text, as a label shows it (see fieldText): NULL as empty, integers in
    // decimal, reals in their shortest exact form, text as stored.
    QByteArrayView text(Field field);
    // Foto's exact bytes; empty when NULL.
    QByteArrayView foto() const;

private:
    base::Error fail(int resultCode) const;

    sqlite3 *m_db;
    QString m_filePath;
    sqlite3_stmt *m_statement = nullptr;
    QByteArray m_realText[FieldCount];
};

} // namespace crew
