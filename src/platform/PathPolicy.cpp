#include "platform/PathPolicy.h"

namespace platform {

bool pathEquals(QStringView a, QStringView b, Qt::CaseSensitivity cs)
{
    return a.size() == b.size() && a.compare(b, cs) == 0;
}

bool pathStartsWith(QStringView path, QStringView prefix, Qt::CaseSensitivity cs)
{
    return path.startsWith(prefix, cs);
}

bool pathIsBelow(QStringView path, QStringView folder, Qt::CaseSensitivity cs)
{
    if (folder.isEmpty() || path.size() <= folder.size() || !pathStartsWith(path, folder, cs))
        return false;
    return folder.back() == kPathSeparator || path[folder.size()] == kPathSeparator;
}

} // namespace platform
