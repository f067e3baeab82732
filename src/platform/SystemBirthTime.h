#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// When the file or folder of the system tree (a path under the system root)
// was made, in seconds since 1970 (UTC): the birth time its file system
// keeps. False when it keeps none or the entry cannot be read.
bool systemBirthTime(const QString& path, int64_t& seconds);

} // namespace platform
