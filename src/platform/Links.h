#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>

// Links to the user's files. Every answer is 0 or a Windows error code.
namespace platform {

// A symbolic link at `link` naming `target` as given. A file system or a
// user that cannot make symbolic links there gives 1314; a taken name 183.
uint32_t createSymbolicLink(const QString& target, const QString& link);

// A second name for an existing file; across file systems 17.
uint32_t createHardLink(const QString& existing, const QString& link);

// A desktop link entry (Type=Link) at `linkFile` that opens `target`, shown
// as `name`, with the icon of the target's kind. An existing file is never
// replaced (80); an entry that could not be written whole is removed again.
uint32_t createDesktopLink(const QString& linkFile, const QString& target, const QString& name);

// Where a symbolic link finally leads: the absolute path without links, "."
// or ".." (as realpath() gives it) and that file's facts. A dangling link
// gives 2 or 3, a link that loops 1921.
uint32_t resolveLinkTarget(const QString& link, QString& targetPath, FileFacts& targetFacts);

} // namespace platform
