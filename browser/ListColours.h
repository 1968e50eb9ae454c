// The browser lists' colours: black background, text &H00FFFFC0& (red C0, green and blue FF).
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace browser {

inline void setListColours(QWidget *widget)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, Qt::black);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, QColor(0xC0, 0xFF, 0xFF));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace browser
