#include "platform/MimeGlobs.h"

#include <QFile>
#include <QStandardPaths>

namespace platform {

QStringList suffixesOfMimeGlobs(const QByteArray& globs2)
{
    QStringList suffixes;
    for (const QByteArray& line : globs2.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        // The rule the MIME types' suffix lists follow: "*." and at least one
        // character, with no other '*' or '?'.
        const QString pattern = QString::fromUtf8(fields.at(2));
        if (pattern.size() > 2 && pattern.startsWith(QLatin1String("*.")) && pattern.indexOf(u'*', 2) < 0 &&
            pattern.indexOf(u'?', 2) < 0)
            suffixes.append(pattern.mid(2));
    }
    return suffixes;
}

std::optional<QStringList> mimeGlobSuffixes()
{
    std::optional<QStringList> suffixes;
    for (const QString& path : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                         QStringLiteral("mime/globs2"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (!suffixes)
            suffixes.emplace();
        suffixes->append(suffixesOfMimeGlobs(file.readAll()));
    }
    return suffixes;
}

} // namespace platform
