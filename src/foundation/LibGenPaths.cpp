#include "foundation/LibGenPaths.h"

#include "foundation/LibGenPathTexts.h"
#include "foundation/WinCharReplacement.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/PathPolicy.h"
#include "platform/SystemLocations.h"
#include "platform/Trash.h"
#include "platform/WinErrors.h"

namespace {

constexpr qsizetype kMaxNameBytes = 255;

bool isForbiddenInName(QChar c)
{
    switch (c.unicode()) {
    case 0:
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}

// A replacement must be able to stand in a name by itself.
bool isUsableReplacement(QChar c)
{
    return c.unicode() >= 0x20 && !c.isSurrogate() && !isForbiddenInName(c);
}

} // namespace

QString GetExeFileName()
{
    QString path = platform::executablePath();
    while (path.contains(QLatin1String("/./")))
        path.replace(QLatin1String("/./"), QLatin1String("/"));
    return path;
}

QString GetExeFolder()
{
    return ParentPathLevels(GetExeFileName(), 1);
}

QString LeadingPathLevels(const QString& path, int count)
{
    if (count <= 0)
        return QString();
    qsizetype slash = -1;
    for (int found = 0; found < count; ++found) {
        slash = path.indexOf(platform::kPathSeparator, slash + 1);
        if (slash < 0)
            return path;
    }
    return path.left(slash);
}

bool MatchPathToFolder(const QString& folder, const QString& path, int mode, bool exact)
{
    const Qt::CaseSensitivity cs = exact ? Qt::CaseSensitive : platform::kPathCase;
    switch (mode) {
    case 0:
        return platform::pathEquals(path, folder, cs);
    case 1:
        return platform::pathIsInFolder(path, folder, cs);
    case 2:
        return platform::pathIsBelow(path, folder, cs);
    default:
        return false;
    }
}

int CompareTextNoCase(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = a[i].toLower().unicode();
        const int cb = b[i].toLower().unicode();
        if (ca != cb)
            return ca - cb;
    }
    return int(a.size() - b.size());
}

bool IsSystemLocation(const QString& path)
{
    return platform::isSystemLocation(path);
}

bool IsRecycleBinPath(const QString& path)
{
    return platform::isTrashFolder(path);
}

bool IsRecycleBinFolder(const QString& parent, const QString& child)
{
    return platform::isTrashFolderEntry(parent, child);
}

QString NearestExistingFolder(const QString& path)
{
    QString candidate = path;
    for (;;) {
        platform::FileFacts facts;
        if (!candidate.isEmpty() && platform::readFileFacts(candidate, facts, true) == 0 && facts.isDirectory)
            return candidate;
        const QString up = ParentPathLevels(candidate, 1);
        if (up.size() >= candidate.size())
            return QString();
        candidate = up;
    }
}

void ReplaceListItemsPrefix(QStringList& list, int position, const QString& text)
{
    const qsizetype from = qMax(position, 1) - 1;
    for (QString& item : list)
        item = text + item.mid(from);
}

int FindForbiddenChar(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isForbiddenInName(text[i]))
            return int(i);
    }
    return -1;
}

void ReplaceForbiddenChars(QString& text, QChar replacement, bool alsoSeparator)
{
    for (QChar& c : text) {
        if (isForbiddenInName(c) && (alsoSeparator || c != platform::kPathSeparator))
            c = replacement;
    }
}

QString ApplyWinCharReplacement(const QString& text)
{
    if (text.isEmpty())
        return text;
    const TWinCharReplacement settings = GetWinCharReplacement();
    QString result = text;
    for (QChar& c : result) {
        for (const TWinCharReplacementValue& value : kWinCharReplacementValues) {
            if (c != QChar(value.Forbidden))
                continue;
            const QString& setting = settings.*value.Field;
            c = !setting.isEmpty() && isUsableReplacement(setting.front()) ? setting.front() : QChar(value.Default);
            break;
        }
    }
    return result;
}

uint32_t CheckNewFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(platform::kPathSeparator) || name.contains(QChar(0)))
        return platform::kErrorInvalidName;
    if (platform::nameToBytes(name).size() > kMaxNameBytes)
        return platform::kErrorFilenameExcedRange;
    return platform::kErrorSuccess;
}
