// A line on standard error that tells how far a long task has gone, rewritten in place. It
// shows only when standard error is a terminal, and only once the task has taken long enough
// to wait for; it is cleared when the task ends.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace companion {

class ProgressLine
{
public:
    // label: what is being done ("A exportar"). Writes to stream only if it is a terminal.
    explicit ProgressLine(QString label, FILE *stream = stderr);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // done of total, in whatever unit; cheap to call for every row.
    void update(qint64 done, qint64 total, qint64 rows);
    void finish();

private:
    void show(qint64 done, qint64 total, qint64 rows);

    QString m_label;
    FILE *m_stream;
    bool m_enabled;
    bool m_shown = false;
    qint64 m_calls = 0;
    qint64 m_nextMs;
    QElapsedTimer m_timer;
};

} // namespace companion
