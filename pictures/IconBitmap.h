// The bitmap form of one icon image: an info header whose height counts the colour rows and the
// mask rows, a palette for up to 8 bits a pixel, the colour rows, then a 1-bit transparency mask.
#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace pictures {

class IconBitmap
{
public:
    // Checks the header and that the bytes hold every row the header asks for; the mask may be
    // missing only from 32-bit images, whose alpha channel stands in for it.
    static std::optional<IconBitmap> parse(QByteArrayView data);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitsPerPixel() const { return m_bitsPerPixel; }

    // Unpremultiplied ARGB32; null only when the pixels cannot be allocated.
    QImage toImage() const;

private:
    QRgb colourAt(qint64 row, int x) const;
    bool maskedAt(qint64 row, int x) const;
    bool alphaIsUsed() const;

    QByteArrayView m_data;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    qint64 m_paletteOffset = 0;
    qint64 m_paletteEntries = 0;
    qint64 m_colourOffset = 0;
    qint64 m_colourRowBytes = 0;
    qint64 m_maskOffset = 0;
    qint64 m_maskRowBytes = 0;
    bool m_hasMask = false;
};

} // namespace pictures
