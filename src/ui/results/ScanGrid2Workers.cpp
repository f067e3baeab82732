#include "ui/results/ScanGrid2Workers.h"

#include "db/DBLiteDesc.h"
#include "decode/AVcodec.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "metadata/AudioInfoData.h"
#include "metadata/MediaInfo.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanItemPaths.h"
#include "ui/results/ScanGrid.h"

namespace {

#define WORKER_LOG(function, message, ...) \
    ZT_LOG_AT(QStringLiteral("ScanGrid2"), QString::fromLatin1(function), message, __VA_ARGS__)

// The FFmpeg wrapper, or none when the FFmpeg libraries are missing: the
// readers that need it then fail, the others still serve the file.
std::unique_ptr<TAVcodec> MakeCodec(const std::atomic<bool>* abort)
{
    try {
        return std::make_unique<TAVcodec>(abort);
    } catch (...) {
        return nullptr;
    }
}

TGroupItemState& stateOf(const TScanItem& item)
{
    return *item.GroupState;
}

} // namespace

bool ItemInfoReadable(const TScanItem& item)
{
    return stateOf(item).InfoLoad.load(std::memory_order_acquire) != kInfoClaimed;
}

bool ClaimItemInfo(TScanItem& item)
{
    uint8_t free = kInfoFree;
    return stateOf(item).InfoLoad.compare_exchange_strong(free, kInfoClaimed);
}

void ReleaseItemInfo(TScanItem& item)
{
    stateOf(item).InfoLoad.store(kInfoFree);
}

// TItemInfoLoader

TItemInfoLoader::TItemInfoLoader()
    : Load([](TScanItem& item, const QString& path, TAVcodec* avcodec, TAudioInfoData* audioInfo,
              const std::atomic<bool>* abort) { item.LoadInfo(avcodec, audioInfo, abort, path); })
{
}

std::mutex& TItemInfoLoader::LockOf(const TScanItem* item)
{
    return m_locks[(reinterpret_cast<uintptr_t>(item) / alignof(std::max_align_t)) % m_locks.size()];
}

void TItemInfoLoader::LoadOnce(TScanItem& item, const QString& path, TAVcodec* avcodec, TAudioInfoData* audioInfo,
                               const std::atomic<bool>* abort)
{
    std::lock_guard lock(LockOf(&item));
    std::atomic<uint8_t>& load = stateOf(item).InfoLoad;
    if (load.load(std::memory_order_acquire) != kInfoClaimed)
        return;
    // Marked on every way out: a file that could not be read is not tried
    // again, and the main thread reads whatever was written.
    struct Done {
        std::atomic<uint8_t>& load;
        ~Done() { load.store(kInfoLoaded, std::memory_order_release); }
    } done{load};
    const TItemPathCopy pathCopy(item, path);
    Load(item, path, avcodec, audioInfo, abort);
}

// TStackExtractItemTh

TStackExtractItemTh::TStackExtractItemTh(int32_t capacity, std::shared_ptr<TItemInfoLoader> loader)
    : TStackTh(capacity)
    , m_loader(std::move(loader))
{
}

int32_t TStackExtractItemTh::PushJob(TScanItem* item, platform::WindowHandle window)
{
    auto* job =
        new TItemJob{item, window, item->ArchiveRef() || item->WpdRef() ? QString() : GetItemPathFileName(*item)};
    const int32_t answer = Push(job, true, false);
    if (answer != PUSH_QUEUED) {
        FreeItem(job);
        ++m_refused;
    } else {
        ++m_accepted;
    }
    return answer;
}

QString TStackExtractItemTh::JobPath(const TItemJob& job)
{
    return job.Path.isEmpty() ? CacheFile4Analysis(*job.Item, true, &m_abort) : job.Path;
}

void TStackExtractItemTh::FreeItem(void* job)
{
    delete static_cast<TItemJob*>(job);
}

int32_t TStackExtractItemTh::InitThread()
{
    return !StartHook || StartHook() ? 0 : 1;
}

void TStackExtractItemTh::BeginExecute()
{
    // LoadInfo reads and writes the file's cache row, which needs the thread
    // known to the tables.
    if (DBLiteTableSet* set = gDBLiteTableSet.load(std::memory_order_acquire);
        set != nullptr && set->GetOpenState() == DBLiteTableSet::kOpenReady) {
        set->RegisterThreadOnTables();
        m_registered = true;
    }
}

void TStackExtractItemTh::EndExecute()
{
    if (!m_registered)
        return;
    if (DBLiteTableSet* set = gDBLiteTableSet.load(std::memory_order_acquire))
        set->UnregisterThreadOnTables();
    m_registered = false;
}

void TStackExtractItemTh::TerminatedSet()
{
    m_abort = true;
    TStackTh::TerminatedSet();
}

// TStackExtractInfoTh

TStackExtractInfoTh::TStackExtractInfoTh(std::shared_ptr<TItemInfoLoader> loader)
    : TStackExtractItemTh(kCapacity, std::move(loader))
{
}

TStackExtractInfoTh::~TStackExtractInfoTh()
{
    Shutdown();
    m_codec.reset();
    m_audioInfo.reset();
    WORKER_LOG("~TStackExtractInfoTh", QStringLiteral("Delete Info extraction thread"), LOG_INFO);
}

bool TStackExtractInfoTh::PushItem(TScanItem* item, platform::WindowHandle window)
{
    if (PushJob(item, window) != PUSH_QUEUED)
        return true;
    stateOf(*item).JobFlags.fetch_or(1);
    return false;
}

void TStackExtractInfoTh::ProcessItem(void* raw)
{
    std::unique_ptr<TItemJob> job(static_cast<TItemJob*>(raw));
    if (!job || !job->Item)
        return;
    try {
        if (!m_audioInfo)
            m_audioInfo = std::make_unique<TAudioInfoData>(&m_abort);
        if (!m_codec)
            m_codec = MakeCodec(&m_abort);
        m_loader->LoadOnce(*job->Item, job->Path, m_codec.get(), m_audioInfo.get(), &m_abort);
    } catch (...) {
        // The file keeps no information; its cell shows none.
    }
    if (!Terminated() && QueueCount() == 0)
        platform::postMessage(job->Window, WM_GridInfoDone, 0, 0);
}

// TStackExtractSGExifTh

TStackExtractSGExifTh::TStackExtractSGExifTh(std::shared_ptr<TItemInfoLoader> loader)
    : TStackExtractItemTh(kCapacity, std::move(loader))
    , Retrieve([](MediaInfoRecord& record, TScanItem& item, const QString& path, uint32_t mask) {
        RetreiveInfo(record, item.Card, &item, path, mask);
    })
{
}

TStackExtractSGExifTh::~TStackExtractSGExifTh()
{
    Shutdown();
    WORKER_LOG("~TStackExtractSGExifTh", QStringLiteral("Delete Exif extraction thread"), LOG_INFO);
}

bool TStackExtractSGExifTh::PushItem(TScanItem* item, platform::WindowHandle window)
{
    return PushJob(item, window) != PUSH_QUEUED;
}

void TStackExtractSGExifTh::ProcessItem(void* raw)
{
    std::unique_ptr<TItemJob> job(static_cast<TItemJob*>(raw));
    if (!job || !job->Item)
        return;
    TScanItem& item = *job->Item;
    // The readers and the log lines below name the file by the job's copy.
    const TItemPathCopy pathCopy(item, job->Path);
    TGroupItemState& state = stateOf(item);
    // Filled aside and stored whole: the grid may look at the state meanwhile.
    std::shared_ptr<MediaInfoRecord> record;
    if (state.MediaInfo.load(std::memory_order_acquire) == nullptr)
        record = std::make_shared<MediaInfoRecord>();
    try {
        const uint8_t kind = item.Card ? IdCardKind(*item.Card) : 0;
        const uint32_t mask = kind < MetadataRequestMasks.size() ? MetadataRequestMasks[kind] : 0;
        if (record && mask != 0)
            Retrieve(*record, item, JobPath(*job), mask);
        if (state.InfoLoad.load(std::memory_order_acquire) == kInfoClaimed) {
            const std::unique_ptr<TAVcodec> codec = MakeCodec(&m_abort);
            TAudioInfoData audioInfo(&m_abort);
            m_loader->LoadOnce(item, job->Path, codec.get(), &audioInfo, &m_abort);
        }
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        WORKER_LOG("ProcessItem", QString::fromUtf8(e.what()), LOG_ERROR, item.GetLogText(2));
    } catch (...) {
        WORKER_LOG("ProcessItem", QStringLiteral("Unknown exception"), LOG_ERROR, item.GetLogText(2));
    }
    // What could be read is kept, so that the file is not asked for again.
    if (record) {
        state.MediaInfoOwner = record;
        state.MediaInfo.store(record.get(), std::memory_order_release);
    }
    if (!Terminated())
        platform::postMessage(job->Window, WM_GridMetadataReady, reinterpret_cast<uintptr_t>(&item), 0);
}
