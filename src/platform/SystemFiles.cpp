#include "platform/SystemFiles.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

QString systemRoot()
{
    QString root = qEnvironmentVariable("ZENTROVO_SYSROOT");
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

} // namespace platform
