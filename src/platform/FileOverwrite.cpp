/*
 * Copies a file over an existing target through copyRegularFileReplacing, refusing a target that
 * is itself a folder before anything is written, and maps the errno with copyErrorCode.
 */
#include "platform/FileOverwrite.h"

#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/WinErrors.h"

#include <sys/stat.h>

namespace platform {

uint32_t copyFileOver(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return kErrorInvalidParameter;
    const QByteArray to = nameToBytes(target);
    struct stat st {};
    // lstat is used, so only a real folder is refused here; a link is left for the copy to handle.
    if (::lstat(to.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return kErrorAccessDenied;
    return copyErrorCode(copyRegularFileReplacing(nameToBytes(source), to), source, target);
}

} // namespace platform
