// The content buckets of a run: the items that can be identical stand in one
// bucket, so that the pair test runs only inside buckets.

#include "engine/ScanCompare2CRC.h"
#include "engine/ScanFileXLog.h"
#include "engine/ScanFileXThread.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"

#include <map>
#include <utility>

namespace {

// CRC1 covers files up to this size whole.
constexpr uint64_t kFirstBlockBytes = 4096;

} // namespace

std::vector<std::vector<int32_t>> TScanFileXTh::ContentBuckets(int32_t first, int32_t last)
{
    std::vector<int32_t> positions;
    for (int32_t p = first; p <= last; ++p)
        if (ItemAt(p)->IsComparable())
            positions.push_back(p);
    const TScanCriteria& criteria = Scan->Criteria();
    if (!criteria.bCompareContentWithSameCRC2 || positions.size() < 2)
        return {std::move(positions)};

    // Past the first block only the whole file tells. When nothing but the
    // content is compared every pair of a bucket needs it anyway, so it is
    // read here once per file, through the open its first block was read
    // with; otherwise the pair test reads it only for pairs that pass the
    // other criteria.
    const bool contentOnly = !criteria.bPropertiesCrit && !criteria.bModeMediaInModeFileX;
    // Whatever ends the run's comparison, no file stays open past it.
    struct TCloseKeptFiles {
        TKeptFiles& Files;
        ~TCloseKeptFiles() { Files.Clear(); }
    } closeKeptFiles{m_keptFiles};
    if (!contentOnly)
        return SplitByHash(positions, kHashFirstBlock, nullptr);
    // A file whose whole content is hashed next gets its row then, with
    // both hashes; the others get theirs with the first-block hash.
    TRowCreations firstBlockRows(true);
    std::vector<std::vector<int32_t>> buckets =
        SplitByHash(positions, kHashFirstBlock, &m_keptFiles, &firstBlockRows);
    if (Terminated())
        return {};
    std::vector<const TScanItem*> hashedWhole;
    for (const std::vector<int32_t>& bucket : buckets)
        if (ItemAt(bucket.front())->ContentSize() > kFirstBlockBytes)
            for (const int32_t position : bucket)
                hashedWhole.push_back(ItemAt(position));
    firstBlockRows.Forget(std::move(hashedWhole));
    firstBlockRows.Post();
    std::vector<std::vector<int32_t>> finer;
    for (const std::vector<int32_t>& bucket : buckets) {
        if (ItemAt(bucket.front())->ContentSize() <= kFirstBlockBytes) {
            finer.push_back(bucket);
            continue;
        }
        for (std::vector<int32_t>& split : SplitByHash(bucket, kHashWholeFile, &m_keptFiles))
            finer.push_back(std::move(split));
        if (Terminated())
            return {};
    }
    return finer;
}

std::vector<std::vector<int32_t>> TScanFileXTh::SplitByHash(const std::vector<int32_t>& positions, int32_t kind,
                                                            TKeptFiles* kept, TRowCreations* rowCreations)
{
    {
        // Rows of files without one are made while the next files are hashed;
        // the buckets are made once every row is, or the caller's are queued.
        TRowCreations ownCreations;
        TRowCreations& creations = rowCreations != nullptr ? *rowCreations : ownCreations;
        for (const int32_t position : positions) {
            PausePoint();
            if (Terminated())
                return {};
            TScanItem* item = ItemAt(position);
            m_currentItem = item;
            // Only a file past the first block can need its whole-file hash.
            TFileKeptOpen* file = nullptr;
            if (kept != nullptr && item->ContentSize() > kFirstBlockBytes)
                file = kind == kHashFirstBlock ? kept->Add(*item) : kept->Find(*item);
            try {
                RetreiveData(*item, kind, StopFlag(), file, &creations);
            } catch (...) {
                // The item is marked not processable and drops out.
                ScanFileXLogCaught("Test2Items", "Exception ...");
            }
            if (file != nullptr)
                kept->DropIfClosed(*item);
            m_currentItem = nullptr;
            if (Terminated())
                return {};
        }
    }
    std::vector<std::vector<int32_t>> buckets;
    std::map<std::pair<uint64_t, uint64_t>, size_t> bucketOf;
    for (const int32_t position : positions) {
        const TScanItem* item = ItemAt(position);
        if (!item->IsComparable() || !HasContentHash(*item, kind))
            continue;
        const std::pair<uint64_t, uint64_t> key{item->ContentSize(), ContentHashValue(*item, kind)};
        const auto [it, added] = bucketOf.emplace(key, buckets.size());
        if (added)
            buckets.emplace_back();
        buckets[it->second].push_back(position);
    }
    // A file alone in its bucket has no identical file in the run.
    std::erase_if(buckets, [](const std::vector<int32_t>& bucket) { return bucket.size() < 2; });
    return buckets;
}
