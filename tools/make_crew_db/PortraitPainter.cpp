/*
 * Paints a cartoon astronaut with QPainter onto an ARGB image of any size. A 100 x 110 design is
 * scaled to the requested size and drawn back to front, so each later shape covers the earlier
 * ones. Colours, hues and small offsets of eyes and mouth come from the seeded Random member in a
 * fixed order of draws.
 */
#include "PortraitPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace make_crew_db {

namespace {

constexpr std::array<QRgb, 6> kSkins = {0xFFF1C27D, 0xFFE0AC69, 0xFFC68642, 0xFF8D5524, 0xFFFFDBAC, 0xFF6B4423};
constexpr std::array<QRgb, 6> kHair = {0xFF2C1B10, 0xFF6A4E35, 0xFFB89B5E, 0xFF0E0E0E, 0xFF8E3B1F, 0xFFA0A0A0};
constexpr std::array<QRgb, 6> kSuits = {0xFFE8E8E8, 0xFFF07020, 0xFF3050C0, 0xFF4A7A3A, 0xFFD0D0A0, 0xFF803070};
constexpr std::array<QRgb, 4> kSpace = {0xFF05081C, 0xFF101030, 0xFF000000, 0xFF1A0A28};

QColor colour(Random &random, std::span<const QRgb> colours)
{
    return QColor::fromRgba(random.pick(colours));
}

} // namespace

PortraitPainter::PortraitPainter(std::uint64_t seed)
    : m_random(seed)
{
}

QImage PortraitPainter::paint(QSize size, bool transparentBackground)
{
    QImage image(size, QImage::Format_ARGB32);
    // A transparent background skips this draw and the star draws, so the same seed gives
    // different colours in transparent and opaque pictures.
    image.fill(transparentBackground ? QColor(Qt::transparent) : colour(m_random, kSpace));

    QPainter painter(&image);
    // Pictures under 48 pixels wide are drawn without antialiasing, so their pixels keep the exact
    // fill colours.
    painter.setRenderHint(QPainter::Antialiasing, size.width() >= 48);
    // Drawn on a 100 x 110 canvas and scaled to the picture's size.
    painter.scale(size.width() / 100.0, size.height() / 110.0);
    painter.setPen(Qt::NoPen);

    if (!transparentBackground) {
        painter.setBrush(Qt::white);
        // Each star is one canvas unit square, so at 640 x 480 it covers several pixels.
        for (int i = 0; i < 14; ++i)
            painter.drawRect(QRectF(m_random.between(0, 99), m_random.between(0, 109), 1, 1));
    }

    const QColor suit = colour(m_random, kSuits);
    const QColor skin = colour(m_random, kSkins);
    const QColor hair = colour(m_random, kHair);
    const QColor helmet = suit.lighter(115);

    // Shoulders and a mission patch.
    painter.setBrush(suit);
    painter.drawRoundedRect(QRectF(8, 84, 84, 40), 18, 18);
    painter.setBrush(QColor::fromHsv(m_random.between(0, 359), 200, 230));
    painter.drawEllipse(QRectF(66, 92, 12, 12));

    // Helmet ring, then the open visor showing the face.
    painter.setBrush(helmet);
    painter.drawEllipse(QRectF(14, 8, 72, 80));
    painter.setBrush(QColor(20, 24, 40));
    painter.drawEllipse(QRectF(22, 16, 56, 62));

    painter.setBrush(hair);
    painter.drawEllipse(QRectF(29, 20, 42, 30));
    painter.setBrush(skin);
    // The face is drawn over the hair ellipse, so only the rim of the hair above and beside the
    // face stays visible.
    painter.drawEllipse(QRectF(31, 28, 38, 44));

    const qreal eyeY = 44 + m_random.between(-2, 2);
    const qreal eyeGap = 8 + m_random.between(0, 3);
    painter.setBrush(Qt::white);
    // The eye whites lie symmetric about x = 50. A gap of 8 puts them at 37 to 45 and 55 to 63,
    // and the irises below are centred in them at 41 and 59.
    painter.drawEllipse(QRectF(50 - eyeGap - 5, eyeY - 3, 8, 6));
    painter.drawEllipse(QRectF(50 + eyeGap - 3, eyeY - 3, 8, 6));
    painter.setBrush(QColor::fromHsv(m_random.between(20, 220), 180, 90));
    painter.drawEllipse(QRectF(50 - eyeGap - 3, eyeY - 2, 4, 4));
    painter.drawEllipse(QRectF(50 + eyeGap - 1, eyeY - 2, 4, 4));

    QPainterPath smile;
    const qreal mouthY = 60 + m_random.between(-1, 1);
    smile.moveTo(42, mouthY);
    smile.quadTo(50, mouthY + m_random.between(1, 6), 58, mouthY);
    painter.setPen(QPen(skin.darker(160), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(smile);

    // A glint on the helmet.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::SolidLine, Qt::RoundCap));
    // Angles are given in sixteenths of a degree, so the arc runs 40 degrees starting from 100.
    painter.drawArc(QRectF(20, 14, 60, 66), 100 * 16, 40 * 16);
    painter.end();
    return image;
}

} // namespace make_crew_db
