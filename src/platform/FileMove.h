#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// Moves or renames a file, a folder or a link, never replacing an existing
// target (code 183). Across file systems a file is copied to a staged file
// beside the target (StagedFile.h), given the source's times and mode,
// synced, put in place and only then removed from its source: a run killed
// meanwhile leaves the source whole and no copy behind. Answers a Windows error code.
// A file that changes while it is copied across file systems (its size,
// times or inode differ after the copy) stays where it was, the copy is
// removed, and the answer is 1006.
uint32_t moveNoReplace(const QString& source, const QString& target);

// Renames `source` over `target` within one file system, replacing it
// atomically. Only for an entry that takes the place of a file its caller
// has just checked.
uint32_t renameOver(const QString& source, const QString& target);

} // namespace platform
