#pragma once

#include "engine/ScanWorkerPool.h"
#include "similarity/ScanFileAudioGroup.h"
#include "similarity/ScanFileImageBucketMap.h"
#include "similarity/ScanMediaBatchTh.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TCrashFiles;
struct ScanParams;

// The comparison pool of similar audio files. Its workers bring each file's
// fingerprint and stream values up to date batch by batch; each finished
// batch is grouped on the main thread against the pool's bucket map, one
// batch at a time. The batch a dead worker left is taken over by the next
// worker that asks for work.
class TScanFileAudio : public TScanWorkerPool {
public:
    TScanFileAudio(TGroupPoolScan& scan, const ScanParams& params, int8_t kind);
    ~TScanFileAudio() override;

    void StartScan() override;

    // The grouping's view of the pool.
    const TAudioGrouping& Grouping() const { return m_grouping; }

    TLeftWork<TLeftBatch> LeftBatches;
    TScanMediaHooks Hooks;
    // Files whose content the workers decoded in this run.
    std::atomic<int64_t> DecodedFiles{0};
    // The crash bookkeeping of the program; null records nothing.
    TCrashFiles* CrashFiles = nullptr;

protected:
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override;
    void ReleaseWork() override;

private:
    std::unique_ptr<TAudioBuckets> m_buckets;
    TAudioGrouping m_grouping;
};
