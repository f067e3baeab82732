#pragma once

#include "engine/ScanWorkerPool.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupDevice.h"
#include "similarity/ScanFileImageBucketMap.h"
#include "similarity/ScanFileImageGroup.h"

#include <cstdint>
#include <functional>
#include <memory>

class TCrashFiles;
class TScanFileImageTh;
class TScanItem;
struct ScanParams;
struct TScanFileImageWork;

// Entry points for tests, empty in the program; set before StartScan.
struct TScanFileImageHooks {
    // Replaces the processing of one comparable item.
    std::function<void(TScanFileImageTh&, TScanItem&)> ProcessItem;
    // Runs on a worker after it took each batch, before its items; an
    // exception thrown here ends the worker as a crash.
    std::function<void(TScanFileImageTh&)> AfterTake;
    // Runs on the main thread before each batch is grouped; an exception
    // thrown here reaches the worker and ends it as a crash.
    std::function<void(TScanFileImageTh&)> BeforeGrouping;
    // Replaces each worker's decoding of a file into its fingerprint.
    std::function<void(TScanFileImageWork&, TScanItem&)> Decode;
};

// A batch a dead worker left: its items from ResumeAt on still need their
// fingerprints, and the whole range its grouping.
struct TLeftBatch {
    TWorkBatch Batch;
    int32_t ResumeAt = 0;
    int32_t Requeued = 0;
};

// The comparison pool of similar images. Its workers bring each image's
// fingerprint up to date batch by batch; each finished batch is grouped on
// the main thread against the pool's bucket map, one batch at a time. The
// batch a dead worker left is taken over by the next worker that asks for
// work.
class TScanFileImage : public TScanWorkerPool {
public:
    TScanFileImage(TGroupPoolScan& scan, const ScanParams& params, int8_t kind);
    ~TScanFileImage() override;

    void StartScan() override;

    // The grouping's view of the pool.
    const TImageGrouping& Grouping() const { return m_grouping; }
    int32_t VariantCount() const { return m_grouping.VariantCount; }
    const ScanParams& Params() const { return *m_params; }

    TLeftWork<TLeftBatch> LeftBatches;

    TScanFileImageHooks Hooks;
    // The crash bookkeeping of the program; null records nothing.
    TCrashFiles* CrashFiles = nullptr;

protected:
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override;
    void ReleaseWork() override;

private:
    const ScanParams* const m_params;
    std::unique_ptr<TLockedBucketMap> m_buckets;
    TImageGrouping m_grouping;
};
