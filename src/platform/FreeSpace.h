#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// The bytes free for every user (the reserved blocks too) on the file system
// that holds `path`, one of the user's or the program's own paths; a path
// that does not exist yet is asked through its nearest existing parent.
// 0 or the Windows error code of the failure.
uint32_t readFreeBytesAt(const QString& path, uint64_t& freeBytes);

} // namespace platform
