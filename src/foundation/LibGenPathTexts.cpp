#include "foundation/LibGenPathTexts.h"

#include "foundation/WpdPath.h"
#include "platform/FileFacts.h"
#include "platform/PathPolicy.h"

#include <climits>

using platform::kPathSeparator;

namespace {

bool entryExists(const QString& path)
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts, false) == 0;
}

} // namespace

QString NumberedFileName(const QString& path, int k)
{
    const qsizetype nameStart = path.lastIndexOf(kPathSeparator) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype extensionStart = dot > nameStart ? dot : path.size();
    return path.left(extensionStart) + QLatin1String(" (") + QString::number(k) + u')' + path.mid(extensionStart);
}

QString UniqueFileName(const QString& path, bool fullPath)
{
    const qsizetype nameStart = path.lastIndexOf(kPathSeparator) + 1;
    QString candidate;
    for (int k = 2; k < INT_MAX; ++k) {
        candidate = NumberedFileName(path, k);
        if (!entryExists(candidate))
            break;
    }
    return fullPath ? candidate : candidate.mid(nameStart);
}

QString ParentPathLevels(const QString& path, int n)
{
    QString result = path;
    for (int level = 0; level < n; ++level) {
        if (result == QLatin1String("/"))
            return QString();
        const qsizetype slash = result.lastIndexOf(kPathSeparator);
        if (slash < 0)
            return QString();
        result = slash == 0 ? QStringLiteral("/") : result.left(slash);
    }
    return result;
}

QString PathTailAfterBackslash(const QString& path, int n)
{
    if (n <= 0)
        return path;
    int found = 0;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] != kPathSeparator || ++found < n)
            continue;
        return i == 0 ? path : path.mid(i + 1);
    }
    return path;
}

QString PathAfterNthBackslash(const QString& path, int n)
{
    if (n <= 0)
        return path;
    qsizetype slash = -1;
    for (int found = 0; found < n; ++found) {
        slash = path.indexOf(kPathSeparator, slash + 1);
        if (slash < 0)
            return QString();
    }
    return path.mid(slash + 1);
}

QString PathRoot(const QString& path)
{
    if (path.startsWith(QLatin1String("//"))) {
        const qsizetype slash = path.indexOf(kPathSeparator, 2);
        return slash < 0 ? path : path.left(slash);
    }
    if (IsWpdPath(path)) {
        const qsizetype slash = path.indexOf(kPathSeparator, 1);
        return slash < 0 ? path : path.left(slash);
    }
    return path.startsWith(kPathSeparator) ? QStringLiteral("/") : QString();
}

QString ExtractLastName(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    QString trimmed = path;
    if (trimmed.endsWith(kPathSeparator))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(kPathSeparator);
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

int ComparePathNesting(const QString& a, const QString& b)
{
    const QString fa = a.endsWith(kPathSeparator) ? a : a + kPathSeparator;
    const QString fb = b.endsWith(kPathSeparator) ? b : b + kPathSeparator;
    if (fa.size() < fb.size())
        return platform::pathStartsWith(fb, fa) ? -1 : 0;
    if (fa.size() == fb.size())
        return platform::pathEquals(fa, fb) ? 3 : 0;
    return platform::pathStartsWith(fa, fb) ? 1 : 0;
}

QString JoinWithSeparator(const QString& a, const QString& b, QChar separator)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return QString();
    const bool aEnds = a.endsWith(separator);
    const bool bStarts = b.startsWith(separator);
    // One allocation: every item's path is joined this way, often more than once.
    QString path;
    path.reserve(a.size() + 1 + b.size());
    path.append(QStringView(a).first(aEnds && bStarts ? a.size() - 1 : a.size()));
    if (!aEnds && !bStarts)
        path.append(separator);
    path.append(b);
    return path;
}

QString JoinWithSlash(const QString& a, const QString& b)
{
    return JoinWithSeparator(a, b, u'/');
}
