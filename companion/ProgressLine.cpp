/*
 * update throttles twice: it counts calls first, then compares the timer with the next due time
 * before show rewrites the line after a carriage return. finish erases the line to its end, and
 * the destructor calls it, so an early return still leaves the terminal clean.
 */
#include "companion/ProgressLine.h"

#include <unistd.h>

#include <algorithm>

namespace companion {

namespace {

// The clock is read once in so many calls, so that a row costs next to nothing.
constexpr qint64 CallsBetweenReadings = 256;
constexpr qint64 FirstShownAfterMs = 700;
constexpr qint64 ShownEveryMs = 200;

} // namespace

ProgressLine::ProgressLine(QString label, FILE *stream)
    : m_label(std::move(label)), m_stream(stream), m_enabled(isatty(fileno(stream)) == 1), m_nextMs(FirstShownAfterMs)
{
    m_timer.start();
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::update(qint64 done, qint64 total, qint64 rows)
{
    // The clock is read only on calls 256, 512 and so on, so a task of fewer than 256 rows never
    // shows.
    if (!m_enabled || ++m_calls % CallsBetweenReadings != 0)
        return;
    const qint64 elapsed = m_timer.elapsed();
    if (elapsed < m_nextMs)
        return;
    m_nextMs = elapsed + ShownEveryMs;
    show(done, total, rows);
}

void ProgressLine::show(qint64 done, qint64 total, qint64 rows)
{
    // A total of 0 shows 0%, and a done beyond total is held at 100.
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    const QByteArray text = QStringLiteral("\r%1: %2% (%3 registos)").arg(m_label).arg(percent).arg(rows).toLocal8Bit();
    std::fputs(text.constData(), m_stream);
    std::fflush(m_stream);
    m_shown = true;
}

void ProgressLine::finish()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_stream);
    std::fflush(m_stream);
    m_shown = false;
}

} // namespace companion
