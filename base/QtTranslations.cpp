#include "base/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace base {

// Debian ships Qt's European Portuguese only as the older whole catalogue "qt_pt_PT", which
// lacks Qt 6's newer texts; for those the Brazilian catalogue, nearer than English, comes
// next. The translator installed last is asked first.
void installQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase_pt_BR", "qt_pt_PT"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalogue), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace base
