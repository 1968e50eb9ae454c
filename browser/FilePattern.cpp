/*
 * Turns each ";"-separated pattern into a case-insensitive wildcard expression once, so that
 * matches only runs them.
 */
#include "browser/FilePattern.h"

namespace browser {

FilePattern::FilePattern(const QString &patterns)
    : m_text(patterns)
{
    for (const QString &pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        // A part of spaces only, as in "*.Bmp; ;*.Ico", adds no expression.
        if (trimmed.isEmpty())
            continue;
        m_expressions.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(trimmed),
                                                QRegularExpression::CaseInsensitiveOption));
    }
}

bool FilePattern::matches(const QString &fileName) const
{
    for (const QRegularExpression &expression : m_expressions) {
        if (expression.match(fileName).hasMatch())
            return true;
    }
    // A pattern with no parts matches nothing.
    return false;
}

} // namespace browser
