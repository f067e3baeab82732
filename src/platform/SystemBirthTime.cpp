/*
 * Reads a system-tree entry's birth time with statx, following a final link. Answers false when
 * the call fails or the returned mask lacks STATX_BTIME.
 */
#include "platform/SystemBirthTime.h"

#include "platform/FileNames.h"
#include "platform/SystemFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

bool systemBirthTime(const QString& path, int64_t& seconds)
{
    struct statx facts {};
    if (::statx(AT_FDCWD, nameToBytes(systemFilePath(path)).constData(), 0, STATX_BTIME, &facts) != 0
        || (facts.stx_mask & STATX_BTIME) == 0)
        return false;
    seconds = facts.stx_btime.tv_sec;
    return true;
}

} // namespace platform
