#include "ui/results/ScanGridGather.h"

#include "decode/AVcodec.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "metadata/AudioInfoData.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemMetadata.h"
#include "model/ScanItemPaths.h"
#include "db/DBLiteDescTables.h"
#include "engine/PrepareGroupPoolWalk.h"
#include "settings/Lang.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridModel.h"

#include <exception>
#include <memory>

namespace {

constexpr int32_t kCollectingDataText = 11314;
// Cache mode and file mode of TScanItem::LoadMetadata.
constexpr int32_t kFromCache = 1;
constexpr int32_t kFromFile = 2;

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

// Runs `read`; a failure is logged and answered false, so the visit goes on.
template <class F>
bool guarded(const char* function, F&& read)
{
    try {
        read();
        return true;
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        ZT_LOG_EXCEPTION_AT(QStringLiteral("ScanGrid"), QString::fromLatin1(function), e, LOG_ERROR);
    } catch (...) {
        ZT_LOG_AT(QStringLiteral("ScanGrid"), QString::fromLatin1(function), QStringLiteral("Exception..."),
                  LOG_ERROR);
    }
    return false;
}

bool wantsMetadata(const TScanItem& item)
{
    return item.Card != nullptr && item.Card->Metadata != 0;
}

// A file deleted, moved or sent to the trash by a command is no longer where
// the grid shows it: nothing is read from it.
bool stillInPlace(const TScanItem& item)
{
    return item.GroupState == nullptr || item.GroupState->State < 2;
}

bool isMediaFile(const TScanItem& item)
{
    const int8_t kind = item.PoolKind();
    return kind == skImage || kind == skVideo || kind == skAudio;
}

} // namespace

std::vector<TScanItem*> FilesOfGroups(const std::vector<TGroupItems*>& groups)
{
    std::vector<TScanItem*> files;
    for (const TGroupItems* group : groups)
        files.insert(files.end(), group->Items().begin(), group->Items().end());
    return files;
}

std::vector<TScanItem*> FilesLackingMetadata(const std::vector<TScanItem*>& files)
{
    std::vector<TScanItem*> lacking;
    for (TScanItem* item : files) {
        if (!stillInPlace(*item) || !wantsMetadata(*item) || (item->Metadata() && item->Metadata()->bLoaded))
            continue;
        bool loaded = false;
        guarded("CollectMissingMetadata", [&] { loaded = item->LoadMetadata(kFromCache); });
        if (!loaded)
            lacking.push_back(item);
    }
    return lacking;
}

std::vector<TFileToRead> FilesLackingInfo(const std::vector<TScanItem*>& files)
{
    std::vector<TFileToRead> lacking;
    for (TScanItem* item : files) {
        if (stillInPlace(*item) && isMediaFile(*item) && item->RowImage.Get(kTfHasInfo) == 0)
            lacking.push_back({item, GetItemPathFileName(*item)});
    }
    return lacking;
}

bool ReadMissingMetadata(const std::vector<TScanItem*>& files, const std::atomic<bool>* cancel,
                         const std::function<void(int32_t)>& progress)
{
    int32_t done = 0;
    for (TScanItem* item : files) {
        if (cancelled(cancel))
            return false;
        guarded("CollectMissingMetadata", [&] { item->LoadMetadata(kFromFile); });
        if (progress)
            progress(++done);
    }
    return !cancelled(cancel);
}

bool ReadMissingInfo(const std::vector<TFileToRead>& files, const std::atomic<bool>* cancel,
                     const std::function<void(int32_t)>& progress)
{
    if (files.empty())
        return !cancelled(cancel);
    // The FFmpeg wrapper throws when its libraries are missing: the audio
    // files can still be read without it.
    std::unique_ptr<TAVcodec> avcodec;
    guarded("CollectMissingInfo", [&] { avcodec = std::make_unique<TAVcodec>(cancel); });
    std::unique_ptr<TAudioInfoData> audioInfo;
    guarded("CollectMissingInfo", [&] { audioInfo = std::make_unique<TAudioInfoData>(cancel); });
    int32_t done = 0;
    for (const TFileToRead& file : files) {
        if (cancelled(cancel))
            return false;
        TScanItem* item = file.Item;
        if (!guarded("CollectMissingInfo",
                     [&] { item->LoadInfo(avcodec.get(), audioInfo.get(), cancel, file.Path); }))
            guarded("CollectMissingInfo", [&] { item->SetInfoFailed(); });
        if (progress)
            progress(++done);
    }
    return !cancelled(cancel);
}

TScanGridGather::TScanGridGather(TScanGridModel& model, TGridCommandSite& site)
    : m_model(model)
    , m_site(site)
{
}

bool TScanGridGather::Run(TGatherNeeds needs, std::function<void(bool)> then)
{
    if (m_running || m_model.RefuseWhenBusy())
        return false;
    const std::vector<TScanItem*> files = FilesOfGroups(m_model.Groups());
    auto metadata = std::make_shared<std::vector<TScanItem*>>();
    auto info = std::make_shared<std::vector<TFileToRead>>();
    if (needs.Metadata)
        *metadata = FilesLackingMetadata(files);
    if (needs.Info)
        *info = FilesLackingInfo(files);
    if (metadata->empty() && info->empty()) {
        if (then)
            then(false);
        return true;
    }

    m_running = true;
    m_model.SetJobRunning(true);
    m_site.ShowWaitPanel(GetLangText(kCollectingDataText));
    const int32_t total = int32_t(metadata->size() + info->size());
    m_site.SetWaitProgress(0, total);
    auto finished = std::make_shared<bool>(true);
    const std::atomic<bool>* cancel = m_site.CancelFlag();
    TGridCommandSite* site = &m_site;
    m_site.StartThread(
        [metadata, info, finished, cancel, site, total] {
            // Reading and saving the cache rows needs the thread known to the tables.
            const CacheTablesRegistration registration;
            const int32_t first = int32_t(metadata->size());
            *finished = ReadMissingMetadata(*metadata, cancel, [&](int32_t done) { site->SetWaitProgress(done, total); })
                && ReadMissingInfo(*info, cancel,
                                   [&](int32_t done) { site->SetWaitProgress(first + done, total); });
        },
        [this, finished, then = std::move(then)] {
            m_site.HideWaitPanel();
            m_model.SetJobRunning(false);
            m_running = false;
            if (then)
                then(!*finished);
        });
    return true;
}

void TScanGridGather::RunNow(TGatherNeeds needs)
{
    const std::vector<TScanItem*> files = FilesOfGroups(m_model.Groups());
    if (needs.Metadata)
        ReadMissingMetadata(FilesLackingMetadata(files), nullptr, {});
    if (needs.Info)
        ReadMissingInfo(FilesLackingInfo(files), nullptr, {});
}
