#include "app/ApplicationSetup.h"
#include "app/ContactosISS.h"
#include "app/StartupPrefetch.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    app::StartupPrefetch prefetch;
    QApplication application(argc, argv);
    app::setUpApplication();
    prefetch.applicationReady();

    app::ContactosISS window;
    QObject::connect(&window, &app::ContactosISS::programEnded, &application, &QCoreApplication::exit);
    window.start(QDir::currentPath());
    if (!window.ended()) {
        window.show();
        window.activateWindow();
        application.exec();
    }
    prefetch.finish();
    return window.exitCode();
}
