#include "browser/FileList.h"

#include "browser/CurrentEntryFocus.h"
#include "browser/DirectoryScanner.h"
#include "browser/EntryPosition.h"
#include "browser/ListColours.h"
#include "browser/ListFiller.h"

#include <QFile>
#include <QKeyEvent>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>

namespace browser {

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
    , m_pattern(QString::fromLatin1(PicturePattern))
    , m_filler(new ListFiller(this))
{
    setObjectName(QStringLiteral("File1"));
    setListColours(this);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit fileClicked(nameAt(row(item))); });
    connect(m_filler, &ListFiller::finished, this, &FileList::listingDone);
    connect(m_filler, &ListFiller::finished, this, [this] {
        if (hasFocus() && currentItem())
            nameWithPosition(this, currentRow(), currentItem()->text());
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileList::onDirectoryChanged);
}

void FileList::setScanner(DirectoryScanner *scanner)
{
    m_scanner = scanner;
    connect(m_scanner, &DirectoryScanner::scanned, this, [this](const QByteArray &path, const DirectoryContents &contents) {
        if (path != m_path)
            return;
        if (std::exchange(m_readingAgain, false)) {
            bringUpToDate(contents);
            return;
        }
        if (!m_scanning)
            return;
        m_scanning = false;
        m_names = contents.files;
        m_filler->fill(contents.fileTexts);
    });
    connect(m_scanner, &DirectoryScanner::failed, this, [this](const QByteArray &path, const base::Error &error) {
        if (path != m_path || (!m_scanning && !m_readingAgain))
            return;
        m_scanning = false;
        m_changedWhileListing = false;
        if (std::exchange(m_readingAgain, false))
            follow({});
        emit listingFailed(error);
    });
}

bool FileList::setPath(const QByteArray &path)
{
    const QByteArray clean = cleanPath(path);
    if (const base::Error error = checkDirectory(clean)) {
        emit listingFailed(error);
        return false;
    }
    m_path = clean;
    m_filler->cancel();
    clear();
    m_names.clear();
    m_scanning = true;
    m_readingAgain = false;
    m_changedWhileListing = false;
    follow(clean);
    if (!m_scanner)
        setScanner(new DirectoryScanner(m_pattern, this));
    m_scanner->scan(clean);
    return true;
}

// The watcher takes paths as text. Where the system cannot watch a directory (no watches left,
// or a path whose bytes are no text and do not come back from it), the list is read only on setPath.
void FileList::follow(const QByteArray &path)
{
    const QStringList followed = m_watcher.directories();
    const QString watched = QFile::decodeName(path);
    if (followed == QStringList{watched})
        return;
    if (!followed.isEmpty())
        m_watcher.removePaths(followed);
    if (!path.isEmpty() && QFile::encodeName(watched) == path)
        m_watcher.addPath(watched);
}

void FileList::onDirectoryChanged(const QString &path)
{
    if (QFile::encodeName(path) != m_path)
        return;
    if (isListing()) {
        m_changedWhileListing = true;
        return;
    }
    readAgain();
}

void FileList::readAgain()
{
    // Not followed any further once it fails: a message box for the failure must not be
    // followed by another for each change that comes while it is up.
    if (const base::Error error = checkDirectory(m_path)) {
        follow({});
        emit listingFailed(error);
        return;
    }
    m_readingAgain = true;
    m_scanner->scan(m_path);
}

// In place rather than listed afresh, so that the selection, the current row and the scrolling
// stay where their files still are. Both lists are in the scan's order.
void FileList::bringUpToDate(const DirectoryContents &contents)
{
    const QSet<QByteArray> present(contents.files.cbegin(), contents.files.cend());
    const QByteArray selected = fileName();
    for (int row = count() - 1; row >= 0; --row) {
        if (!present.contains(m_names[row])) {
            delete takeItem(row);
            m_names.removeAt(row);
        }
    }
    // Removing the selected row selects its neighbour, which was never loaded.
    if (!selected.isEmpty() && !present.contains(selected))
        clearSelection();
    for (int row = 0; row < contents.files.size(); ++row) {
        if (row >= count() || m_names[row] != contents.files[row]) {
            m_names.insert(row, contents.files[row]);
            insertItem(row, contents.fileTexts[row]);
        }
    }
    listingDone();
}

void FileList::listingDone()
{
    emit listed();
    if (std::exchange(m_changedWhileListing, false))
        readAgain();
}

QByteArray FileList::fileName() const
{
    const QListWidgetItem *item = currentItem();
    return item && item->isSelected() ? nameAt(row(item)) : QByteArray();
}

QByteArray FileList::nameAt(int row) const
{
    return row >= 0 && row < m_names.size() && row < count() ? m_names[row] : QByteArray();
}

bool FileList::isListing() const
{
    return m_scanning || m_readingAgain || m_filler->isFilling();
}

void FileList::keyboardSearch(const QString &search)
{
    m_typeAhead.search(this, search);
}

void FileList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus()) {
        if (const QListWidgetItem *before = item(previous.row()))
            nameWithoutPosition(this, previous.row(), before->text());
        if (const QListWidgetItem *now = item(current.row()))
            nameWithPosition(this, current.row(), now->text());
    }
    // A list view tells assistive technology that its current entry has the focus even when
    // the list has not (a drive change moving the folder list), and a screen reader follows it
    // there: only the list with the focus tells it.
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void FileList::focusInEvent(QFocusEvent *event)
{
    if (const QListWidgetItem *now = currentItem())
        nameWithPosition(this, currentRow(), now->text());
    QListWidget::focusInEvent(event);
    tellCurrentEntryAfterFocus(this);
}

void FileList::focusOutEvent(QFocusEvent *event)
{
    if (const QListWidgetItem *now = currentItem())
        nameWithoutPosition(this, currentRow(), now->text());
    QListWidget::focusOutEvent(event);
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    const bool wasSelected = currentItem() && currentItem()->isSelected();
    QListWidget::keyPressEvent(event);
    QListWidgetItem *item = currentItem();
    if (!item)
        return;
    // Focus alone makes the first file current without selecting it; an arrow key then
    // selects it even though the cursor could not move (a list of one file).
    static constexpr int Movements[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    if (std::find(std::begin(Movements), std::end(Movements), event->key()) != std::end(Movements) && !item->isSelected())
        item->setSelected(true);
    if (currentRow() != before || (item->isSelected() && !wasSelected))
        emit fileClicked(nameAt(currentRow()));
}

} // namespace browser
