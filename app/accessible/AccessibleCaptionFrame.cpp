/*
 * Builds the captioned frame's accessible interface, a grouping whose children are the frame's own
 * child widgets followed by the widgets it holds, indexed in that order by childCount, child and
 * indexOfChild. Its name comes from the caption with middle dots turned into pauses, unless the
 * frame has an accessible name of its own. The held widgets are asked for on each call, so the
 * indices follow whatever the frame holds at that moment.
 */
#include "app/accessible/AccessibleCaptionFrame.h"

#include "app/CaptionFrame.h"

namespace app {

AccessibleCaptionFrame::AccessibleCaptionFrame(CaptionFrame *frame) : QAccessibleWidget(frame, QAccessible::Grouping)
{
}

QString AccessibleCaptionFrame::text(QAccessible::Text type) const
{
    if (type != QAccessible::Name)
        return QAccessibleWidget::text(type);
    const QString given = frame()->accessibleName();
    return given.isEmpty() ? spokenCaption(frame()->caption()) : given;
}

// A middle dot that sets words apart to the eye is a pause to the ear, not a "ponto centrado".
QString AccessibleCaptionFrame::spokenCaption(const QString &caption)
{
    QString spoken = caption;
    // The spaced form is replaced first so that "Dados · Contactos" reads "Dados, Contactos"; a
    // bare dot, as in "A·B", then becomes a space, and simplified() folds any doubled spaces.
    spoken.replace(QStringLiteral(" \u00B7 "), QStringLiteral(", "));
    spoken.replace(QChar(0x00B7), u' ');
    return spoken.simplified();
}

CaptionFrame *AccessibleCaptionFrame::frame() const
{
    return static_cast<CaptionFrame *>(widget());
}

// Its own children first, then the held ones.
int AccessibleCaptionFrame::childCount() const
{
    return QAccessibleWidget::childCount() + int(frame()->heldWidgets().size());
}

QAccessibleInterface *AccessibleCaptionFrame::child(int index) const
{
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    const QList<QWidget *> held = frame()->heldWidgets();
    // Index own + n is held widget n; past the last held widget there is no child.
    return index - own < held.size() ? QAccessible::queryAccessibleInterface(held.at(index - own)) : nullptr;
}

int AccessibleCaptionFrame::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Held widgets are looked for first, and their place is counted after the own children, the
    // same order child() uses.
    const int index = int(frame()->heldWidgets().indexOf(child->object()));
    return index >= 0 ? QAccessibleWidget::childCount() + index : QAccessibleWidget::indexOfChild(child);
}

} // namespace app
