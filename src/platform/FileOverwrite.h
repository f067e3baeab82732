#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// Copies a file (what a link points to) over the target, for the program's
// own files that a newer copy must replace. The copy is complete before it
// takes the target's name in one step, so the target is never half-written;
// a target that is a link is replaced as a link (what it pointed to stays).
// A folder as source or target gives 5. Answers 0 or a Windows error code
// (3 when the target's folder is missing).
uint32_t copyFileOver(const QString& source, const QString& target);

} // namespace platform
