// File1: the files of one directory that match its pattern, by name. Selecting a file with the
// mouse or the keyboard raises fileClicked. Paths and names are native, as in DirectoryScan.h:
// each row keeps the bytes its file is named by, whatever the name shows as. The list follows
// its directory: files added to, removed from or renamed in it appear or leave, the selection
// kept where its file still is; a directory that vanishes or can no longer be read reports
// listingFailed, as setPath does, and is no longer followed, the list staying as it was. Typing a
// name's first letters moves to it (TypeAhead); the entry with the focus is heard with its place
// (EntryPosition).
#pragma once

#include "base/Error.h"
#include "browser/DirectoryScan.h"
#include "browser/FilePattern.h"
#include "browser/TypeAhead.h"

#include <QByteArrayList>
#include <QFileSystemWatcher>
#include <QListWidget>

namespace browser {

class DirectoryScanner;
class ListFiller;

class FileList : public QListWidget
{
    Q_OBJECT

public:
    static constexpr const char *PicturePattern = "*.Bmp;*.Wmf;*.Ico";

    explicit FileList(QWidget *parent = nullptr);

    const QByteArray &path() const { return m_path; }
    const FilePattern &pattern() const { return m_pattern; }

    // Moves to path when it can be listed and lists it again; otherwise reports listingFailed and
    // stays where it is.
    bool setPath(const QByteArray &path);

    // The selected file's name, or empty.
    QByteArray fileName() const;

    // The name of the file a row stands for; empty for a row that is not (yet) listed.
    QByteArray nameAt(int row) const;

    // True while names are still being read, added or brought up to date.
    bool isListing() const;

    // Lists through scanner, which may serve other lists too; to be called before the first
    // listing, which otherwise makes a scanner of the list's own. The scanner must list files by
    // pattern() and outlive the list.
    void setScanner(DirectoryScanner *scanner);

signals:
    void fileClicked(const QByteArray &fileName);
    void listingFailed(const base::Error &error);
    void listed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void follow(const QByteArray &path);
    void onDirectoryChanged(const QString &path);
    void readAgain();
    void bringUpToDate(const DirectoryContents &contents);
    void listingDone();

    QByteArray m_path;
    QByteArrayList m_names;
    FilePattern m_pattern;
    DirectoryScanner *m_scanner = nullptr;
    ListFiller *m_filler;
    QFileSystemWatcher m_watcher;
    bool m_scanning = false;
    bool m_readingAgain = false;
    bool m_changedWhileListing = false;
    TypeAhead m_typeAhead;
};

} // namespace browser
