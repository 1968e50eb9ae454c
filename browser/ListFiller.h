// Adds many entries to a list widget a slice at a time from the event loop, so that the window
// answers input while a list of many thousand names fills in.
#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QListWidget;

namespace browser {

class ListFiller : public QObject
{
    Q_OBJECT

public:
    explicit ListFiller(QListWidget *list);

    // Drops any entries still waiting, then queues texts to be appended with the given icon.
    void fill(const QStringList &texts, const QIcon &icon = {});
    void cancel();
    bool isFilling() const { return m_timer.isActive(); }

signals:
    void finished();

private:
    void addSlice();

    QListWidget *m_list;
    QStringList m_texts;
    QIcon m_icon;
    qsizetype m_next = 0;
    QTimer m_timer;
};

} // namespace browser
