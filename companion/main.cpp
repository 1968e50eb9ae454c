#include "base/ProcessEnd.h"
#include "companion/CommandLine.h"
#include "pictures/QtImageReading.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <new>

int main(int argc, char *argv[])
{
    // Pictures are decoded and drawn, metafile text included, but nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own remarks (a missing runtime directory, a font fallback) are not the program's:
    // standard error carries its result alone, one line for a failure.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    });
    // Memory that runs out anywhere is an error told, never an abort.
    try {
        QGuiApplication application(argc, argv);
        pictures::setImageReadingLimit();
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeFirst();
        base::endProcessNow(companion::runCommandLine(arguments, QDir::currentPath()));
    } catch (const std::bad_alloc &) {
        base::endProcessNow(companion::outOfMemory());
    }
}
