#pragma once

#include <QString>
#include <QStringView>

// How the program compares file-system paths. Linux names are case-sensitive,
// so two paths that differ only in case are two files: every path test of the
// program (keys, lists, nesting, exclusions) goes through these functions.
namespace platform {

constexpr QChar kPathSeparator = u'/';
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;

bool pathEquals(QStringView a, QStringView b, Qt::CaseSensitivity cs = kPathCase);
bool pathStartsWith(QStringView path, QStringView prefix, Qt::CaseSensitivity cs = kPathCase);

// True when `path` lies strictly below `folder`: it is longer, starts with it,
// and a separator follows. A folder that itself ends with the separator (the
// root "/") is a plain prefix.
bool pathIsBelow(QStringView path, QStringView folder, Qt::CaseSensitivity cs = kPathCase);

// The folder itself or anything below it.
inline bool pathIsInFolder(QStringView path, QStringView folder, Qt::CaseSensitivity cs = kPathCase)
{
    return pathEquals(path, folder, cs) || pathIsBelow(path, folder, cs);
}

} // namespace platform
