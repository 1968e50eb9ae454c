// Units of the window's design: places and sizes in twips, colours as 0x00BBGGRR.
#pragma once

#include <QColor>
#include <QRect>

namespace app {

inline constexpr int TwipsPerPixel = 15;

constexpr int px(int twips)
{
    return twips / TwipsPerPixel;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Red sits in the low byte.
constexpr QColor bgr(unsigned value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

} // namespace app
