#pragma once

#include <QString>

#include <cstdint>

// The size and free space of a mounted file system.
namespace platform {

struct VolumeSpace {
    uint64_t fragmentSize = 0; // bytes per block of the counts below
    uint64_t totalBlocks = 0;
    uint64_t freeBlocks = 0;   // free for every user, the reserved blocks too
};

// Asks the file system mounted on `mountPoint` (a path of the system tree,
// so under the system root). 0 or the Windows error code of the failure.
uint32_t readVolumeSpace(const QString& mountPoint, VolumeSpace& space);

} // namespace platform
