#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>
#include <optional>

// Deleting, copying and dating the user's files. Every answer is a Windows
// error code (0 on success). Nothing here follows a link into its target
// unless it says so, and nothing replaces or truncates an existing file.
namespace platform {

// Removes one entry that is not a folder: a file, or a link (a link to a
// folder too: the link goes, its target stays). A folder is refused with 5,
// as Windows refuses to delete one as a file.
uint32_t deleteEntry(const QString& path);

// Removes an empty folder.
uint32_t removeFolder(const QString& path);

// Removes the entry and, when it is a folder, everything below it, depth
// first. Links are removed, never entered; a folder on which another file
// system is mounted is not entered either, and its removal fails (32). Stops
// at the first failure and answers its code; what was removed stays removed.
uint32_t deleteTree(const QString& path);

// True when a folder is there (links followed).
bool folderExists(const QString& path);

// True when no folder is there (links followed), or the folder holds no entry.
// A folder that cannot be listed is not known to be empty: false.
bool isFolderEmptyOrMissing(const QString& path);

// Makes the folder and its missing parents with `mode` (less the umask; the
// program's own folders pass 0700, as the XDG rules ask). An existing folder
// is success; a file in the way gives 183.
uint32_t createFolders(const QString& path, uint32_t mode = 0777);

// Makes a new folder, open to its owner only, named `pathPrefix` and six
// random characters; answers its path, or "" when it could not be made.
QString createUniqueFolder(const QString& pathPrefix);

// Makes a new file the same way, holding `content`; "" when it could not be
// made or written (nothing is then left behind).
QString createUniqueFile(const QString& pathPrefix, const QByteArray& content);

// Copies a file (what a link points to) with its mode and times. A target
// that exists is never touched: 80. A folder as source gives 5. The copy
// appears under its name only once it is complete.
uint32_t copyFileNoReplace(const QString& source, const QString& target);

// The code of a failed copy of `source` to `target` from its errno: 5 for a
// folder, 2 (3) for a missing source (or its folder), 3 for a missing target
// folder.
uint32_t copyErrorCode(int err, const QString& source, const QString& target);

// Copies what the folder `source` holds into the folder `target`, made with
// its missing parents when needed: its files (with their modes and times, as
// copyFileNoReplace) and its sub-folders, depth first. Links and special
// files are neither followed nor copied, and a folder with another file
// system mounted on it is not entered. An existing file of the target is
// never replaced (80); an existing sub-folder is copied into. Stops at the
// first failure and answers its code; what was copied stays.
uint32_t copyFolderContent(const QString& source, const QString& target);

// Sets the last-access and last-write times of the file (links followed); an
// absent time stays as it is. Linux keeps no settable creation time.
uint32_t setFileTimes(const QString& path, std::optional<FileTime> lastAccess, std::optional<FileTime> lastWrite);

} // namespace platform
