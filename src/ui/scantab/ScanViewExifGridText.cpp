#include "ui/scantab/ScanViewExifGridText.h"

#include "foundation/StringtoolsTrim.h"

namespace {

QString WithPoints(QString text)
{
    return text.replace(u',', u'.');
}

} // namespace

TExifListContent ExifListContent(const QString& nameHeader, const QString& valueHeader, const QStringList& names,
                                 const QStringList& values, const QStringList& gps)
{
    TExifListContent content;
    content.Rows.append({QStringLiteral(" ") + nameHeader, QStringLiteral(" ") + valueHeader});
    for (qsizetype i = 0; i < names.size(); ++i)
        content.Rows.append({names[i], i < values.size() ? values[i] : QString()});
    if (gps.size() >= 2) {
        content.MapQuery = QLatin1String(kExifMapSearch) + WithPoints(gps[0]) + u',' + WithPoints(gps[1]);
        content.Rows.append({QStringLiteral("GPS"), WithPoints(gps[0].left(8)) + QStringLiteral(", ")
                                                        + WithPoints(gps[1].left(8))});
    }
    return content;
}

QString ExifClipboardText(const QList<QStringList>& rows)
{
    QString text;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QStringList& cells = rows[row];
        const qsizetype start = text.size();
        text += TrimSpacesAndControls(cells.value(0)) + u'\t' + TrimSpacesAndControls(cells.value(1));
        const qsizetype length = text.size() - start;
        text += u'\n';
        if (row == 0)
            text += QString(length, u'=') + u'\n';
    }
    return text;
}
