/*
 * Holds one image and repaints whenever it changes. Only an opaque box clears its area first,
 * which keeps the WA_OpaquePaintEvent promise made in the constructor.
 */
#include "app/PictureBox.h"

#include <QPainter>

namespace app {

PictureBox::PictureBox(Background background, QWidget *parent) : QWidget(parent), m_background(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent, background == Background::Opaque);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background == Background::Opaque)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace app
