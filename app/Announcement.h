#pragma once

#include <QWidget>

namespace app {

// One sentence said to assistive technology wherever the focus is, and nothing to the eye.
// Where Qt has announcements (6.8) it makes one; before that it is an empty notification, named
// by the sentence, that shows as it is made: what Orca speaks of a notification. Each sentence
// is a new one, since a screen reader may keep the name of an object it has seen.
class Announcement : public QWidget
{
    Q_OBJECT

public:
    Announcement(const QString &sentence, QWidget *window);
};

} // namespace app
