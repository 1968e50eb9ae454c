/*
 * A combo box over a list of drives. setDrives rebuilds the entries from mount points and labels,
 * showDriveOf makes current the drive holding a path, and onActivated turns a user's pick into
 * driveChanged. m_shown is the index taken as current, -1 for none. Changes made by code run under
 * a signal blocker, so only a user's activation emits.
 */
#include "browser/DriveList.h"

#include "browser/ListColours.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace browser {

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("Drive1"));
    setListColours(this);
    connect(this, &QComboBox::activated, this, &DriveList::onActivated);
    // Blocked while setDrives and showDriveOf run, which is why showDriveOf calls
    // selectCurrentInList itself.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::selectCurrentInList);
}

// Assistive technology reads a closed combo box's value from the entry selected in its list,
// which Qt selects only as the list drops down.
void DriveList::selectCurrentInList()
{
    if (QItemSelectionModel *selection = view()->selectionModel())
        selection->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()),
            QItemSelectionModel::ClearAndSelect);
}

void DriveList::setDrives(const QList<Drive> &drives)
{
    // Taken before the list is replaced, so a drive still present after the change is shown again,
    // for example "/home".
    const QString shown = drive();
    m_drives = drives;
    QSignalBlocker blocker(this);
    clear();
    for (const Drive &drive : drives)
        addItem(drive.label.isEmpty() ? drive.mountPoint : QStringLiteral("%1 [%2]").arg(drive.mountPoint, drive.label));
    m_shown = -1;
    if (!shown.isEmpty())
        showDriveOf(shown);
}

QString DriveList::drive() const
{
    return m_shown >= 0 && m_shown < m_drives.size() ? m_drives[m_shown].mountPoint : QString();
}

void DriveList::showDriveOf(const QString &path)
{
    const Drive holder = MountTable::driveOf(path, m_drives);
    // driveOf gives an empty Drive when no drive holds path; indexOf then gives -1 and no entry is
    // current.
    m_shown = int(m_drives.indexOf(holder));
    QSignalBlocker blocker(this);
    setCurrentIndex(m_shown);
    selectCurrentInList();
}

void DriveList::onActivated(int index)
{
    // Picking the drive already shown, or an index outside the list, emits nothing.
    if (index == m_shown || index < 0 || index >= m_drives.size())
        return;
    m_shown = index;
    emit driveChanged(m_drives[index].mountPoint);
}

} // namespace browser
