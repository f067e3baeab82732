#pragma once

#include "similarity/ScanMediaTh.h"

#include <cstdint>
#include <memory>

class TGroupPoolScan;
class TScanFileVideo;
class TScanItem;
struct TScanFileVideoWork;

// One worker of the similar-videos pool: analyses each video with its own
// media reader, made with the worker (whose making fails while FFmpeg is not
// loaded) and kept for all its videos.
class TScanFileVideoTh : public TScanMediaTh {
public:
    TScanFileVideoTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileVideo& pool);
    ~TScanFileVideoTh() override;

    TScanFileVideo* const Pool;

protected:
    // With content comparison the fingerprint and information, else the
    // information when a criterion needs it; then the cache row and the
    // metadata the criteria need.
    void UpdateItem(TScanItem& item) override;

private:
    std::unique_ptr<TScanFileVideoWork> m_work;
};
