/*
 * Draws a portrait as a sequence of metafile records: a background rectangle, a suit polygon,
 * helmet and face ellipses, eyes and a patch polygon. Each shape is filled by a brush that is
 * created, selected and deleted around it, while one pen outlines every shape. Colours and small
 * offsets come from the seeded Random member in a fixed order of draws.
 */
#include "MetafilePortrait.h"

#include "pictures/writers/WmfWriter.h"

#include <array>

namespace make_crew_db {

namespace {

constexpr quint16 SetBkMode = 0x0102;
constexpr int Transparent = 1;
constexpr int SolidStyle = 0;

// Each creates an object and selects it, returning its slot for the release.
int selectBrush(pictures::writers::WmfWriter &out, QRgb colour)
{
    // lastObject is read right after the create call, so it names the object just made.
    out.brush(SolidStyle, colour);
    out.select(out.lastObject());
    return out.lastObject();
}

int selectPen(pictures::writers::WmfWriter &out, QRgb colour, int width)
{
    out.pen(SolidStyle, width, colour);
    out.select(out.lastObject());
    return out.lastObject();
}

} // namespace

MetafilePortrait::MetafilePortrait(std::uint64_t seed) : m_random(seed) {}

QByteArray MetafilePortrait::write(int width, int height)
{
    static constexpr std::array<quint32, 5> Skins = {0xF1C27D, 0xE0AC69, 0xC68642, 0x8D5524, 0xFFDBAC};
    static constexpr std::array<quint32, 5> Suits = {0xF4F4F4, 0xE8742A, 0x2E5EAA, 0xD9D9D9, 0x5A8F3C};
    const quint32 skin = m_random.pick(std::span<const quint32>(Skins));
    const quint32 suit = m_random.pick(std::span<const quint32>(Suits));
    // The red part is drawn from 0x08 up and the green from 0x08 up, while the blue part is fixed
    // at 0x10. Draws of 0x10 and 0x0C give 0x100C10.
    const quint32 sky = quint32(m_random.between(0x08, 0x20)) << 16 | quint32(m_random.between(0x08, 0x18)) << 8 | 0x10;

    // Drawn on a 100 x 110 window, shown at the file's size.
    auto out = pictures::writers::WmfWriter::placeable(QRect(0, 0, width, height));
    out.window(0, 0, 100, 110);
    // Written as a raw record: the function SetBkMode with the single parameter Transparent.
    out.record(SetBkMode, {Transparent});
    const int outline = selectPen(out, 0x202020, 1);

    int brush = selectBrush(out, sky);
    out.rectangle(0, 0, 100, 110);
    // Deleting each brush right after its shape frees its object slot before the next brush is
    // created.
    out.deleteObject(brush);

    brush = selectBrush(out, suit);
    out.polygon({{12, 110}, {18, 84}, {36, 74}, {64, 74}, {82, 84}, {88, 110}});
    out.deleteObject(brush);

    brush = selectBrush(out, 0xFFFFFF);
    out.ellipse(18, 10, 82, 80);
    out.deleteObject(brush);
    brush = selectBrush(out, 0x1A2A44);
    out.ellipse(26, 18, 74, 72);
    out.deleteObject(brush);

    brush = selectBrush(out, skin);
    out.ellipse(32, 24 + m_random.between(0, 3), 68, 68);
    out.deleteObject(brush);

    brush = selectBrush(out, 0x101010);
    const int eyeY = m_random.between(40, 44);
    out.ellipse(40, eyeY, 46, eyeY + 5);
    out.ellipse(54, eyeY, 60, eyeY + 5);
    out.deleteObject(brush);

    brush = selectBrush(out, m_random.chance(50) ? 0xC03030 : 0x3050C0);
    out.polygon({{62, 90}, {72, 90}, {72, 98}, {62, 98}});
    out.deleteObject(brush);
    // The outline pen stays selected for every shape above and is released last.
    out.deleteObject(outline);
    return out.bytes();
}

} // namespace make_crew_db
