#pragma once

#include "similarity/ScanMediaTh.h"

#include <cstdint>
#include <memory>

class TGroupPoolScan;
class TScanFileImage;
class TScanItem;
struct TScanFileImageWork;

// One worker of the similar-images pool: brings each image's fingerprint up
// to date with its own decoders.
class TScanFileImageTh : public TScanMediaTh {
public:
    TScanFileImageTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileImage& pool);
    ~TScanFileImageTh() override;

    TScanFileImage* const Pool;

protected:
    void PrepareThread() override;
    void UpdateItem(TScanItem& item) override;

private:
    std::unique_ptr<TScanFileImageWork> m_work;
};
