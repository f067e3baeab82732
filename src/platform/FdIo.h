#pragma once

#include <QByteArray>

#include <cstddef>
#include <sys/types.h>

// Small steps on raw descriptors that several platform modules share.
namespace platform {

// Writes every byte, going on after short writes and EINTR. 0 or an errno.
int writeAll(int fd, const void* data, size_t size);

inline int writeAll(int fd, const QByteArray& bytes)
{
    return writeAll(fd, bytes.constData(), size_t(bytes.size()));
}

// Makes a rename into the folder of `path` last: the folder is synced too.
void syncFolderOf(const QByteArray& path);

} // namespace platform
