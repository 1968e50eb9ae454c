// Dir1: the current directory's ancestors down to it, then its subdirectories. A click selects
// an entry; a double click or Enter opens it, which changes the path. Typing a folder's first
// letters moves to it (TypeAhead); the entry with the focus is heard with its place (EntryPosition). Paths are native, as in
// DirectoryScan.h: a directory is opened by its bytes whatever its name shows as.
#pragma once

#include "base/Error.h"
#include "browser/DirectoryScan.h"
#include "browser/TypeAhead.h"

#include <QIcon>
#include <QListWidget>

namespace browser {

class DirectoryScanner;
class ListFiller;

class DirectoryList : public QListWidget
{
    Q_OBJECT

public:
    explicit DirectoryList(QWidget *parent = nullptr);

    const QByteArray &path() const { return m_path; }

    // Moves to path when it can be listed, raising pathChanged if it differs from the current one;
    // otherwise reports listingFailed and stays where it is.
    bool setPath(const QByteArray &path);

    // The directory an entry stands for; empty for a row that is not (yet) listed.
    QByteArray pathAt(int row) const;

    // True while entries are still being read or added.
    bool isListing() const;

    // Lists through scanner, which may serve other lists too; to be called before the first
    // listing, which otherwise makes a scanner of the list's own. The scanner must outlive the list.
    void setScanner(DirectoryScanner *scanner);

signals:
    void pathChanged(const QByteArray &path);
    void listingFailed(const base::Error &error);
    void listed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void open(int row);
    void showContents(const DirectoryContents &contents);
    // The entry at row as it is heard: the folder's name, and whether it is the open one.
    QString spokenEntry(int row) const;

    QByteArray m_path;
    QByteArrayList m_ancestors;
    QByteArrayList m_subdirectories;
    const QIcon m_openFolder;
    const QIcon m_closedFolder;
    DirectoryScanner *m_scanner = nullptr;
    ListFiller *m_filler;
    bool m_scanning = false;
    TypeAhead m_typeAhead;
};

} // namespace browser
