// What each import wrote, for each record and the fingerprint it was exported with: kept beside
// the crew file in "stshv11.avm.importacoes", a database of the companion's own that the game
// never reads, so that the crew file's schema stays the game's. A sheet edited again after an
// earlier import of the same export is then told from a record someone else changed: the record
// holds exactly the fingerprint that import left.
//
// The memo is a help, never a condition of an import: one that cannot be opened or read
// remembers nothing, and a row that needs it is refused as any other conflict. Its writes are
// kept in a transaction of their own, committed once the crew's has been; an import killed
// between the two forgets what it wrote, which again can only refuse a row, never write one.
#pragma once

#include "base/Error.h"
#include "crew/CrewRecord.h"

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

namespace crew {

class GameFolder;

class ImportMemo
{
public:
    static constexpr const char *FileName = "stshv11.avm.importacoes";

    ImportMemo() = default;
    ~ImportMemo(); // rolls back what was not committed
    ImportMemo(const ImportMemo &) = delete;
    ImportMemo &operator=(const ImportMemo &) = delete;

    // Reads the memo of folder, if there is one; the folder must outlive the memo.
    void open(const GameFolder &folder);

    // The fingerprint the record at bookmark had right after the import that last applied a row
    // exported with the fingerprint exported (both as the file shows them, in hexadecimal);
    // empty when no import is remembered.
    QByteArray recall(Bookmark bookmark, QByteArrayView exported);

    // Remembers, until commit, that an import left the record with the fingerprint written.
    // The memo is made by the first note.
    base::Error note(Bookmark bookmark, QByteArrayView exported, QByteArrayView written);

    // Keeps what was noted. Nothing when nothing was.
    base::Error commit();

private:
    base::Error connect(bool create);
    base::Error fail(int resultCode) const;
    void close();

    const GameFolder *m_folder = nullptr;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_recall = nullptr;
    sqlite3_stmt *m_note = nullptr;
    bool m_writing = false;
};

} // namespace crew
