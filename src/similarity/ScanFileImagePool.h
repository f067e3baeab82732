#pragma once

#include "model/ScanGroupDevice.h"
#include "similarity/ScanFileImageBucketMap.h"
#include "similarity/ScanFileImageGroup.h"
#include "similarity/ScanMediaPool.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TScanItem;
struct ScanParams;
struct TScanFileImageWork;

// The comparison pool of similar images. Its workers bring each image's
// fingerprint up to date batch by batch; each finished batch is grouped on
// the main thread against the pool's bucket map.
class TScanFileImage : public TScanMediaPool {
public:
    TScanFileImage(TGroupPoolScan& scan, const ScanParams& params, int8_t kind);
    ~TScanFileImage() override;

    std::unique_ptr<TGroupsUpdate> ManageItems(const TWorkBatch& batch) override;

    // The grouping's view of the pool.
    const TImageGrouping& Grouping() const { return m_grouping; }
    int32_t VariantCount() const { return m_grouping.VariantCount; }
    const ScanParams& Params() const { return *m_params; }

    // For tests and benchmarks, set before StartScan: replaces each worker's
    // decoding of a file into its fingerprint.
    std::function<void(TScanFileImageWork&, TScanItem&)> DecodeHook;

    // Files the workers gave a fingerprint in this run, from their own
    // decoding or from a file of the same bytes.
    std::atomic<int64_t> FingerprintedFiles{0};

protected:
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override;
    void FreeGrouping() override;

private:
    const ScanParams* const m_params;
    std::unique_ptr<TLockedBucketMap> m_buckets;
    TImageGrouping m_grouping;
};
