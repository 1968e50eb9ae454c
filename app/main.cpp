/*
 * The program starts here, with QApplication built between the display guard's creation and its
 * reached() call. The window then starts on the current directory, and it lives in an inner scope
 * so that it is destroyed before prefetch.finish(). The process ends through endProcessNow with
 * the window's exit code rather than by returning from main.
 */
#include "app/ApplicationSetup.h"
#include "app/ContactosISS.h"
#include "app/DisplayGuard.h"
#include "app/StartupPrefetch.h"
#include "base/ProcessEnd.h"
#include "base/StartupTrace.h"

#include <QApplication>
#include <QDir>
#include <QWindow>

int main(int argc, char *argv[])
{
    base::StartupTrace::mark("main");
    app::StartupPrefetch prefetch;
    app::DisplayGuard display(&base::endProcessNow);
    QApplication application(argc, argv);
    display.reached();
    base::StartupTrace::mark("application");
    app::setUpApplication();
    prefetch.applicationReady();
    base::StartupTrace::mark("set up");

    int exitCode = 0;
    {
        app::ContactosISS window;
        QObject::connect(&window, &app::ContactosISS::programEnded, &application, &QCoreApplication::exit);
        base::StartupTrace::mark("window built");
        window.start(QDir::currentPath());
        base::StartupTrace::mark("first record");
        // start can end the program already; showing and the event loop are then skipped, but the
        // exit code is still read.
        if (!window.ended()) {
            window.show();
            window.activateWindow();
            base::StartupTrace::mark("shown");
            base::StartupTrace::watchFirstFrame(window.windowHandle());
            application.exec();
            base::StartupTrace::mark("event loop left");
        }
        exitCode = window.exitCode();
    }
    base::StartupTrace::mark("window closed");
    // The window has closed the crew database and stopped its listing threads.
    prefetch.finish();
    base::StartupTrace::mark("ending");
    base::endProcessNow(exitCode);
}
