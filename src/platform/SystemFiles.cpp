/*
 * Reads small system files and folders under the root named by ZENTROVO_SYSROOT, each full name
 * made by putting that root before an absolute path. readSystemFile keeps a whole file up to a
 * limit, and readSystemFileHead a capped prefix cut at a NUL. resolveSystemLink maps a real path
 * back into the tree's own names.
 */
#include "platform/SystemFiles.h"

#include "platform/FileNames.h"
#include "platform/UniqueFd.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString systemRoot()
{
    QString root = qEnvironmentVariable("ZENTROVO_SYSROOT");
    // Trailing slashes are dropped so that adding "/proc/x" never doubles the separator; "/"
    // becomes "", the real root.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString systemFilePath(const QString& path)
{
    return systemRoot() + path;
}

bool readSystemFile(const QString& path, QByteArray& content, qsizetype maxBytes)
{
    content.clear();
    const int fd = ::open(nameToBytes(systemFilePath(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    QByteArray data;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The limit counts the bytes kept plus this read. With maxBytes 10, a 10-byte file passes,
        // while an 11-byte file fails as soon as the read that goes past 10 arrives.
        if (got < 0 || data.size() + got > maxBytes) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        data.append(buffer, got);
    }
    ::close(fd);
    if (ok)
        content = std::move(data);
    return ok;
}

uint32_t readSystemFileHead(const QString& path, QByteArray& content, qsizetype maxBytes)
{
    content.clear();
    const QString fullPath = systemFilePath(path);
    const UniqueFd file(::open(nameToBytes(fullPath).constData(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return winErrorFromErrno(errno, ErrnoContext::General, fullPath);

    // A maxBytes of zero or less makes an empty buffer: nothing is read, and the answer is success
    // with empty content.
    QByteArray data(maxBytes > 0 ? maxBytes : 0, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t got = ::read(file.fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return winErrorFromErrno(errno, ErrnoContext::General, fullPath);
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    const qsizetype end = data.indexOf('\0');
    if (end >= 0)
        data.truncate(end);
    content = std::move(data);
    return kErrorSuccess;
}

bool systemPathExists(const QString& path)
{
    struct stat st {};
    return ::stat(nameToBytes(systemFilePath(path)).constData(), &st) == 0;
}

namespace {

QByteArray realPathOf(const QByteArray& path)
{
    char* resolved = ::realpath(path.isEmpty() ? "/" : path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

QString resolveSystemLink(const QString& path)
{
    const QByteArray target = realPathOf(nameToBytes(systemFilePath(path)));
    if (target.isEmpty())
        return {};
    QByteArray root = realPathOf(nameToBytes(systemRoot()));
    if (root.isEmpty())
        return {};
    // A real root of "/" is emptied, so every absolute target starts with it and keeps its whole
    // path as the remainder.
    if (root == "/")
        root.clear();
    // The prefix must end at a separator. With root "/snap/a", the target "/snap/ab/x" is refused,
    // "/snap/a/x" gives "/x", and the root itself gives "/".
    if (!target.startsWith(root) || (target.size() > root.size() && target[root.size()] != '/'))
        return {};
    const QByteArray inside = target.mid(root.size());
    return nameFromBytes(inside.isEmpty() ? QByteArray("/") : inside);
}

QStringList listSystemFolder(const QString& path)
{
    QStringList names;
    DIR* folder = ::opendir(nameToBytes(systemFilePath(path)).constData());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(nameFromBytes(name));
    }
    ::closedir(folder);
    names.sort();
    return names;
}

} // namespace platform
