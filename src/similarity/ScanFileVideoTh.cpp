#include "similarity/ScanFileVideoTh.h"

#include "decode/AVcodec.h"
#include "foundation/Logs.h"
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
    if (pool.DecodeHook)
        m_work->Decode = pool.DecodeHook;
}

TScanFileVideoTh::~TScanFileVideoTh()
{
    Shutdown();
}

void TScanFileVideoTh::PrepareThread()
{
    // Without the media libraries each video fails on its own and is marked;
    // the pool still ends normally.
    if (!m_work->CreateAVcodec())
        Log(__LINE__, QStringLiteral("Execute"), QStringLiteral("FFmpeg not available"), LOG_WARNING);
}

void TScanFileVideoTh::UpdateItem(TScanItem& item)
{
    const TScanCriteria& criteria = Scan->Criteria();
    if (criteria.bCompareContent) {
        item.CreateSubHash();
        ScanFileVideo::RetrieveData(*m_work, item);
    } else if (criteria.bVideoInfoCrit) {
        ScanFileVideo::RetrieveInfo(item, m_work->Avcodec.get());
    }
    if (item.RowId == 0)
        item.GetDbRow(false, true);
    if (criteria.bVideoMetadataCrit && item.Metadata == nullptr)
        item.LoadMetadata(3);
}
