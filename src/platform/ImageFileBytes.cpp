/*
 * Reads a picture file's bytes, all of them or only the first maxBytes, with POSIX open, fstat and
 * read or pread, and reports each failure as a PlatformError that fail builds from the path and
 * the strerror text. Both readers refuse an entry that fstat does not call a regular file. Both
 * then loop until the buffer is full, the file ends or a read fails, and retry on EINTR.
 */
#include "platform/ImageFileBytes.h"

#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// 1 << 30 bytes, compared with fstat's size before the buffer is allocated.
constexpr off_t kLargestPictureFile = off_t(1) << 30;

[[noreturn]] void fail(const char* what, const QString& path, int err)
{
    throw PlatformError(std::string(what) + " " + path.toStdString() + ": " + std::strerror(err));
}

} // namespace

QByteArray readImageFileBytes(const QString& path)
{
    const QByteArray name = nameToBytes(path);
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        fail("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0)
        fail("cannot read", path, errno);
    if (!S_ISREG(st.st_mode))
        fail("not a file:", path, EISDIR);
    if (st.st_size > kLargestPictureFile)
        fail("too large:", path, EFBIG);
    // Sized from fstat, so a file that grows afterwards is read only up to the size it had then.
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read", path, errno);
        if (n == 0)
            break; // the file shrank while read: what was there
        done += n;
    }
    // Drops the unfilled tail when the file shrank: a stated 100 bytes with 60 read returns 60.
    bytes.truncate(done);
    return bytes;
}

QByteArray readImageFileHead(const QString& path, qsizetype maxBytes)
{
    const QByteArray name = nameToBytes(path);
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        fail("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0)
        fail("cannot read", path, errno);
    if (!S_ISREG(st.st_mode))
        fail("not a file:", path, EISDIR);
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Reading at offset done does not depend on where the descriptor's position stands.
        const ssize_t n = ::pread(fd.fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read", path, errno);
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace platform
