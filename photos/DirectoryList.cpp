/*
 * Shows a folder's ancestors, each indented by depth, followed by its subfolders, which arrive
 * asynchronously. setPath adds the ancestor rows at once and starts the scanner. The scanner's
 * scanned signal hands the names to showContents, which passes them to ListFiller to add rows; the
 * filler's finished signal becomes listed. Rows map back to paths through m_ancestors and
 * m_subdirectories, so pathAt works from the row index alone.
 */
#include "photos/DirectoryList.h"

#include "photos/DirectoryScanner.h"
#include "photos/ListColours.h"
#include "photos/ListFiller.h"

#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>

namespace photos {

namespace {

constexpr int IndentPerLevel = 2;

// With IndentPerLevel 2, level 3 puts six spaces before the name.
QString indented(const QString &text, qsizetype level)
{
    return QString(level * IndentPerLevel, u' ') + text;
}

// The style's own folder pictures, read as the PNG files they are: through QStyle::standardIcon
// Qt asks every image plugin installed whether it reads them, which loads them all, tens of
// milliseconds at start-up.
QIcon folderIcon(const char *name)
{
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-16.png")
                            .arg(QLatin1StringView(name)),
                        "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace

DirectoryList::DirectoryList(QWidget *parent)
    : QListWidget(parent)
    , m_scanner(new DirectoryScanner(this))
    , m_filler(new ListFiller(this))
{
    setObjectName(QStringLiteral("Dir1"));
    setListColours(this);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { open(row(item)); });
    connect(m_scanner, &DirectoryScanner::scanned, this,
            [this](const QString &, const DirectoryContents &contents) { showContents(contents); });
    connect(m_scanner, &DirectoryScanner::failed, this, [this](const QString &, const app::Error &error) {
        m_scanning = false;
        emit listingFailed(error);
    });
    connect(m_filler, &ListFiller::finished, this, &DirectoryList::listed);
}

bool DirectoryList::setPath(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (const app::Error error = checkDirectory(clean)) {
        emit listingFailed(error);
        return false;
    }
    // A path equal to the current one after cleaning, such as "/a/b/" for "/a/b", keeps the rows
    // and starts no new scan.
    if (clean == m_path)
        return true;
    m_path = clean;
    m_ancestors = ancestorsOf(clean);
    m_subdirectories.clear();
    // Rows still pending from the previous folder are cancelled before clearing, so none of its
    // subfolders are appended to the new list.
    m_filler->cancel();
    clear();
    const QIcon open = folderIcon("diropen");
    for (qsizetype level = 0; level < m_ancestors.size(); ++level) {
        // The first ancestor is shown as its full path, the rest by their last name only.
        const QString name = level == 0 ? m_ancestors[0] : QDir(m_ancestors[level]).dirName();
        new QListWidgetItem(open, indented(name, level), this);
    }
    // The current row is the folder itself, the last ancestor.
    setCurrentRow(int(m_ancestors.size() - 1));
    // isListing reports true from here until the scan fails or the filler finishes.
    m_scanning = true;
    m_scanner->scan(clean, FilePattern(QString()));
    emit pathChanged(m_path);
    return true;
}

QString DirectoryList::pathAt(int row) const
{
    if (row < 0)
        return {};
    if (row < m_ancestors.size())
        return m_ancestors[row];
    const qsizetype index = row - m_ancestors.size();
    // Rows past the ancestors index the subfolder names; checking count() too means a subfolder
    // whose row the filler has not yet added yields an empty path.
    return index < m_subdirectories.size() && row < count() ? childPath(m_path, m_subdirectories[index]) : QString();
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

void DirectoryList::open(int row)
{
    const QString target = pathAt(row);
    // An empty path, from a negative row or one past the list, does nothing.
    if (!target.isEmpty())
        setPath(target);
}

void DirectoryList::showContents(const DirectoryContents &contents)
{
    m_scanning = false;
    m_subdirectories = contents.subdirectories;
    QStringList texts;
    texts.reserve(contents.subdirectories.size());
    for (const QString &name : contents.subdirectories)
        texts.append(indented(name, m_ancestors.size()));
    m_filler->fill(texts, folderIcon("dirclosed"));
}

} // namespace photos
