// "repor": the backup copy of the crew database put back in its place.
#pragma once

#include "base/Error.h"

#include <QString>

namespace companion {

// Puts "stshv11.avm.bak" of the game folder back as "stshv11.avm", once the copy passes the
// same check as the backup copy the editor keeps (DatabaseBackup::check). The current file is
// kept beside it under a name no file has yet ("stshv11.avm.N.bak", given in *keptName; empty
// when there was none): a sound crew file as a checked copy, anything else moved there whole.
// The copy is written into "stshv11.avm" with SQLite's backup interface, in one transaction.
// Refuses, changing nothing, while another program holds a lock on either file. The backup
// copy stays as it is.
base::Error restoreCrew(const QString &gameDirectory, QString *keptName);

} // namespace companion
