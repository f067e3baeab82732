#include "platform/FileJobOps.h"

#include "platform/FileMove.h"
#include "platform/FileOps.h"
#include "platform/FileSystemNames.h"
#include "platform/Links.h"
#include "platform/Trash.h"

namespace platform {

uint32_t FileJobOps::Facts(const QString& path, FileFacts& facts, bool followLinks)
{
    return readFileFacts(path, facts, followLinks);
}

uint32_t FileJobOps::RealPath(const QString& path, QString& realPath, FileFacts& facts)
{
    return resolveLinkTarget(path, realPath, facts);
}

uint32_t FileJobOps::Trash(const QString& path)
{
    return moveToTrash(path);
}

uint32_t FileJobOps::DeleteFile(const QString& path)
{
    return deleteEntry(path);
}

uint32_t FileJobOps::DeleteTree(const QString& path)
{
    return deleteTree(path);
}

uint32_t FileJobOps::RemoveEmptyFolder(const QString& path)
{
    return removeFolder(path);
}

uint32_t FileJobOps::Move(const QString& source, const QString& target)
{
    return moveNoReplace(source, target);
}

uint32_t FileJobOps::Copy(const QString& source, const QString& target)
{
    return copyFileNoReplace(source, target);
}

uint32_t FileJobOps::CreateFolders(const QString& path)
{
    return createFolders(path);
}

uint32_t FileJobOps::CreateSymbolicLink(const QString& target, const QString& link)
{
    return createSymbolicLink(target, link);
}

uint32_t FileJobOps::CreateHardLink(const QString& existing, const QString& link)
{
    return createHardLink(existing, link);
}

uint32_t FileJobOps::CreateDesktopLink(const QString& linkFile, const QString& target, const QString& name)
{
    return createDesktopLink(linkFile, target, name);
}

bool FileJobOps::RefusesWindowsNameChars(const QString& path)
{
    return refusesWindowsNameChars(path);
}

FileJobOps& realFileJobOps()
{
    static FileJobOps ops;
    return ops;
}

} // namespace platform
