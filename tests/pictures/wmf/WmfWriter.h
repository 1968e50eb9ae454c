// Builds metafiles byte by byte for the tests: a header, records in wire order, an end record.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QtEndian>

#include <initializer_list>

class WmfWriter
{
public:
    // A placeable file whose bounding box is bounds at unitsPerInch; 96 makes a logical unit one pixel.
    static WmfWriter placeable(const QRect &bounds, int unitsPerInch = 96)
    {
        WmfWriter writer;
        writer.m_placeable = true;
        writer.m_bounds = bounds;
        writer.m_inch = unitsPerInch;
        return writer;
    }
    static WmfWriter plain() { return WmfWriter(); }

    // Parameters as 16-bit words, in the order they appear in the file.
    WmfWriter &record(quint16 function, std::initializer_list<int> words)
    {
        QByteArray params;
        for (int word : words)
            appendU16(params, quint16(word));
        return raw(function, params);
    }
    WmfWriter &raw(quint16 function, const QByteArray &params)
    {
        QByteArray record;
        appendU32(record, quint32(3 + (params.size() + 1) / 2));
        appendU16(record, function);
        record += params;
        if (params.size() % 2)
            record += '\0';
        m_records += record;
        return *this;
    }
    // A record whose size field says words, whatever bytes follow.
    WmfWriter &rawSized(quint32 words, quint16 function, const QByteArray &params)
    {
        QByteArray record;
        appendU32(record, words);
        appendU16(record, function);
        m_records += record + params;
        return *this;
    }

    // Common records.
    WmfWriter &window(int left, int top, int width, int height)
    {
        record(0x020B, {top, left});
        return record(0x020C, {height, width});
    }
    WmfWriter &pen(int style, int width, QRgb color)
    {
        return record(0x02FA, {style, width, 0, lo(color), hi(color)});
    }
    WmfWriter &brush(int style, QRgb color, int hatch = 0)
    {
        return record(0x02FC, {style, lo(color), hi(color), hatch});
    }
    WmfWriter &select(int index) { return record(0x012D, {index}); }
    WmfWriter &rectangle(int left, int top, int right, int bottom)
    {
        return record(0x041B, {bottom, right, top, left});
    }
    WmfWriter &colorRecord(quint16 function, QRgb color) { return record(function, {lo(color), hi(color)}); }

    QByteArray bytes(bool withEof = true) const
    {
        QByteArray body = m_records;
        if (withEof)
            appendU32(body, 3), appendU16(body, 0);
        QByteArray out;
        if (m_placeable) {
            QByteArray header;
            appendU32(header, 0x9AC6CDD7);
            appendU16(header, 0);
            appendU16(header, quint16(m_bounds.left()));
            appendU16(header, quint16(m_bounds.top()));
            appendU16(header, quint16(m_bounds.right() + 1));
            appendU16(header, quint16(m_bounds.bottom() + 1));
            appendU16(header, quint16(m_inch));
            appendU32(header, 0);
            quint16 checksum = 0;
            for (int i = 0; i < 20; i += 2)
                checksum ^= quint16(quint8(header[i]) | (quint8(header[i + 1]) << 8));
            appendU16(header, checksum);
            out += header;
        }
        appendU16(out, 1);
        appendU16(out, 9);
        appendU16(out, 0x0300);
        appendU32(out, quint32((18 + body.size()) / 2));
        appendU16(out, 16);
        appendU32(out, 0);
        appendU16(out, 0);
        return out + body;
    }

    // A bottom-up 24-bit DIB with an info header; rows listed top row first.
    static QByteArray dib24(const QList<QList<QRgb>> &rows)
    {
        const int height = int(rows.size());
        const int width = int(rows.first().size());
        QByteArray out;
        appendU32(out, 40);
        appendU32(out, quint32(width));
        appendU32(out, quint32(height));
        appendU16(out, 1);
        appendU16(out, 24);
        for (int i = 0; i < 6; ++i)
            appendU32(out, 0);
        for (int y = height - 1; y >= 0; --y) {
            QByteArray row;
            for (QRgb c : rows[y])
                row += char(qBlue(c)), row += char(qGreen(c)), row += char(qRed(c));
            while (row.size() % 4)
                row += '\0';
            out += row;
        }
        return out;
    }

    // A Bitmap16 header and rows, top row first, each row padded to an even byte count.
    static QByteArray bitmap16(int width, int height, int bitsPixel, const QByteArray &rows)
    {
        QByteArray out;
        appendU16(out, 0);
        appendU16(out, quint16(width));
        appendU16(out, quint16(height));
        appendU16(out, quint16(rows.size() / height));
        out += char(1);
        out += char(bitsPixel);
        return out + rows;
    }

    static void appendU16(QByteArray &out, quint16 v)
    {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
    static void appendU32(QByteArray &out, quint32 v)
    {
        appendU16(out, quint16(v & 0xFFFF));
        appendU16(out, quint16(v >> 16));
    }
    // A colour as the metafile stores it: 0x00BBGGRR, split into two words.
    static int lo(QRgb c) { return qRed(c) | (qGreen(c) << 8); }
    static int hi(QRgb c) { return qBlue(c); }

private:
    bool m_placeable = false;
    QRect m_bounds;
    int m_inch = 96;
    QByteArray m_records;
};
