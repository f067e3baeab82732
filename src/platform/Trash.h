#pragma once

#include <QString>

#include <cstdint>

// The recycle bin is the freedesktop.org Trash: the home trash in
// $XDG_DATA_HOME/Trash for files of the home's file system, and on other
// file systems $topdir/.Trash/$uid (when an administrator made .Trash) or
// $topdir/.Trash-$uid. Every entry is files/<name> with its
// info/<name>.trashinfo, so that the desktop's trash can list and restore it.
namespace platform {

QString homeTrashDir();

// Moves the file, link or folder at `path` (absolute) to the trash of its file
// system. Never copies and never deletes: when no trash on the item's own
// file system can take it, the item stays where it is and the answer is 17.
// Answers 0 or a Windows error code.
uint32_t moveToTrash(const QString& path);

// True for a trash folder: the home trash, or at the root of a mounted file
// system ".Trash", ".Trash-<uid>" or a Windows "$Recycle.Bin" (in any case).
bool isTrashFolder(const QString& path);

// The names a volume's trash folder has at its root: ".Trash", ".Trash-<uid>"
// or "$Recycle.Bin" (in any case).
bool isTrashName(const QString& name);

// The same test for the entry `name` of the folder `parent`.
bool isTrashFolderEntry(const QString& parent, const QString& name);

} // namespace platform
