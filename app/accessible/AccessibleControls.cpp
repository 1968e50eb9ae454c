/*
 * Installs one accessibility factory that picks an interface for each of the program's control
 * kinds by testing the object's class in turn. The first test that matches decides, so the order
 * of the tests matters: a nameless picture becomes a decoration, and a label becomes a decoration
 * when its own buddy is a label, before it is tested as a value label. Returning null leaves the
 * object to Qt's own factories.
 */
#include "app/accessible/AccessibleControls.h"

#include "app/accessible/AccessibleCaptionFrame.h"
#include "app/accessible/AccessibleCaptionedLabel.h"
#include "app/accessible/AccessibleComboBox.h"
#include "app/accessible/AccessibleDecoration.h"
#include "app/accessible/AccessibleHeldWidget.h"
#include "app/accessible/AccessibleLineEdit.h"
#include "app/accessible/AccessibleMainWindow.h"
#include "app/accessible/AccessibleNavigatorBar.h"
#include "app/Announcement.h"
#include "app/CaptionFrame.h"
#include "app/ContactosISS.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace app {

namespace {

QAccessibleInterface *accessibleControl(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<ContactosISS *>(object))
        return new AccessibleMainWindow(window);
    if (auto *announcement = qobject_cast<Announcement *>(object))
        return new QAccessibleWidget(announcement, QAccessible::Notification);
    if (auto *bar = qobject_cast<NavigatorBar *>(object))
        return new AccessibleNavigatorBar(bar);
    // A picture the design gives no name only decorates.
    if (auto *picture = qobject_cast<PictureBox *>(object)) {
        if (picture->accessibleName().isEmpty())
            return new AccessibleDecoration(picture, QAccessible::Graphic);
        return new AccessibleHeldWidget(picture, QAccessible::Graphic);
    }
    if (auto *frame = qobject_cast<CaptionFrame *>(object))
        return new AccessibleCaptionFrame(frame);
    // An unnamed combo box is left to Qt.
    if (auto *comboBox = qobject_cast<QComboBox *>(object); comboBox && !comboBox->accessibleName().isEmpty())
        return new AccessibleComboBox(comboBox);
    // A spin box's line edit is read through the spin box, as Qt has it.
    if (auto *lineEdit = qobject_cast<QLineEdit *>(object);
        lineEdit && lineEdit->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new AccessibleLineEdit(lineEdit);
    // A label whose buddy is another label is that label's caption, which the captioned value
    // label already reads out.
    if (auto *label = qobject_cast<QLabel *>(object); label && qobject_cast<QLabel *>(label->buddy()))
        return new AccessibleDecoration(label, QAccessible::StaticText);
    // A label with such a caption becomes a captioned label. The lookup walks the label's siblings
    // each time an interface is made.
    if (auto *label = qobject_cast<QLabel *>(object); label && AccessibleCaptionedLabel::captionOf(label))
        return new AccessibleCaptionedLabel(label);
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    // Controls whose interface was made before this call keep it, so this is meant to run before
    // any accessible interface is requested.
    QAccessible::installFactory(accessibleControl);
}

} // namespace app
