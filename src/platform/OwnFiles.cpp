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
    // O_NOFOLLOW: a link put at the name must not empty the file it names;
    // O_NONBLOCK: a FIFO there must not wait for a reader. Such an entry is
    // no file of ours: it is removed (a link, not what it names) and the
    // file made anew. A folder stays and is an error.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_fd = ::open(name.constData(), kFlags | (attempt == 0 ? 0 : O_EXCL), 0600);
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            return kErrorSuccess;
        const int err = m_fd >= 0 ? EEXIST : errno;
        close();
        if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)
            || ::unlink(name.constData()) != 0)
            return winErrorFromErrno(err, ErrnoContext::General, path);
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
