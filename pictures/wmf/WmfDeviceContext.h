// The device context the records draw through: the image and its painter, the modes and
// objects the records select, the window's mapping to device pixels, the clip, and the
// budgets that bound a drawing. Shapes, text and raster operations share one context.
//
// A measuring context draws nothing: it gathers the device bounds of what would be drawn.
#pragma once

#include "pictures/dib/PictureLimits.h"

#include "pictures/wmf/WmfRecord.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <optional>

namespace pictures {

class WmfDeviceContext
{
public:
    // Keeps hostile coordinates inside the rasteriser's fixed-point range.

    enum MapMode { Text = 1, LoMetric = 2, HiMetric = 3, LoEnglish = 4, HiEnglish = 5, Twips = 6, Isotropic = 7, Anisotropic = 8 };
    enum Rop2 { R2Black = 1, R2Nop = 11, R2CopyPen = 13, R2White = 16 };

    // What the records set directly; SAVEDC keeps it with the mapping and the clip.
    struct State {
        WmfPen pen;
        WmfBrush brush;
        WmfFont font;
        QList<QRgb> palette;
        QColor bkColor = Qt::white;
        QColor textColor = Qt::black;
        bool bkOpaque = true;
        quint16 textAlign = 0;
        int rop2 = R2CopyPen;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        QPointF position; // logical
    };

    enum class Pass { Measure, Draw };

    // frame: the logical rectangle that fills the image; pixelsPerInch: what the fixed map modes
    // scale by; fit: applied after the mapping, to fit a drawing that spills out of its frame.
    WmfDeviceContext(QImage &image, const QRectF &frame, qreal pixelsPerInch, Pass pass,
                     const QTransform &fit = QTransform());

    State &state() { return m_state; }
    void save();
    // A negative level counts back from the latest save, a positive one from the first.
    void restore(int level);

    // The mapping.
    void setMapMode(int mode);
    void setWindowOrg(const QPoint &origin);
    void setWindowExt(const QPoint &extent);
    void offsetWindowOrg(const QPoint &offset);
    void scaleWindowExt(const WmfScale &scale);
    // False while the mapping is degenerate: nothing is drawn then.
    bool mapped() const { return m_mapped; }
    const QTransform &transform() const { return m_transform; }
    QPointF toDevice(const QPointF &logical) const;
    QRectF deviceRect(const WmfBox &box) const;
    QRectF deviceRect(qreal left, qreal top, qreal right, qreal bottom) const;
    qreal deviceLength(qreal logical) const;
    QRegion deviceRegion(const QRegion &logical) const;
    qreal devicePixelRatio() const { return m_dpr; }
    QColor color(WmfColorRef color) const;

    // The clip, kept in device pixels.
    void clipRect(const WmfBox &box, bool exclude);
    // Null, or a region while the mapping is degenerate, removes the clip.
    void selectClipRegion(const WmfRegion *region);
    void offsetClip(const QPoint &offset);
    // Hands the clip to the painter when it changed since.
    void applyClip();
    // For a caller that changed the painter's clip itself.
    void invalidateClip() { m_clipDirty = true; }

    // Budgets: each returns false once drawing must stop or skip.
    bool spendPoints(qint64 count);
    // Counts a drawing's device bounds against the budget; while measuring, adds them
    // to the drawn area unless content is false, and draws nothing.
    bool spendPixels(const QRectF &deviceBounds, bool content = true);
    // Takes pixels from the bitmap budget when they fit in what is left.
    bool takeBitmapPixels(qint64 pixels);
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }
    bool measuring() const { return m_pass == Pass::Measure; }
    // What a measuring pass found drawn, in device pixels.
    QRectF content() const { return m_content; }

    // The painter, in device pixels, and its set-up for the current state.
    QPainter &painter() { return m_painter; }
    const QImage &image() const { return m_image; }
    QBrush brush(const WmfBrush &brush) const;
    // Sets the painter up for a shape; false when nothing is to be drawn.
    bool preparePainter(bool usePen, bool useBrush);

private:
    QPen pen() const;
    struct Saved {
        State state;
        QPointF windowOrg;
        QPointF windowExt;
        int mapMode = Text;
        std::optional<QRegion> clip;
    };

    void updateTransform();

    QImage &m_image;
    QPainter m_painter;
    const Pass m_pass;
    const qreal m_pixelsPerInch;
    const QTransform m_fit;
    qreal m_dpr = 1;
    State m_state;
    QPointF m_windowOrg;
    QPointF m_windowExt;
    int m_mapMode = Text;
    std::optional<QRegion> m_clip;
    QList<Saved> m_saved;
    QTransform m_transform;
    bool m_mapped = false;
    bool m_clipDirty = true;
    bool m_stopped = false;
    qint64 m_pointsLeft = MaxMetafilePoints;
    qint64 m_bitmapPixelsLeft = MaxMetafileBitmapPixelsInAll;
    qint64 m_pixelsLeft = 0;
    QRectF m_content;
};

} // namespace pictures
