/*
 * Copies a path's size, attributes, times and identity from readFileFacts into Windows-shaped
 * records. GetFileInfo reads the entry itself, fills only the outputs given, and reads a second
 * time, following links, only when handle information is asked for. AppendFileSizes builds on its
 * size and error code.
 */
#include "foundation/LibGenFileInfo.h"

#include "platform/FileFacts.h"

namespace {

// What the program counts as a file's size: nothing for folders and links.
int64_t sizeOf(const platform::FileFacts& facts)
{
    return facts.isDirectory || facts.isSymlink ? 0 : facts.size;
}

} // namespace

int64_t GetFileInfo(const QString& path, WIN32_FILE_ATTRIBUTE_DATA* data, BY_HANDLE_FILE_INFORMATION* handleInfo,
                    platform::FileTime* creationTime, platform::FileTime* lastWriteTime,
                    platform::FileTime* lastAccessTime, uint32_t* errorCode)
{
    platform::FileFacts facts;
    // The false flag reads the entry without following a link, which is what the attribute data
    // and the three times describe.
    uint32_t err = platform::readFileFacts(path, facts, false);
    if (errorCode != nullptr)
        *errorCode = err;
    if (err != 0)
        return -1;
    const int64_t size = sizeOf(facts);
    if (data != nullptr) {
        data->dwFileAttributes = facts.attributes;
        data->ftCreationTime = facts.creationTime;
        data->ftLastAccessTime = facts.lastAccessTime;
        data->ftLastWriteTime = facts.lastWriteTime;
        // The 64-bit size is split into two words: 5368709120 bytes give high 1 and low
        // 1073741824.
        data->nFileSizeHigh = uint32_t(uint64_t(size) >> 32);
        data->nFileSizeLow = uint32_t(uint64_t(size));
    }
    if (creationTime != nullptr)
        *creationTime = facts.creationTime;
    if (lastWriteTime != nullptr)
        *lastWriteTime = facts.lastWriteTime;
    if (lastAccessTime != nullptr)
        *lastAccessTime = facts.lastAccessTime;
    if (handleInfo == nullptr)
        return size;

    platform::FileFacts target;
    // This read follows links, and its error replaces the first in errorCode. A dangling link
    // therefore answers -1 here even though the entry itself was read.
    err = platform::readFileFacts(path, target, true);
    if (errorCode != nullptr)
        *errorCode = err;
    if (err != 0)
        return -1;
    const int64_t targetSize = sizeOf(target);
    handleInfo->dwFileAttributes = target.attributes;
    handleInfo->ftCreationTime = target.creationTime;
    handleInfo->ftLastAccessTime = target.lastAccessTime;
    handleInfo->ftLastWriteTime = target.lastWriteTime;
    handleInfo->dwVolumeSerialNumber = target.device;
    handleInfo->nFileSizeHigh = uint32_t(uint64_t(targetSize) >> 32);
    handleInfo->nFileSizeLow = uint32_t(uint64_t(targetSize));
    handleInfo->nNumberOfLinks = uint32_t(target.linkCount);
    handleInfo->nFileIndexHigh = uint32_t(target.inode >> 32);
    handleInfo->nFileIndexLow = uint32_t(target.inode);
    // The answer stays the entry's own size, not the target's size written into the handle record.
    return size;
}

void AppendFileSizes(QStringList& paths, const QString& separator)
{
    for (QString& item : paths) {
        uint32_t err = 0;
        const int64_t size = GetFileInfo(item, nullptr, nullptr, nullptr, nullptr, nullptr, &err);
        // With separator "|", "a.txt" becomes "a.txt|12", or "a.txt|Error=" plus the code when
        // GetFileInfo answered -1.
        item += separator + (size >= 0 ? QString::number(size) : QStringLiteral("Error=") + QString::number(err));
    }
}

int IsFileSigned(const QString& path)
{
    Q_UNUSED(path);
    return -1;
}
