/*
 * Imports the crew's CSV file into the game's database, a whole-file batch that is saved entirely
 * or not at all. run opens the CSV and the crew table, locks out other writers and begins a
 * writing batch when applying, then hands each CSV row to readHeader until a header is read and to
 * applyRow after. applyRow finds the record by rowid, decides from the exported fingerprint, the
 * record's current fingerprint and the import memo whether the row may change the name or photo,
 * compares the unwritten columns and saves through the batch. refuse collects refused rows while
 * reading goes on; finish reports them and rolls back.
 */
#include "companion/CrewImport.h"

#include "base/InputFile.h"
#include "base/SystemError.h"
#include "companion/CrewColumns.h"
#include "companion/CsvReader.h"
#include "companion/PrintableText.h"
#include "companion/ProgressLine.h"
#include "crew/DatabaseBackup.h"
#include "crew/ExportedRecord.h"
#include "crew/GameFolder.h"
#include "crew/RecordFingerprint.h"
#include "crew/SqliteError.h"
#include "pictures/PictureDecoder.h"
#include "pictures/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <charconv>
#include <optional>

namespace companion {

namespace {

// Text as stored: a leading byte order mark stays, as in the editor's labels. Empty when the
// bytes are not UTF-8.
std::optional<QString> utf8Text(QByteArrayView bytes)
{
    // ConvertInitialBom keeps a leading byte order mark as a character instead of dropping it;
    // hasError is what tells bytes that are not UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<qint64> rowidOf(QByteArrayView bytes)
{
    const QByteArrayView digits = bytes.trimmed();
    qint64 value = 0;
    // Every trimmed byte must be consumed: " 12 " gives 12 and "-3" gives -3, while "12a", "+12"
    // or an empty field give nullopt.
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.isEmpty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// A spreadsheet in a Portuguese locale writes 87.5 as "87,5": the same value.
bool sameValue(const QString &inFile, const QString &stored)
{
    if (inFile == stored)
        return true;
    bool fileIsNumber = false;
    bool storedIsNumber = false;
    // Only the file's value has commas turned into points and is trimmed; the stored value must
    // read as a number as it is. Example: "87,5" against "87.5" compares 87.5 with 87.5 and is the
    // same; "abc" against "abd" is not a number and differs.
    const double fileNumber = QString(inFile).replace(u',', u'.').trimmed().toDouble(&fileIsNumber);
    const double storedNumber = stored.toDouble(&storedIsNumber);
    return fileIsNumber && storedIsNumber && fileNumber == storedNumber;
}

// One line of the report for each value, every character shown.
QString shown(const QString &text)
{
    return printable(text);
}

QString photoFault(const QString &path, const base::Error &error)
{
    switch (error.number) {
    case base::FileNotFound:
        return QStringLiteral("a foto '%1' não existe.").arg(path);
    case base::InvalidPicture:
        return QStringLiteral("a foto '%1' não é uma imagem BMP, WMF ou ICO que o editor leia.").arg(path);
    case base::OutOfMemory:
        // Integer division, so the limit is shown in whole millions, rounded down.
        return QStringLiteral("a foto '%1' passa os limites do editor (%2 milhões de píxeis).")
            .arg(path)
            .arg(pictures::MaxPicturePixels / (1024 * 1024));
    default:
        // Any other error keeps its own description after the photo's path.
        return QStringLiteral("a foto '%1': %2").arg(path, error.description);
    }
}

// Read as the picture loader reads, so that a FIFO in a photo's place is never waited on.
bool holdsExactly(const QString &path, QByteArrayView bytes)
{
    QByteArray held;
    // True only when the stored photo is not empty, the read succeeds and gives exactly the same
    // bytes.
    return !bytes.isEmpty() && !base::readInput(QFile::encodeName(path), bytes.size(), base::Links::Follow, &held) && held == bytes;
}

} // namespace

CrewImport::CrewImport(QTextStream *report) : m_report(report) {}

base::Error CrewImport::atLine(qint64 line, const base::Error &error) const
{
    // Prefixes the description with the CSV file's name and the line, keeping the error's number.
    return base::Error{error.number, QStringLiteral("'%1', linha %2: %3").arg(m_fileName).arg(line).arg(error.description)};
}

base::Error CrewImport::formatError(qint64 line, const QString &reason) const
{
    // Format errors are worded as CsvReader words its own.
    return CsvReader::lineError(m_fileName, line, reason);
}

base::Error CrewImport::run(const QString &gameDirectory, const QString &csvPath, Mode mode)
{
    // Every field a previous run set is reset here, so one CrewImport can run more than once.
    m_mode = mode;
    m_summary = {};
    m_headerRead = false;
    m_fatal = false;
    m_refused = 0;
    m_refusals.clear();
    m_firstRefusal = {};
    m_memoError = {};
    m_fileName = QDir::toNativeSeparators(csvPath);
    // Photo paths in the CSV are relative to the CSV file's own folder.
    m_csvDir = QFileInfo(csvPath).absoluteDir();
    base::FileDescriptor csvDescriptor;
    qint64 size = 0;
    if (const base::Error error = base::openInput(QFile::encodeName(csvPath), base::Links::Follow, &csvDescriptor, &size))
        return error;
    QFile csvFile;
    // release() hands the descriptor to QFile, which then closes it (AutoCloseHandle).
    if (!csvFile.open(csvDescriptor.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return base::fileAccessError(m_fileName, csvFile.errorString());

    // The stream from a previous run is dropped before the table is opened again.
    m_records.reset();
    if (const base::Error error = m_table.open(gameDirectory))
        return error;
    const auto intent = mode == Mode::Apply ? crew::CrewBatch::Intent::Writing : crew::CrewBatch::Intent::Reading;
    if (intent == crew::CrewBatch::Intent::Writing) {
        // Only applying takes the lock and clears the leftover; verifying reads in a reading
        // batch.
        if (!m_table.folder().lockAgainstOtherWriters())
            return crew::GameFolder::otherWriterError(m_table.filePath());
        // As the editor does at start-up: a part file of an interrupted backup copy is in the way.
        crew::DatabaseBackup::removeLeftover(m_table.folder());
    }
    if (const base::Error error = m_batch.begin(intent))
        return error;
    m_records = std::make_unique<crew::CrewStream>(m_table);

    m_memo.open(m_table.folder());

    CsvReader reader(&csvFile, m_fileName);
    ProgressLine progress(mode == Mode::Apply ? QStringLiteral("A importar") : QStringLiteral("A verificar"));
    // A refused row is told and the reading goes on, so that every refused row is told at once;
    // nothing is then written.
    const base::Error error = reader.read([&](const CsvRow &row) {
        // Progress is the reader's byte position against the CSV's size as openInput gave it.
        progress.update(reader.position(), size, m_summary.rows);
        // readHeader leaves m_headerRead false for a blank row, so blank lines before the header
        // are passed over.
        if (!m_headerRead)
            return readHeader(row);
        const base::Error refused = applyRow(row);
        // A row that passes, or an error marked fatal, goes back to the reader as it is; any other
        // error is a refusal.
        if (!refused || m_fatal)
            return refused;
        // A refused row may return from applyRow before its own release, so the stream's record is
        // released here before the next row.
        m_records->release();
        refuse(refused);
        return base::Error{};
    });
    progress.finish();
    m_records->release();
    // A reader error or any refusal goes through finish, which reports and rolls back.
    if (error || m_refused)
        return finish(error);
    // A file with no rows, or only blank ones, never set m_headerRead.
    if (!m_headerRead)
        return finish(formatError(1, QStringLiteral("o ficheiro está vazio.")));
    // Verifying commits neither the batch nor the memo.
    if (mode == Mode::Verify)
        return {};
    // The database is committed before the memo: a memo failure after that only warns, as the
    // crew's changes are already saved.
    if (const base::Error committed = m_batch.commit())
        return committed;
    // m_memoError may already hold a failure from note during the rows; then commit is not tried.
    if (!m_memoError)
        m_memoError = m_memo.commit();
    // The warning is written to the report, not returned, so the import still succeeds.
    if (m_memoError)
        *m_report << QStringLiteral("Aviso: o que esta importação gravou não ficou lembrado em '%1' (%2). Se editar de novo as "
                                    "linhas agora gravadas e voltar a importar este ficheiro, elas serão recusadas: exporte de "
                                    "novo antes.")
                         .arg(m_table.folder().displayName(crew::ImportMemo::FileName), m_memoError.description)
                  << '\n';
    return {};
}

base::Error CrewImport::readHeader(const CsvRow &row)
{
    if (row.isBlank())
        return {};
    m_headerRead = true;
    // Every later row must have exactly this many fields.
    m_columnCount = row.size();
    // -1 marks a column as absent; only rowid is required.
    m_rowid = m_nome = m_foto = m_fingerprint = -1;
    m_compared.clear();
    QStringList known = {QString::fromLatin1(RowidColumn)};
    for (const crew::Field field : crew::TextFields)
        known << QString::fromLatin1(crew::fieldName(field));
    known << QString::fromLatin1(FotoColumn) << QString::fromLatin1(FingerprintColumn);
    for (int index = 0; index < row.size(); ++index) {
        // One header field that is not UTF-8 is taken as the whole file being in another encoding.
        if (!utf8Text(row.field(index)))
            return formatError(row.line(), QStringLiteral("o ficheiro não está em UTF-8 (estará em Windows-1252 ou ISO-8859-1?): %1")
                                               .arg(CsvReader::notUtf8Advice()));
        const QString name = QString::fromUtf8(row.field(index)).trimmed();
        int *slot = nullptr;
        std::optional<crew::CrewStream::Field> compared;
        // Names match after trimming and case-insensitively: " ROWID " is the rowid column.
        if (name.compare(QLatin1StringView(RowidColumn), Qt::CaseInsensitive) == 0)
            slot = &m_rowid;
        else if (name.compare(QLatin1StringView(FotoColumn), Qt::CaseInsensitive) == 0)
            slot = &m_foto;
        else if (name.compare(QLatin1StringView(FingerprintColumn), Qt::CaseInsensitive) == 0)
            slot = &m_fingerprint;
        else if (name.compare(QLatin1StringView(crew::fieldName(crew::Field::Nome)), Qt::CaseInsensitive) == 0)
            slot = &m_nome;
        // Any other crew text field becomes a compared column, checked against the database and
        // never written. Nome is left out because it has its own slot.
        for (const crew::Field which : crew::TextFields) {
            if (!slot && which != crew::Field::Nome && name.compare(QLatin1StringView(crew::fieldName(which)), Qt::CaseInsensitive) == 0)
                compared = which;
        }
        if (compared) {
            for (const ComparedColumn &column : std::as_const(m_compared)) {
                if (column.field == *compared)
                    return formatError(row.line(), QStringLiteral("a coluna '%1' aparece duas vezes.").arg(name));
            }
            m_compared.append({*compared, index});
            continue;
        }
        // A name that is no known column stops the import, listing the names that are.
        if (!slot)
            return formatError(row.line(), QStringLiteral("a coluna '%1' não existe (as colunas são %2).").arg(shown(name), known.join(QStringLiteral(", "))));
        if (*slot >= 0)
            return formatError(row.line(), QStringLiteral("a coluna '%1' aparece duas vezes.").arg(name));
        *slot = index;
    }
    if (m_rowid < 0)
        return formatError(row.line(), QStringLiteral("falta a coluna 'rowid', que diz a que registo vai cada linha."));
    return {};
}

bool CrewImport::isAsExported(const CsvRow &row, const std::vector<crew::StoredField> &now, const QString &photoPath)
{
    // Starts from the record's stored fields and puts in each column the CSV holds, rebuilding the
    // record this row describes; if its fingerprint equals the exported one, the row still says
    // what was exported.
    std::vector<crew::StoredField> exported = now;
    if (m_nome >= 0)
        exported[std::size_t(crew::Field::Nome)] = crew::fieldFromText(row.field(m_nome), now[std::size_t(crew::Field::Nome)], m_records->text(crew::CrewStream::Nome));
    if (m_foto >= 0) {
        QByteArray photo;
        // Read as the picture loader reads, so that a FIFO in a photo's place is never waited on.
        if (!photoPath.isEmpty()
            && base::readInput(QFile::encodeName(m_csvDir.filePath(photoPath)), pictures::MaxPictureFileBytes, base::Links::Follow, &photo))
            return false;
        // An empty path passes nullptr: the row holds no photo.
        exported[std::size_t(crew::Field::Foto)] = crew::photoFromFile(photoPath.isEmpty() ? nullptr : &photo, now[std::size_t(crew::Field::Foto)]);
    }
    for (const ComparedColumn &column : std::as_const(m_compared))
        exported[std::size_t(column.field)] = crew::fieldFromText(row.field(column.index), now[std::size_t(column.field)], m_records->text(column.field));
    // m_fingerprint is a column here: applyRow only calls this for an identified row, which needs
    // a non-empty fingerprint field. Compared case-insensitively, as applyRow compares.
    return row.field(m_fingerprint).trimmed().compare(crew::recordFingerprint(exported), Qt::CaseInsensitive) == 0;
}

base::Error CrewImport::conflict(const CsvRow &row, crew::Bookmark bookmark) const
{
    // DatabaseFailure; applyRow returns it as a refusal, not a fatal error.
    return atLine(row.line(), base::Error{base::DatabaseFailure,
        QStringLiteral("o registo %1 mudou depois de o ficheiro ser exportado (no editor, no jogo ou noutra importação, ou foi "
                       "apagado e o seu rowid dado a outro astronauta), e esta linha também foi alterada, por isso não se sabe "
                       "qual das duas alterações vale. Exporte de novo e refaça nele as alterações desta linha.")
            .arg(bookmark)});
}

base::Error CrewImport::compare(const CsvRow &row, crew::Bookmark bookmark, bool identified)
{
    for (const ComparedColumn &column : std::as_const(m_compared)) {
        const QByteArrayView inFile = row.field(column.index);
        const QByteArrayView stored = m_records->text(column.field);
        // Equal bytes are passed without decoding; only unequal values are decoded and then
        // compared as numbers.
        if (inFile == stored)
            continue;
        const QString inFileText = QString::fromUtf8(inFile);
        const QString storedText = QString::fromUtf8(stored);
        if (sameValue(inFileText, storedText))
            continue;
        const QString columnName = QLatin1StringView(crew::fieldName(column.field));
        // Without a fingerprint, the unwritten columns are what tells that the row is still the
        // astronaut it was written from.
        if (!identified)
            return atLine(row.line(), base::Error{base::DatabaseFailure,
                QStringLiteral("o registo %1 não é o astronauta desta linha: %2 no ficheiro ('%3') difere da base de dados "
                               "('%4'). Exporte de novo e refaça as alterações.")
                    .arg(bookmark)
                    .arg(columnName, shown(inFileText), shown(storedText))});
        // With a fingerprint, a difference is only reported and counted; without one, the first
        // difference refuses the row, as above.
        ++m_summary.differences;
        *m_report << QStringLiteral("linha %1, registo %2: %3 no ficheiro ('%4') difere da base de dados ('%5'); esta coluna não é gravada.")
                         .arg(row.line())
                         .arg(bookmark)
                         .arg(columnName, shown(inFileText), shown(storedText))
                  << '\n';
    }
    return {};
}

base::Error CrewImport::applyRow(const CsvRow &row)
{
    if (row.isBlank())
        return {};
    const qint64 line = row.line();
    // Example: a header of 5 columns and a row of 4 fields is refused.
    if (row.size() != m_columnCount)
        return formatError(line, QStringLiteral("a linha tem %1 campos e o cabeçalho tem %2.").arg(row.size()).arg(m_columnCount));
    const std::optional<qint64> rowid = rowidOf(row.field(m_rowid));
    if (!rowid)
        return formatError(line, QStringLiteral("o rowid '%1' não é um número de registo.")
                                     .arg(shown(QString::fromUtf8(row.field(m_rowid)))));
    qint64 earlier = 0;
    if (const base::Error error = m_batch.claim(*rowid, line, &earlier))
        return fatal(atLine(line, error));
    if (earlier)
        return formatError(line, QStringLiteral("o registo %1 aparece nas linhas %2 e %3; cada registo só pode aparecer uma vez.")
                                     .arg(*rowid).arg(earlier).arg(line));
    // rows counts each distinct rowid read, before the record is looked up.
    ++m_summary.rows;

    // The stored values are compared as bytes, as they are; only what changes is decoded.
    bool found = false;
    if (const base::Error error = m_records->seek(*rowid, &found))
        return fatal(atLine(line, error));
    // A rowid with no record is refused, not fatal.
    if (!found)
        return atLine(line, base::makeError(base::InvalidBookmark, {QString::number(*rowid), QString::fromLatin1(crew::CrewSchema::TableName)}));
    // The row as read is its stored fields, which the save checks; read before the texts below,
    // whose conversions would leave the stored types undefined.
    crew::CrewRecord asRead;
    asRead.bookmark = *rowid;
    // asRead keeps the stored fields as read, for the save's check and for both fingerprints
    // below.
    asRead.stored = m_records->storedFields();
    // The row was exported with the record's fingerprint as it was then.
    const QByteArrayView exported = m_fingerprint >= 0 ? row.field(m_fingerprint).trimmed() : QByteArrayView();
    // An absent fingerprint column, or an empty field in it, leaves the row unidentified: there is
    // no conflict check, and compare refuses any difference instead.
    const bool identified = !exported.isEmpty();
    const QByteArray now = identified ? crew::recordFingerprint(asRead.stored) : QByteArray();
    // A record whose fingerprint now differs from the exported one changed after the export.
    const bool changedSinceExport = identified && exported.compare(now, Qt::CaseInsensitive) != 0;

    QString nome;
    QString storedName;
    const bool hasName = m_nome >= 0;
    // Only when the name's bytes differ from the stored text is the name decoded and counted as
    // changed.
    const bool nameChanged = hasName && row.field(m_nome) != m_records->text(crew::CrewStream::Nome);
    if (nameChanged) {
        const std::optional<QString> decoded = utf8Text(row.field(m_nome));
        if (!decoded)
            return formatError(line, QStringLiteral("o nome não está em UTF-8 (guarde o ficheiro como \"CSV UTF-8\")."));
        nome = *decoded;
        storedName = QString::fromUtf8(m_records->text(crew::CrewStream::Nome));
    }

    pictures::PictureFile picture;
    bool photoChanged = false;
    QString photoPath;
    // An empty Foto field, or no Foto column, leaves the photo as it is; it never removes it.
    if (m_foto >= 0 && !row.field(m_foto).isEmpty()) {
        const std::optional<QString> path = utf8Text(row.field(m_foto));
        if (!path)
            return formatError(line, QStringLiteral("o caminho da foto não está em UTF-8."));
        photoPath = *path;
        const QString fullPath = m_csvDir.filePath(photoPath);
        if (const base::Error error = pictures::loadPictureFile(QFile::encodeName(fullPath), &picture)) {
            // A stored photo that the loader refuses, given back as it was, changes nothing.
            if (error.number == base::FileNotFound || !holdsExactly(fullPath, m_records->foto()))
                return atLine(line, base::Error{error.number, photoFault(shown(photoPath), error)});
        } else {
            // A photo that loads is a change only when its bytes differ from the stored ones.
            photoChanged = picture.bytes != m_records->foto();
        }
    }

    // A record changed since the export, whose row would change it again: the export's
    // fingerprint, the record now and the sheet's row decide. A row the player left as it was
    // exported is skipped; one that an earlier import of this export applied, and that was
    // edited again since, applies while the record holds exactly what that import left.
    // Anything else is a conflict. A record that already holds what the row says needs nothing.
    if (changedSinceExport && (nameChanged || photoChanged)) {
        // The row as the player left it from the export: skipped, with the record kept as it is
        // now.
        if (isAsExported(row, asRead.stored, photoPath)) {
            ++m_summary.skipped;
            m_records->release();
            return {};
        }
        // recall gives what an earlier import of this same export left the record as. The row
        // applies only when that equals the record's fingerprint now. Example: exported X, an
        // earlier import saved the record as Y and noted (rowid, X) as Y; if the record is still
        // Y, the edited row applies, and if it is Z, it is a conflict.
        if (m_memo.recall(*rowid, exported) != now)
            return conflict(row, *rowid);
    }

    // compare runs even when nothing will be written, so differences in unwritten columns are
    // still told.
    if (const base::Error error = compare(row, *rowid, identified))
        return error;
    // The name in the file is what "Grava" would write with the photo, changed or not.
    const QString nameInFile = nameChanged ? nome : QString::fromUtf8(hasName ? row.field(m_nome) : QByteArrayView());
    m_records->release();
    // Nothing to write for this row; it is not counted as changed.
    if (!nameChanged && !photoChanged)
        return {};
    // checkName gets the name that will stand, even when only the photo changes, or nullptr when
    // the file has no Nome column.
    if (const base::Error error = crew::CrewWriter::checkName(hasName ? &nameInFile : nullptr))
        return atLine(line, error);
    ++m_summary.changed;
    // In verify mode the change is counted and reported; the batch is not touched.
    if (m_mode == Mode::Verify) {
        if (nameChanged)
            *m_report << QStringLiteral("linha %1, registo %2: o nome '%3' passa a '%4'.")
                             .arg(line).arg(*rowid).arg(shown(storedName), shown(nome)) << '\n';
        if (photoChanged)
            *m_report << QStringLiteral("linha %1, registo %2: a foto passa a ser '%3' (%4 bytes).")
                             .arg(line).arg(*rowid).arg(shown(photoPath)).arg(picture.bytes.size()) << '\n';
        return {};
    }
    crew::CrewRecord saved;
    // saved is asked for only for an identified row, whose saved fingerprint goes to the memo.
    if (const base::Error error = m_batch.save(asRead, nameChanged ? &nome : nullptr, photoChanged ? &picture.bytes : nullptr,
            identified ? &saved : nullptr)) {
        // What the row asks for is refused; anything else stops the import.
        const bool refused = error.number == base::DuplicateValue || error.number == base::RecordDeleted
            || error.number == base::ZeroLengthName || error.description == crew::nameNotKeptError(m_table.filePath()).description;
        return refused ? atLine(line, error) : fatal(atLine(line, error));
    }
    // After the first memo failure no more notes are taken; run warns once.
    if (identified && !m_memoError) {
        if (const base::Error error = m_memo.note(*rowid, exported, crew::recordFingerprint(saved.stored)))
            m_memoError = error;
    }
    return {};
}

base::Error CrewImport::fatal(const base::Error &error)
{
    // Marks the error so that the reader's callback returns it and the reading stops.
    m_fatal = true;
    return error;
}

void CrewImport::refuse(const base::Error &error)
{
    // The first refusal is kept in full for the returned error; only the first MaxToldRefusals
    // descriptions are kept for the report, the rest only counted.
    if (++m_refused == 1)
        m_firstRefusal = error;
    if (m_refusals.size() < MaxToldRefusals)
        m_refusals << error.description;
}

base::Error CrewImport::finish(const base::Error &error)
{
    // With one refusal, its error alone is returned and nothing is listed. With more than
    // MaxToldRefusals refused, the last line tells how many more were not listed.
    if (m_refused > 1) {
        for (const QString &refusal : std::as_const(m_refusals))
            *m_report << QStringLiteral("recusada: %1").arg(refusal) << '\n';
        if (m_refused > m_refusals.size())
            *m_report << QStringLiteral("... e mais %1 linhas recusadas.").arg(m_refused - m_refusals.size()) << '\n';
    }
    // A reader error or any refusal rolls back everything saved in this batch, rows that passed
    // included.
    if (error || m_refused)
        m_batch.rollback();
    if (error)
        return error;
    if (m_refused == 1)
        return m_firstRefusal;
    if (m_refused > 1)
        return base::Error{m_firstRefusal.number,
            QStringLiteral("%1 linhas do ficheiro '%2' foram recusadas, cada uma dita acima. A primeira: %3")
                .arg(m_refused)
                .arg(m_fileName, m_firstRefusal.description)};
    return {};
}

} // namespace companion
