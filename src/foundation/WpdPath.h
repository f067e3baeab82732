#pragma once

#include <QString>

// A path that names an object on a portable device starts with "#"
// ("#Device/inner"). Such paths never reach the file system.
inline bool IsWpdPath(const QString& path)
{
    return !path.isEmpty() && path.front() == u'#';
}
