/*
 * Builds the accessible interface for a value label that some sibling caption label names as its
 * buddy. It joins the caption's text and the label's own text into one name.
 */
#include "app/accessible/AccessibleCaptionedLabel.h"

#include <QLabel>

namespace app {

AccessibleCaptionedLabel::AccessibleCaptionedLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText)
{
}

QLabel *AccessibleCaptionedLabel::captionOf(const QLabel *label)
{
    const QWidget *container = label->parentWidget();
    if (!container)
        return nullptr;
    // The first direct sibling label whose buddy is this label is taken as its caption.
    for (QLabel *sibling : container->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (sibling->buddy() == label)
            return sibling;
    }
    return nullptr;
}

QString AccessibleCaptionedLabel::text(QAccessible::Text type) const
{
    const auto *label = static_cast<const QLabel *>(widget());
    if (type == QAccessible::Value)
        return label->text();
    if (type != QAccessible::Name || !label->accessibleName().isEmpty())
        return QAccessibleWidget::text(type);
    const QLabel *caption = captionOf(label);
    QString name = caption ? caption->text().trimmed() : QString();
    // Trailing colons and full stops are dropped, so "Profissão:" with the value "Piloto" gives
    // "Profissão: Piloto".
    while (name.endsWith(u':') || name.endsWith(u'.'))
        name.chop(1);
    // With no value only the caption is named; with no caption only the value.
    if (label->text().isEmpty())
        return name;
    return name.isEmpty() ? label->text() : name + QStringLiteral(": ") + label->text();
}

} // namespace app
