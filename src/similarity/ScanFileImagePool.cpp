#include "similarity/ScanFileImagePool.h"

#include "engine/ScanParams.h"
#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "similarity/ScanFileImageTh.h"


#define SCANFILEIMAGE_LOG(function, message, level, dump, errorCode)                                            \
    do {                                                                                                        \
        if (TLogs* scanfileimage_logs_ = gLogs.load(std::memory_order_acquire))                                 \
            scanfileimage_logs_->Log(QStringLiteral("ScanFileImage"), __LINE__, QStringLiteral(function),       \
                                     (message), (level), (dump), (errorCode));                                  \
    } while (0)

TScanFileImage::TScanFileImage(TGroupPoolScan& scan, const ScanParams& params, int8_t kind)
    : TScanWorkerPool(scan, kind, QStringLiteral("ScanFileImage"))
    , m_params(&params)
    , m_buckets(std::make_unique<TLockedBucketMap>())
{
    const TScanCriteria& criteria = scan.Criteria();
    GroupingKey = criteria.GetGroupingKey(kind);
    bTolerance = criteria.HasToleranceCriteria(kind);
    m_grouping.Pool = this;
    m_grouping.Buckets = m_buckets.get();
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

void TScanFileImage::StartScan()
{
    std::lock_guard lock(Scan->Lock());
    if (!TakeTurn())
        return;
    QString message = QStringLiteral("Starting GP(") + QString::number(Kind) + QStringLiteral(") Scan. ") +
                      QString::number(GetItemCount()) + QStringLiteral(" files to scan. ");
    MapSubHashKeys();
    const int32_t count = GetNumThreads();
    message += QString::number(count) + QStringLiteral(" thread(s) started:") + StartWorkers(count);
    SCANFILEIMAGE_LOG("StartScan", message, LOG_INFO, QString(), -1);
}

void TScanFileImage::ReleaseWork()
{
    if (const size_t left = LeftBatches.TakeAll().size(); left > 0)
        SCANFILEIMAGE_LOG("ThreadChangingStatus", QStringLiteral("Batches left ungrouped"), LOG_WARNING,
                          QStringLiteral("Batches:%1").arg(left), -1);
    m_buckets.reset();
    m_grouping.Buckets = nullptr;
}
