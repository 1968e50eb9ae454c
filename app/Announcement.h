#pragma once

#include <QWidget>

namespace app {

// One sentence said to assistive technology wherever the focus is, and nothing to the eye: an
// empty notification, named by the sentence, that shows as it is made, which Orca speaks on
// every Qt version we build with. (Qt 6.8's announcement event is not used: Orca 43, which
// Debian 12 ships, does not know it, and one way keeps both releases saying the same.) Each
// sentence is a new one, since a screen reader may keep the name of an object it has seen.
class Announcement : public QWidget
{
    Q_OBJECT

public:
    Announcement(const QString &sentence, QWidget *window);
};

} // namespace app
