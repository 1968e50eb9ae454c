/*
 * Sets the wait cursor as the application's override cursor when constructed and restores the one
 * before it when destroyed.
 */
#include "app/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace app {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace app
