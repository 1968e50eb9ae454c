/*
 * Writes timestamped start-up phases to the zylcrew.startup category, and marks a window's first
 * exposure and the frame after it through an event filter that runs once; both entry points do
 * nothing while the category's debug level is off.
 */
#include "base/StartupTrace.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <time.h>

namespace base::StartupTrace {

namespace {

Q_LOGGING_CATEGORY(startupLog, "zylcrew.startup", QtInfoMsg)

class FirstFrameWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            mark("exposed");
            watched->removeEventFilter(this);
            // A zero-delay timer on the window fires after the events already queued, so "first
            // frame" follows the painting that the expose asked for; returning false still lets
            // the window receive the expose.
            QTimer::singleShot(0, watched, [] { mark("first frame"); });
            deleteLater();
        }
        return false;
    }
};

} // namespace

void mark(const char *phase)
{
    if (!startupLog().isDebugEnabled())
        return;
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return;
    qCDebug(startupLog, "%s %lld", phase, static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

void watchFirstFrame(QObject *window)
{
    if (window && startupLog().isDebugEnabled())
        window->installEventFilter(new FirstFrameWatch(window));
}

} // namespace base::StartupTrace
