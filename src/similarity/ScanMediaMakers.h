#pragma once

#include "engine/ScanMakers.h"

// The scan parts of the whole program: the engine's, and the similar-media
// pools of images and videos. Audio, whose similar pool does not exist yet,
// gets the exact pool of its kind, which groups only identical files.
class TMediaScanMakers : public TExactScanMakers {
public:
    std::unique_ptr<TGroupPool> MakeMediaPool(TScan& scan, int8_t kind) override;
};
