/*
 * Tells whether a file system refuses the characters Windows forbids in names, by comparing its
 * statfs f_type with a fixed set of types. For a path, it walks up to the nearest folder that
 * statfs can answer for.
 */
#include "platform/FileSystemNames.h"

#include "platform/FileNames.h"

#include <sys/vfs.h>

namespace platform {

namespace {

constexpr int64_t kMsdosMagic = 0x4d44;
constexpr int64_t kExfatMagic = 0x2011BAB0;
constexpr int64_t kNtfsMagic = 0x5346544e; // the kernel's ntfs and ntfs3
constexpr int64_t kSmbMagic = 0x517B;
constexpr int64_t kCifsMagic = 0xFF534D42;
constexpr int64_t kSmb2Magic = 0xFE534D42;

} // namespace

bool refusesWindowsNameChars(int64_t fileSystemType)
{
    switch (fileSystemType) {
    case kMsdosMagic:
    case kExfatMagic:
    case kNtfsMagic:
    case kSmbMagic:
    case kCifsMagic:
    case kSmb2Magic:
        return true;
    default:
        return false;
    }
}

bool refusesWindowsNameChars(const QString& path)
{
    QByteArray bytes = nameToBytes(path);
    while (!bytes.isEmpty()) {
        struct statfs fs {};
        if (::statfs(bytes.constData(), &fs) == 0)
            return refusesWindowsNameChars(int64_t(uint32_t(fs.f_type)));
        // folderOfPath gives back "/" and "." unchanged, so these two end the walk: "/a/new/x"
        // tries "/a/new", then "/a".
        if (bytes == "/" || bytes == ".")
            return false;
        bytes = folderOfPath(bytes);
    }
    return false;
}

} // namespace platform
