// Reads a record's parameters into its typed fields, each field once, for the player to consume.
#pragma once

#include "pictures/wmf/WmfRecord.h"

namespace pictures {

class WmfRecordDecoder
{
public:

    // The bytes a record's fixed fields take: a known record shorter than this is not a metafile's.
    static qsizetype minimumBytes(quint16 function);

    // params holds at least minimumBytes(function) bytes and must outlive the fields.
    static WmfFields decode(quint16 function, QByteArrayView params);
};

} // namespace pictures
