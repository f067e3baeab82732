/*
 * Forwards the scan item service calls to the image and video information readers; a single static
 * instance serves the whole process.
 */
#include "similarity/ScanItemMediaServices.h"

#include "similarity/ScanFileImage.h"
#include "similarity/ScanFileVideoInfo.h"

void TScanItemMediaServices::RetrieveImageInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort)
{
    ScanFileImage::RetrieveInfo(item, avcodec, abort);
}

void TScanItemMediaServices::RetrieveVideoInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>*)
{
    ScanFileVideo::RetrieveInfo(item, avcodec);
}

TScanItemServices* ScanItemMediaServices()
{
    // Built on the first call; since C++11 the initialisation of a function-local static is
    // thread-safe.
    static TScanItemMediaServices services;
    return &services;
}
