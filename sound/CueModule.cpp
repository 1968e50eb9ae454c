/*
 * Builds a list of places to try: a zylcue module beside the program, one in the program-relative
 * module folder, then any added by addPlace. It takes the factory from the first module that loads
 * and exports the entry point. createOutput looks for the module once per process and keeps the
 * factory in a static.
 */
#include "sound/CueModule.h"

#include "sound/CueOutput.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace sound {

namespace {

QStringList &extraPlaces()
{
    static QStringList places;
    return places;
}

CreateCueOutput loadFactory()
{
    QStringList places;
    // Without an application object the program's folder is unknown, so only the added places are
    // tried.
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        places << programDir + QStringLiteral("/zylcue")
               << programDir + QStringLiteral("/" ZYL_CUE_MODULE_FROM_PROGRAM "/zylcue");
    }
    places << extraPlaces();
    for (const QString &place : std::as_const(places)) {
        QLibrary module(place);
        if (module.load()) {
            if (auto create = reinterpret_cast<CreateCueOutput>(module.resolve(CreateCueOutputSymbol)))
                return create;
        }
    }
    return nullptr;
}

} // namespace

std::unique_ptr<CueOutput> CueModule::createOutput()
{
    // Set on the first call only. A module that was not found is never looked for again, and
    // addPlace after this has no effect.
    static const CreateCueOutput create = loadFactory();
    return std::unique_ptr<CueOutput>(create ? create() : nullptr);
}

void CueModule::addPlace(const QString &modulePath)
{
    extraPlaces() << modulePath;
}

} // namespace sound
