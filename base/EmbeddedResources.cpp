/*
 * Reads a whole resource from Qt's resource system into a byte array and reports a missing one by
 * its type and id.
 */
#include "base/EmbeddedResources.h"

#include <QFile>

namespace base {

base::Error EmbeddedResources::load(const QString &type, int id, QByteArray *out) const
{
    QFile resource(QStringLiteral(":/%1/%2").arg(type).arg(id));
    if (!resource.open(QIODevice::ReadOnly))
        return base::makeError(base::ResourceNotFound, {type, QString::number(id)});
    *out = resource.readAll();
    return {};
}

} // namespace base
