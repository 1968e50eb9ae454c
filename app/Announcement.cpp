/*
 * Makes a zero-size, unfocusable, click-through child widget named by the sentence and shows it at
 * once.
 */
#include "app/Announcement.h"

namespace app {

Announcement::Announcement(const QString &sentence, QWidget *window) : QWidget(window)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    setAccessibleName(sentence);
    show();
}

} // namespace app
