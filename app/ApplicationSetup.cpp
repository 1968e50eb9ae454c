#include "app/ApplicationSetup.h"

#include "app/AccessibleControls.h"
#include "resources/Version.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace app {

namespace {

// Qt's own texts (the text boxes' menu, the buttons of message boxes, the names of keys) in
// European Portuguese whatever the desktop's language, since all of the program's own are.
// Debian ships Qt's European Portuguese only as the older whole catalogue "qt_pt_PT", which
// lacks Qt 6's newer texts; for those the Brazilian catalogue, nearer than English, comes
// next. The translator installed last is asked first.
void installQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase_pt_BR", "qt_pt_PT", "qtbase_pt_PT"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalogue), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

void setUpApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(resources::ProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(resources::Version));
    // The window and the menu entry (zylcrew.desktop) are one application to the desktop.
    QApplication::setDesktopFileName(QStringLiteral("zylcrew"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont dialogFont(QStringLiteral("Liberation Sans"), 8);
    // The design's labels were sized for a slightly narrower face: at 96% width the
    // longest caption, "Nome do Tripulante:", fits its label instead of losing its colon.
    dialogFont.setStretch(96);
    QApplication::setFont(dialogFont);
    installQtTranslations();
    installAccessibleControls();
}

} // namespace app
