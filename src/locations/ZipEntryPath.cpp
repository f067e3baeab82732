/*
 * Splits entry paths at the last slash and checks that extracting them stays inside the target
 * folder.
 */
#include "locations/ZipEntryPath.h"

#include <QList>
#include <QStringView>

void SplitInnerPath(const QString& innerPath, QString& folder, QString& fileName)
{
    const qsizetype slash = innerPath.lastIndexOf(u'/');
    if (slash < 0) {
        folder.clear();
        fileName = innerPath;
        return;
    }
    folder = innerPath.left(slash);
    fileName = innerPath.mid(slash + 1);
}

bool IsInnerPathSafe(const QString& innerPath)
{
    if (innerPath.isEmpty() || innerPath.startsWith(u'/') || innerPath.contains(QChar(0)))
        return false;
    // Depth counts real folders passed so far; "." and empty parts do not move it, so "a/../../b"
    // drops to -1 and is refused.
    int depth = 0;
    const auto parts = QStringView(innerPath).split(u'/');
    for (const QStringView part : parts) {
        if (part == u"..") {
            if (--depth < 0)
                return false;
        } else if (!part.isEmpty() && part != u".") {
            ++depth;
        }
    }
    // A trailing slash leaves an empty last part, so "a/b/" names no file and is refused.
    const QStringView fileName = parts.last();
    return !fileName.isEmpty() && fileName != u"." && fileName != u"..";
}
