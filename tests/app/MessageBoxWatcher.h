// Answers the message boxes a test provokes, and remembers what they said.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

class MessageBoxWatcher : public QObject
{
public:
    // onShown runs while the box is up, before it is answered with OK.
    explicit MessageBoxWatcher(std::function<void(const ShownBox &)> onShown = {}) : m_onShown(std::move(onShown))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const ShownBox shown{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            m_boxes << shown;
            if (m_onShown)
                m_onShown(shown);
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(10);
    }

    const QList<ShownBox> &boxes() const { return m_boxes; }

private:
    QTimer m_timer;
    QList<ShownBox> m_boxes;
    std::function<void(const ShownBox &)> m_onShown;
};
