#include "platform/FileJobOps.h"

#include "platform/FileHandle.h"
#include "platform/FileMove.h"
#include "platform/FileOps.h"
#include "platform/FileSystemNames.h"
#include "platform/Links.h"
#include "platform/Trash.h"
#include "platform/WinErrors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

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

uint32_t FileJobOps::RenameOver(const QString& source, const QString& target)
{
    return renameOver(source, target);
}

uint32_t FileJobOps::CompareContent(const QString& first, const QString& second)
{
    FileHandle a;
    FileHandle b;
    int64_t sizeA = 0;
    int64_t sizeB = 0;
    if (const uint32_t code = a.open(first, FileHandle::Access::ReadOnly, &sizeA))
        return code;
    if (const uint32_t code = b.open(second, FileHandle::Access::ReadOnly, &sizeB))
        return code;
    if (sizeA != sizeB)
        return kErrorFileInvalid;
    constexpr size_t kChunk = size_t(1) << 20;
    std::vector<char> bufferA(kChunk);
    std::vector<char> bufferB(kChunk);
    for (uint64_t offset = 0; offset < uint64_t(sizeA);) {
        const size_t length = size_t(std::min<uint64_t>(kChunk, uint64_t(sizeA) - offset));
        // A file shortened meanwhile reads short: it differs now.
        const uint32_t readA = a.readAt(offset, bufferA.data(), length);
        const uint32_t readB = b.readAt(offset, bufferB.data(), length);
        if (readA == kErrorHandleEof || readB == kErrorHandleEof)
            return kErrorFileInvalid;
        if (readA != 0)
            return readA;
        if (readB != 0)
            return readB;
        if (std::memcmp(bufferA.data(), bufferB.data(), length) != 0)
            return kErrorFileInvalid;
        offset += length;
    }
    return 0;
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

namespace {

std::atomic<FileJobOps*> gStandIn{nullptr};

} // namespace

FileJobOps& gridJobOps()
{
    FileJobOps* const standIn = gStandIn.load(std::memory_order_acquire);
    return standIn != nullptr ? *standIn : realFileJobOps();
}

void setFileJobOpsStandIn(FileJobOps* standIn)
{
    gStandIn.store(standIn, std::memory_order_release);
}

} // namespace platform
