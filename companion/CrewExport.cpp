#include "companion/CrewExport.h"

#include "companion/CrewColumns.h"
#include "companion/CsvWriter.h"
#include "companion/FileErrors.h"
#include "companion/ProgressLine.h"
#include "crew/CrewStream.h"
#include "crew/CrewTable.h"
#include "crew/RecordFingerprint.h"
#include "pictures/PictureDecoder.h"

#include <QDir>
#include <QSaveFile>

namespace companion {

namespace {

const char *extensionOf(QByteArrayView photo)
{
    switch (pictures::sniffPictureFormat(photo)) {
    case pictures::PictureFormat::Bmp:
        return ".bmp";
    case pictures::PictureFormat::Ico:
        return ".ico";
    case pictures::PictureFormat::Wmf:
        return ".wmf";
    case pictures::PictureFormat::Unknown:
        break;
    }
    return ".bin";
}

void writeHeader(CsvWriter *csv)
{
    csv->field(QByteArrayView(RowidColumn));
    for (int field = 0; field < crew::CrewStream::FieldCount; ++field)
        csv->field(QByteArrayView(crew::CrewStream::fieldName(crew::CrewStream::Field(field))));
    csv->field(QByteArrayView(FotoColumn));
    csv->field(QByteArrayView(FingerprintColumn));
    csv->endRow();
}

} // namespace

base::Error exportCrew(const QString &gameDirectory, const QString &target, ExportSummary *summary)
{
    *summary = {};
    crew::CrewTable table;
    if (const base::Error error = table.open(gameDirectory))
        return error;

    const QDir targetDir(target);
    const QString photoDirPath = targetDir.filePath(QString::fromLatin1(PhotoFolderName));
    if (!QDir().mkpath(photoDirPath))
        return base::makeError(base::PathNotFound, {QDir::toNativeSeparators(photoDirPath)});
    const QString csvPath = targetDir.filePath(QString::fromLatin1(CsvFileName));
    QSaveFile csvFile(csvPath);
    if (!csvFile.open(QIODevice::WriteOnly))
        return fileError(csvFile, csvPath);

    crew::CrewStream stream(table);
    crew::Bookmark first = 0;
    crew::Bookmark last = 0;
    if (const base::Error error = stream.bounds(&first, &last))
        return error;
    ProgressLine progress(QStringLiteral("A exportar"));

    // A spreadsheet takes the file for UTF-8 only when it starts with a byte order mark.
    QByteArray row("\xEF\xBB\xBF");
    CsvWriter csv(&row);
    writeHeader(&csv);
    // The photo's path in the CSV file and on disk share their tail: "fotos/<rowid>.<ext>".
    QByteArray photoName = QByteArray(PhotoFolderName) + '/';
    const qsizetype photoNameStem = photoName.size();
    QString photoPath = photoDirPath + u'/';
    const qsizetype photoPathStem = photoPath.size();
    for (;;) {
        bool hasRow = false;
        if (const base::Error error = stream.next(&hasRow))
            return error;
        if (!hasRow)
            break;
        const crew::Bookmark bookmark = stream.bookmark();
        // Before the texts, whose conversions would leave the stored types undefined.
        const QByteArray fingerprint = crew::recordFingerprint(stream.storedFields());
        csv.field(bookmark);
        for (int field = 0; field < crew::CrewStream::FieldCount; ++field)
            csv.field(stream.text(crew::CrewStream::Field(field)));
        const QByteArrayView photo = stream.foto();
        if (photo.isEmpty()) {
            csv.field(QByteArrayView());
        } else {
            photoName.resize(photoNameStem);
            photoName.append(QByteArray::number(bookmark)).append(extensionOf(photo));
            csv.field(photoName);
            photoPath.resize(photoPathStem);
            photoPath.append(QLatin1StringView(photoName.sliced(photoNameStem)));
            if (const base::Error error = writeWholeFile(photoPath, photo))
                return error;
            ++summary->photos;
        }
        csv.field(fingerprint);
        csv.endRow();
        if (csvFile.write(row) != row.size())
            return fileError(csvFile, csvPath);
        row.resize(0);
        ++summary->records;
        progress.update(bookmark - first, last - first, summary->records);
    }
    if (csvFile.write(row) != row.size() || !csvFile.commit())
        return fileError(csvFile, csvPath);
    return {};
}

} // namespace companion
