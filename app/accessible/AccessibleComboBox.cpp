/*
 * Builds a combo box's accessible interface. It exposes the current text as both its value and a
 * read-only text interface, has the popup list as its single child, and opens or closes that list
 * through its actions. The name is left to QAccessibleWidget, and the factory only builds this
 * interface for a combo box that has an accessible name. The text interface has no caret,
 * selection or character geometry, so those calls return zero, empty or -1.
 */
#include "app/accessible/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace app {

AccessibleComboBox::AccessibleComboBox(QComboBox *comboBox) : QAccessibleWidget(comboBox, QAccessible::ComboBox)
{
}

QComboBox *AccessibleComboBox::comboBox() const
{
    return static_cast<QComboBox *>(widget());
}

void *AccessibleComboBox::interface_cast(QAccessible::InterfaceType type)
{
    // Only the text interface is answered here; every other kind goes to the base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleComboBox::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return comboBox()->currentText();
    return QAccessibleWidget::text(type);
}

// Its one child is the list it opens.
int AccessibleComboBox::childCount() const
{
    return 1;
}

QAccessibleInterface *AccessibleComboBox::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface *child) const
{
    return child && child->object() == comboBox()->view() ? 0 : -1;
}

QStringList AccessibleComboBox::actionNames() const
{
    // The show-menu and press actions come first, ahead of the base's own actions.
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleComboBox::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Both actions toggle the popup: they close it when its list is shown and open it otherwise.
    if (comboBox()->view()->isVisible())
        comboBox()->hidePopup();
    else
        comboBox()->showPopup();
}

void AccessibleComboBox::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int AccessibleComboBox::selectionCount() const
{
    return 0;
}

void AccessibleComboBox::addSelection(int, int) {}

void AccessibleComboBox::removeSelection(int) {}

void AccessibleComboBox::setSelection(int, int, int) {}

int AccessibleComboBox::cursorPosition() const
{
    return 0;
}

void AccessibleComboBox::setCursorPosition(int) {}

QString AccessibleComboBox::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset)
        return {};
    // mid() clips a range running past the end, and a reversed range gives empty text.
    return comboBox()->currentText().mid(startOffset, endOffset - startOffset);
}

int AccessibleComboBox::characterCount() const
{
    return int(comboBox()->currentText().size());
}

QRect AccessibleComboBox::characterRect(int) const
{
    return {};
}

int AccessibleComboBox::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void AccessibleComboBox::scrollToSubstring(int, int) {}

} // namespace app
