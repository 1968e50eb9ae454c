// The navigator bar as assistive technology sees it: a tool bar named by its caption whose
// children are its four painted arrows, as buttons.
#pragma once

#include <QAccessibleWidget>

#include <array>

namespace app {

class NavigatorBar;

class AccessibleNavigatorBar : public QAccessibleWidget
{
public:
    explicit AccessibleNavigatorBar(NavigatorBar *bar);
    ~AccessibleNavigatorBar() override;

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    NavigatorBar *bar() const;

    // The arrows' interfaces, made when first asked for; owned by the accessibility cache.
    mutable std::array<QAccessible::Id, 4> m_buttons{};
};

} // namespace app
