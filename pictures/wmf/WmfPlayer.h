// Plays a parsed metafile onto an image with QPainter, antialiased, at the image's
// device pixel ratio. The picture's frame fills the whole image: a placeable file's
// bounding box, or for a plain file the window its first SETWINDOWEXT sets, placed
// at the window origin the records set. The window alone maps logical units to the
// image, as when a host plays a metafile into a rectangle; viewport records are skipped.
// When the drawing spills out of the frame, the drawing's own bounds fill the image instead.
//
// Drawing is bounded: the points drawn, the bitmap pixels decoded and an estimate
// of the pixels painted have ceilings (see WmfDeviceContext), and the records after
// a ceiling is hit are skipped.
//
// The player dispatches the records, keeps the object table and draws the shapes;
// text goes to WmfText and raster operations to WmfRaster, all through one device context.
#pragma once

#include "pictures/wmf/WmfDeviceContext.h"
#include "pictures/wmf/WmfDocument.h"
#include "pictures/wmf/WmfObjectTable.h"

#include <optional>

namespace pictures {

class WmfPlayer
{
public:
    // The logical rectangle that fills the image; empty when a plain file sets no window extent.
    static std::optional<QRectF> frame(const WmfDocument &document);

    // Draws onto image, which must be non-null; false when a ceiling stopped the drawing.
    static bool play(const WmfDocument &document, QImage &image);

private:
    explicit WmfPlayer(WmfDeviceContext &dc) : m_dc(dc) {}

    void run(const QList<WmfRecord> &records);
    void playRecord(const WmfRecord &record);

    // Objects.
    void createObject(const WmfRecord &record);
    WmfBrush createBrush(const WmfCreateBrush &create);
    void selectObject(int index);
    void selectPalette(int index);
    void selectClipRegion(int index);

    // Shapes.
    void drawLine(const QPoint &to);
    void drawPolygon(const QPolygon &points, bool closed);
    void drawPolyPolygon(const WmfPolyPolygon &shape);
    void drawRectangle(const WmfBox &box, bool ellipse);
    void drawRoundRect(const WmfRoundRect &shape);
    void drawArc(quint16 function, const WmfArc &arc);
    void setPixel(const WmfPixel &pixel);
    void paintRegion(quint16 function, const WmfRegionPaint &paint);

    WmfDeviceContext &m_dc;
    WmfObjectTable m_objects;
};

} // namespace pictures
