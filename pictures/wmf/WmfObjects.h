// The graphics objects a metafile creates into its object table.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>

#include <variant>

namespace pictures {

struct WmfPen {
    quint16 style = 0; // line style in the low byte, end cap and join above it
    int width = 0;     // logical units; 0 means one device pixel
    QColor color = Qt::black;
};

struct WmfBrush {
    enum Style : quint16 { Solid = 0, Null = 1, Hatched = 2, Pattern = 3, DibPattern = 5, DibPatternPt = 6 };
    quint16 style = Solid;
    QColor color = Qt::white;
    quint16 hatch = 0;
    QImage pattern; // Pattern and DibPattern brushes
};

struct WmfFont {
    int height = 0; // logical units; negative: the em height, positive: the cell height
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    quint8 pitchAndFamily = 0;
    QString faceName;
};

struct WmfPalette {
    QList<QRgb> colors;
};

struct WmfRegion {
    QRegion region; // logical units
};

// An empty slot, or an object the player keeps only to hold its index.
struct WmfNoObject {};

using WmfObject = std::variant<WmfNoObject, WmfPen, WmfBrush, WmfFont, WmfPalette, WmfRegion>;

} // namespace pictures
