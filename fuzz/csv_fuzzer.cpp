// Feeds an arbitrary file as a spreadsheet's CSV: read by the CSV reader, then checked row by
// row by "importar --verificar" against a small crew (header, rowids, names, photo paths and
// the unwritten columns), which writes nothing.
#include "FuzzSupport.h"
#include "companion/CrewImport.h"
#include "companion/CsvReader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

// A game folder with three astronauts, made once.
const QTemporaryDir &gameFolder()
{
    // Static: the folder and its crew are made once and live for the whole fuzzing process.
    static QTemporaryDir directory;
    static const bool made = [] {
        sqlite3 *db = nullptr;
        const QByteArray path = QFile::encodeName(directory.filePath(QStringLiteral("stshv11.avm")));
        // The three rows store varied values for the check to meet: a formula-looking name, a
        // two-byte blob photo, a real in an integer column, NULLs and empty text.
        bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK
            && sqlite3_exec(db,
                   "CREATE TABLE Disponiveis (Nome TEXT, Foto BLOB, Profissao TEXT, Valor INTEGER, StatusA INTEGER, "
                   "StatusB TEXT, Area TEXT, Saude REAL, Stress INTEGER, Fadiga INTEGER);"
                   "INSERT INTO Disponiveis VALUES ('Ana', NULL, 'Piloto', 1000, 3, 'Em órbita', 'Destiny', 87.5, 12, 40),"
                   " ('=1+2', X'424D', 'Médico', -2.5, NULL, '', 'Zarya', 1, 2, 3), ('', NULL, NULL, NULL, 0, 0, 0, 0, 0, 0);",
                   nullptr, nullptr, nullptr)
                == SQLITE_OK;
        // Closing is checked too, and ok stays false when either step failed.
        ok = sqlite3_close(db) == SQLITE_OK && ok;
        return ok;
    }();
    // Without a crew to check against, no run would mean anything, so the process stops.
    if (!made || !directory.isValid())
        std::abort();
    return directory;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    const QTemporaryDir &game = gameFolder();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // QBuffer takes a non-const QByteArray pointer, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    companion::CsvReader reader(&buffer, QStringLiteral("fuzz.csv"));
    qint64 fieldBytes = 0;
    (void)reader.read([&](const companion::CsvRow &row) {
        for (int i = 0; i < row.size(); ++i)
            fieldBytes += row.field(i).size();
        return base::Error{};
    });
    // Fields read from size input bytes should not total more bytes than the input; a larger total
    // is made a crash so the fuzzer reports it.
    if (fieldBytes > qint64(size))
        std::abort();

    const QString csvPath = game.filePath(QStringLiteral("entrada.csv"));
    QFile file(csvPath);
    // The import reads the spreadsheet by path, so the same bytes are written into the game
    // folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    QString report;
    QTextStream out(&report);
    companion::CrewImport import(&out);
    (void)import.run(game.path(), csvPath, companion::CrewImport::Mode::Verify);
    return 0;
}
