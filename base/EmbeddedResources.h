// Loads the program's own resources by type name and numeric id, from ":/<type>/<id>".
#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QString>

namespace base {

class EmbeddedResources
{
public:
    // Fills *out with the resource's raw bytes; a missing resource is ResourceNotFound
    // and leaves *out untouched.
    base::Error load(const QString &type, int id, QByteArray *out) const;
};

} // namespace base
