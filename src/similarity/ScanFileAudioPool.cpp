#include "similarity/ScanFileAudioPool.h"

#include "engine/ScanParams.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "similarity/ScanFileAudioTh.h"

TScanFileAudio::TScanFileAudio(TGroupPoolScan& scan, const ScanParams& params, int8_t kind)
    : TScanMediaPool(scan, kind, QStringLiteral("ScanFileAudio"))
    , m_buckets(std::make_unique<TAudioBuckets>())
{
    const TScanCriteria& criteria = scan.Criteria();
    GroupingKey = criteria.GetGroupingKey(kind);
    bTolerance = criteria.HasToleranceCriteria(kind);
    m_grouping.Pool = this;
    m_grouping.Buckets = m_buckets.get();
    m_grouping.bDefaultSimilarSearch = params.SimilarContentDefaultMode;
    m_grouping.bCompareDurationAudio = params.CompareDurationAudio;
}

TScanFileAudio::~TScanFileAudio()
{
    ShutdownWorkers();
}

std::unique_ptr<TScanWorker> TScanFileAudio::MakeWorker(int32_t threadIndex)
{
    return std::make_unique<TScanFileAudioTh>(threadIndex, *Scan, *this);
}

std::unique_ptr<TGroupsUpdate> TScanFileAudio::ManageItems(const TWorkBatch& batch)
{
    return m_grouping.Buckets != nullptr ? ScanFileAudio::ManageItems(m_grouping, batch) : nullptr;
}

void TScanFileAudio::FreeGrouping()
{
    m_buckets.reset();
    m_grouping.Buckets = nullptr;
}
