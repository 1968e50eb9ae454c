// Drive1: a drop-down list of the machine's drives.
#pragma once

#include "browser/MountTable.h"

#include <QComboBox>

namespace browser {

class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(QWidget *parent = nullptr);

    void setDrives(const QList<Drive> &drives);
    const QList<Drive> &drives() const { return m_drives; }

    // The current drive's mount point.
    QString drive() const;
    // Shows the drive holding path, without raising driveChanged.
    void showDriveOf(const QString &path);

signals:
    // The user picked a drive other than the current one.
    void driveChanged(const QString &mountPoint);

private:
    void onActivated(int index);
    void selectCurrentInList();

    QList<Drive> m_drives;
    int m_shown = -1;
};

} // namespace browser
