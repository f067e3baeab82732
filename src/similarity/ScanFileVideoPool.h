#pragma once

#include "similarity/ScanMediaPool.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TScanFileVideoGroup;
class TScanItem;
struct ScanParams;
struct TScanFileVideoWork;

// The comparison pool of similar videos. Its workers analyse each video
// batch by batch; each finished batch is grouped on the main thread by the
// pool's grouping, whose bucket map goes when the last worker ends.
class TScanFileVideo : public TScanMediaPool {
public:
    // The grouping takes the scan's level and the comparer's size from the
    // settings now: later changes do not reach the pool.
    TScanFileVideo(TGroupPoolScan& scan, const ScanParams& params, int8_t kind);
    ~TScanFileVideo() override;

    std::unique_ptr<TGroupsUpdate> ManageItems(const TWorkBatch& batch) override;

    const ScanParams& Params() const { return *m_params; }
    // Null once the pool ended.
    const TScanFileVideoGroup* Grouping() const { return m_grouping.get(); }

    // For benchmarks, set before StartScan: replaces each worker's analysis
    // of a video that no cache row holds.
    std::function<void(TScanFileVideoWork&, TScanItem&)> DecodeHook;

    // Files the workers gave a fingerprint in this run, from their own
    // decoding or from a file of the same bytes.
    std::atomic<int64_t> FingerprintedFiles{0};

protected:
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override;
    void FreeGrouping() override;

private:
    const ScanParams* const m_params;
    std::unique_ptr<TScanFileVideoGroup> m_grouping;
};
