/*
 * Walks a JPEG's markers from the start-of-image marker, skipping fill bytes and markers without a
 * length, and jumping over each other segment by its length. The last frame header before the
 * first scan gives the picture's size and each component's sampling. At the first scan, the
 * frame's kind and the scan's component count decide whether whole-picture coefficient buffers are
 * needed, and how many bytes they take. A step that cannot be read, or an end before any scan,
 * yields 0.
 */
#include "pictures/JpegHeader.h"

#include "base/ByteReader.h"

#include <algorithm>
#include <optional>

namespace pictures {

namespace {

// Sampling factors, each at least 1.
struct Component {
    int across = 1;
    int down = 1;
};

bool isFrame(quint8 marker)
{
    // SOF0 to SOF15, but for DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(quint8 marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

} // namespace

qint64 jpegWholeScanBytes(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xFF\xD8"))
        return 0;
    // Always the index of the next byte not yet consumed.
    qint64 at = 2;
    bool progressive = false;
    int width = 0;
    int height = 0;
    Component components[4];
    int componentCount = 0;
    while (true) {
        // Any number of fill bytes may come before a marker.
        std::optional<quint8> prefix = base::readBigEndian<quint8>(bytes, at);
        if (!prefix || *prefix != 0xFF)
            return 0;
        std::optional<quint8> marker;
        do {
            ++at;
            marker = base::readBigEndian<quint8>(bytes, at);
        } while (marker && *marker == 0xFF);
        if (!marker)
            return 0;
        ++at;
        // TEM and RST0 to RST7 carry no length, so the walk moves straight on to the next marker.
        if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD7))
            continue; // no length
        const std::optional<quint16> length = base::readBigEndian<quint16>(bytes, at);
        // The length counts its own two bytes, so 2 is an empty segment and less cannot be
        // followed.
        if (!length || *length < 2)
            return 0;
        if (isFrame(*marker)) {
            // After the length come the precision, then the height, the width and the component
            // count, then three bytes a component with the sampling byte second.
            const std::optional<quint16> rows = base::readBigEndian<quint16>(bytes, at + 3);
            const std::optional<quint16> columns = base::readBigEndian<quint16>(bytes, at + 5);
            const std::optional<quint8> count = base::readBigEndian<quint8>(bytes, at + 7);
            if (!rows || !columns || !count || *count == 0 || *count > 4)
                return 0;
            progressive = isProgressive(*marker);
            width = *columns;
            height = *rows;
            componentCount = *count;
            for (int i = 0; i < componentCount; ++i) {
                const std::optional<quint8> sampling = base::readBigEndian<quint8>(bytes, at + 8 + i * 3 + 1);
                if (!sampling)
                    return 0;
                // The high nibble is horizontal and the low one vertical. A 0 becomes 1 so the
                // divisions below never divide by zero.
                components[i] = Component{std::max(1, *sampling >> 4), std::max(1, *sampling & 0x0F)};
            }
        } else if (*marker == 0xDA) {
            const std::optional<quint8> inScan = base::readBigEndian<quint8>(bytes, at + 2);
            if (!inScan || componentCount == 0 || width == 0 || height == 0)
                return 0;
            // A non-progressive first scan covering every component is read in one pass. One
            // covering fewer components means later scans follow, so the buffers are needed.
            if (!progressive && *inScan >= componentCount)
                return 0;
            int mostAcross = 1;
            int mostDown = 1;
            for (int i = 0; i < componentCount; ++i) {
                mostAcross = std::max(mostAcross, components[i].across);
                mostDown = std::max(mostDown, components[i].down);
            }
            qint64 total = 0;
            for (int i = 0; i < componentCount; ++i) {
                // A component's blocks, rounded up to whole units of its sampling, as decoders
                // allocate them.
                const qint64 blocksAcross = (qint64(width) * components[i].across + mostAcross * 8 - 1) / (mostAcross * 8);
                const qint64 blocksDown = (qint64(height) * components[i].down + mostDown * 8 - 1) / (mostDown * 8);
                const qint64 paddedAcross = (blocksAcross + components[i].across - 1) / components[i].across * components[i].across;
                const qint64 paddedDown = (blocksDown + components[i].down - 1) / components[i].down * components[i].down;
                total += paddedAcross * paddedDown * 64 * 2;
            }
            return total;
        } else if (*marker == 0xD9) {
            // The image ended before any scan.
            return 0;
        }
        // The length is counted from the length field, which at points to.
        at += *length;
    }
}

} // namespace pictures
