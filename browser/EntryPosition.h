// A list's current entry as a screen reader hears it while the list has the focus: its text
// and its place in the list ("retrato.bmp, 3 de 12"), so that arrowing through the list says
// where the player is. Other entries, and the current one once the focus has left, are named
// without it.
#pragma once

#include <QString>

class QListWidget;

namespace browser {

QString withPosition(const QString &entry, int row, int count);

// Names the entry at row, said as entry, with its place or without.
void nameWithPosition(QListWidget *list, int row, const QString &entry);
void nameWithoutPosition(QListWidget *list, int row, const QString &entry);

} // namespace browser
