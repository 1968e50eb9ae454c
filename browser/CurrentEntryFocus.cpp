/*
 * Tells assistive technology the list's current row has the focus, from a queued call.
 */
#include "browser/CurrentEntryFocus.h"

#include <QAccessible>
#include <QListWidget>

namespace browser {

void tellCurrentEntryAfterFocus(QListWidget *list)
{
    QMetaObject::invokeMethod(list, [list] {
        // Checked when the call runs, as focus may have moved meanwhile.
        if (!QAccessible::isActive() || !list->hasFocus() || list->currentRow() < 0)
            return;
        QAccessibleEvent focus(list, QAccessible::Focus);
        focus.setChild(list->currentRow());
        QAccessible::updateAccessibility(&focus);
    }, Qt::QueuedConnection);
}

} // namespace browser
