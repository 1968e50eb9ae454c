/*
 * Reads the JSON array of named text samples from the path compiled in as ZYL_TEXT_SAMPLES.
 * Invalid JSON or a top level that is not an array gives an empty list, and missing fields become
 * empty strings.
 */
#include "TextSamples.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testing_support {

QList<TextSample> textSamples()
{
    QFile file(QStringLiteral(ZYL_TEXT_SAMPLES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray samples = QJsonDocument::fromJson(file.readAll()).array();
    QList<TextSample> texts;
    for (const QJsonValue &sample : samples)
        texts.append({sample[QLatin1String("name")].toString(), sample[QLatin1String("text")].toString()});
    return texts;
}

} // namespace testing_support
