/*
 * Builds Windows metafiles record by record. Each helper packs its parameters as 16-bit words and
 * goes through raw, which pads them to whole words, appends the record with its size in words, and
 * tracks the object table. bytes then prefixes an optional placeable header with its XOR checksum
 * and the standard header. That header's size, object count and largest-record fields come from
 * what was appended. rawSized writes a record with whatever size it is given and does no tracking.
 */
#include "pictures/writers/WmfWriter.h"

#include "pictures/writers/DibWriter.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace pictures::writers {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint32 RecordHeaderWords = 3;
constexpr quint32 HeaderWords = 9;

enum Function : quint16 {
    Eof = 0x0000,
    CreatePalette = 0x00F7,
    SelectObject = 0x012D,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    CreateRegion = 0x06FF,
};

// Records from these functions take a slot in the object table, and the number of slots ever used
// becomes the header's object count.
bool createsObject(quint16 function)
{
    switch (function) {
    case CreatePalette:
    case DibCreatePatternBrush:
    case CreatePatternBrush:
    case CreatePenIndirect:
    case CreateFontIndirect:
    case CreateBrushIndirect:
    case CreateRegion:
        return true;
    default:
        return false;
    }
}

// A colour as the file stores it, 0x00BBGGRR, in two words.
int colourLow(QRgb colour)
{
    // The low word holds red and green, and the high word holds blue with a zero top byte;
    // 0xFF102030 gives the words 0x2010 and 0x0030.
    return qRed(colour) | qGreen(colour) << 8;
}

int colourHigh(QRgb colour)
{
    return qBlue(colour);
}

} // namespace

WmfWriter WmfWriter::placeable(const QRect &bounds, int unitsPerInch)
{
    WmfWriter writer;
    writer.m_placeable = true;
    writer.m_bounds = bounds;
    writer.m_unitsPerInch = unitsPerInch;
    return writer;
}

WmfWriter WmfWriter::plain()
{
    return WmfWriter();
}

WmfWriter &WmfWriter::record(quint16 function, std::initializer_list<int> words)
{
    ByteWriter params;
    for (int word : words)
        params.u16(quint16(word));
    return raw(function, params.data());
}

WmfWriter &WmfWriter::raw(quint16 function, const QByteArray &params)
{
    QByteArray padded = params;
    // An odd-length parameter block gets one zero byte, and the size adds the three-word header,
    // so 5 bytes become 6 and a size of 6 words.
    if (padded.size() % 2)
        padded.append('\0');
    append(RecordHeaderWords + quint32(padded.size() / 2), function, padded);
    track(function, padded);
    return *this;
}

WmfWriter &WmfWriter::rawSized(quint32 words, quint16 function, const QByteArray &params)
{
    append(words, function, params);
    return *this;
}

WmfWriter &WmfWriter::window(int left, int top, int width, int height)
{
    // Parameters are stored in reverse order, so the origin record takes top before left and the
    // extent takes height before width.
    record(SetWindowOrg, {top, left});
    return record(SetWindowExt, {height, width});
}

WmfWriter &WmfWriter::pen(int style, int width, QRgb colour)
{
    return record(CreatePenIndirect, {style, width, 0, colourLow(colour), colourHigh(colour)});
}

WmfWriter &WmfWriter::brush(int style, QRgb colour, int hatch)
{
    return record(CreateBrushIndirect, {style, colourLow(colour), colourHigh(colour), hatch});
}

WmfWriter &WmfWriter::select(int index)
{
    return record(SelectObject, {index});
}

WmfWriter &WmfWriter::deleteObject(int index)
{
    return record(DeleteObject, {index});
}

WmfWriter &WmfWriter::rectangle(int left, int top, int right, int bottom)
{
    // The same reversed order applies: bottom, right, top, left.
    return record(Rectangle, {bottom, right, top, left});
}

WmfWriter &WmfWriter::ellipse(int left, int top, int right, int bottom)
{
    return record(Ellipse, {bottom, right, top, left});
}

WmfWriter &WmfWriter::polygon(const QList<QPoint> &points)
{
    ByteWriter params;
    // The point count comes first, then each x, y pair, with each coordinate cut to 16 bits.
    params.u16(quint16(points.size()));
    for (const QPoint &point : points)
        params.u16(quint16(point.x())).u16(quint16(point.y()));
    return raw(Polygon, params.data());
}

WmfWriter &WmfWriter::colorRecord(quint16 function, QRgb colour)
{
    return record(function, {colourLow(colour), colourHigh(colour)});
}

QByteArray WmfWriter::bytes(bool withEof) const
{
    // A copy receives the end-of-file record, so bytes leaves the writer unchanged and can be
    // called again.
    WmfWriter body = *this;
    if (withEof)
        body.append(RecordHeaderWords, Eof, {});

    ByteWriter out;
    if (m_placeable) {
        ByteWriter header;
        header.u32(PlaceableKey).u16(0); // key, handle
        header.u16(quint16(m_bounds.left())).u16(quint16(m_bounds.top()));
        // Right and bottom are written one past QRect's inclusive edges; a rect from 0 with width
        // 100 gives a right of 100.
        header.u16(quint16(m_bounds.right() + 1)).u16(quint16(m_bounds.bottom() + 1));
        header.u16(quint16(m_unitsPerInch)).u32(0);
        quint16 checksum = 0;
        // The checksum XORs every 16-bit word written so far, the key and the reserved words
        // included, and nothing from the records.
        for (qsizetype i = 0; i < header.size(); i += 2)
            checksum ^= quint16(quint8(header.data()[i]) | quint8(header.data()[i + 1]) << 8);
        header.u16(checksum);
        out.bytes(header.data());
    }
    out.u16(1); // in memory
    out.u16(HeaderWords);
    out.u16(0x0300); // version
    // The file size in words counts the nine-word header and every record in body, the end record
    // included when it was added.
    out.u32(quint32(HeaderWords + body.m_records.size() / 2));
    // This counts the slots ever used, not the objects still live at the end.
    out.u16(quint16(body.m_slotUsed.size()));
    out.u32(body.m_largestRecord);
    out.u16(0); // no parameters
    out.bytes(body.m_records.data());
    return out.data();
}

QByteArray WmfWriter::dib24(const QList<QList<QRgb>> &rows)
{
    const int height = int(rows.size());
    // Width is taken from the first row, and an empty list gives a 0×0 bitmap.
    const int width = height ? int(rows.first().size()) : 0;
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, rows[y][x]);
    }
    return infoHeader({.width = width, .height = height, .bitsPerPixel = 24}) + rows24(picture);
}

QByteArray WmfWriter::bitmap16(int width, int height, int bitsPixel, const QByteArray &rows)
{
    ByteWriter out;
    out.u16(0); // type
    out.u16(quint16(width)).u16(quint16(height));
    // Bytes a row is derived by dividing the rows' length by the height.
    out.u16(quint16(rows.size() / height)); // bytes a row
    out.u8(1).u8(quint8(bitsPixel));        // planes, bits a pixel
    out.bytes(rows);
    return out.data();
}

void WmfWriter::append(quint32 words, quint16 function, const QByteArray &params)
{
    m_records.u32(words).u16(function).bytes(params);
    // The largest size includes sizes given to rawSized, since it also goes through here.
    m_largestRecord = std::max(m_largestRecord, words);
}

void WmfWriter::track(quint16 function, const QByteArray &params)
{
    if (createsObject(function)) {
        // The lowest freed slot is reused before the table grows; after pens in slots 0 and 1 and
        // deleting 0, the next creation takes 0 again, and m_lastObject records the chosen index.
        const auto free = std::find(m_slotUsed.begin(), m_slotUsed.end(), false);
        m_lastObject = int(free - m_slotUsed.begin());
        if (free == m_slotUsed.end())
            m_slotUsed.append(true);
        else
            *free = true;
    } else if (function == DeleteObject && params.size() >= 2) {
        // The deleted index is the first parameter word, and an index past the table is ignored.
        const int index = qFromLittleEndian<quint16>(params.constData());
        if (index < m_slotUsed.size())
            m_slotUsed[index] = false;
    }
}

} // namespace pictures::writers
