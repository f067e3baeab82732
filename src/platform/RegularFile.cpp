#include "platform/RegularFile.h"

#include "platform/FileNames.h"
#include "platform/UniqueFd.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFileRead openRegularFile(const QString& path, qint64 maxBytes, UniqueFd& file, qint64& size, QString& problem)
{
    problem.clear();
    size = 0;
    if (file.fd >= 0)
        ::close(file.fd);
    // O_NONBLOCK: opening a FIFO must not wait for a writer before the type
    // is known; it changes nothing for a regular file.
    file.fd = ::open(nameToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return RegularFileRead::Missing;
        problem = errnoText(errno);
        return RegularFileRead::Refused;
    }
    const auto refuse = [&](const QString& why) {
        problem = why;
        ::close(file.fd);
        file.fd = -1;
        return RegularFileRead::Refused;
    };
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return refuse(errnoText(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(S_ISDIR(st.st_mode) ? errnoText(EISDIR) : QStringLiteral("not a regular file"));
    if (st.st_size > maxBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    size = qint64(st.st_size);
    return RegularFileRead::Read;
}

RegularFileRead readRegularFile(const QString& path, qsizetype maxBytes, QByteArray& content, QString& problem)
{
    content.clear();
    UniqueFd file(-1);
    qint64 size = 0;
    if (const RegularFileRead opened = openRegularFile(path, maxBytes, file, size, problem);
        opened != RegularFileRead::Read)
        return opened;
    const auto tooLarge = [&] {
        problem = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return RegularFileRead::Refused;
    };
    QByteArray data;
    data.reserve(qsizetype(size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            problem = errnoText(errno);
            return RegularFileRead::Refused;
        }
        if (qsizetype(got) > maxBytes - data.size())
            return tooLarge();
        data.append(buffer, qsizetype(got));
    }
    content = std::move(data);
    return RegularFileRead::Read;
}

} // namespace platform
