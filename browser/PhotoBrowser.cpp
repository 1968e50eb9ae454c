#include "browser/PhotoBrowser.h"

#include "browser/DirectoryList.h"
#include "browser/DirectoryScanner.h"
#include "browser/DriveList.h"
#include "browser/FileList.h"

#include <QFile>
#include <QLineEdit>

#include <utility>

namespace browser {

PhotoBrowser::PhotoBrowser(DriveList *drive1, DirectoryList *dir1, FileList *file1, QLineEdit *text1, QObject *parent)
    : QObject(parent)
    , m_drive1(drive1)
    , m_dir1(dir1)
    , m_file1(file1)
    , m_text1(text1)
{
    // A directory change lists the same directory in both lists: one reading fills them.
    auto *scanner = new DirectoryScanner(m_file1->pattern(), this);
    m_dir1->setScanner(scanner);
    m_file1->setScanner(scanner);
    connect(m_dir1, &DirectoryList::listingFailed, this, &PhotoBrowser::browseFailed);
    connect(m_file1, &FileList::listingFailed, this, &PhotoBrowser::browseFailed);
    // A listing that failed opened nothing; a later one only brings the list up to date.
    connect(m_file1, &FileList::listingFailed, this, [this] { m_opening = false; });
}

void PhotoBrowser::start(const QByteArray &directory, const QList<Drive> &drives)
{
    m_drive1->setDrives(drives);
    m_dir1->setPath(directory);
    m_file1->setPath(m_dir1->path());
    m_drive1->showDriveOf(QFile::decodeName(m_dir1->path()));
    if (m_started)
        return;
    m_started = true;
    connect(m_drive1, &DriveList::driveChanged, this, &PhotoBrowser::onDriveChanged);
    connect(m_dir1, &DirectoryList::pathChanged, this, &PhotoBrowser::onDirectoryChanged);
    connect(m_file1, &FileList::fileClicked, this, &PhotoBrowser::onFileClicked);
    connect(m_file1, &FileList::listed, this, &PhotoBrowser::onFilesListed);
}

void PhotoBrowser::onDriveChanged(const QString &mountPoint)
{
    // A drive that cannot be read leaves the drive list on the one the directory list is on.
    m_pickedDrive = m_drive1->currentText();
    if (!m_dir1->setPath(QFile::encodeName(mountPoint)))
        m_drive1->showDriveOf(QFile::decodeName(m_dir1->path()));
    m_pickedDrive.clear();
}

void PhotoBrowser::onDirectoryChanged()
{
    m_opening = m_file1->setPath(m_dir1->path());
    m_openingDrive = m_pickedDrive;
    m_text1->setText(QFile::decodeName(m_file1->path()));
}

void PhotoBrowser::onFilesListed()
{
    if (!std::exchange(m_opening, false))
        return;
    emit folderOpened(m_file1->path(), m_file1->count(), std::exchange(m_openingDrive, QString()));
}

void PhotoBrowser::onFileClicked(const QByteArray &fileName)
{
    // Joined as they are: in a root directory the separator comes out doubled.
    const QByteArray fullName = m_file1->path() + '/' + fileName;
    pictures::PictureFile picture;
    if (const base::Error error = pictures::loadPictureFile(fullName, &picture, m_file1->devicePixelRatioF())) {
        emit pictureLoadFailed(QFile::decodeName(fullName), error);
        return;
    }
    emit pictureLoaded(picture);
}

} // namespace browser
