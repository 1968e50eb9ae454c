/*
 * A push button that clicks on an unmodified Return or Enter and is never a dialog's auto-default
 * button.
 */
#include "app/CommandButton.h"

#include <QKeyEvent>

namespace app {

CommandButton::CommandButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            click();
        // A disabled button still takes the key, so it goes no further up to the window.
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace app
