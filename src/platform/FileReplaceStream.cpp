#include "platform/FdIo.h"
#include "platform/FileReplace.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

ReplacingFile::~ReplacingFile()
{
    discard();
}

void ReplacingFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(std::exchange(m_temporary, QByteArray()).constData());
}

uint32_t ReplacingFile::create(const QString& path)
{
    discard();
    m_path = path;
    if (const uint32_t code = resolveReplaceTarget(path, m_target); code != kErrorSuccess)
        return code;
    m_fd = createTemporaryBeside(m_target.bytes, m_target.createMode, m_temporary);
    if (m_fd < 0) {
        const int err = errno;
        m_temporary.clear();
        return winErrorFromErrno(err, ErrnoContext::CreateFile, path);
    }
    if (m_target.finalMode >= 0 && ::fchmod(m_fd, mode_t(m_target.finalMode)) != 0) {
        const int err = errno;
        discard();
        return winErrorFromErrno(err, ErrnoContext::General, path);
    }
    return kErrorSuccess;
}

uint32_t ReplacingFile::write(const void* data, size_t size)
{
    if (m_fd < 0)
        return kErrorInvalidParameter;
    if (const int err = writeAll(m_fd, data, size); err != 0) {
        discard();
        return winErrorFromErrno(err, ErrnoContext::General, m_path);
    }
    return kErrorSuccess;
}

uint32_t ReplacingFile::commit()
{
    if (m_fd < 0)
        return kErrorInvalidParameter;
    int err = ::fsync(m_fd) != 0 ? errno : 0;
    if (::close(std::exchange(m_fd, -1)) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(m_temporary.constData(), m_target.bytes.constData()) != 0)
        err = errno;
    if (err != 0) {
        discard();
        return winErrorFromErrno(err, ErrnoContext::General, m_path);
    }
    m_temporary.clear();
    syncFolderOf(m_target.bytes);
    return kErrorSuccess;
}

} // namespace platform
