#include "browser/EntryPosition.h"

#include <QAccessible>
#include <QListWidget>

namespace browser {

namespace {

// Told as well, so that a screen reader which has read the entry's name before reads it afresh.
void setSpokenName(QListWidget *list, QListWidgetItem *item, int row, const QVariant &name)
{
    if (item->data(Qt::AccessibleTextRole) == name)
        return;
    item->setData(Qt::AccessibleTextRole, name);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(list, QAccessible::NameChanged);
    changed.setChild(row);
    QAccessible::updateAccessibility(&changed);
}

} // namespace

QString withPosition(const QString &entry, int row, int count)
{
    return QStringLiteral("%1, %2 de %3").arg(entry).arg(row + 1).arg(count);
}

void nameWithPosition(QListWidget *list, int row, const QString &entry)
{
    if (QListWidgetItem *item = list->item(row))
        setSpokenName(list, item, row, withPosition(entry, row, list->count()));
}

void nameWithoutPosition(QListWidget *list, int row, const QString &entry)
{
    QListWidgetItem *item = list->item(row);
    if (!item)
        return;
    // Named by its own text, as Qt names an entry with no name of its own.
    setSpokenName(list, item, row, entry == item->text() ? QVariant() : QVariant(entry));
}

} // namespace browser
