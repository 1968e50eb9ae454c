// A parsed metafile: its header facts and its records, each framed, size-checked and decoded.
#pragma once

#include "pictures/wmf/WmfRecord.h"

#include <QList>
#include <QRect>

namespace pictures {

struct WmfDocument {
    bool placeable = false;
    // Placeable files only: the picture's frame in logical units, and how many of them make an inch.
    QRect bounds;
    int unitsPerInch = 0;
    // Every record before the end record, in file order; text and bitmap fields point into the parsed bytes.
    QList<WmfRecord> records;
};

} // namespace pictures
