/*
 * Appends queued texts to the list from a zero-interval timer. Each addSlice adds batches until
 * the slice's time is used, then returns to the event loop; fill restarts the queue, cancel drops
 * it, and finished fires once all are added.
 */
#include "browser/ListFiller.h"

#include <QElapsedTimer>
#include <QListWidget>

namespace browser {

namespace {

// Entries are added in small batches until this much time has passed, then the event loop runs.
constexpr qint64 SliceMilliseconds = 15;
constexpr qsizetype BatchSize = 1024;

} // namespace

ListFiller::ListFiller(QListWidget *list)
    : QObject(list)
    , m_list(list)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ListFiller::addSlice);
}

void ListFiller::fill(const QStringList &texts, const QIcon &icon)
{
    m_texts = texts;
    m_icon = icon;
    m_next = 0;
    m_timer.start();
}

void ListFiller::cancel()
{
    m_timer.stop();
    m_texts.clear();
    m_next = 0;
}

void ListFiller::addSlice()
{
    QElapsedTimer slice;
    slice.start();
    // Time is checked only between batches, so a slice can overrun by one batch; 3000 fast texts
    // go in as 0–1023, 1024–2047, 2048–2999.
    while (m_next < m_texts.size() && slice.elapsed() < SliceMilliseconds) {
        const qsizetype end = std::min(m_texts.size(), m_next + BatchSize);
        // Counted before adding, so the icon is set only on the new rows.
        const int first = m_list->count();
        m_list->addItems(m_texts.mid(m_next, end - m_next));
        if (!m_icon.isNull()) {
            for (int row = first; row < m_list->count(); ++row)
                m_list->item(row)->setIcon(m_icon);
        }
        m_next = end;
    }
    if (m_next < m_texts.size())
        return;
    m_timer.stop();
    m_texts.clear();
    emit finished();
}

} // namespace browser
