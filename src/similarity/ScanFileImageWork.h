#pragma once

#include "similarity/Imagehash.h"
#include "similarity/ScanFileImageGrid.h"

#include "similarity/ScanFileImageDecode.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>

class TAVcodec;
class TBitmapEx;
class TCrashFiles;
struct ScanParams;

namespace platform {
class PngImage;
}

// What one similar-images worker owns to bring an image item up to date:
// the hasher and its sampler, the FFmpeg wrapper feeding that sampler, the
// working picture of the decoding in progress, and what it borrows from its
// pool and scan. Kept apart from the thread so that the item processing runs
// (and is tested) without a pool. One thread at a time.
struct TScanFileImageWork {
    // `avcodec` may be null (its creation failed); the FFmpeg route then fails
    // the item. `heap` holds the items' sub-hash buffers and is shared by all
    // workers of the pool.
    TScanFileImageWork(const ScanParams& params, int32_t variantCount, std::pmr::memory_resource* heap,
                       const std::atomic<bool>* terminated);
    ~TScanFileImageWork();
    TScanFileImageWork(const TScanFileImageWork&) = delete;
    TScanFileImageWork& operator=(const TScanFileImageWork&) = delete;

    // Creates the wrapper with the sampler as its frame consumer; false (and
    // no wrapper) when FFmpeg could not be set up.
    bool CreateAVcodec();

    const ScanParams* Params;
    int32_t VariantCount; // 5, or 10 when rotations or mirrors are compared
    std::pmr::memory_resource* Heap;
    const std::atomic<bool>* Terminated; // never null
    // Marks the file in work while it is decoded; null marks nothing.
    TCrashFiles* CrashFiles = nullptr;

    TImageHash Hasher;
    TImageGridSampler Sampler;
    std::unique_ptr<TAVcodec> Avcodec;

    // Files given a fingerprint by this work: decoded, or taken from a file
    // of the same bytes (not those read from the cache, nor failures).
    int32_t Fingerprinted = 0;

    // Decodes and fingerprints one item; tests put a counting decoder here.
    std::function<void(TScanFileImageWork&, TScanItem&)> Decode = File2Hash;

    // The decoded picture, and the PNG being read, while a route works on
    // them; null between calls.
    std::unique_ptr<TBitmapEx> Picture;
    std::unique_ptr<platform::PngImage> Png;

    // The screen's size, taken on the main thread at the scan's start: the
    // HEIF route writes the item's cached thumbnail fitted in it.
    int32_t ScreenWidth = 1920;
    int32_t ScreenHeight = 1080;

    bool IsTerminated() const { return Terminated->load(std::memory_order_acquire); }
};
