// Windows metafiles record by record: an optional placeable header, the metafile header,
// records in file order and the end record. Created objects take the lowest free slot of
// the object table, as readers number them.
#pragma once

#include "pictures/writers/ByteWriter.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <initializer_list>

namespace pictures::writers {

class WmfWriter
{
public:
    // A placeable file whose bounding box is bounds at unitsPerInch; 96 makes a logical unit one pixel.
    static WmfWriter placeable(const QRect &bounds, int unitsPerInch = 96);
    static WmfWriter plain();

    // Parameters as 16-bit words, in the order they appear in the file.
    WmfWriter &record(quint16 function, std::initializer_list<int> words);
    // Parameters as bytes; an odd count is padded to a whole word.
    WmfWriter &raw(quint16 function, const QByteArray &params);
    // A record whose size field says words, whatever bytes follow; it leaves the object table alone.
    WmfWriter &rawSized(quint32 words, quint16 function, const QByteArray &params);

    WmfWriter &window(int left, int top, int width, int height);
    WmfWriter &pen(int style, int width, QRgb colour);
    WmfWriter &brush(int style, QRgb colour, int hatch = 0);
    WmfWriter &select(int index);
    WmfWriter &deleteObject(int index);
    WmfWriter &rectangle(int left, int top, int right, int bottom);
    WmfWriter &ellipse(int left, int top, int right, int bottom);
    WmfWriter &polygon(const QList<QPoint> &points);
    WmfWriter &colorRecord(quint16 function, QRgb colour);

    // The slot the last object created took; -1 before any.
    int lastObject() const { return m_lastObject; }

    // The header counts the object slots ever used and the largest record's size.
    QByteArray bytes(bool withEof = true) const;

    // A packed bottom-up 24-bit DIB with an info header, as blit records carry it; rows listed top row first.
    static QByteArray dib24(const QList<QList<QRgb>> &rows);
    // A Bitmap16 header and rows, top row first, each row padded to an even byte count.
    static QByteArray bitmap16(int width, int height, int bitsPixel, const QByteArray &rows);

private:
    void append(quint32 words, quint16 function, const QByteArray &params);
    void track(quint16 function, const QByteArray &params);

    bool m_placeable = false;
    QRect m_bounds;
    int m_unitsPerInch = 96;
    ByteWriter m_records;
    quint32 m_largestRecord = 0;
    QList<bool> m_slotUsed;
    int m_lastObject = -1;
};

} // namespace pictures::writers
