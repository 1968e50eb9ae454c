// Plays the game deleting a crew record in the instant between the editor's save and its next
// read: on a connection opened while an instance lives, the first statement begun after the
// COMMIT of an UPDATE finds the row already deleted through a connection of this object's own.
// (A COMMIT that ends a transaction which only read, as the backup copy's, does not count.)
#pragma once

#include <QString>

#include <sqlite3.h>

class RowDeletedAfterSave
{
public:
    RowDeletedAfterSave(const QString &path, qint64 rowid) : m_rowid(rowid)
    {
        // Opened before the hook is installed, so that the deletion is not watched itself.
        sqlite3_open_v2(path.toUtf8().constData(), &m_game, SQLITE_OPEN_READWRITE, nullptr);
        s_current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    }
    ~RowDeletedAfterSave()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
        s_current = nullptr;
        sqlite3_close(m_game);
    }
    RowDeletedAfterSave(const RowDeletedAfterSave &) = delete;
    RowDeletedAfterSave &operator=(const RowDeletedAfterSave &) = delete;

    bool deleted() const { return m_deleted; }

private:
    static int watch(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &onStatement, nullptr);
    }

    // Runs as a statement begins, before it takes any lock.
    static int onStatement(unsigned, void *, void *statement, void *)
    {
        RowDeletedAfterSave *self = s_current;
        if (!self || self->m_deleted)
            return 0;
        auto *begun = static_cast<sqlite3_stmt *>(statement);
        if (self->m_committed == sqlite3_db_handle(begun)) {
            const QByteArray sql = QByteArray("DELETE FROM Disponiveis WHERE rowid = ") + QByteArray::number(self->m_rowid);
            self->m_deleted = sqlite3_exec(self->m_game, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
                && sqlite3_changes(self->m_game) == 1;
        } else if (qstrncmp(sqlite3_sql(begun), "UPDATE", 6) == 0) {
            self->m_updated = sqlite3_db_handle(begun);
        } else if (qstrcmp(sqlite3_sql(begun), "COMMIT") == 0 && self->m_updated == sqlite3_db_handle(begun)) {
            self->m_committed = sqlite3_db_handle(begun);
        }
        return 0;
    }

    static inline RowDeletedAfterSave *s_current = nullptr;
    sqlite3 *m_game = nullptr;
    sqlite3 *m_updated = nullptr;
    sqlite3 *m_committed = nullptr;
    qint64 m_rowid;
    bool m_deleted = false;
};
