/*
 * Hands out portrait file bytes for successive records, choosing a kind from the configured list
 * and cycling through 256 variants per kind. Each pair of kind and variant is drawn once by
 * portrait and kept in m_cache. portrait derives its own seed from the source seed, the kind and
 * the variant, so its bytes do not depend on how many photos came before.
 */
#include "PhotoSource.h"

#include "MetafilePortrait.h"
#include "PortraitPainter.h"

#include "pictures/writers/BmpWriter.h"
#include "pictures/writers/IcoWriter.h"

namespace make_crew_db {

namespace {

constexpr int kVariants = 256;

// A one-image icon in 4 bits a pixel, each pixel the nearest of the standard colours.
QByteArray icon16Colours(const QImage &picture)
{
    using namespace pictures::writers;
    // Converting to RGB32 first drops alpha before the pixels are mapped onto the palette; the
    // original picture is still passed to iconImage4 alongside the indices.
    const QImage indices = picture.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, standardColours(),
                                                Qt::ThresholdDither | Qt::AvoidDither);
    return iconFile({iconImage4(picture, indices)});
}

} // namespace

PhotoSource::PhotoSource(QList<PhotoKind> kinds, std::uint64_t seed)
    : m_kinds(std::move(kinds))
    , m_seed(seed)
    , m_random(seed ^ 0xF070F070F070F070ULL)
{
}

std::optional<PhotoKind> PhotoSource::kindFromName(const QString &name)
{
    static const QHash<QString, PhotoKind> kinds = {
        {QStringLiteral("none"), PhotoKind::None},
        {QStringLiteral("bmp"), PhotoKind::Bmp},
        {QStringLiteral("ico"), PhotoKind::Ico},
        {QStringLiteral("small-ico"), PhotoKind::SmallIco},
        {QStringLiteral("big-bmp"), PhotoKind::BigBmp},
        {QStringLiteral("wmf"), PhotoKind::Wmf},
    };
    const auto found = kinds.find(name);
    if (found == kinds.end())
        return std::nullopt;
    return *found;
}

QString PhotoSource::extension(PhotoKind kind)
{
    if (kind == PhotoKind::Wmf)
        return QStringLiteral("wmf");
    return kind == PhotoKind::Ico || kind == PhotoKind::SmallIco ? QStringLiteral("ico") : QStringLiteral("bmp");
}

QByteArray PhotoSource::next()
{
    // With a single kind no random draw is made, so m_random only advances when there is a real
    // choice.
    const PhotoKind kind = m_kinds.size() == 1 ? m_kinds.front()
                                               : m_kinds[static_cast<qsizetype>(m_random.below(m_kinds.size()))];
    // The counter advances even for None, so the variant follows the record's position. The 300th
    // photo has m_count 299 and gets variant 43.
    const int variant = m_count++ % kVariants;
    if (kind == PhotoKind::None)
        return {};
    // The variant is always below 256, so each kind gets its own block of keys. Wmf (5) with
    // variant 3 gives key 1283.
    const int key = static_cast<int>(kind) * kVariants + variant;
    auto cached = m_cache.find(key);
    if (cached == m_cache.end())
        cached = m_cache.insert(key, portrait(kind, variant));
    return *cached;
}

QByteArray PhotoSource::portrait(PhotoKind kind, int variant)
{
    // For Ico (2) with variant 5, this gives m_seed * 1000003 + 15843.
    const std::uint64_t seed = m_seed * 1000003ULL + static_cast<std::uint64_t>(kind) * 7919ULL
                               + static_cast<std::uint64_t>(variant);
    PortraitPainter painter(seed);
    using namespace pictures::writers;
    switch (kind) {
    case PhotoKind::Bmp:
        return bmp24(painter.paint(QSize(99, 110), false));
    case PhotoKind::BigBmp:
        return bmp24(painter.paint(QSize(640, 480), false));
    case PhotoKind::Ico:
        // Even variants give a 32 x 32 icon in 16 colours; odd variants give a 48 x 48 icon with
        // 32 bits per pixel.
        if (variant % 2 == 0)
            return icon16Colours(painter.paint(QSize(32, 32), true));
        return iconFile({iconImage32(painter.paint(QSize(48, 48), true))});
    case PhotoKind::SmallIco:
        return icon16Colours(painter.paint(QSize(16, 16), true));
    case PhotoKind::Wmf:
        return MetafilePortrait(seed).write(100, 110);
    case PhotoKind::None:
        break;
    }
    return {};
}

} // namespace make_crew_db
