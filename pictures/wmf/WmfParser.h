// Splits a metafile's bytes into checked records and decodes each record's fields.
// The bytes must outlive the document.
#pragma once

#include "pictures/wmf/WmfDocument.h"

#include <optional>

namespace pictures {

class WmfParser
{
public:
    // Hostile files stop here rather than in the player.

    // Empty when the header is not a metafile's, a record's size is out of range,
    // a known record is shorter than its fixed fields, or no end record comes before the file's end.
    static std::optional<WmfDocument> parse(QByteArrayView bytes);

    // The header checks alone: a placeable key, or a plain 18-byte header.
    static bool hasHeader(QByteArrayView bytes);
};

} // namespace pictures
