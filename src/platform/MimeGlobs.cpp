#include "platform/MimeGlobs.h"

#include "platform/XdgSearchFolders.h"
#include "platform/RegularFile.h"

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
    constexpr qsizetype kMaxBytes = 16 << 20;
    std::optional<QStringList> suffixes;
    for (const QString& folder : xdgDataDirs()) {
        QByteArray globs2;
        QString problem;
        if (readRegularFile(folder + QStringLiteral("/mime/globs2"), kMaxBytes, globs2, problem) !=
            RegularFileRead::Read)
            continue;
        if (!suffixes)
            suffixes.emplace();
        suffixes->append(suffixesOfMimeGlobs(globs2));
    }
    return suffixes;
}

} // namespace platform
