#include "platform/StagedFile.h"

#include "platform/FdIo.h"
#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/PartialFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

std::atomic<TOpenUnnamedCall> gOpenUnnamedCall{nullptr};

int systemOpen(const char* folder, int flags, mode_t mode)
{
    return ::open(folder, flags, mode);
}

// An unnamed file is linked through its /proc/self/fd entry, which any user
// may do (a link from the descriptor itself needs a capability): without
// /proc it could never be placed.
bool unnamedFilesCanBeLinked()
{
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

// -1 with errno set; EOPNOTSUPP, or EISDIR and EINVAL from kernels and file
// systems that predate the flag, mean "no unnamed files here".
int openUnnamed(const QByteArray& folder, mode_t mode)
{
    const TOpenUnnamedCall call = gOpenUnnamedCall.load(std::memory_order_acquire);
    return (call != nullptr ? call : systemOpen)(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool meansNoUnnamedFiles(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

int openNamed(const QByteArray& folder, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = newPartialName(folder);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Never replaces: EEXIST when `path` is taken.
int linkUnnamed(int fd, const QByteArray& path)
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

} // namespace

StagedFile::~StagedFile()
{
    discard();
}

void StagedFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_partial.isEmpty())
        ::unlink(std::exchange(m_partial, QByteArray()).constData());
}

int StagedFile::open(const QByteArray& target, mode_t mode)
{
    discard();
    m_target = target;
    const QByteArray folder = folderOfPath(target);
    removeLeftoverPartials(folder);
    if (unnamedFilesCanBeLinked()) {
        m_fd = openUnnamed(folder, mode);
        if (m_fd < 0 && !meansNoUnnamedFiles(errno))
            return errno;
    }
    if (m_fd < 0) {
        m_fd = openNamed(folder, mode, m_partial);
        if (m_fd < 0) {
            const int err = errno;
            m_partial.clear();
            return err;
        }
    }
    // Tells a sweep in another running copy that this file is being written;
    // a file system without locks leaves that to the file's age.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    return 0;
}

int StagedFile::place(Placement placement)
{
    if (m_fd < 0)
        return EBADF;
    int err = ::fsync(m_fd) == 0 ? 0 : errno;
    if (err == 0)
        err = m_partial.isEmpty() ? placeUnnamed(placement) : placeNamed(placement);
    if (err != 0) {
        discard();
        return err;
    }
    syncFolderOf(m_target);
    return 0;
}

int StagedFile::placeUnnamed(Placement placement)
{
    int err = linkUnnamed(m_fd, m_target);
    if (err == EEXIST && placement == Placement::Replace) {
        // A link cannot replace: the file gets a hidden name of its own, still
        // locked by this descriptor, and that name is renamed over the target.
        const QByteArray folder = folderOfPath(m_target);
        for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
            const QByteArray hidden = newPartialName(folder);
            err = linkUnnamed(m_fd, hidden);
            if (err == 0)
                m_partial = hidden;
        }
        if (err == 0 && ::rename(m_partial.constData(), m_target.constData()) != 0)
            err = errno;
        if (err == 0)
            m_partial.clear();
    }
    if (err != 0)
        return err;
    ::close(std::exchange(m_fd, -1));
    return 0;
}

int StagedFile::placeNamed(Placement placement)
{
    // A close can be the first to report a failed write (a network file
    // system): the file takes its name only when it succeeded.
    if (::close(std::exchange(m_fd, -1)) != 0)
        return errno;
    const int err = placement == Placement::NoReplace
        ? renameNoReplace(m_partial, m_target)
        : (::rename(m_partial.constData(), m_target.constData()) == 0 ? 0 : errno);
    if (err == 0)
        m_partial.clear();
    return err;
}

void setOpenUnnamedCall(TOpenUnnamedCall call)
{
    gOpenUnnamedCall.store(call, std::memory_order_release);
}

} // namespace platform
