#pragma once

#include "similarity/ScanFileAudioGroup.h"
#include "similarity/ScanMediaPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct ScanParams;

// The comparison pool of similar audio files. Its workers bring each file's
// fingerprint and stream values up to date batch by batch; each finished
// batch is grouped on the main thread against the pool's buckets, which go
// when the last worker ends.
class TScanFileAudio : public TScanMediaPool {
public:
    TScanFileAudio(TGroupPoolScan& scan, const ScanParams& params, int8_t kind);
    ~TScanFileAudio() override;

    std::unique_ptr<TGroupsUpdate> ManageItems(const TWorkBatch& batch) override;

    // The grouping's view of the pool.
    const TAudioGrouping& Grouping() const { return m_grouping; }

    // Files the workers gave a fingerprint in this run, from their own
    // decoding or from a file of the same bytes.
    std::atomic<int64_t> FingerprintedFiles{0};

protected:
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override;
    void FreeGrouping() override;

private:
    std::unique_ptr<TAudioBuckets> m_buckets;
    TAudioGrouping m_grouping;
};
