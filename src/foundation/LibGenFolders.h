#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Making, copying into, listing, measuring and tidying folders. Answers are
// Windows error codes (0 for success) or counts; nothing here throws. A link
// met inside a folder is never entered.

// Makes the folder with its missing parents (an existing folder is success):
// 0, else the error code (3 for an empty path).
uint32_t ForceFolder(const QString& folder);

// Copies the file; when the target's folder is missing (3) the folder is made
// and the copy tried once more. With `failIfExists` an existing target stays
// and gives 80; without it the target is replaced by the complete copy.
uint32_t CopyFileForcingFolder(const QString& source, const QString& target, bool failIfExists);

// Adds the whole paths of the folder's entries whose names match `pattern`
// (Windows wildcards "*" and "?", case ignored; "*.*" matches every name) to
// `files` and `folders` (either may be null, or both the same list), in the
// order the file system gives them. A matching sub-folder is added and then,
// while `depth` is not used up (a negative depth has no limit) and unless
// `excluded` holds its path, listed the same way before the next entry.
// Links to folders and folders with another file system mounted on them are
// neither added nor entered; every other entry, links to files and hidden
// ones included, is a file. A folder that cannot be listed adds nothing.
void ListFolder(const QString& folder, QStringList* files, QStringList* folders, int depth, const QString& pattern,
                const QStringList* excluded = nullptr);

// The sum of the sizes of the folder's files, with `recursive` of its
// sub-folders' too (links and mounted folders are not entered; a link counts
// 0). 0 when the folder cannot be listed.
int64_t FolderSize(const QString& folder, bool recursive);

// Removes the empty sub-folders below the folder, depth first, and those that
// become empty on the way (never the folder itself); without
// `includeSystemPlaces` sub-folders in protected system places are left
// alone; links and mounted folders are never entered nor removed. The number
// removed, or -1 at the first failure (a folder that cannot be listed or
// removed); what was removed before stays removed.
int DeleteEmptySubfolders(const QString& folder, bool includeSystemPlaces);
