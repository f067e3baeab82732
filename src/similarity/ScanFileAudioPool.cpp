#include "similarity/ScanFileAudioPool.h"

#include "engine/ScanParams.h"
#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "similarity/ScanFileAudioTh.h"

TScanFileAudio::TScanFileAudio(TGroupPoolScan& scan, const ScanParams& params, int8_t kind)
    : TScanWorkerPool(scan, kind, QStringLiteral("ScanFileAudio"))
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

void TScanFileAudio::StartScan()
{
    std::lock_guard lock(Scan->Lock());
    if (!TakeTurn())
        return;
    QString message = QStringLiteral("Starting GP(") + QString::number(Kind) + QStringLiteral(") Scan. ") +
                      QString::number(GetItemCount()) + QStringLiteral(" files to scan. ");
    MapSubHashKeys();
    const int32_t count = GetNumThreads();
    message += QString::number(count) + QStringLiteral(" thread(s) started:") + StartWorkers(count);
    Log(__LINE__, QStringLiteral("StartScan"), message, LOG_INFO);
}

void TScanFileAudio::ReleaseWork()
{
    if (const size_t left = LeftBatches.TakeAll().size(); left > 0)
        Log(__LINE__, QStringLiteral("ThreadChangingStatus"), QStringLiteral("Batches left ungrouped"), LOG_WARNING,
            QStringLiteral("Batches:%1").arg(left));
    m_buckets.reset();
    m_grouping.Buckets = nullptr;
}
