#include "platform/OwnFiles.h"

#include "platform/FdIo.h"
#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<TRenameOverCall> gRenameOverCall{nullptr};

int systemRename(const char* from, const char* to)
{
    return ::rename(from, to) == 0 ? 0 : errno;
}

// A plain file of our own with no other name: emptying it loses nothing
// anybody keeps.
bool ownSingleFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

// Open errors that say the entry at the name is no file of ours: a link
// (O_NOFOLLOW), a FIFO without reader or a socket, a file whose rights shut
// us out. Any other error (a full disk, a read-only file system) is the
// folder's and is reported.
bool notOurFile(int err)
{
    return err == ELOOP || err == ENXIO || err == EACCES || err == EPERM;
}

} // namespace

bool fileExists(const QString& path)
{
    struct stat st {};
    return ::stat(nameToBytes(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

uint32_t copyOwnFileOver(const QString& from, const QString& to)
{
    const int err = copyFileOver(nameToBytes(from), nameToBytes(to));
    return err == 0 ? kErrorSuccess : winErrorFromErrno(err, ErrnoContext::General, to);
}

uint32_t renameOwnFileOver(const QString& from, const QString& to)
{
    const QByteArray target = nameToBytes(to);
    const TRenameOverCall call = gRenameOverCall.load(std::memory_order_acquire);
    if (const int err = (call != nullptr ? call : systemRename)(nameToBytes(from).constData(), target.constData()))
        return winErrorFromErrno(err, ErrnoContext::General, to);
    syncFolderOf(target);
    return kErrorSuccess;
}

void setRenameOverCall(TRenameOverCall call)
{
    gRenameOverCall.store(call, std::memory_order_release);
}

OutputFile::~OutputFile()
{
    close();
}

uint32_t OutputFile::create(const QString& path)
{
    close();
    const QByteArray name = nameToBytes(path);
    // No O_TRUNC: what is at the name is emptied only once it is known to be
    // a plain file of our own with no other name. Anything else may be
    // somebody's precious file (a hard link's other name, another user's
    // file, what a link names), so it is removed and the file made anew,
    // never written through. O_NOFOLLOW: a link is met, not followed;
    // O_NONBLOCK: a FIFO must not wait for a reader. A folder stays and is
    // an error.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_fd = ::open(name.constData(), kFlags | (attempt == 0 ? 0 : O_EXCL), 0600);
        int err = m_fd >= 0 ? 0 : errno;
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && ownSingleFile(st)) {
            if (::ftruncate(m_fd, 0) == 0)
                return kErrorSuccess;
            err = errno;
            close();
            return winErrorFromErrno(err, ErrnoContext::General, path);
        }
        close();
        if (err != 0 && !notOurFile(err))
            return winErrorFromErrno(err, ErrnoContext::General, path);
        if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode) || ::unlink(name.constData()) != 0)
            return winErrorFromErrno(err != 0 ? err : EEXIST, ErrnoContext::General, path);
    }
    return winErrorFromErrno(EEXIST, ErrnoContext::General, path);
}

bool OutputFile::write(const void* data, size_t size)
{
    if (m_fd < 0)
        return false;
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        size -= size_t(written);
    }
    return true;
}

void OutputFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
