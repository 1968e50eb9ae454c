// "exportar": the whole crew as a CSV file and one file per photo.
#pragma once

#include "base/Error.h"

#include <QString>

namespace companion {

struct ExportSummary {
    qint64 records = 0;
    qint64 photos = 0;
};

// Writes target/tripulacao.csv, one row per record in rowid order, and each non-empty Foto
// byte for byte as target/fotos/<rowid>.<bmp|wmf|ico|bin>, the extension told by its bytes.
// Each file appears complete or not at all (base::OutputFile); regular files of the same names
// are replaced, and a link, a FIFO or a folder in the way of the CSV file, of fotos/ or of a
// photo is refused, never written through.
base::Error exportCrew(const QString &gameDirectory, const QString &target, ExportSummary *summary);

} // namespace companion
