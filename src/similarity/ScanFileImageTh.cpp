/*
 * Runs one similar-images worker. The constructor builds the worker's own TScanFileImageWork from
 * the pool's parameters, variant count, shared heap and the thread's stop flag, and borrows the
 * pool's crash bookkeeping and any test decoder. PrepareThread sets FFmpeg up on the worker
 * thread, and UpdateItem refreshes one item and adds its new fingerprints to the pool's count.
 */
#include "similarity/ScanFileImageTh.h"

#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "similarity/ScanFileImageItem.h"
#include "similarity/ScanFileImagePool.h"
#include "similarity/ScanFileImageWork.h"

TScanFileImageTh::TScanFileImageTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileImage& pool)
    : TScanMediaTh(threadIndex, scan, pool, QStringLiteral("ScanFileImageTh"), QStringLiteral("TScanFileImageTh"))
    , Pool(&pool)
    , m_work(std::make_unique<TScanFileImageWork>(pool.Params(), pool.VariantCount(), pool.Heap.get(), StopFlag()))
{
    m_work->CrashFiles = pool.CrashFiles;
    if (pool.DecodeHook)
        m_work->Decode = pool.DecodeHook;
}

TScanFileImageTh::~TScanFileImageTh()
{
    Shutdown();
}

void TScanFileImageTh::PrepareThread()
{
    if (!m_work->CreateAVcodec())
        Log(__LINE__, QStringLiteral("Execute"), QStringLiteral("FFmpeg not available"), LOG_WARNING);
}

void TScanFileImageTh::UpdateItem(TScanItem& item)
{
    item.CreateSubHash();
    // The difference across RetrieveData is this item's share of the work's counter.
    const int32_t before = m_work->Fingerprinted;
    ScanFileImage::RetrieveData(*m_work, item);
    Pool->FingerprintedFiles.fetch_add(m_work->Fingerprinted - before, std::memory_order_relaxed);
    if (item.RowId == 0)
        item.GetDbRow(false, true);
    if (Scan->Criteria().bImageMetadataCrit && item.Metadata() == nullptr)
        item.LoadMetadata(3);
}
