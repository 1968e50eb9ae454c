// A list of wildcard patterns separated by ";", such as "*.Bmp;*.Wmf;*.Ico", matched against
// whole file names without regard to case.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace browser {

class FilePattern
{
public:
    explicit FilePattern(const QString &patterns);

    const QString &text() const { return m_text; }
    bool matches(const QString &fileName) const;

private:
    QString m_text;
    QList<QRegularExpression> m_expressions;
};

} // namespace browser
