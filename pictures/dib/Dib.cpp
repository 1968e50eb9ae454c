/*
 * Parses a device-independent bitmap's header, masks and colour table and turns its rows into a
 * QImage, for bitmap files, icon images and bitmaps held in metafiles. Each of fromFile, fromIcon
 * and fromMetafile builds a Dib over the bytes with its Source, runs readHeader (which goes on to
 * readMasks and readColourTable) and then readRows, and moves it into *out only when every step
 * succeeded. Source decides the size limits, whether a mask follows the rows, whether alpha is
 * kept and how indexes past the table are coloured. toImage then turns the stored rows or
 * run-length codes into an image.
 */
#include "pictures/dib/Dib.h"

#include "base/ByteReader.h"
#include "pictures/dib/PictureLimits.h"
#include "pictures/dib/RunLength.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace pictures {

namespace {

constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 AdobeMasksHeaderSize = 52;     // the info header and three colour masks
constexpr quint32 AdobeAlphaMaskHeaderSize = 56; // and an alpha mask
constexpr quint32 OsTwoHeaderSize = 64;          // the info header's fields, then OS/2's own
constexpr quint32 VersionFourHeaderSize = 108;
constexpr quint32 VersionFiveHeaderSize = 124;
// Offset of the colours-used count, read only from headers longer than the core one.
constexpr qint64 ColoursUsedField = 32;
constexpr qint64 MaskBytes = 4;
// The top byte of a 32-bit pixel as a mask; OR-ing it into a QRgb also makes that colour opaque.
constexpr quint32 OpaqueAlpha = 0xFF000000u;
// Default 16-bit masks: five bits each of red, green and blue, and no alpha.
constexpr std::array<quint32, 4> FiveFiveFive = {0x7C00, 0x03E0, 0x001F, 0};
// Default 32-bit masks: blue in the low byte, green, red, and the top byte left unused.
constexpr std::array<quint32, 4> EightEightEight = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};

bool isKnownHeaderSize(quint32 size)
{
    return size == CoreHeaderSize || size == InfoHeaderSize || size == AdobeMasksHeaderSize
        || size == AdobeAlphaMaskHeaderSize || size == OsTwoHeaderSize || size == VersionFourHeaderSize
        || size == VersionFiveHeaderSize;
}

bool isRunLength(quint32 compression)
{
    return compression == Dib::RunLength8 || compression == Dib::RunLength4;
}

bool isBitFields(quint32 compression)
{
    return compression == Dib::BitFields || compression == Dib::AlphaBitFields;
}

// Rows are padded to whole 32-bit words: a width of 5 at 4 bits is 20 bits, so (20 + 31) / 32 * 4
// gives 4 bytes.
qint64 rowBytes(qint64 width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

base::Error invalid()
{
    return base::makeError(base::InvalidPicture);
}

// One channel of a 16- or 32-bit pixel, picked by its mask and spread over 0 to 255, so that a
// field of any width reaches full intensity.
class Channel
{
public:
    explicit Channel(quint32 mask)
    {
        if (mask == 0)
            return;
        // For mask 0x7C00 this gives shift 10, field 0x1F and top 31: value 31 scales to
        // (31*255+15)/31 = 255, and value 16 to (4080+15)/31 = 132.
        m_shift = std::countr_zero(mask);
        m_field = mask >> m_shift;
        // Done in 64 bits because a full 32-bit field has a bit width of 32, and shifting a 32-bit
        // one by 32 is undefined.
        m_top = quint32((quint64(1) << std::bit_width(m_field)) - 1);
        // Field values below 256 are looked up in the table; a field wider than eight bits is
        // scaled on each call instead.
        for (quint32 value = 0; value < m_table.size(); ++value)
            m_table[value] = scale(value);
    }

    // A zero mask leaves shift and field at 0 and the table all zeros, so every pixel gives 0.
    uint operator()(quint32 pixel) const
    {
        const quint32 value = pixel >> m_shift & m_field;
        return value < m_table.size() ? m_table[value] : scale(value);
    }

private:
    uchar scale(quint32 value) const
    {
        return m_top == 0 ? 0 : uchar((quint64(value) * 255 + m_top / 2) / m_top);
    }

    int m_shift = 0;
    quint32 m_field = 0;
    quint32 m_top = 0;
    std::array<uchar, 256> m_table{};
};

} // namespace

base::Error Dib::fromFile(QByteArrayView dib, qint64 bitsOffset, Dib *out)
{
    Dib bitmap(dib, Source::File);
    if (const base::Error error = bitmap.readHeader())
        return error;
    // The plane count is checked only for files.
    if (bitmap.m_planes != 1)
        return invalid();
    // bitsOffset is where the file header puts the rows; readRows takes the later of it and the
    // table's end.
    if (const base::Error error = bitmap.readRows(bitsOffset))
        return error;
    *out = std::move(bitmap);
    return {};
}

base::Error Dib::fromIcon(QByteArrayView image, Dib *out)
{
    Dib bitmap(image, Source::Icon);
    if (const base::Error error = bitmap.readHeader())
        return error;
    // An icon image's rows follow its colour table directly.
    if (const base::Error error = bitmap.readRows(bitmap.m_tableEnd))
        return error;
    *out = std::move(bitmap);
    return {};
}

base::Error Dib::fromMetafile(QByteArrayView dib, const QList<QRgb> *palette, Dib *out)
{
    Dib bitmap(dib, Source::Metafile);
    // With a palette given, the colour table holds 16-bit indexes into it rather than colours.
    if (palette) {
        bitmap.m_palette = *palette;
        bitmap.m_tableHoldsIndexes = true;
    }
    if (const base::Error error = bitmap.readHeader())
        return error;
    // A JPEG or PNG compression means everything after the header is a whole embedded file, kept
    // as it is and not read as rows.
    if (bitmap.m_compression == Jpeg || bitmap.m_compression == Png)
        bitmap.m_embedded = dib.sliced(bitmap.m_headerSize);
    else if (const base::Error error = bitmap.readRows(bitmap.m_tableEnd))
        return error;
    *out = std::move(bitmap);
    return {};
}

// The header, then its masks and colour table; where the rows start is the caller's to say.
base::Error Dib::readHeader()
{
    base::ByteReader in(m_bytes);
    m_headerSize = in.u32(0);
    // The size field must be readable, must be one of the known sizes, and the header it states
    // must lie within the bytes.
    if (!in.ok() || !isKnownHeaderSize(m_headerSize) || !in.has(0, m_headerSize))
        return invalid();
    const bool core = m_headerSize == CoreHeaderSize;
    if (core && m_source == Source::Icon)
        return invalid();

    qint64 width = 0;
    qint64 height = 0;
    if (core) {
        width = in.u16(4);
        height = in.u16(6);
        m_planes = in.u16(8);
        m_bitsPerPixel = in.u16(10);
    } else {
        width = in.s32(4);
        height = in.s32(8);
        m_planes = in.u16(12);
        m_bitsPerPixel = in.u16(14);
        m_compression = in.u32(16);
        m_dotsPerMeterX = in.s32(24);
        m_dotsPerMeterY = in.s32(28);
        m_coloursUsed = in.u32(ColoursUsedField);
    }
    // A negative height marks rows stored top to bottom; taking the absolute value of a 32-bit
    // height in 64 bits cannot overflow.
    m_topDown = height < 0;
    height = std::llabs(height);
    // An icon's stated height covers both the colour rows and the mask rows: 64 stated means 32
    // rows.
    if (m_source == Source::Icon) // the height counts the mask rows too
        height /= 2;
    if (width <= 0 || height <= 0 || (m_source == Source::Icon && m_topDown))
        return invalid();
    // The sides are at most 2^31 each, so their product fits in 64 bits. An oversized file is
    // OutOfMemory, while an oversized icon or metafile bitmap is invalid.
    switch (m_source) {
    case Source::File:
        if (width * height > MaxPicturePixels)
            return base::makeError(base::OutOfMemory);
        break;
    case Source::Icon:
        if (width > MaxIconSide || height > MaxIconSide)
            return invalid();
        break;
    case Source::Metafile:
        if (width * height > MaxMetafileBitmapPixels)
            return invalid();
        break;
    }
    m_width = int(width);
    m_height = int(height);

    // Embedded JPEG or PNG data skips the depth checks, the masks and the table.
    if (m_source == Source::Metafile && (m_compression == Jpeg || m_compression == Png))
        return {};
    const int bits = m_bitsPerPixel;
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Run-length compression is taken only at its own depth, and bit fields only at 16 or 32 bits;
    // icons take uncompressed rows alone.
    const bool knownCompression = m_compression == Rgb || (m_compression == RunLength8 && bits == 8)
        || (m_compression == RunLength4 && bits == 4) || (isBitFields(m_compression) && (bits == 16 || bits == 32));
    if (!knownDepth || !knownCompression || (m_source == Source::Icon && m_compression != Rgb))
        return invalid();
    if (const base::Error error = readMasks())
        return error;
    return readColourTable();
}

// The masks of the longer headers lie inside them; the shorter ones are followed by theirs, if
// their compression says so.
base::Error Dib::readMasks()
{
    // The table starts right after the header unless masks follow it.
    m_tableOffset = m_headerSize;
    if (m_bitsPerPixel < 16)
        return {};
    m_masks = m_bitsPerPixel == 16 ? FiveFiveFive : EightEightEight;
    if (m_headerSize == CoreHeaderSize)
        return {};

    // Headers of 52 bytes or more carry the masks within themselves, except the 64-byte OS/2
    // header.
    const bool inside = m_headerSize >= AdobeMasksHeaderSize && m_headerSize != OsTwoHeaderSize;
    int count = 0;
    if (inside)
        count = m_headerSize >= AdobeAlphaMaskHeaderSize ? 4 : 3;
    else if (isBitFields(m_compression))
        count = m_compression == AlphaBitFields ? 4 : 3;
    base::ByteReader in(m_bytes);
    std::array<quint32, 4> masks{};
    for (int i = 0; i < count; ++i)
        masks[i] = in.u32(InfoHeaderSize + MaskBytes * i);
    if (!in.ok())
        return invalid();
    // Masks that follow a 40-byte header push the table back: to 52 with three masks, or to 56
    // with an alpha mask.
    if (!inside)
        m_tableOffset += MaskBytes * count;

    // Without bit-field compression the stored masks are ignored, except a 32-bit alpha mask of
    // exactly the top byte, which turns alpha on.
    if (isBitFields(m_compression))
        m_masks = masks;
    else if (m_bitsPerPixel == 32 && masks[3] == OpaqueAlpha) // the fourth byte named as alpha
        m_masks[3] = OpaqueAlpha;
    // Only a file's image keeps alpha from its masks; icons decide through iconAlphaIsUsed, and
    // metafile bitmaps stay opaque.
    m_hasAlpha = m_source == Source::File && m_masks[3] != 0;
    return {};
}

base::Error Dib::readColourTable()
{
    qint64 tableBytes = 0;
    // At 8 bits or fewer the table has the colours-used count of entries, or 2^depth when that
    // count is 0. An icon may hold no more than 2^depth; other sources may hold up to
    // MaxColourTableEntries.
    if (m_bitsPerPixel <= 8) {
        const qint64 depthColours = qint64(1) << m_bitsPerPixel;
        m_tableEntries = m_coloursUsed != 0 ? m_coloursUsed : depthColours;
        if (m_tableEntries > (m_source == Source::Icon ? depthColours : MaxColourTableEntries))
            return invalid();
        // Core entries are three bytes and index entries two; otherwise four. A 4-bit info header
        // with a count of 0 gives 16 × 4 = 64 bytes.
        m_tableEntryBytes = m_headerSize == CoreHeaderSize ? 3 : m_tableHoldsIndexes ? 2 : 4;
        tableBytes = m_tableEntries * m_tableEntryBytes;
    } else if (m_source != Source::File) {
        // A table to display true colours with may come before the rows; it is only skipped.
        // A file's rows are found through its header instead.
        tableBytes = m_coloursUsed * 4;
    }
    // The whole table, or the skipped true-colour table, must lie within the bytes.
    if (!base::ByteReader(m_bytes).has(m_tableOffset, tableBytes))
        return invalid();
    m_tableEnd = m_tableOffset + tableBytes;
    return {};
}

base::Error Dib::readRows(qint64 bitsOffset)
{
    const base::ByteReader in(m_bytes);
    // Taking the maximum means an offset that points into the header or the table is overridden by
    // the table's end.
    m_rowsOffset = std::max(bitsOffset, m_tableEnd);
    m_rowBytes = rowBytes(m_width, m_bitsPerPixel);
    if (!in.has(m_rowsOffset, 0))
        return invalid();
    // A file's codes are walked once with a callback that does nothing, only to check them; a
    // metafile's codes are not checked here.
    if (isRunLength(m_compression)) {
        const auto skip = [](qint64, qint64, quint8) {};
        if (m_source == Source::File
            && !walkRunLength(m_bytes.sliced(m_rowsOffset), m_compression == RunLength4, m_width, m_height, skip))
            return invalid();
        return {};
    }
    const qint64 rowsBytes = m_rowBytes * m_height;
    if (m_bytes.size() - bitsOffset < rowsBytes)
        return invalid();
    // When the rows run past the end of the bytes, the part present is copied and padded with
    // zeros to full length, and rowData reads that copy instead.
    if (!in.has(m_rowsOffset, rowsBytes)) {
        m_paddedRows = m_bytes.sliced(m_rowsOffset).toByteArray();
        m_paddedRows.resize(rowsBytes, '\0');
    }
    // An icon's one-bit mask follows its colour rows; only a 32-bit icon image may go without one.
    if (m_source == Source::Icon) {
        m_maskOffset = m_rowsOffset + rowsBytes;
        m_hasMask = in.has(m_maskOffset, rowBytes(m_width, 1) * m_height);
        if (!m_hasMask && m_bitsPerPixel != 32)
            return invalid();
    }
    return {};
}

const uchar *Dib::rowData() const
{
    const char *rows = m_paddedRows.isEmpty() ? m_bytes.data() + m_rowsOffset : m_paddedRows.constData();
    return reinterpret_cast<const uchar *>(rows);
}

// The colour of each index in the table. Icons and metafiles take black beyond it; a file's image
// keeps the table as it is, and Qt gives its indexes beyond it as clear.
QList<QRgb> Dib::colourTable() const
{
    const qint64 depthColours = qint64(1) << m_bitsPerPixel;
    // A file's list is exactly as long as its table. Icons and metafiles get at least 2^depth
    // entries, black past the table, so every index has a colour.
    QList<QRgb> colours(m_source == Source::File ? m_tableEntries : std::max(m_tableEntries, depthColours),
                        qRgb(0, 0, 0));
    const auto *table = reinterpret_cast<const uchar *>(m_bytes.data()) + m_tableOffset;
    for (qint64 i = 0; i < m_tableEntries; ++i) {
        const uchar *entry = table + i * m_tableEntryBytes;
        // Indexes beyond the given palette are taken as black.
        if (m_tableHoldsIndexes) {
            const quint16 index = qFromLittleEndian<quint16>(entry);
            colours[i] = index < m_palette.size() ? m_palette[index] : qRgb(0, 0, 0);
        } else {
            // Entries are stored blue, green, red; a fourth byte, if any, is ignored.
            colours[i] = qRgb(entry[2], entry[1], entry[0]);
        }
    }
    return colours;
}

// A 32-bit icon image whose alpha bytes are all zero was written for its mask alone.
bool Dib::iconAlphaIsUsed() const
{
    if (m_bitsPerPixel != 32)
        return false;
    const uchar *rows = rowData();
    // 32-bit rows carry no padding, so every fourth byte from offset 3 is a pixel's alpha.
    for (qint64 at = 3; at < m_rowBytes * m_height; at += 4) {
        if (rows[at] != 0)
            return true;
    }
    // When every alpha is zero the mask decides; with no mask, the zero alphas are kept as they
    // are.
    return !m_hasMask;
}

// Indexed pixels stay indexed, as small as they are stored, but where the icon's mask or a
// metafile's raster operations need colours.
QImage Dib::toImage() const
{
    const bool indexed = m_bitsPerPixel <= 8;
    const bool keepAlpha = m_hasAlpha || (m_source == Source::Icon && iconAlphaIsUsed());
    QImage::Format format = QImage::Format_RGB32;
    // One-bit uncompressed rows are copied as packed bits, and other indexed depths are unpacked
    // to one byte a pixel; only deeper pixels become 32-bit colours.
    if (m_bitsPerPixel == 1 && m_compression == Rgb)
        format = QImage::Format_Mono;
    else if (indexed)
        format = QImage::Format_Indexed8;
    else if (keepAlpha)
        format = QImage::Format_ARGB32;

    QImage image(m_width, m_height, format);
    // A null image, when allocation fails, is returned as it is for the caller to test.
    if (image.isNull())
        return image;
    if (indexed)
        image.setColorTable(colourTable());
    // Core headers carry no resolution fields.
    if (m_source == Source::File && m_headerSize != CoreHeaderSize) {
        image.setDotsPerMeterX(m_dotsPerMeterX);
        image.setDotsPerMeterY(m_dotsPerMeterY);
    }
    if (isRunLength(m_compression))
        decodeRunLength(&image);
    else
        decodeRows(&image, keepAlpha);

    // Icons always become ARGB32 so that the mask or their own alpha can be applied.
    if (m_source == Source::Icon) {
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        if (!keepAlpha && !image.isNull())
            applyIconMask(&image);
    } else if (m_source == Source::Metafile && indexed) {
        // Indexed metafile bitmaps are converted so that the raster operations work on colours.
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

void Dib::decodeRows(QImage *image, bool keepAlpha) const
{
    const uchar *rows = rowData();
    uchar *bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const qint64 width = m_width;
    // The fast path needs the default 8-8-8 colour masks, and alpha that is either the top byte or
    // not kept at all.
    const bool wholeWords = m_bitsPerPixel == 32 && m_masks[0] == EightEightEight[0]
        && m_masks[1] == EightEightEight[1] && m_masks[2] == EightEightEight[2]
        && (m_masks[3] == OpaqueAlpha || !m_hasAlpha);
    const Channel red(m_masks[0]), green(m_masks[1]), blue(m_masks[2]), alpha(m_masks[3]);

    for (qint64 row = 0; row < m_height; ++row) {
        const uchar *in = rows + row * m_rowBytes;
        uchar *line = bits + bytesPerLine * (m_topDown ? row : m_height - 1 - row);
        auto *out = reinterpret_cast<QRgb *>(line);
        switch (m_bitsPerPixel) {
        case 1:
            // Qt's Mono format packs bits most-significant first, as the stored rows do, so a row
            // is copied whole.
            std::memcpy(line, in, (width + 7) / 8);
            break;
        case 4:
            // Two pixels a byte, the high nibble first.
            for (qint64 pair = 0; pair < width / 2; ++pair) {
                line[2 * pair] = in[pair] >> 4;
                line[2 * pair + 1] = in[pair] & 0x0F;
            }
            // For an odd width such as 5, the pairs fill pixels 0 to 3, and pixel 4 is the high
            // nibble of byte 2.
            if (width & 1)
                line[width - 1] = in[width / 2] >> 4;
            break;
        case 8:
            std::memcpy(line, in, width);
            break;
        case 16:
            for (qint64 x = 0; x < width; ++x) {
                const quint32 pixel = qFromLittleEndian<quint16>(in + 2 * x);
                out[x] = qRgba(red(pixel), green(pixel), blue(pixel), keepAlpha ? alpha(pixel) : 255);
            }
            break;
        case 24: {
            // Blue, green, red read as one little-endian word are already a QRgb but for its
            // alpha. The row's last pixel is read by bytes: its word could reach past the end.
            const qint64 last = width - 1;
            const uchar *pixel = in;
            for (qint64 x = 0; x < last; ++x, pixel += 3)
                out[x] = OpaqueAlpha | qFromLittleEndian<quint32>(pixel);
            out[last] = qRgb(pixel[2], pixel[1], pixel[0]);
            break;
        }
        default:
            // Blue, green, red and alpha read as one little-endian word are a QRgb.
            if (wholeWords && keepAlpha) {
                for (qint64 x = 0; x < width; ++x)
                    out[x] = qFromLittleEndian<quint32>(in + 4 * x);
            } else if (wholeWords) {
                for (qint64 x = 0; x < width; ++x)
                    out[x] = OpaqueAlpha | qFromLittleEndian<quint32>(in + 4 * x);
            } else {
                for (qint64 x = 0; x < width; ++x) {
                    const quint32 pixel = qFromLittleEndian<quint32>(in + 4 * x);
                    out[x] = qRgba(red(pixel), green(pixel), blue(pixel), keepAlpha ? alpha(pixel) : 255);
                }
            }
            break;
        }
    }
}

// Pixels the codes skip keep index 0.
void Dib::decodeRunLength(QImage *image) const
{
    image->fill(0);
    uchar *bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const qint64 height = m_height;
    const bool topDown = m_topDown;
    walkRunLength(m_bytes.sliced(m_rowsOffset), m_compression == RunLength4, m_width, m_height,
                  [&](qint64 x, qint64 row, quint8 index) {
                      // walkRunLength hands over each pixel's column, row and index, and rows are
                      // flipped as in decodeRows unless stored top-down.
                      bits[bytesPerLine * (topDown ? row : height - 1 - row) + x] = index;
                  });
}

// Where the mask has a bit set the icon is clear; elsewhere it is opaque.
void Dib::applyIconMask(QImage *image) const
{
    // Icons are never top-down, so the mask rows always run bottom-up.
    const auto *mask = reinterpret_cast<const uchar *>(m_bytes.data()) + m_maskOffset;
    const qint64 maskRowBytes = rowBytes(m_width, 1);
    for (qint64 row = 0; row < m_height; ++row) {
        const uchar *in = mask + row * maskRowBytes;
        auto *out = reinterpret_cast<QRgb *>(image->scanLine(int(m_height - 1 - row)));
        for (qint64 x = 0; x < m_width; ++x)
            out[x] = in[x / 8] >> (7 - x % 8) & 1 ? qRgba(0, 0, 0, 0) : out[x] | OpaqueAlpha;
    }
}

} // namespace pictures
