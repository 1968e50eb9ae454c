#pragma once

#include <QWidget>

namespace app {

// Says a sentence to assistive technology wherever the focus is, and nothing to the eye.
// Where Qt has announcements (6.8) it makes one; before that it is an empty notification that
// shows with the sentence as its name, which is what Orca speaks of a notification.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &sentence);
};

} // namespace app
