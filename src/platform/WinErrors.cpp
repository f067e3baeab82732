/*
 * Maps errno values to the Windows codes callers test, some chosen by the failing call's context
 * or by whether the path's parent folder exists, and maps codes back to a C-locale strerror text.
 * An errno with no code of its own passes through as kErrorErrnoBase plus the errno, which
 * winErrorText turns back into its text.
 */
#include "platform/WinErrors.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>

namespace platform {

namespace {

// An empty path counts as having a parent, so ENOENT then gives 2. Trailing slashes are dropped
// first, so that the folder tested is the parent of the last name and not the name itself.
bool parentFolderExists(const QString& path)
{
    if (path.isEmpty())
        return true;
    QByteArray bytes = nameToBytes(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const QByteArray parent = folderOfPath(bytes);
    struct stat st {};
    return ::stat(parent.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

uint32_t winErrorFromErrno(int err, ErrnoContext context, const QString& path)
{
    switch (err) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return parentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EPERM:
        return context == ErrnoContext::SymbolicLink ? kErrorPrivilegeNotHeld : kErrorAccessDenied;
    case EACCES:
    case EROFS:
        return kErrorAccessDenied;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: // flock() on a table another process holds
        return kErrorSharingViolation;
    case EEXIST:
        return context == ErrnoContext::CreateFile ? kErrorFileExists : kErrorAlreadyExists;
    case ENOTEMPTY:
        // ENOTEMPTY has a code of its own only for a move or rename onto a folder that is not
        // empty; elsewhere it passes through as base plus errno.
        return context == ErrnoContext::MoveOrRename ? kErrorAlreadyExists : kErrorErrnoBase + uint32_t(err);
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ELOOP:
        return kErrorCantResolveFilename;
    case EINVAL:
        return path.isEmpty() ? kErrorInvalidParameter : kErrorInvalidName;
    case ENAMETOOLONG:
        return kErrorFilenameExcedRange;
    case ENOMEM:
        return kErrorOutOfMemory;
    case EXDEV:
        return kErrorNotSameDevice;
    default:
        return kErrorErrnoBase + uint32_t(err);
    }
}

QString errnoText(int err)
{
    // Made once per process: the C locale gives the same English text whatever locale the program
    // runs in.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return QString::fromUtf8(::strerror_l(err, cLocale));
}

QString winErrorText(uint32_t code)
{
    switch (code) {
    case kErrorSuccess:
        return errnoText(0);
    case kErrorFileNotFound:
    case kErrorPathNotFound:
        return errnoText(ENOENT);
    case kErrorAccessDenied:
        return errnoText(EACCES);
    case kErrorOutOfMemory:
        return errnoText(ENOMEM);
    case kErrorSharingViolation:
        return errnoText(EBUSY);
    case kErrorDiskFull:
        return errnoText(ENOSPC);
    case kErrorFilenameExcedRange:
        return errnoText(ENAMETOOLONG);
    case kErrorCantResolveFilename:
        return errnoText(ELOOP);
    case kErrorFileChanged:
        return QStringLiteral("The file changed since it was listed.");
    default:
        // Codes in the errno range come back as their errno's text: 0xE000 + 5 gives the text of
        // errno 5.
        if (code > kErrorErrnoBase && code < kErrorErrnoBase + 0x1000)
            return errnoText(int(code - kErrorErrnoBase));
        return QStringLiteral("error %1").arg(code);
    }
}

} // namespace platform

