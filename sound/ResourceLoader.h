// Loads the program's own resources by type name and numeric id, from ":/<type>/<id>".
#pragma once

#include "app/Error.h"

#include <QByteArray>
#include <QString>

namespace sound {

class ResourceLoader
{
public:
    // Fills *out with the resource's raw bytes; a missing resource is ResourceNotFound
    // and leaves *out untouched.
    app::Error load(const QString &type, int id, QByteArray *out) const;
};

} // namespace sound
