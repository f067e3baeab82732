#include "platform/FileOverwrite.h"

#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/WinErrors.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

uint32_t copyFileOver(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return kErrorInvalidParameter;
    const QByteArray to = nameToBytes(target);
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return kErrorAccessDenied;
    // A fresh name beside the target takes the whole copy first.
    const QByteArray staging =
        folderOfPath(to) + "/.zentrovo-over-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    if (const uint32_t err = copyFileNoReplace(source, nameFromBytes(staging)); err != 0)
        return err;
    if (::rename(staging.constData(), to.constData()) == 0)
        return kErrorSuccess;
    const int err = errno;
    ::unlink(staging.constData());
    return err == EISDIR ? uint32_t(kErrorAccessDenied) : winErrorFromErrno(err, ErrnoContext::CreateFile, target);
}

} // namespace platform
