// The photo browser's handlers, in their order: a drive change sets the directory list's path;
// a directory change sets the file list's path, then shows it in the text box; a file click
// loads the picture, decoded for the lists' window. It shows no message itself: failures leave
// as signals for the window.
#pragma once

#include "base/Error.h"
#include "browser/MountTable.h"
#include "pictures/PictureFile.h"

#include <QObject>

class QLineEdit;

namespace browser {

class DirectoryList;
class DriveList;
class FileList;

class PhotoBrowser : public QObject
{
    Q_OBJECT

public:
    PhotoBrowser(DriveList *drive1, DirectoryList *dir1, FileList *file1, QLineEdit *text1, QObject *parent = nullptr);

    // Shows directory (a native path, as in DirectoryScan.h) in the three lists without running
    // any handler (the text box keeps its text); changes made after this run them.
    void start(const QByteArray &directory, const QList<Drive> &drives);

signals:
    void pictureLoaded(const pictures::PictureFile &picture);
    // The window answers this with its one message; the picture shown stays as it was.
    void pictureLoadFailed(const QString &fullName, const base::Error &error);
    // A drive or directory could not be read; the lists stay on the last path that could be.
    void browseFailed(const base::Error &error);
    // A directory the user opened, or a drive the user picked, has been listed: its path, the
    // number of pictures in the file list, and the drive as the drive list shows it when a drive
    // change opened it (empty otherwise).
    void folderOpened(const QByteArray &path, int pictures, const QString &drive);

private:
    void onDriveChanged(const QString &mountPoint);
    void onDirectoryChanged();
    void onFileClicked(const QByteArray &fileName);
    void onFilesListed();

    DriveList *m_drive1;
    DirectoryList *m_dir1;
    FileList *m_file1;
    QLineEdit *m_text1;
    bool m_started = false;
    // Whether the file list's next listing is of a directory just opened, and the drive picked for it.
    bool m_opening = false;
    QString m_pickedDrive;
    QString m_openingDrive;
};

} // namespace browser
