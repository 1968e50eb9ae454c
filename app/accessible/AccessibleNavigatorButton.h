// One arrow of the navigator bar as assistive technology sees it: a push button with a
// Portuguese name, its key, and a press action that clicks it.
#pragma once

#include "app/NavigatorBar.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace app {

class AccessibleNavigatorButton : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleNavigatorButton(NavigatorBar *bar, NavigatorBar::Button button);

    void *interface_cast(QAccessible::InterfaceType type) override;
    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<NavigatorBar> m_bar;
    NavigatorBar::Button m_button;
};

} // namespace app
