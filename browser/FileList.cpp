#include "browser/FileList.h"

#include "browser/DirectoryScanner.h"
#include "browser/ListColours.h"
#include "browser/ListFiller.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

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
    connect(m_filler, &ListFiller::finished, this, &FileList::listed);
}

void FileList::setScanner(DirectoryScanner *scanner)
{
    m_scanner = scanner;
    connect(m_scanner, &DirectoryScanner::scanned, this, [this](const QByteArray &path, const DirectoryContents &contents) {
        if (!m_scanning || path != m_path)
            return;
        m_scanning = false;
        m_names = contents.files;
        m_filler->fill(contents.fileTexts);
    });
    connect(m_scanner, &DirectoryScanner::failed, this, [this](const QByteArray &path, const base::Error &error) {
        if (!m_scanning || path != m_path)
            return;
        m_scanning = false;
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
    if (!m_scanner)
        setScanner(new DirectoryScanner(m_pattern, this));
    m_scanner->scan(clean);
    return true;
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
    return m_scanning || m_filler->isFilling();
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
