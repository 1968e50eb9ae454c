// A text box's selection as the focus comes and goes, kept from assistive technology: Tab still
// selects the whole text and leaving still drops the selection, as Qt has it, but a screen
// reader, which reads the text with the box's focus, does not hear it again as selected on the
// way in, nor hear that it was unselected on the way out.
#pragma once

#include <QObject>

class QLineEdit;

namespace app {

class TextBoxFocus : public QObject
{
    Q_OBJECT

public:
    // Watches textBox, which it belongs to.
    explicit TextBoxFocus(QLineEdit *textBox);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Changes the selection with the text box's own notices of it held back.
    template<typename Change>
    void quietly(Change change);

    QLineEdit *m_textBox;
};

} // namespace app
