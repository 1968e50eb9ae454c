#include "app/ApplicationSetup.h"
#include "app/ContactosISS.h"
#include "app/DisplayGuard.h"
#include "base/ProcessEnd.h"
#include "app/StartupPrefetch.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    app::StartupPrefetch prefetch;
    app::DisplayGuard display(&base::endProcessNow);
    QApplication application(argc, argv);
    display.reached();
    app::setUpApplication();
    prefetch.applicationReady();

    int exitCode = 0;
    {
        app::ContactosISS window;
        QObject::connect(&window, &app::ContactosISS::programEnded, &application, &QCoreApplication::exit);
        window.start(QDir::currentPath());
        if (!window.ended()) {
            window.show();
            window.activateWindow();
            application.exec();
        }
        exitCode = window.exitCode();
    }
    // The window has closed the crew database and stopped its listing threads.
    prefetch.finish();
    base::endProcessNow(exitCode);
}
