#include "browser/DirectoryList.h"

#include "browser/CurrentEntryFocus.h"
#include "browser/DirectoryScanner.h"
#include "browser/EntryPosition.h"
#include "browser/ListColours.h"
#include "browser/ListFiller.h"

#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace browser {

namespace {

constexpr int IndentPerLevel = 2;

QString indented(const QString &text, qsizetype level)
{
    return QString(level * IndentPerLevel, u' ') + text;
}

enum class Folder { Closed, Open };

// Painted rather than read from an image file: reading one, even with its format named,
// makes Qt look through every image plugin installed, milliseconds at start-up.
QIcon folderIcon(Folder folder)
{
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x8c, 0x6a, 0x12));
    painter.setBrush(QColor(0xf2, 0xcf, 0x5b));
    // The back, with its tab at the top left.
    painter.drawPolygon(QPolygon({QPoint(1, 13), QPoint(1, 3), QPoint(5, 3), QPoint(6, 4), QPoint(13, 4), QPoint(13, 13)}));
    if (folder == Folder::Open) {
        painter.setBrush(QColor(0xfb, 0xe6, 0x96));
        painter.drawPolygon(QPolygon({QPoint(1, 13), QPoint(4, 7), QPoint(15, 7), QPoint(13, 13)}));
    } else {
        painter.setPen(QColor(0xfb, 0xe6, 0x96));
        painter.drawLine(2, 6, 12, 6);
    }
    painter.end();
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

DirectoryList::DirectoryList(QWidget *parent)
    : QListWidget(parent)
    , m_openFolder(folderIcon(Folder::Open))
    , m_closedFolder(folderIcon(Folder::Closed))
    , m_filler(new ListFiller(this))
{
    setObjectName(QStringLiteral("Dir1"));
    setListColours(this);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { open(row(item)); });
    connect(m_filler, &ListFiller::finished, this, &DirectoryList::listed);
    // The entry with the focus, named before its folder's subfolders came, is counted again.
    connect(m_filler, &ListFiller::finished, this, [this] {
        if (hasFocus())
            nameWithPosition(this, currentRow(), spokenEntry(currentRow()));
    });
}

void DirectoryList::setScanner(DirectoryScanner *scanner)
{
    m_scanner = scanner;
    connect(m_scanner, &DirectoryScanner::scanned, this, [this](const QByteArray &path, const DirectoryContents &contents) {
        if (m_scanning && path == m_path)
            showContents(contents);
    });
    connect(m_scanner, &DirectoryScanner::failed, this, [this](const QByteArray &path, const base::Error &error) {
        if (!m_scanning || path != m_path)
            return;
        m_scanning = false;
        emit listingFailed(error);
    });
}

bool DirectoryList::setPath(const QByteArray &path)
{
    const QByteArray clean = cleanPath(path);
    if (const base::Error error = checkDirectory(clean)) {
        emit listingFailed(error);
        return false;
    }
    if (clean == m_path)
        return true;
    m_path = clean;
    m_ancestors = ancestorsOf(clean);
    m_subdirectories.clear();
    m_filler->cancel();
    clear();
    for (qsizetype level = 0; level < m_ancestors.size(); ++level)
        new QListWidgetItem(m_openFolder, indented(QFile::decodeName(lastPart(m_ancestors[level])), level), this);
    // The open folder's icon tells it to the eye; its name tells it to assistive technology.
    if (QListWidgetItem *open = item(int(m_ancestors.size() - 1)))
        open->setData(Qt::AccessibleTextRole, QStringLiteral("%1, pasta aberta").arg(open->text().trimmed()));
    setCurrentRow(int(m_ancestors.size() - 1));
    m_scanning = true;
    if (!m_scanner)
        setScanner(new DirectoryScanner(FilePattern(QString()), this));
    m_scanner->scan(clean);
    emit pathChanged(m_path);
    return true;
}

QByteArray DirectoryList::pathAt(int row) const
{
    if (row < 0)
        return {};
    if (row < m_ancestors.size())
        return m_ancestors[row];
    const qsizetype index = row - m_ancestors.size();
    return index < m_subdirectories.size() && row < count() ? childPath(m_path, m_subdirectories[index]) : QByteArray();
}

bool DirectoryList::isListing() const
{
    return m_scanning || m_filler->isFilling();
}

void DirectoryList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryList::keyboardSearch(const QString &search)
{
    // The entries are indented by their depth: the search looks past the indent.
    m_typeAhead.search(this, search);
}

QString DirectoryList::spokenEntry(int row) const
{
    const QListWidgetItem *entry = item(row);
    if (!entry)
        return {};
    if (row == m_ancestors.size() - 1)
        return QStringLiteral("%1, pasta aberta").arg(entry->text().trimmed());
    return entry->text().trimmed();
}

void DirectoryList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus()) {
        nameWithoutPosition(this, previous.row(), spokenEntry(previous.row()));
        nameWithPosition(this, current.row(), spokenEntry(current.row()));
    }
    // A list view tells assistive technology that its current entry has the focus even when
    // the list has not (a drive change moving the folder list), and a screen reader follows it
    // there: only the list with the focus tells it.
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void DirectoryList::focusInEvent(QFocusEvent *event)
{
    nameWithPosition(this, currentRow(), spokenEntry(currentRow()));
    QListWidget::focusInEvent(event);
    tellCurrentEntryAfterFocus(this);
}

void DirectoryList::focusOutEvent(QFocusEvent *event)
{
    nameWithoutPosition(this, currentRow(), spokenEntry(currentRow()));
    QListWidget::focusOutEvent(event);
}

void DirectoryList::open(int row)
{
    const QByteArray target = pathAt(row);
    if (!target.isEmpty())
        setPath(target);
}

void DirectoryList::showContents(const DirectoryContents &contents)
{
    m_scanning = false;
    m_subdirectories = contents.subdirectories;
    QStringList texts;
    texts.reserve(contents.subdirectories.size());
    for (const QString &text : contents.subdirectoryTexts)
        texts.append(indented(text, m_ancestors.size()));
    m_filler->fill(texts, m_closedFolder);
}

} // namespace browser
