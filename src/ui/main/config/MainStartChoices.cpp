#include "ui/main/config/MainStartChoices.h"

#include <algorithm>

QStringList ThreadCountChoices(int32_t logicalProcessors, int32_t maxThreads)
{
    QStringList choices;
    const int32_t last = std::min(logicalProcessors, maxThreads);
    for (int32_t i = 0; i <= last; ++i)
        choices.append(QString::number(i));
    return choices;
}

QString ForceSimilarityLogText(const QStringList& valueNames)
{
    if (valueNames.isEmpty())
        return QStringLiteral("Empty list");
    QString text;
    for (qsizetype i = 0; i < valueNames.size(); ++i)
        text += QStringLiteral("Key") + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + u':' + valueNames[i]
                + QStringLiteral("\r\n");
    return text;
}
