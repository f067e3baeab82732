#include "platform/RegularFile.h"

#include "platform/FileNames.h"
#include "platform/UniqueFd.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFileRead readRegularFile(const QString& path, qsizetype maxBytes, QByteArray& content, QString& problem)
{
    content.clear();
    problem.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer before the type
    // is known; it changes nothing for a regular file.
    const UniqueFd file(::open(nameToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return RegularFileRead::Missing;
        problem = errnoText(errno);
        return RegularFileRead::Refused;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        problem = errnoText(errno);
        return RegularFileRead::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : QStringLiteral("not a regular file");
        return RegularFileRead::Refused;
    }
    const auto tooLarge = [&] {
        problem = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return RegularFileRead::Refused;
    };
    if (st.st_size > maxBytes)
        return tooLarge();
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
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
