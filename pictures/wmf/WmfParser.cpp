/*
 * Validates and splits metafile bytes into decoded records. An optional placeable header is read
 * first for the frame and units per inch, then the plain header must follow, then records are
 * walked by their word counts until the end record. Every record is checked to fit the remaining
 * bytes and to be at least as long as its decoder needs before WmfRecordDecoder decodes it.
 */
#include "pictures/wmf/WmfParser.h"

#include "base/ByteReader.h"
#include "pictures/dib/PictureLimits.h"
#include "pictures/wmf/WmfRecordDecoder.h"

namespace pictures {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr qsizetype PlaceableHeaderBytes = 22;
constexpr qsizetype PlainHeaderBytes = 18;
constexpr qsizetype RecordHeaderBytes = 6;

bool plainHeaderAt(QByteArrayView bytes, qsizetype offset)
{
    base::ByteReader in(bytes);
    const quint16 type = in.u16(offset);
    const quint16 headerWords = in.u16(offset + 2);
    const quint16 version = in.u16(offset + 4);
    // Reading the u32 at offset 16 makes ok() fail when the header is cut short, even though the
    // value itself is unused.
    in.u32(offset + 6 + 2 * 5); // the header's last field must be present too
    // The header length field counts 16-bit words, so it must equal 9.
    return in.ok() && (type == 1 || type == 2) && headerWords == PlainHeaderBytes / 2
        && (version == 0x0100 || version == 0x0300);
}

} // namespace

bool WmfParser::hasHeader(QByteArrayView bytes)
{
    base::ByteReader in(bytes);
    const quint32 key = in.u32(0);
    if (in.ok() && key == PlaceableKey)
        return true;
    return plainHeaderAt(bytes, 0);
}

std::optional<WmfDocument> WmfParser::parse(QByteArrayView bytes)
{
    WmfDocument document;
    qsizetype offset = 0;
    base::ByteReader key(bytes);
    if (key.u32(0) == PlaceableKey && key.ok()) {
        base::ByteReader in(bytes);
        const qint16 left = in.s16(6);
        const qint16 top = in.s16(8);
        const qint16 right = in.s16(10);
        const qint16 bottom = in.s16(12);
        const quint16 inch = in.u16(14);
        // The checksum is not checked: writers get it wrong often enough.
        if (!in.ok() || inch == 0)
            return std::nullopt;
        document.placeable = true;
        // The corners may come in either order: left 100 and right 0 give x 0 and width 100.
        document.bounds = QRect(QPoint(qMin(left, right), qMin(top, bottom)),
                                QSize(qAbs(right - left), qAbs(bottom - top)));
        // A zero-width or zero-height frame rejects the file.
        if (document.bounds.isEmpty())
            return std::nullopt;
        document.unitsPerInch = inch;
        offset = PlaceableHeaderBytes;
    }
    // In a placeable file the plain header starts right after the 22-byte placeable one.
    if (!plainHeaderAt(bytes, offset))
        return std::nullopt;
    offset += PlainHeaderBytes;

    base::ByteReader in(bytes);

    while (true) {
        // A record starts with its total size in 16-bit words, header included, then its function.
        const quint32 words = in.u32(offset);
        const quint16 function = in.u16(offset + 4);
        if (!in.ok())
            return std::nullopt; // ran out of bytes before the end record
        // A record shorter than its 3-word header, or one reaching past the last byte, fails the
        // parse; e.g. with 10 bytes left, a size of 6 words fails.
        if (words < RecordHeaderBytes / 2 || words > quint32((bytes.size() - offset) / 2))
            return std::nullopt;
        const qsizetype length = qsizetype(words) * 2;
        // The end record is not stored, and any bytes after it are ignored.
        if (function == wmf::Eof)
            break;
        const QByteArrayView params = bytes.sliced(offset + RecordHeaderBytes, length - RecordHeaderBytes);
        // minimumBytes is the length of the function's fixed fields, so the decoder never reads
        // past the parameters.
        if (params.size() < WmfRecordDecoder::minimumBytes(function))
            return std::nullopt;
        // A file with more records than MaxMetafileRecords fails whole rather than being cut
        // short.
        if (document.records.size() >= MaxMetafileRecords)
            return std::nullopt;
        document.records.append(WmfRecord{function, WmfRecordDecoder::decode(function, params)});
        offset += length;
    }
    return document;
}

} // namespace pictures
