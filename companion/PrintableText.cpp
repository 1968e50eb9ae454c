/*
 * Walks the UTF-16 units one at a time and replaces each control unit with an escape. The result
 * is never shorter and holds no unit below 0x20, no DEL and no C1 control.
 */
#include "companion/PrintableText.h"

namespace companion {

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\r')
            shown += QStringLiteral("\\r");
        else if (unit == u'\n')
            shown += QStringLiteral("\\n");
        else if (unit == u'\t')
            shown += QStringLiteral("\\t");
        else if (unit < 0x20 || unit == 0x7f)
            shown += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (unit >= 0x80 && unit < 0xa0)
            shown += QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace companion
