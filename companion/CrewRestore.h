// "repor": the backup copy of the crew database put back in its place.
#pragma once

#include "base/Error.h"

#include <QString>

namespace companion {

// Checks that gameDirectory/"stshv11.avm.bak" is a sound database with the crew table, keeps
// the current "stshv11.avm" beside it under a name no file has yet ("stshv11.avm.N.bak",
// given in *keptPath; empty when there was none), then copies the backup into
// "stshv11.avm" with SQLite's backup interface, in one transaction. Refuses, changing nothing,
// while another program holds a lock on either file. The backup copy stays as it is.
base::Error restoreCrew(const QString &gameDirectory, QString *keptPath);

} // namespace companion
