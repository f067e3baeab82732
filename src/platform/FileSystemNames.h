#pragma once

#include <QString>

#include <cstdint>

// Which characters a file system takes in names. Linux file systems refuse
// only "/" and NUL; those made for Windows (FAT, exFAT, NTFS, SMB/CIFS
// shares) also refuse " * : < > ? \ |, and a create there fails with EINVAL.
namespace platform {

// True for the statfs f_type of a file system that refuses the characters
// Windows forbids in names.
bool refusesWindowsNameChars(int64_t fileSystemType);

// The same for the file system that holds `path`, or would hold it: its
// nearest existing folder is asked. False when nothing can be asked.
bool refusesWindowsNameChars(const QString& path);

} // namespace platform
