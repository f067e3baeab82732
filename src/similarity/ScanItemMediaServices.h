#pragma once

#include "metadata/MediaInfoScanItem.h"

// The program's scan item services: the image and video information readers
// of the similarity searches, over the metadata, audio and codec services
// below them. Stateless: any number of scan threads may call at once.
class TScanItemMediaServices final : public TMediaInfoServices {
public:
    void RetrieveImageInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort) override;
    // The video reader stops through the wrapper's own flag.
    void RetrieveVideoInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort) override;
};

// The process-wide instance, for start-up to hand to gScanItemServices.
TScanItemServices* ScanItemMediaServices();
