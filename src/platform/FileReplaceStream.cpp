/*
 * Implements ReplacingFile. create resolves the target and opens a staged file with its rights,
 * write appends through writeAll, and commit places the file over the old one. An open staged file
 * is what lets write and commit proceed.
 */
#include "platform/FdIo.h"
#include "platform/FileReplace.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

uint32_t ReplacingFile::create(const QString& path)
{
    // Any staged file left from an earlier create is dropped first, so one object can be used
    // again.
    m_file.discard();
    m_path = path;
    if (const uint32_t code = resolveReplaceTarget(path, m_target); code != kErrorSuccess)
        return code;
    if (const int err = m_file.open(m_target.bytes, m_target.createMode))
        return winErrorFromErrno(err, ErrnoContext::CreateFile, path);
    if (m_target.finalMode >= 0 && ::fchmod(m_file.fd(), mode_t(m_target.finalMode)) != 0) {
        const int err = errno;
        // The staged file is dropped on failure, so write and commit then find no descriptor.
        m_file.discard();
        return winErrorFromErrno(err, ErrnoContext::General, path);
    }
    return kErrorSuccess;
}

uint32_t ReplacingFile::write(const void* data, size_t size)
{
    // A negative descriptor means create was never called or failed, or an earlier write dropped
    // the file.
    if (m_file.fd() < 0)
        return kErrorInvalidParameter;
    if (const int err = writeAll(m_file.fd(), data, size); err != 0) {
        m_file.discard();
        return winErrorFromErrno(err, ErrnoContext::General, m_path);
    }
    return kErrorSuccess;
}

uint32_t ReplacingFile::commit()
{
    if (m_file.fd() < 0)
        return kErrorInvalidParameter;
    if (const int err = m_file.place(StagedFile::Placement::Replace))
        return winErrorFromErrno(err, ErrnoContext::General, m_path);
    return kErrorSuccess;
}

} // namespace platform
