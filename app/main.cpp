#include "app/ApplicationSetup.h"
#include "app/ContactosISS.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    app::setUpApplication();

    app::ContactosISS window;
    QObject::connect(&window, &app::ContactosISS::programEnded, &application, &QCoreApplication::exit);
    window.start(QDir::currentPath());
    if (window.ended())
        return window.exitCode();
    window.show();
    window.activateWindow();
    application.exec();
    return window.exitCode();
}
