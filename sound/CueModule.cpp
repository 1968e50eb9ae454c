#include "sound/CueModule.h"

#include "sound/CueOutput.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace sound {

namespace {

CreateCueOutput loadFactory()
{
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + QStringLiteral("/zylcue");
    places << QStringLiteral(ZYL_CUE_MODULE_BUILT);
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
    static const CreateCueOutput create = loadFactory();
    return std::unique_ptr<CueOutput>(create ? create() : nullptr);
}

} // namespace sound
