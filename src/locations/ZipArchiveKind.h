#pragma once

#include <QString>

#include <cstdint>

// What a path's extension says of it as an archive.
enum ZipArchiveKind : int32_t {
    kNotAnArchive = 0,
    kAlterableArchive = 1,   // .7z .tar .xz .wim .zip .cb7 .cbt .cbz
    kUnalterableArchive = 2, // .ar .arj .gz .bz2 .cab .dmg .iso .lzh .lzma .msi .rar .cbr
};

// The extension runs from the last "." of the path's last component; only a
// whole extension matches, whatever the case of its letters.
int32_t GetArchiveKind(const QString& path);
