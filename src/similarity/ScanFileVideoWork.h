#pragma once

#include "similarity/ScanFileVideo.h"

#include <atomic>
#include <functional>
#include <memory>

class TAVcodec;
class TCrashFiles;
struct ScanParams;

// What one similar-videos worker owns to bring a video item up to date: its
// FFmpeg wrapper with the frame hasher installed, and what it borrows from
// its pool and scan. Kept apart from the thread so that the item processing
// runs (and is tested) without a pool. One thread at a time.
struct TScanFileVideoWork {
    // `terminated` is never null; `crashFiles` may be (no file is then
    // registered as in work).
    TScanFileVideoWork(const ScanParams& params, const std::atomic<bool>* terminated, TCrashFiles* crashFiles);
    ~TScanFileVideoWork();
    TScanFileVideoWork(const TScanFileVideoWork&) = delete;
    TScanFileVideoWork& operator=(const TScanFileVideoWork&) = delete;

    // Creates the wrapper, the terminated flag its abort flag, with a
    // TVideoHasher for its frames. Throws the wrapper's ExceptionEx while
    // FFmpeg is not loaded.
    void MakeAVcodec();
    // The same, giving false (and no wrapper) instead of the exception.
    bool CreateAVcodec();

    const ScanParams* Params;
    const std::atomic<bool>* Terminated;
    TCrashFiles* CrashFiles;
    std::unique_ptr<TAVcodec> Avcodec;
    // Analyses one video whose fingerprint is in no cache row; benchmarks
    // put a counting one here.
    std::function<void(TScanFileVideoWork&, TScanItem&)> Decode = ScanFileVideo::CalculateHash;
    // Files given a fingerprint by this work: decoded, or taken from a file
    // of the same bytes (not those read from the cache, nor failures).
    int32_t Fingerprinted = 0;

    bool IsTerminated() const { return Terminated->load(std::memory_order_acquire); }
};
