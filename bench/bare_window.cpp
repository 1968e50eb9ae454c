// The start-up baseline: one empty window of the program's size that ends on Enter, with
// the program's start-up phases that it shares.
#include "app/WindowDesign.h"
#include "base/StartupTrace.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWindow>
#include <QWidget>

int main(int argc, char *argv[])
{
    base::StartupTrace::mark("main");
    QApplication application(argc, argv);
    base::StartupTrace::mark("application");
    QWidget window;
    window.setGeometry(app::WindowDesign::OuterLeft, app::WindowDesign::OuterTop, app::WindowDesign::OuterWidth,
                       app::WindowDesign::OuterHeight);
    const QShortcut enter(QKeySequence(Qt::Key_Return), &window, &QApplication::quit);
    base::StartupTrace::mark("window built");
    window.show();
    window.activateWindow();
    base::StartupTrace::mark("shown");
    base::StartupTrace::watchFirstFrame(window.windowHandle());
    return application.exec();
}
