// The run-length codes of 8- and 4-bit device-independent bitmaps, walked once to check that a
// file holds them all and once to draw them.
#pragma once

#include <QByteArrayView>

namespace pictures {

// Calls draw(x, row, index) for each pixel the codes give inside width and height, row 0 being
// the first stored. Runs past the end of a row are cut there; a move may leave the bitmap. True
// when the codes reach the end of the bitmap, or pass its last row, before the bytes run out.
template<typename Draw>
bool walkRunLength(QByteArrayView codes, bool fourBit, qint64 width, qint64 height, Draw &&draw)
{
    const qint64 size = codes.size();
    const auto byteAt = [&](qint64 at) { return quint8(codes[at]); };
    // In four bits a byte holds two indexes, the first in its high half.
    const auto indexOf = [&](quint8 byte, qint64 n) { return quint8(!fourBit ? byte : n & 1 ? byte & 0x0F : byte >> 4); };
    qint64 at = 0;
    qint64 x = 0;
    qint64 row = 0;
    while (row < height) {
        if (size - at < 2)
            return false;
        const quint8 count = byteAt(at);
        const quint8 code = byteAt(at + 1);
        at += 2;
        if (count != 0) { // one byte's indexes repeated
            for (qint64 n = 0; n < count && x + n < width; ++n)
                draw(x + n, row, indexOf(code, n));
            x += count;
        } else if (code == 0) { // end of line
            x = 0;
            ++row;
        } else if (code == 1) { // end of bitmap
            return true;
        } else if (code == 2) { // move right and down
            if (size - at < 2)
                return false;
            x += byteAt(at);
            row += byteAt(at + 1);
            at += 2;
        } else { // literal indexes, padded to a whole word
            const qint64 bytes = fourBit ? (code + 1) / 2 : code;
            if (size - at < bytes)
                return false;
            for (qint64 n = 0; n < code && x + n < width; ++n)
                draw(x + n, row, indexOf(byteAt(at + (fourBit ? n / 2 : n)), n));
            x += code;
            at += bytes + (bytes & 1);
            if (at > size)
                return false;
        }
    }
    return true;
}

} // namespace pictures
