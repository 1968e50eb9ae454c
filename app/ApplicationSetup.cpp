#include "app/ApplicationSetup.h"

#include "app/accessible/AccessibleControls.h"
#include "base/QtTranslations.h"
#include "pictures/QtImageReading.h"
#include "resources/Version.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace app {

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
    base::installQtTranslations();
    installAccessibleControls();
    pictures::setImageReadingLimit();
}

} // namespace app
