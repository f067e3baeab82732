#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>

// The file records the program passes around: what one query of a file's
// attributes gives, and what a folder listing gives for each entry. Times are
// FILETIME values, attributes the Windows bits the platform layer synthesizes.
struct WIN32_FILE_ATTRIBUTE_DATA {
    uint32_t dwFileAttributes = 0;
    platform::FileTime ftCreationTime = 0;
    platform::FileTime ftLastAccessTime = 0;
    platform::FileTime ftLastWriteTime = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
};

struct WIN32_FIND_DATAW {
    uint32_t dwFileAttributes = 0;
    platform::FileTime ftCreationTime = 0;
    platform::FileTime ftLastAccessTime = 0;
    platform::FileTime ftLastWriteTime = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    uint32_t dwReserved0 = 0;
    uint32_t dwReserved1 = 0;
    QString cFileName;          // a whole name: Linux names fit in 255 bytes
    QString cAlternateFileName; // no short names here: always empty
};

// What an open file tells of itself. The volume serial number is the file
// system's device number and the file index its inode number, both wider than
// on Windows.
struct BY_HANDLE_FILE_INFORMATION {
    uint32_t dwFileAttributes = 0;
    platform::FileTime ftCreationTime = 0;
    platform::FileTime ftLastAccessTime = 0;
    platform::FileTime ftLastWriteTime = 0;
    uint64_t dwVolumeSerialNumber = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    uint32_t nNumberOfLinks = 0;
    uint32_t nFileIndexHigh = 0;
    uint32_t nFileIndexLow = 0;
};
