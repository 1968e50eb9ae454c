// A combo box as assistive technology sees it, named by the name the design gives it and
// valued by its current text. Qt names a combo box on Linux by its current text, expecting a
// label beside it to name it; the drive list has no label beside it.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace app {

class AccessibleComboBox : public QAccessibleWidget
{
public:
    explicit AccessibleComboBox(QComboBox *comboBox);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QComboBox *comboBox() const;
};

} // namespace app
