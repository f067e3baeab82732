/*
 * Sets up the similar-images pool. The constructor takes the grouping key and tolerance from the
 * scan's criteria and points the grouping at the pool and its bucket map. MakeWorker gives each
 * thread a TScanFileImageTh, ScanFileImage::ManageItems groups each finished batch against that
 * map, and FreeGrouping drops the map.
 */
#include "similarity/ScanFileImagePool.h"

#include "engine/ScanParams.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "similarity/ScanFileImageTh.h"

TScanFileImage::TScanFileImage(TGroupPoolScan& scan, const ScanParams& params, int8_t kind)
    : TScanMediaPool(scan, kind, QStringLiteral("ScanFileImage"))
    , m_params(&params)
    , m_buckets(std::make_unique<TLockedBucketMap>())
{
    const TScanCriteria& criteria = scan.Criteria();
    GroupingKey = criteria.GetGroupingKey(kind);
    bTolerance = criteria.HasToleranceCriteria(kind);
    m_grouping.Pool = this;
    m_grouping.Buckets = m_buckets.get();
    // Ten sub-hash variants when rotations or mirrors are compared, otherwise five; each worker's
    // work is sized with this count.
    m_grouping.VariantCount = criteria.CritImageRot || criteria.CritImageSym ? 10 : 5;
    m_grouping.bDefaultSimilarSearch = params.SimilarContentDefaultMode;
}

TScanFileImage::~TScanFileImage()
{
    ShutdownWorkers();
}

std::unique_ptr<TScanWorker> TScanFileImage::MakeWorker(int32_t threadIndex)
{
    return std::make_unique<TScanFileImageTh>(threadIndex, *Scan, *this);
}

std::unique_ptr<TGroupsUpdate> TScanFileImage::ManageItems(const TWorkBatch& batch)
{
    return ScanFileImage::ManageItems(m_grouping, batch);
}

void TScanFileImage::FreeGrouping()
{
    m_buckets.reset();
    // Cleared together with the map, so the grouping keeps no pointer to freed memory.
    m_grouping.Buckets = nullptr;
}
