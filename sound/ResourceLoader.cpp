/*
 * Reads the whole Qt resource at a path built from type and id, so type "snd" with id 10 opens
 * ":/snd/10".
 */
#include "sound/ResourceLoader.h"

#include <QFile>

namespace sound {

app::Error ResourceLoader::load(const QString &type, int id, QByteArray *out) const
{
    QFile resource(QStringLiteral(":/%1/%2").arg(type).arg(id));
    if (!resource.open(QIODevice::ReadOnly))
        return app::makeError(app::ResourceNotFound, {type, QString::number(id)});
    *out = resource.readAll();
    return {};
}

} // namespace sound
