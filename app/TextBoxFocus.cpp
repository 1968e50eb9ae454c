#include "app/TextBoxFocus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace app {

TextBoxFocus::TextBoxFocus(QLineEdit *textBox) : QObject(textBox), m_textBox(textBox)
{
    textBox->installEventFilter(this);
}

// The line edit hears of its selection from the editing object it holds, which is what tells
// assistive technology; held back, the box is repainted by its own focus handling.
template<typename Change>
void TextBoxFocus::quietly(Change change)
{
    QObject *editing = nullptr;
    for (QObject *child : m_textBox->children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetLineControl") == 0)
            editing = child;
    }
    const bool wasBlocked = editing && editing->blockSignals(true);
    change();
    if (editing)
        editing->blockSignals(wasBlocked);
    m_textBox->update();
}

bool TextBoxFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_textBox)
        return false;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        quietly([this] { m_textBox->selectAll(); });
        // The box's own handling, but for the selection made above.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_textBox, &focusIn);
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_textBox->hasSelectedText())
            quietly([this] { m_textBox->deselect(); });
    }
    return false;
}

} // namespace app
