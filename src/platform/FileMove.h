#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// Moves or renames a file, a folder or a link, never replacing an existing
// target (code 183). Across file systems a file is copied to a temporary name
// beside the target, synced, given the source's times and mode, renamed into
// place and only then removed from its source. Answers a Windows error code.
uint32_t moveNoReplace(const QString& source, const QString& target);

} // namespace platform
