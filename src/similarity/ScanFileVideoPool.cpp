/*
 * Builds the similar-videos pool. The constructor reads the grouping key and the tolerance flag
 * from the scan's criteria and creates the grouping. Each worker is a TScanFileVideoTh bound to
 * this pool, and each finished batch goes to the grouping until FreeGrouping drops it.
 */
#include "similarity/ScanFileVideoPool.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "similarity/ScanFileVideoCompare.h"
#include "similarity/ScanFileVideoGroup.h"
#include "similarity/ScanFileVideoTh.h"

TScanFileVideo::TScanFileVideo(TGroupPoolScan& scan, const ScanParams& params, int8_t kind)
    : TScanMediaPool(scan, kind, QStringLiteral("ScanFileVideo"))
    , m_params(&params)
{
    const TScanCriteria& criteria = scan.Criteria();
    GroupingKey = criteria.GetGroupingKey(kind);
    bTolerance = criteria.HasToleranceCriteria(kind);
    m_grouping = std::make_unique<TScanFileVideoGroup>(*this, params, sVideoCompare::TableCapacityFromSettings());
}

TScanFileVideo::~TScanFileVideo()
{
    // Called before the members are destroyed, because each worker was made with a reference to
    // this pool.
    ShutdownWorkers();
}

std::unique_ptr<TScanWorker> TScanFileVideo::MakeWorker(int32_t threadIndex)
{
    return std::make_unique<TScanFileVideoTh>(threadIndex, *Scan, *this);
}

std::unique_ptr<TGroupsUpdate> TScanFileVideo::ManageItems(const TWorkBatch& batch)
{
    // Once FreeGrouping has run, a batch gives no update.
    return m_grouping != nullptr ? m_grouping->ManageItems(batch) : nullptr;
}

void TScanFileVideo::FreeGrouping()
{
    m_grouping.reset();
}
