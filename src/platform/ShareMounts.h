#pragma once

#include <QString>

// Shares of the network are reached through their mounts: a share path
// "//server/share/folder" is only listed where the share is mounted.
namespace platform {

// The local path of a share path: below the mount point of a cifs or smb3
// mount whose source is "//server/share" (the server without case), else
// below the desktop's gvfs mount of the share when there is one. "" for a
// share that is not mounted and for a path that names no share.
QString shareLocalPath(const QString& sharePath);

} // namespace platform
