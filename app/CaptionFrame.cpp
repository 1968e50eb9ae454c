/*
 * Draws a group frame with an etched border and a caption, and records sibling widgets it holds
 * for assistive technology. Held widgets are kept as guarded pointers, so destroyed ones drop out
 * of heldWidgets(). holderOf finds a frame by searching only the direct child frames of the
 * widget's parent.
 */
#include "app/CaptionFrame.h"

#include <QPainter>

namespace app {

CaptionFrame::CaptionFrame(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CaptionFrame::hold(QWidget *widget)
{
    m_held.append(widget);
}

QList<QWidget *> CaptionFrame::heldWidgets() const
{
    QList<QWidget *> held;
    // A deleted widget leaves a null guard in m_held; it is skipped here, not removed.
    for (const QPointer<QWidget> &widget : m_held) {
        if (widget)
            held.append(widget);
    }
    return held;
}

CaptionFrame *CaptionFrame::holderOf(const QWidget *widget)
{
    const QWidget *container = widget->parentWidget();
    if (!container)
        return nullptr;
    // A widget held by a frame under another parent gives null.
    for (CaptionFrame *frame : container->findChildren<CaptionFrame *>(Qt::FindDirectChildrenOnly)) {
        for (const QPointer<QWidget> &held : frame->m_held) {
            if (held.data() == widget)
                return frame;
        }
    }
    return nullptr;
}

void CaptionFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));

    const QFontMetrics metrics(font());
    // The border's top sits at half the text height, so the caption's middle lies on the top edge.
    const int top = metrics.height() / 2;
    // The -2 leaves room for the light copy drawn one pixel right and down.
    const QRect border = rect().adjusted(0, top, -2, -2);
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawRect(border);
    painter.setPen(colours.color(QPalette::Light));
    painter.drawRect(border.translated(1, 1));

    const int left = 8;
    const QRect captionRect(left, 0, metrics.horizontalAdvance(m_caption) + 4, metrics.height());
    // Filling under the caption cuts the border lines where the text goes, with 2 pixels of
    // margin.
    painter.fillRect(captionRect, colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(captionRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

} // namespace app
