#pragma once

#include <QString>

#include <cstdint>

// What the program knows of one file from a single statx call, in the shape
// its callers expect: FILETIME times and Windows attribute bits.
namespace platform {

enum FileAttribute : uint32_t {
    kAttrReadOnly = 0x1,
    kAttrHidden = 0x2,
    kAttrSystem = 0x4,
    kAttrDirectory = 0x10,
    kAttrNormal = 0x80,
    kAttrReparsePoint = 0x400,
};

// 100-ns intervals since 1601-01-01 UTC.
using FileTime = uint64_t;

constexpr int64_t kFileTimeUnixEpochSeconds = 11644473600LL;

FileTime fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
// Seconds and nanoseconds since 1970; times before 1970 give negative seconds.
void unixFromFileTime(FileTime time, int64_t& seconds, uint32_t& nanoseconds);

struct FileFacts {
    int64_t size = 0;
    FileTime creationTime = 0; // birth time where the file system keeps it, else the modification time
    FileTime lastAccessTime = 0;
    FileTime lastWriteTime = 0;
    FileTime changeTime = 0; // inode change
    uint32_t attributes = 0;
    uint32_t mode = 0; // st_mode, for callers that need the kind or the permissions
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t linkCount = 0;
    bool isDirectory = false;
    bool isRegular = false;
    bool isSymlink = false;
};

// Facts of the entry itself (links are not followed unless asked). Answers a
// Windows error code, 0 on success.
uint32_t readFileFacts(const QString& path, FileFacts& facts, bool followLinks = false);

// The same, for the entry `name` of an open directory (no whole path built).
uint32_t readFileFactsAt(int dirFd, const QByteArray& name, FileFacts& facts, bool followLinks = false);

} // namespace platform
