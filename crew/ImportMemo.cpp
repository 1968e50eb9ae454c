#include "crew/ImportMemo.h"

#include "base/SystemError.h"
#include "crew/CrewConnection.h"
#include "crew/GameFolder.h"
#include "crew/SqliteError.h"

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>

namespace crew {

namespace {

// Fingerprints are kept as their 32 bytes; a text that is not 64 hexadecimal digits is none.
QByteArray fingerprintBytes(QByteArrayView hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toByteArray());
    return hex.size() == 64 && bytes.size() == 32 && bytes.toHex() == hex.toByteArray().toLower() ? bytes : QByteArray();
}

} // namespace

ImportMemo::~ImportMemo()
{
    close();
}

void ImportMemo::close()
{
    sqlite3_finalize(m_recall);
    sqlite3_finalize(m_note);
    m_recall = m_note = nullptr;
    if (m_writing)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_writing = false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

base::Error ImportMemo::fail(int resultCode) const
{
    return sqliteError(m_db, resultCode, m_folder->displayName(FileName));
}

base::Error ImportMemo::connect(bool create)
{
    close();
    // Only a regular file of that name is the memo: a link or anything else planted there is
    // neither followed nor written.
    struct stat info {};
    if (m_folder->status(FileName, false, &info)) {
        if (!S_ISREG(info.st_mode))
            return base::wrongKindOfFile(m_folder->displayName(FileName), info.st_mode);
    } else if (errno != ENOENT || !create) {
        return base::systemError(errno, m_folder->displayName(FileName));
    }
    const int flags = SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    int rc = CrewConnection::connect(*m_folder, FileName, flags, &m_db);
    // The memo is a help: a memo damaged by a crash reads as nothing remembered, and a value
    // it gives back is trusted only if the record's fingerprint is that value. Its writes are
    // not waited for, so that it costs the import little; its journal is a file, as SQLite
    // keeps it by default, since one kept in memory grows with every entry an import replaces.
    if (rc == SQLITE_OK && create)
        rc = sqlite3_exec(m_db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && create)
        rc = sqlite3_exec(m_db,
            "CREATE TABLE IF NOT EXISTS escrito (registo INTEGER NOT NULL, exportado BLOB NOT NULL, "
            "gravado BLOB NOT NULL, PRIMARY KEY (registo, exportado)) WITHOUT ROWID",
            nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(m_db, "SELECT gravado FROM escrito WHERE registo = ?1 AND exportado = ?2", -1, &m_recall, nullptr);
    if (rc != SQLITE_OK) {
        const base::Error error = fail(rc);
        close();
        return error;
    }
    return {};
}

void ImportMemo::open(const GameFolder &folder)
{
    m_folder = &folder;
    (void)connect(false);
}

QByteArray ImportMemo::recall(Bookmark bookmark, QByteArrayView exported)
{
    const QByteArray key = fingerprintBytes(exported);
    if (!m_recall || key.isEmpty())
        return {};
    QByteArray written;
    if (sqlite3_bind_int64(m_recall, 1, bookmark) == SQLITE_OK
        && sqlite3_bind_blob(m_recall, 2, key.constData(), int(key.size()), SQLITE_STATIC) == SQLITE_OK
        && sqlite3_step(m_recall) == SQLITE_ROW) {
        const void *bytes = sqlite3_column_blob(m_recall, 0);
        written = QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(m_recall, 0)).toHex();
    }
    sqlite3_reset(m_recall);
    sqlite3_clear_bindings(m_recall);
    return written;
}

base::Error ImportMemo::note(Bookmark bookmark, QByteArrayView exported, QByteArrayView written)
{
    const QByteArray key = fingerprintBytes(exported);
    const QByteArray value = fingerprintBytes(written);
    if (!m_folder || key.isEmpty() || value.isEmpty())
        return {};
    if (!m_writing) {
        if (const base::Error error = connect(true))
            return error;
        int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO escrito (registo, exportado, gravado) VALUES (?1, ?2, ?3)", -1,
                &m_note, nullptr);
        if (rc != SQLITE_OK) {
            const base::Error error = fail(rc);
            close();
            return error;
        }
        m_writing = true;
    }
    int rc = sqlite3_bind_int64(m_note, 1, bookmark);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_blob(m_note, 2, key.constData(), int(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_blob(m_note, 3, value.constData(), int(value.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(m_note);
    sqlite3_reset(m_note);
    sqlite3_clear_bindings(m_note);
    if (rc != SQLITE_DONE) {
        const base::Error error = fail(rc);
        close();
        return error;
    }
    return {};
}

base::Error ImportMemo::commit()
{
    if (!m_writing)
        return {};
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    const base::Error error = rc == SQLITE_OK ? base::Error{} : fail(rc);
    if (rc == SQLITE_OK)
        m_writing = false;
    close();
    return error;
}

} // namespace crew
