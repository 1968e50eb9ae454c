// Plays a parsed metafile onto an image with QPainter, antialiased, at the image's
// device pixel ratio. The picture's frame fills the whole image: a placeable file's
// bounding box, or for a plain file the window its first SETWINDOWEXT sets, placed
// at the window origin the records set. The window alone maps logical units to the
// image, as when a host plays a metafile into a rectangle; viewport records are skipped.
// When the drawing spills out of the frame, the drawing's own bounds fill the image instead.
//
// Drawing is bounded: the points drawn, the bitmap pixels decoded and an estimate
// of the pixels painted have ceilings, and the records after a ceiling is hit are skipped.
#pragma once

#include "pictures/wmf/WmfDocument.h"
#include "pictures/wmf/WmfObjectTable.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <optional>

namespace pictures {

class WmfPlayer
{
public:
    static constexpr qint64 MaxPoints = 4'000'000;
    static constexpr qint64 MaxBitmapPixels = 64 * 1024 * 1024;
    static constexpr int MaxSavedStates = 1024;

    // The logical rectangle that fills the image; empty when a plain file sets no window extent.
    static std::optional<QRectF> frame(const WmfDocument &document);

    // Draws onto image, which must be non-null; false when a ceiling stopped the drawing.
    static bool play(const WmfDocument &document, QImage &image);

private:
    struct State {
        QPointF windowOrg;
        QPointF windowExt;
        int mapMode = 1;
        WmfPen pen;
        WmfBrush brush;
        WmfFont font;
        QList<QRgb> palette;
        QColor bkColor = Qt::white;
        QColor textColor = Qt::black;
        bool bkOpaque = true;
        quint16 textAlign = 0;
        int rop2 = 13;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        std::optional<QRegion> clip; // device pixels
        QPointF position;           // logical
    };

    WmfPlayer(const WmfDocument &document, QImage &image);

    void run();
    void playRecord(const WmfRecord &record);
    void updateTransform();

    // Colours, points and sizes.
    QColor color(quint32 colorRef) const;
    QPointF toDevice(qreal x, qreal y) const;
    QRectF deviceRect(qreal left, qreal top, qreal right, qreal bottom) const;
    qreal deviceLength(qreal logical) const;
    QRegion deviceRegion(const QRegion &logical) const;

    // Bounds: each returns false once drawing must stop or skip.
    bool spendPoints(qint64 count);
    // Counts a drawing's device bounds against the budget; while measuring, adds them
    // to the drawn area unless content is false, and draws nothing.
    bool spendPixels(const QRectF &deviceBounds, bool content = true);

    // Painter set-up for the current state.
    QPen makePen() const;
    QBrush makeBrush(const WmfBrush &brush) const;
    bool preparePainter(bool usePen, bool useBrush);
    void applyClip();

    // Record handlers.
    void createObject(const WmfRecord &record);
    void selectObject(int index);
    void deleteObject(int index);
    void restoreState(int level);
    void drawPolygon(QByteArrayView params, bool closed);
    void drawPolyPolygon(QByteArrayView params);
    void drawShape(const WmfRecord &record);
    void drawArcFamily(const WmfRecord &record);
    void drawText(QByteArrayView bytes, qreal x, qreal y, quint16 options, const std::optional<QRectF> &rect,
                  QByteArrayView dx);
    void textOut(QByteArrayView params);
    void extTextOut(QByteArrayView params);
    void setPixel(QByteArrayView params);
    void patBlt(QByteArrayView params);
    void bitmapRecord(const WmfRecord &record);
    void blit(const QRectF &destination, const QImage &source, const QRectF &sourceRect, quint32 rop);
    void rasterOperation(const QRect &area, const QImage &source, quint32 rop);
    void clipRect(QByteArrayView params, bool exclude);
    void selectClipRegion(int index);
    void regionRecord(const WmfRecord &record);

    const WmfDocument &m_document;
    QImage &m_image;
    QPainter m_painter;
    WmfObjectTable m_objects;
    State m_state;
    QList<State> m_saved;
    QTransform m_transform;
    QTransform m_fit;
    bool m_measuring = false;
    QRectF m_content;
    bool m_transformValid = false;
    QRectF m_frame;
    qreal m_dpr = 1;
    bool m_clipDirty = true;
    bool m_stopped = false;
    qint64 m_pointsLeft = MaxPoints;
    qint64 m_bitmapPixelsLeft = MaxBitmapPixels;
    qint64 m_pixelsLeft = 0;
};

} // namespace pictures
