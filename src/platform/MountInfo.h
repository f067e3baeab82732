#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// The mount table of the process (/proc/self/mountinfo under the system
// root): mount points stand for drive letters.
namespace platform {

struct MountEntry {
    uint32_t major = 0; // st_dev of the files on it; major 0 for file systems
    uint32_t minor = 0; // without a block device of their own (tmpfs, btrfs, ...)
    QByteArray root;       // the folder of the file system seen here ("/" unless a bind mount)
    QByteArray mountPoint; // unescaped bytes
    QByteArray fsType;     // "ext4", "cifs", "fuse.sshfs", ...
    QByteArray source;     // "/dev/sda1", "//nas/photos", "tmpfs", ...
    bool readOnly = false;
};

// The entries in the kernel's order: a later entry on the same mount point
// covers an earlier one. Malformed lines are skipped.
std::vector<MountEntry> parseMountTable(const QByteArray& mountinfo);

// False when the table cannot be read.
bool readMountTable(std::vector<MountEntry>& entries);

// The entry whose mount point is the longest that holds `path` (itself or a
// folder of it, at a "/" boundary), the last one of equal mount points; -1
// for a path that is not absolute.
int mountIndexOfPath(const std::vector<MountEntry>& entries, const QByteArray& path);

// True when a later entry is mounted on the same mount point.
bool isCoveredMount(const std::vector<MountEntry>& entries, size_t index);

// The file system types of network mounts (cifs, smb3, nfs, sshfs, 9p).
bool isRemoteFileSystem(const QByteArray& fsType);

// The kernel's own file systems (proc, sysfs, devtmpfs, cgroup*, debugfs,
// ...): no volume of the user's, and never walked for files.
bool isVirtualFileSystem(const QByteArray& fsType);

} // namespace platform
