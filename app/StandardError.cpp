/*
 * Writes a message to standard error as one line, prefixed with the application name, and flushes
 * it at once.
 */
#include "app/StandardError.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace app {

void writeToStandardError(const QString &message)
{
    // Each run of line breaks, with the blanks around it, becomes one space: "a \n\n b" prints as
    // "a b".
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*\\n+\\s*"));
    const QString line = QCoreApplication::applicationName() + QStringLiteral(": ")
                         + QString(message).replace(lineBreaks, QStringLiteral(" ")) + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace app
