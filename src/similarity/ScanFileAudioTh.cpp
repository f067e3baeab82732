#include "similarity/ScanFileAudioTh.h"

#include "metadata/AudioInfoData.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "similarity/ScanFileAudioItem.h"
#include "similarity/ScanFileAudioPool.h"

TScanFileAudioTh::TScanFileAudioTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileAudio& pool)
    : TScanMediaTh(threadIndex, scan, pool, QStringLiteral("ScanFileAudio"), QStringLiteral("TScanFileAudioTh"))
    , Pool(&pool)
    , m_work(std::make_unique<TScanFileAudioWork>(pool.Heap.get(), StopFlag()))
{
    m_work->CrashFiles = pool.CrashFiles;
}

TScanFileAudioTh::~TScanFileAudioTh()
{
    Shutdown();
}

void TScanFileAudioTh::PrepareThread()
{
    m_work->CreateReader();
}

void TScanFileAudioTh::UpdateItem(TScanItem& item)
{
    const TScanCriteria& criteria = Scan->Criteria();
    if (criteria.bCompareContent) {
        item.CreateSubHash();
        const int32_t before = m_work->Fingerprinted;
        ScanFileAudio::RetrieveData(*m_work, item);
        Pool->FingerprintedFiles.fetch_add(m_work->Fingerprinted - before, std::memory_order_relaxed);
    } else if (criteria.bAudioInfoCrit && m_work->Reader) {
        AudioInfoData::RetrieveInfo(item, *m_work->Reader);
    }
    if (item.RowId == 0)
        item.GetDbRow(false, true);
    if (criteria.bAudioMetadataCrit && item.Metadata() == nullptr)
        item.LoadMetadata(3);
}
