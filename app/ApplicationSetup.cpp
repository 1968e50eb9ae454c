#include "app/ApplicationSetup.h"

#include "resources/Version.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace app {

void setUpApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(resources::ProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(resources::Version));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

} // namespace app
