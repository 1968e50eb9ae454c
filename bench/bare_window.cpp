// The start-up baseline: one empty window of the program's size that ends on Enter.
#include "app/WindowDesign.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(app::WindowDesign::OuterLeft, app::WindowDesign::OuterTop, app::WindowDesign::OuterWidth,
                       app::WindowDesign::OuterHeight);
    const QShortcut enter(QKeySequence(Qt::Key_Return), &window, &QApplication::quit);
    window.show();
    window.activateWindow();
    return application.exec();
}
