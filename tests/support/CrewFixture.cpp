/*
 * Creates SQLite crew databases for tests and reads or changes them through the SQLite C API, on
 * connections of their own. createCrewDatabase replaces any file at path, creates the Disponiveis
 * table (or runs a given schema instead) and inserts one row per FixtureRow. query and exec each
 * open, act and close, so no connection outlives a call. fileBytes and makeBmp supply raw file
 * contents and BMP images for the photo column.
 */
#include "CrewFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <sqlite3.h>

namespace testing_support {

namespace {

const char DefaultSchema[] =
    "CREATE TABLE Disponiveis (Nome TEXT, Foto BLOB, Profissao TEXT, Valor INTEGER, StatusA INTEGER, "
    "StatusB TEXT, Area TEXT, Saude REAL, Stress INTEGER, Fadiga INTEGER, Notas TEXT)";

} // namespace

bool createCrewDatabase(const QString &path, const std::vector<FixtureRow> &rows, const QString &schema)
{
    // Removing the file first makes each fixture start empty; otherwise sqlite3_open would open
    // the existing file and CREATE TABLE would fail.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        // sqlite3_open can hand back a handle even when it fails, and closing it releases that
        // handle.
        sqlite3_close(db);
        return false;
    }
    const QByteArray create = schema.isEmpty() ? QByteArray(DefaultSchema) : schema.toUtf8();
    bool ok = sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *insert = nullptr;
    // Rows are inserted only with the default schema. A custom schema is run as given and the rows
    // are ignored.
    if (ok && schema.isEmpty()) {
        // Only the first four columns come from the row. The rest take the same fixed values in
        // every row, Notas included.
        ok = sqlite3_prepare_v2(db,
                 "INSERT INTO Disponiveis VALUES (?1, ?2, ?3, ?4, 3, 'Em órbita', 'Módulo Destiny', 87.5, 12, 40, 'intacto')",
                 -1, &insert, nullptr)
            == SQLITE_OK;
        for (const FixtureRow &row : rows) {
            if (!ok)
                break;
            const QByteArray nome = row.nome.toUtf8();
            const QByteArray profissao = row.profissao.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because nome and profissao are
            // destroyed at the end of each pass through the loop.
            sqlite3_bind_text(insert, 1, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
            if (row.foto.isEmpty())
                sqlite3_bind_null(insert, 2);
            else
                sqlite3_bind_blob(insert, 2, row.foto.constData(), int(row.foto.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, profissao.constData(), int(profissao.size()), SQLITE_TRANSIENT);
            // Valor sets the column's storage class: a double becomes REAL, a null variant NULL, a
            // string TEXT, and anything else INTEGER, such as the default 1000. A null variant of
            // type Double takes the first branch and binds 0.0.
            if (row.valor.typeId() == QMetaType::Double)
                sqlite3_bind_double(insert, 4, row.valor.toDouble());
            else if (row.valor.isNull())
                sqlite3_bind_null(insert, 4);
            else if (row.valor.typeId() == QMetaType::QString) {
                const QByteArray text = row.valor.toString().toUtf8();
                sqlite3_bind_text(insert, 4, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_int64(insert, 4, row.valor.toLongLong());
            // The first failed step clears ok, which ends the loop.
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // Reset lets the same statement run again; every binding is replaced for the next row.
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    // A failed close fails the call even when every insert succeeded.
    return sqlite3_close(db) == SQLITE_OK && ok;
}

QStringList query(const QString &path, const QString &sql)
{
    QStringList result;
    sqlite3 *db = nullptr;
    // Read-write, like the game: a hot journal left by a killed writer must be rolled back.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // Without SQLITE_OPEN_CREATE, a missing file fails to open and the call returns an empty
        // list.
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
            // Only column 0 is read. Stepping stops at the first result that is not a row, so an
            // error during stepping just ends the list.
            while (sqlite3_step(statement) == SQLITE_ROW) {
                if (sqlite3_column_type(statement, 0) == SQLITE_BLOB) {
                    const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                        sqlite3_column_bytes(statement, 0));
                    // Blobs come back as lowercase hex, which QByteArray::fromHex turns back into
                    // bytes.
                    result << QString::fromLatin1(blob.toHex());
                } else if (sqlite3_column_type(statement, 0) == SQLITE_NULL) {
                    result << QStringLiteral("<null>");
                } else {
                    result << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
                }
            }
        } else {
            // A statement that cannot be prepared yields a single "<error: ...>" entry instead of
            // rows.
            result << QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

bool exec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    // sqlite3_open creates the file if it is missing. sqlite3_exec runs every statement in sql and
    // stops at the first error.
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray makeBmp(int width, int height, quint32 rgb)
{
    QImage image(width, height, QImage::Format_RGB888);
    // rgb is read as 0xRRGGBB, so 0xFF0000 fills the image red.
    image.fill(QColor::fromRgb(rgb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // If the write fails, bytes stays empty.
    writer.write(image);
    return bytes;
}

} // namespace testing_support
