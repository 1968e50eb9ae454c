// Portrait file bytes for the crew's Foto field and for the demo photo folder.
// A few hundred portraits per kind are drawn once and reused, so that a table
// of a million rows costs no more drawing than one of a few hundred.
#pragma once

#include "Random.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace make_crew_db {

enum class PhotoKind {
    None,     // NULL
    Bmp,      // 24-bit bitmap, 99 x 110
    Ico,      // icon, 32 x 32 in 16 colours or 48 x 48 with alpha
    SmallIco, // icon, 16 x 16 in 16 colours
    BigBmp,   // 24-bit bitmap, 640 x 480
    Wmf,      // placeable metafile, 100 x 110
};

class PhotoSource {
public:
    PhotoSource(QList<PhotoKind> kinds, std::uint64_t seed);

    static std::optional<PhotoKind> kindFromName(const QString &name);
    static QString extension(PhotoKind kind);

    // The photo of the next record: a kind picked among those given, or a null
    // array for NULL.
    QByteArray next();

    // Portrait number `variant` of a kind, the same bytes for the same seed.
    QByteArray portrait(PhotoKind kind, int variant);

private:
    QList<PhotoKind> m_kinds;
    std::uint64_t m_seed;
    Random m_random;
    int m_count = 0;
    QHash<int, QByteArray> m_cache;
};

} // namespace make_crew_db
