#include "crew/CrewSchema.h"

#include "crew/CrewFields.h"
#include "crew/FieldText.h"
#include "crew/SqliteError.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>

namespace crew {

namespace {

// The names that reach a table's row id unless a column of the table has taken them.
constexpr std::array<const char *, 3> RowIdNames = {"_rowid_", "rowid", "oid"};

} // namespace

QByteArray CrewSchema::table()
{
    return '"' + QByteArray(TableName) + '"';
}

QByteArray CrewSchema::columns(const QByteArray &rowId)
{
    QByteArray columns = rowId;
    for (const FieldDescription &field : CrewFields)
        columns += ", \"" + QByteArray(field.name) + '"';
    return columns;
}

QByteArray CrewSchema::select(const QByteArray &rowId)
{
    return "SELECT " + columns(rowId) + " FROM " + table() + ' ';
}

base::Error CrewSchema::check(sqlite3 *db, const QString &filePath, const QString &directory, QStringList *columns)
{
    const QString database = QFileInfo(QDir::fromNativeSeparators(filePath)).fileName();
    const QString table = QString::fromLatin1(TableName);
    const auto failed = [&](int rc) { return sqliteCheckError(db, rc, filePath, directory); };
    sqlite3_stmt *statement = nullptr;
    // table_info answers with no rows for a missing table, and NOTADB for a file that is no database.
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 1, TableName, -1, SQLITE_STATIC);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return failed(rc);
    }
    QStringList found;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        found << fieldText(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return failed(rc);
    if (found.isEmpty())
        return base::makeError(base::TableNotFound, {table, database, directory});
    for (const FieldDescription &field : CrewFields) {
        const QString name = QString::fromLatin1(field.name);
        if (!found.contains(name, Qt::CaseInsensitive))
            return base::makeError(base::FieldNotFound, {name, table, database, directory});
    }
    if (columns)
        *columns = std::move(found);
    return {};
}

base::Error CrewSchema::rowIdName(sqlite3 *db, const QStringList &columns, const QString &filePath, QByteArray *rowId)
{
    // A column of the user's own called "rowid" holds whatever the user put in it; the record
    // is addressed by the first name for the row id that no column has taken.
    rowId->clear();
    for (const char *name : RowIdNames) {
        if (!columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) {
            *rowId = name;
            break;
        }
    }
    sqlite3_stmt *statement = nullptr;
    // A view, or a table made WITHOUT ROWID, has no row id to reach.
    const QByteArray probe = "SELECT " + *rowId + " FROM " + table() + " LIMIT 0";
    const int rc = rowId->isEmpty() ? SQLITE_ERROR : sqlite3_prepare_v2(db, probe.constData(), -1, &statement, nullptr);
    sqlite3_finalize(statement);
    if (rc == SQLITE_OK)
        return {};
    if ((rc & 0xff) != SQLITE_ERROR)
        return sqliteError(db, rc, filePath, Access::Reading);
    return base::makeError(base::DatabaseFailure,
        {filePath, QStringLiteral("a tabela '%1' não tem um identificador de linha que o editor possa usar "
                                  "(tem colunas chamadas rowid, _rowid_ e oid, ou foi criada sem rowid), por isso o "
                                  "editor não consegue distinguir os astronautas. Mude o nome de uma dessas colunas "
                                  "e inicie este programa de novo.").arg(QLatin1StringView(TableName))});
}

} // namespace crew
