/*
 * Reads the desktop's table of the user's folders from the user's config folder into memory,
 * keeping at most its first 64 KiB.
 */
#include "platform/UserDirs.h"

#include "platform/Locations.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

QByteArray readUserDirsTable()
{
    constexpr qsizetype kMaxBytes = 64 * 1024;
    UniqueFd file(-1);
    qint64 size = 0;
    QString problem;
    // A larger table is read up to the limit, not refused.
    if (openRegularFile(xdgConfigHome() + QStringLiteral("/user-dirs.dirs"), INT64_MAX, file, size, problem) !=
        RegularFileRead::Read)
        return {};
    QByteArray table(kMaxBytes, '\0');
    qsizetype done = 0;
    // Reads until the buffer is full or the file ends; EINTR retries, and another read error stops
    // here, keeping the bytes read so far.
    while (done < table.size()) {
        const ssize_t n = ::read(file.fd, table.data() + done, size_t(table.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    table.truncate(done);
    return table;
}

} // namespace platform
