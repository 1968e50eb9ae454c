#include "companion/CrewExport.h"

#include "base/FolderPath.h"
#include "base/OutputFile.h"
#include "base/SystemError.h"
#include "companion/CrewColumns.h"
#include "companion/CsvWriter.h"
#include "companion/ProgressLine.h"
#include "crew/CrewStream.h"
#include "crew/CrewTable.h"
#include "crew/RecordFingerprint.h"
#include "pictures/PictureDecoder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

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
    for (const crew::Field field : crew::TextFields)
        csv->field(QByteArrayView(crew::fieldName(field)));
    csv->field(QByteArrayView(FotoColumn));
    csv->field(QByteArrayView(FingerprintColumn));
    csv->endRow();
}

// Rows are written out in blocks of this size.
constexpr qsizetype WriteBlockBytes = 64 * 1024;

// Makes each missing folder of path in turn; a folder that cannot be made is told with the
// system's own reason (a read-only disk, no permission), not as a path not found.
base::Error makeFolders(const QByteArray &path, const QString &shown)
{
    for (qsizetype end = path.indexOf('/', 1); ; end = path.indexOf('/', end + 1)) {
        const QByteArray prefix = end < 0 ? path : path.first(end);
        if (!prefix.isEmpty() && ::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            return base::systemError(errno, shown, base::PathRole::Folder);
        if (end < 0)
            return {};
    }
}

// The export folder, made if need be: the player's path, links on the way followed.
base::Error openTarget(const QString &target, base::FileDescriptor *folder)
{
    const QByteArray path = QFile::encodeName(target);
    base::Error error = base::openFolder(path, folder);
    if (error.number == base::PathNotFound) {
        if (const base::Error made = makeFolders(path, QDir::toNativeSeparators(target)); made.number != base::PathNotFound)
            error = made ? made : base::openFolder(path, folder);
    }
    struct stat status {};
    if (error && ::stat(path.constData(), &status) == 0 && !S_ISDIR(status.st_mode))
        return base::wrongKindOfFile(QDir::toNativeSeparators(target), status.st_mode);
    return error;
}

// The photos' folder in the export folder, made if need be; a link or anything else of that
// name is refused, so that no photo is written elsewhere.
base::Error openPhotoFolder(int target, const QString &shown, base::FileDescriptor *folder)
{
    if (::mkdirat(target, PhotoFolderName, 0777) != 0 && errno != EEXIST)
        return base::systemError(errno, shown, base::PathRole::Folder);
    folder->reset(::openat(target, PhotoFolderName, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder->get() >= 0)
        return {};
    const int number = errno;
    struct stat status {};
    if (::fstatat(target, PhotoFolderName, &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode))
        return base::wrongKindOfFile(shown, status.st_mode);
    return base::systemError(number, shown, base::PathRole::Folder);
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
    base::FileDescriptor targetFolder;
    if (const base::Error error = openTarget(target, &targetFolder))
        return error;
    base::FileDescriptor photoFolder;
    if (const base::Error error = openPhotoFolder(targetFolder.get(), QDir::toNativeSeparators(photoDirPath), &photoFolder))
        return error;
    base::OutputFile csvFile;
    if (const base::Error error = csvFile.create(targetFolder.get(), CsvFileName,
            QDir::toNativeSeparators(targetDir.filePath(QString::fromLatin1(CsvFileName)))))
        return error;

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
        for (const crew::Field field : crew::TextFields)
            csv.field(stream.text(field));
        const QByteArrayView photo = stream.foto();
        if (photo.isEmpty()) {
            csv.field(QByteArrayView());
        } else {
            photoName.resize(photoNameStem);
            photoName.append(QByteArray::number(bookmark)).append(extensionOf(photo));
            csv.field(photoName);
            base::OutputFile photoFile;
            base::Error error = photoFile.create(photoFolder.get(), photoName.sliced(photoNameStem),
                QDir::toNativeSeparators(targetDir.filePath(QString::fromLatin1(photoName))));
            if (!error)
                error = photoFile.write(photo);
            if (!error)
                error = photoFile.commit(base::OutputFile::Sync::Cached);
            if (error)
                return error;
            ++summary->photos;
        }
        csv.field(fingerprint);
        csv.endRow();
        if (row.size() >= WriteBlockBytes) {
            if (const base::Error error = csvFile.write(row))
                return error;
            row.resize(0);
        }
        ++summary->records;
        progress.update(bookmark - first, last - first, summary->records);
    }
    if (const base::Error error = csvFile.write(row))
        return error;
    return csvFile.commit();
}

} // namespace companion
