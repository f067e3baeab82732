#include "locations/ZipLocalCopy.h"

#include "platform/FileFacts.h"

bool IsLocalCopyCurrent(const QString& copyPath, const QString& archivePath)
{
    platform::FileFacts copy, archive;
    if (platform::readFileFacts(copyPath, copy, false) != 0 || !copy.isRegular)
        return false;
    if (platform::readFileFacts(archivePath, archive, true) != 0)
        return false;
    return copy.lastWriteTime >= archive.lastWriteTime;
}
