/*
 * Runs one similar-videos worker. With content comparison, each item gets its fingerprint;
 * otherwise it gets only its video information, and only when a criterion needs it. The item then
 * gets a cache row and any metadata the criteria need. Each newly fingerprinted file is added to
 * the pool's shared total.
 */
#include "similarity/ScanFileVideoTh.h"

#include "decode/AVcodec.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "similarity/ScanFileVideo.h"
#include "similarity/ScanFileVideoInfo.h"
#include "similarity/ScanFileVideoPool.h"
#include "similarity/ScanFileVideoWork.h"

TScanFileVideoTh::TScanFileVideoTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileVideo& pool)
    : TScanMediaTh(threadIndex, scan, pool, QStringLiteral("ScanFileVideo"), QStringLiteral("TScanFileVideoTh"))
    , Pool(&pool)
    , m_work(std::make_unique<TScanFileVideoWork>(pool.Params(), StopFlag(), pool.CrashFiles))
{
    // A hook set on the pool replaces the decoding in every worker made after it is set.
    if (pool.DecodeHook)
        m_work->Decode = pool.DecodeHook;
    // Without the media libraries the worker could analyse no video at all:
    // it is not made, and a pool that gets no worker ends at once.
    m_work->MakeAVcodec();
}

TScanFileVideoTh::~TScanFileVideoTh()
{
    Shutdown();
}

void TScanFileVideoTh::UpdateItem(TScanItem& item)
{
    const TScanCriteria& criteria = Scan->Criteria();
    if (criteria.bCompareContent) {
        item.CreateSubHash();
        // Fingerprinted only counts up, so the difference after the call is what this one item
        // added.
        const int32_t before = m_work->Fingerprinted;
        ScanFileVideo::RetrieveData(*m_work, item);
        Pool->FingerprintedFiles.fetch_add(m_work->Fingerprinted - before, std::memory_order_relaxed);
    } else if (criteria.bVideoInfoCrit) {
        ScanFileVideo::RetrieveInfo(item, m_work->Avcodec.get());
    }
    if (item.RowId == 0)
        item.GetDbRow(false, true);
    // Metadata that is already loaded is not read again.
    if (criteria.bVideoMetadataCrit && item.Metadata() == nullptr)
        item.LoadMetadata(3);
}
