// What a JPEG's markers say about the memory its decoding takes, read before any decoding.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace pictures {

// Bytes of the coefficient buffers a decoder keeps for the whole picture when the file holds
// its pixels in several scans (progressive, or one component a scan): two bytes a coefficient,
// 64 coefficients a block of each component. 0 for a file read in one scan, or whose markers up
// to the first scan cannot be followed (the decoder then tells what is wrong).
qint64 jpegWholeScanBytes(QByteArrayView bytes);

} // namespace pictures
