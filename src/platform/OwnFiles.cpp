#include "platform/OwnFiles.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

uint32_t createFolderTree(const QString& path)
{
    QByteArray bytes = nameToBytes(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return kErrorPathNotFound;

    // Every prefix that ends before a "/" is a parent to make first.
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray parent = bytes.left(slash);
        if (::mkdir(parent.constData(), 0700) != 0 && errno != EEXIST)
            return winErrorFromErrno(errno, ErrnoContext::CreateFolder, nameFromBytes(parent));
    }
    if (::mkdir(bytes.constData(), 0700) == 0)
        return kErrorSuccess;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return kErrorSuccess;
    return winErrorFromErrno(err, ErrnoContext::CreateFolder, path);
}

uint32_t deleteFile(const QString& path)
{
    if (::unlink(nameToBytes(path).constData()) == 0)
        return kErrorSuccess;
    return winErrorFromErrno(errno, ErrnoContext::General, path);
}

bool fileExists(const QString& path)
{
    struct stat st {};
    return ::stat(nameToBytes(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

OutputFile::~OutputFile()
{
    close();
}

uint32_t OutputFile::create(const QString& path)
{
    close();
    m_fd = ::open(nameToBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return m_fd >= 0 ? kErrorSuccess : winErrorFromErrno(errno, ErrnoContext::General, path);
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
