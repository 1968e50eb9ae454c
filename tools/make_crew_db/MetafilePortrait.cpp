#include "MetafilePortrait.h"

#include <QList>
#include <QPoint>

#include <array>

namespace make_crew_db {

namespace {

enum Function : quint16 {
    Eof = 0x0000,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetBkMode = 0x0102,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    CreatePenIndirect = 0x02FA,
    CreateBrushIndirect = 0x02FC,
    Rectangle = 0x041B,
    Ellipse = 0x0418,
    Polygon = 0x0324,
};

// Records as 16-bit words; objects take the lowest free slot, as readers expect.
class RecordWriter {
public:
    void record(Function function, const QList<quint16> &parameters)
    {
        const quint32 size = 3 + quint32(parameters.size());
        m_words << quint16(size & 0xffff) << quint16(size >> 16) << function;
        m_words << parameters;
        m_largest = std::max(m_largest, size);
    }

    int brush(quint32 rgb)
    {
        record(CreateBrushIndirect, {0, quint16(colorRef(rgb) & 0xffff), quint16(colorRef(rgb) >> 16), 0});
        return select(take());
    }

    int pen(quint32 rgb, int width)
    {
        record(CreatePenIndirect, {0, quint16(width), 0, quint16(colorRef(rgb) & 0xffff), quint16(colorRef(rgb) >> 16)});
        return select(take());
    }

    void release(int slot)
    {
        record(DeleteObject, {quint16(slot)});
        m_used[slot] = false;
    }

    void ellipse(int left, int top, int right, int bottom)
    {
        record(Ellipse, {quint16(bottom), quint16(right), quint16(top), quint16(left)});
    }

    void rectangle(int left, int top, int right, int bottom)
    {
        record(Rectangle, {quint16(bottom), quint16(right), quint16(top), quint16(left)});
    }

    void polygon(const QList<QPoint> &points)
    {
        QList<quint16> parameters{quint16(points.size())};
        for (const QPoint &point : points)
            parameters << quint16(point.x()) << quint16(point.y());
        record(Polygon, parameters);
    }

    QByteArray file(int width, int height)
    {
        record(Eof, {});
        QByteArray bytes;
        const auto put16 = [&bytes](quint16 value) { bytes.append(char(value & 0xff)).append(char(value >> 8)); };
        const auto put32 = [&put16](quint32 value) { put16(quint16(value & 0xffff)); put16(quint16(value >> 16)); };

        const std::array<quint16, 10> placeable = {0xCDD7, 0x9AC6, 0, 0, 0, quint16(width), quint16(height), 96, 0, 0};
        quint16 checksum = 0;
        for (quint16 word : placeable) {
            put16(word);
            checksum ^= word;
        }
        put16(checksum);

        put16(1);      // in memory
        put16(9);      // header words
        put16(0x0300); // version
        put32(quint32(9 + m_words.size()));
        put16(quint16(m_used.size()));
        put32(m_largest);
        put16(0);
        for (quint16 word : m_words)
            put16(word);
        return bytes;
    }

private:
    static quint32 colorRef(quint32 rgb)
    {
        return ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
    }

    int take()
    {
        for (int slot = 0; slot < m_used.size(); ++slot) {
            if (!m_used[slot]) {
                m_used[slot] = true;
                return slot;
            }
        }
        m_used << true;
        return int(m_used.size() - 1);
    }

    int select(int slot)
    {
        record(SelectObject, {quint16(slot)});
        return slot;
    }

    QList<quint16> m_words;
    QList<bool> m_used;
    quint32 m_largest = 0;
};

} // namespace

MetafilePortrait::MetafilePortrait(std::uint64_t seed) : m_random(seed) {}

QByteArray MetafilePortrait::write(int width, int height)
{
    static constexpr std::array<quint32, 5> Skins = {0xF1C27D, 0xE0AC69, 0xC68642, 0x8D5524, 0xFFDBAC};
    static constexpr std::array<quint32, 5> Suits = {0xF4F4F4, 0xE8742A, 0x2E5EAA, 0xD9D9D9, 0x5A8F3C};
    const quint32 skin = m_random.pick(std::span<const quint32>(Skins));
    const quint32 suit = m_random.pick(std::span<const quint32>(Suits));
    const quint32 sky = quint32(m_random.between(0x08, 0x20)) << 16 | quint32(m_random.between(0x08, 0x18)) << 8 | 0x10;

    // Drawn on a 100 x 110 window, shown at the file's size.
    RecordWriter out;
    out.record(SetWindowOrg, {0, 0});
    out.record(SetWindowExt, {110, 100});
    out.record(SetBkMode, {1});
    const int outline = out.pen(0x202020, 1);

    int brush = out.brush(sky);
    out.rectangle(0, 0, 100, 110);
    out.release(brush);

    brush = out.brush(suit);
    out.polygon({{12, 110}, {18, 84}, {36, 74}, {64, 74}, {82, 84}, {88, 110}});
    out.release(brush);

    brush = out.brush(0xFFFFFF);
    out.ellipse(18, 10, 82, 80);
    out.release(brush);
    brush = out.brush(0x1A2A44);
    out.ellipse(26, 18, 74, 72);
    out.release(brush);

    brush = out.brush(skin);
    out.ellipse(32, 24 + m_random.between(0, 3), 68, 68);
    out.release(brush);

    brush = out.brush(0x101010);
    const int eyeY = m_random.between(40, 44);
    out.ellipse(40, eyeY, 46, eyeY + 5);
    out.ellipse(54, eyeY, 60, eyeY + 5);
    out.release(brush);

    brush = out.brush(m_random.chance(50) ? 0xC03030 : 0x3050C0);
    out.polygon({{62, 90}, {72, 90}, {72, 98}, {62, 98}});
    out.release(brush);
    out.release(outline);
    return out.file(width, height);
}

} // namespace make_crew_db
