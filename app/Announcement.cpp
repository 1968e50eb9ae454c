#include "app/Announcement.h"

#include <QAccessible>

namespace app {

Announcement::Announcement(const QString &sentence, QWidget *window) : QWidget(window)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    setAccessibleName(sentence);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    hide();
    QAccessibleAnnouncementEvent event(window, sentence);
    QAccessible::updateAccessibility(&event);
#else
    show();
#endif
}

} // namespace app
