#pragma once

#include <QPushButton>

namespace app {

// A push button that Enter presses as well as Space, like every command button
// of the window, whether or not the window is a dialog.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace app
