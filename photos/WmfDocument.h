// A parsed metafile: its header facts and its records, each framed and size-checked.
#pragma once

#include "photos/WmfRecord.h"

#include <QList>
#include <QRect>

namespace photos {

struct WmfDocument {
    bool placeable = false;
    // Placeable files only: the picture's frame in logical units, and how many of them make an inch.
    QRect bounds;
    int unitsPerInch = 0;
    // Every record before the end record, in file order; the views point into the parsed bytes.
    QList<WmfRecord> records;
};

} // namespace photos
