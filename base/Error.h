// Errors as values: a number and a Portuguese description, from one catalogue.
// Only the window turns an Error into a message box; the core returns them.
#pragma once

#include <QString>
#include <QStringList>

namespace base {

// Numbers follow the classic run-time and database error numbers, so that a
// player who reports "erro 3024" names the same fault in every version.
enum ErrorNumber : int {
    NoError = 0,
    OutOfMemory = 7,
    FileNotFound = 53,
    FileAlreadyExists = 58,
    BadFileName = 64,
    FileAccess = 75,
    DiskFull = 61,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    PathNotFound = 76,
    InvalidFileFormat = 321,
    ClipboardFormat = 460,
    InvalidPicture = 481,
    NoCurrentRecord = 3021,
    DuplicateValue = 3022,
    DatabaseFileNotFound = 3024,
    DatabaseReadOnly = 3027,
    DiskIo = 3043,
    PathTooLong = 3044,
    NotADatabase = 3049,
    DatabaseNeedsWriting = 3050,
    FolderReadOnly = 3051,
    TableNotFound = 3078,
    InvalidBookmark = 3159,
    RecordDeleted = 3167,
    DatabaseLocked = 3218,
    FieldNotFound = 3265,
    ZeroLengthName = 3315,
    DatabaseFailure = 3197,
    DatabaseInUse = 3045,
    ResourceNotFound = 1813,
};

struct [[nodiscard]] Error {
    int number = NoError;
    QString description;

    bool isError() const { return number != NoError; }
    explicit operator bool() const { return isError(); }
};

// The catalogue's description for a number, with %1, %2... filled from args.
QString describe(int number, const QStringList &args = {});

Error makeError(int number, const QStringList &args = {});

} // namespace base
