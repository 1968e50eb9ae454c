/*
 * Paints the program's pictures with QPainter. background fills a Width × Height image with sky
 * and stars, then the planet, then the station, each over the last, so the call order decides what
 * covers what. icon draws a badge on a 32-unit grid scaled to the requested size. Each paintSky
 * call starts a new StarField from the same fixed state, so every background gets the same stars.
 */
#include "StationScene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace make_resources {

namespace {

// Deterministic pseudo-random numbers, so that every build paints the same stars.
class StarField
{
public:
    // A 64-bit linear congruential step; the top 53 bits become a double in [0, 1).
    double next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return double(m_state >> 11) / double(1ull << 53);
    }

private:
    quint64 m_state = 0x5EED0F57A7105ull;
};

void paintSky(QPainter &p)
{
    // A diagonal gradient, darkest at the top left and lightest at the bottom right.
    QLinearGradient sky(0, 0, StationScene::Width, StationScene::Height);
    sky.setColorAt(0.0, QColor(2, 3, 10));
    sky.setColorAt(0.6, QColor(4, 8, 22));
    sky.setColorAt(1.0, QColor(8, 14, 34));
    p.fillRect(0, 0, StationScene::Width, StationScene::Height, sky);

    // A faint nebula away from the text.
    QRadialGradient nebula(QPointF(470, 120), 190);
    // The alpha falls from 60 to 0, so the nebula fades into the sky.
    nebula.setColorAt(0.0, QColor(70, 40, 110, 60));
    nebula.setColorAt(0.5, QColor(30, 40, 90, 30));
    nebula.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(0, 0, StationScene::Width, StationScene::Height, nebula);

    StarField random;
    p.setPen(Qt::NoPen);
    // Each star takes four draws in a fixed order (x, y, brightness, tint), so reordering them
    // moves every star.
    for (int i = 0; i < 700; ++i) {
        const QPointF at(random.next() * StationScene::Width, random.next() * StationScene::Height);
        // Cubing skews the stars towards dim: a draw of 0.5 gives 0.125.
        const double brightness = std::pow(random.next(), 3.0);
        const double tint = random.next();
        // Levels run from 60 to 210.
        const int level = int(60 + 150 * brightness);
        // A tint below 0.2 raises red to 1.1 times the level (otherwise red is 0.9 times), and a
        // tint above 0.8 raises blue to 1.25 times; the cap keeps 210 × 1.25 = 262 at 255.
        const QColor colour(std::min(255, int(level * (tint < 0.2 ? 1.1 : 0.9))), level,
                            std::min(255, int(level * (tint > 0.8 ? 1.25 : 1.0))));
        p.setBrush(colour);
        // Radii run from 0.35 to 1.25 pixels.
        const double radius = 0.35 + 0.9 * brightness;
        p.drawEllipse(at, radius, radius);
        // The brightest stars get a faint cross; the pen is reset afterwards so the later discs
        // have no outline.
        if (brightness > 0.7) {
            QColor glint = colour;
            glint.setAlpha(90);
            p.setPen(QPen(glint, 0.6));
            p.drawLine(at - QPointF(4, 0), at + QPointF(4, 0));
            p.drawLine(at - QPointF(0, 4), at + QPointF(0, 4));
            p.setPen(Qt::NoPen);
        }
    }
}

void paintPlanet(QPainter &p)
{
    // The disc's top is at y = 350 and its left edge at x = 260, so only an arc of the planet
    // shows in the lower right.
    const QPointF centre(600, 690);
    const double radius = 340;

    QRadialGradient halo(centre, radius + 30);
    // The halo is solid up to about 0.9 of its radius, just inside the planet's edge, and fades to
    // transparent 30 pixels beyond it; the surface drawn next covers the inner part.
    halo.setColorAt(radius / (radius + 30) - 0.02, QColor(60, 150, 230, 110));
    halo.setColorAt(1.0, QColor(20, 60, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, radius + 30, radius + 30);

    // The gradient centre lies up and to the left of the disc's centre, so the upper left is lit.
    QRadialGradient surface(centre + QPointF(-150, -230), radius * 1.5);
    surface.setColorAt(0.0, QColor(90, 160, 210));
    surface.setColorAt(0.35, QColor(40, 95, 150));
    surface.setColorAt(0.7, QColor(12, 34, 66));
    surface.setColorAt(1.0, QColor(4, 10, 24));
    p.setBrush(surface);
    p.drawEllipse(centre, radius, radius);

    // Cloud bands and a continent, clipped to the disc.
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // save and restore scope the clip to the disc; without restore, the station would be clipped
    // to the planet as well.
    p.save();
    p.setClipPath(disc);
    p.setBrush(QColor(60, 110, 70, 150));
    QPainterPath land;
    land.moveTo(380, 400);
    land.cubicTo(430, 360, 500, 380, 520, 420);
    land.cubicTo(560, 450, 610, 420, 640, 440);
    land.lineTo(640, 480);
    land.lineTo(360, 480);
    land.cubicTo(350, 450, 360, 420, 380, 400);
    p.drawPath(land);
    p.setBrush(Qt::NoBrush);
    // The bands narrow inwards: their radius falls from 310 to 180, the pen width from 6 to 3, and
    // the alpha from 36 to 16.
    for (int band = 0; band < 6; ++band) {
        p.setPen(QPen(QColor(220, 235, 255, 36 - band * 4), 6 - band * 0.6));
        const double r = radius - 30 - band * 26;
        // Ellipses 1.25 times wider than they are tall; arcs from 95° to 145°, in Qt's sixteenths
        // of a degree, lie on the upper part of the disc.
        p.drawArc(QRectF(centre.x() - r * 1.25, centre.y() - r, r * 2.5, r * 2), 95 * 16, 50 * 16);
    }
    // Night side: shade the lower right.
    QLinearGradient night(QPointF(380, 380), QPointF(640, 480));
    night.setColorAt(0.0, QColor(0, 0, 0, 0));
    night.setColorAt(1.0, QColor(0, 0, 8, 200));
    p.setPen(Qt::NoPen);
    // The fill covers the whole image, but the clip limits it to the disc.
    p.fillRect(QRectF(0, 0, StationScene::Width, StationScene::Height), night);
    p.restore();
}

// The shading runs from lighter at the top to darker at the bottom, with seam lines every 8 units
// starting 6 from the left edge.
void paintCylinder(QPainter &p, const QRectF &body, const QColor &base)
{
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0.0, base.lighter(170));
    shade.setColorAt(0.35, base);
    shade.setColorAt(1.0, base.darker(320));
    p.setPen(QPen(base.darker(250), 0.8));
    p.setBrush(shade);
    p.drawRoundedRect(body, 3, 3);
    p.setPen(QPen(base.darker(180), 0.6));
    for (double x = body.left() + 6; x < body.right() - 2; x += 8)
        p.drawLine(QPointF(x, body.top() + 1), QPointF(x, body.bottom() - 1));
}

// Cell lines run every 4 units across and every 5 down.
void paintSolarWing(QPainter &p, const QRectF &wing)
{
    p.setPen(QPen(QColor(150, 120, 60), 1.0));
    QLinearGradient cells(wing.topLeft(), wing.bottomRight());
    cells.setColorAt(0.0, QColor(40, 60, 130));
    cells.setColorAt(0.5, QColor(20, 32, 80));
    cells.setColorAt(1.0, QColor(55, 80, 150));
    p.setBrush(cells);
    p.drawRect(wing);
    p.setPen(QPen(QColor(90, 110, 170, 150), 0.5));
    for (double x = wing.left() + 4; x < wing.right(); x += 4)
        p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
    for (double y = wing.top() + 5; y < wing.bottom(); y += 5)
        p.drawLine(QPointF(wing.left(), y), QPointF(wing.right(), y));
}

void paintStation(QPainter &p)
{
    p.save();
    // All the station coordinates that follow are relative to (455, 330), turned by -9°.
    p.translate(455, 330);
    p.rotate(-9);

    // Main truss with its lattice.
    const QRectF truss(-175, -4, 350, 8);
    p.setPen(QPen(QColor(150, 150, 160), 1.0));
    p.setBrush(QColor(70, 72, 80));
    p.drawRect(truss);
    p.setPen(QPen(QColor(170, 170, 180), 0.6));
    // A pair of diagonals crosses each 8-unit cell of the truss.
    for (double x = truss.left(); x < truss.right(); x += 8) {
        p.drawLine(QPointF(x, truss.top()), QPointF(x + 8, truss.bottom()));
        p.drawLine(QPointF(x, truss.bottom()), QPointF(x + 8, truss.top()));
    }

    // Four pairs of solar wings on the truss ends.
    for (double x : {-170.0, -128.0, 100.0, 142.0}) {
        paintSolarWing(p, QRectF(x, -78, 28, 72));
        paintSolarWing(p, QRectF(x, 6, 28, 72));
        p.setPen(QPen(QColor(160, 160, 170), 1.2));
        p.drawLine(QPointF(x + 14, -78), QPointF(x + 14, 78));
    }

    // Radiators, pale and thin.
    p.setPen(QPen(QColor(200, 200, 205), 0.5));
    p.setBrush(QColor(200, 205, 215, 200));
    p.drawRect(QRectF(-70, -52, 16, 46));
    p.drawRect(QRectF(54, 6, 16, 46));

    // Pressurised modules below the truss, along the flight direction.
    paintCylinder(p, QRectF(-60, 6, 120, 20), QColor(190, 190, 185));
    paintCylinder(p, QRectF(-20, 26, 40, 18), QColor(200, 195, 170));
    paintCylinder(p, QRectF(60, 8, 36, 16), QColor(175, 180, 190));
    paintCylinder(p, QRectF(-100, 9, 40, 14), QColor(185, 180, 160));
    paintCylinder(p, QRectF(-8, 44, 16, 26), QColor(170, 175, 185));
    paintCylinder(p, QRectF(-14, -22, 28, 16), QColor(195, 195, 200));

    // Docking port lights.
    p.setPen(Qt::NoPen);
    // Red on the left module end, green on the right one, white at the bottom of the lowest module
    // (y = 70).
    p.setBrush(QColor(255, 80, 60));
    p.drawEllipse(QPointF(-100, 16), 1.6, 1.6);
    p.setBrush(QColor(90, 255, 140));
    p.drawEllipse(QPointF(96, 16), 1.6, 1.6);
    p.setBrush(QColor(255, 255, 220));
    p.drawEllipse(QPointF(0, 70), 1.8, 1.8);
    p.restore();
}

} // namespace

QImage StationScene::background()
{
    // RGB32 carries no alpha; the sky fill covers every pixel.
    QImage picture(Width, Height, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    paintSky(p);
    paintPlanet(p);
    paintStation(p);
    return picture;
}

QImage StationScene::icon(int size)
{
    // Below its own size each shape would fall between pixels: the drawing is reduced instead.
    if (size < IconSize)
        return icon(IconSize).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // At IconSize or above, the drawing is made directly; icon(16), for example, paints at 32 and
    // then halves the result.
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // At exactly 32, antialiasing is off so that edges fall on whole pixels; at larger sizes it is
    // on.
    p.setRenderHint(QPainter::Antialiasing, size != IconSize);
    // Maps the 32-unit grid onto the image: size 64 gives a scale of 2.
    p.scale(qreal(size) / IconSize, qreal(size) / IconSize);

    // Dark round badge with a planet and the station across it.
    p.setPen(QPen(QColor(0, 255, 255), 1));
    p.setBrush(QColor(0, 0, 128));
    p.drawEllipse(QRect(1, 1, 29, 29));
    p.setPen(Qt::NoPen);
    QPainterPath badge;
    badge.addEllipse(QRectF(2, 2, 28, 28));
    // The clip is a slightly smaller circle than the badge, so the planet disc at (12, 17), which
    // reaches past the badge, is cut off inside the rim.
    p.setClipPath(badge);
    p.setBrush(QColor(0, 128, 128));
    p.drawEllipse(QRect(12, 17, 22, 22));
    // Clipping is switched off again before the stars and the station are drawn.
    p.setClipping(false);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRect(6, 6, 1, 1));
    p.drawRect(QRect(22, 5, 1, 1));
    p.drawRect(QRect(9, 22, 1, 1));

    p.setBrush(QColor(192, 192, 192));
    // A two-unit truss at rows 14 and 15, with 3 × 5 panels above and below it at four positions
    // and a central module over its middle.
    p.drawRect(QRect(4, 14, 24, 2));
    p.setBrush(QColor(0, 0, 255));
    p.setPen(QPen(QColor(255, 255, 0), 1));
    for (int x : {4, 9, 19, 24}) {
        p.drawRect(QRect(x, 8, 3, 5));
        p.drawRect(QRect(x, 17, 3, 5));
    }
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRect(13, 12, 6, 7));
    return picture;
}

} // namespace make_resources
