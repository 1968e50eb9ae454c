// The crew window's photo box: the one size and background every photo is fitted to, by the
// editor's design and by the companion alike.
#pragma once

#include <QSize>
#include <Qt>

namespace pictures {

// 1755 x 1770 twips at 15 twips a pixel; the window places its photo box at this size.
inline constexpr QSize PhotoBoxSize(117, 118);

// What shows around a picture that does not fill the box and through its transparent parts.
inline constexpr Qt::GlobalColor PhotoBoxBackground = Qt::black;

} // namespace pictures
