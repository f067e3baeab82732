/*
 * Builds and tears down one scan. The constructor fixes the hash algorithm and creates the
 * dispatcher, the device helper and the similarity helper. It then makes one group pool for each
 * kind from skFiles to skAudio, and a folders finder only in identical mode. The destructor
 * releases these in a set order. The other members read Params or forward to the helpers,
 * answering null, 0 or empty when a helper is absent.
 */
#include "engine/Scan.h"

#include "engine/Scan2ForceSimilarity.h"
#include "engine/ScanClock.h"
#include "engine/ScanDispatcher.h"
#include "engine/ScanLog.h"
#include "engine/ScanMakers.h"
#include "engine/ScanRemainingRing.h"
#include "engine/ScanViews.h"
#include "foundation/HashSettings.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <utility>

QString ScanIdText(const TScan& scan)
{
    return QString::number(scan.Params.SearchId);
}

TScan::TScan(TScanTabStrip* tabStrip, TScanPageHost* pageHost, ScanParams params, TScanCriteria criteria,
             const QStringList& paths, bool bAutoStarted, const TScanServices& services)
    : TabStrip(tabStrip)
    , PageHost(pageHost)
    , bAutoStarted(bAutoStarted)
    , Params(std::move(params))
    , m_criteria(std::move(criteria))
    , m_services(services)
    // One algorithm for the whole scan, even when the setting changes meanwhile.
    , m_hashAlgo(ReadHashSettings().HashAlgo)
{
    SCAN_LOG(QStringLiteral("Create scan"), LOG_INFO, QStringLiteral("Search Id:") + ScanIdText(*this));
    // A cache that refused rows in an earlier scan may have room again.
    ResetCacheWriteRefusal();
    m_dispatcher = std::make_unique<TWM_Dispatcher>(*this);
    Wpd = m_services.Makers->MakeWpd();
    ForceSimilarity = std::make_unique<TForceSimilarity>(true);
    Paths = paths;
    CreateTick = GetScanTick();
    SpeedRing = std::make_unique<TRemainingRing>();

    TScanMakers& makers = *m_services.Makers;
    // skFiles always gets an exact pool. The other kinds get an exact pool only when
    // bModeMediaInModeFileX is set, and a media pool otherwise. A null pool throws from the
    // constructor: the destructor body then does not run, but the pools already made are destroyed
    // with the members.
    for (int8_t kind = skFiles; kind <= skAudio; ++kind) {
        const bool exact = kind == skFiles || m_criteria.bModeMediaInModeFileX;
        std::unique_ptr<TGroupPool> pool = exact ? makers.MakeExactPool(*this, kind) : makers.MakeMediaPool(*this, kind);
        if (pool == nullptr)
            throw SCAN_EXCEPTION(QStringLiteral("Unexpected case"), QStringLiteral("Pool kind=") + QString::number(kind));
        Pools.push_back(std::move(pool));
    }
    // Without identical mode FoldersFinder stays null, so FolderSearch answers null.
    if (m_criteria.bModeIdentical)
        FoldersFinder = makers.MakeFoldersFinder(*this, Params.DuplicateFoldersFastMode);
}

TScan::~TScan()
{
    SCAN_LOG(QStringLiteral("Delete scan"), LOG_INFO, QStringLiteral("Search Id:") + ScanIdText(*this));
    TScanMainWindow& mainWindow = *m_services.MainWindow;
    // The media player is stopped before any of the scan's parts are released.
    if (mainWindow.IsMediaPlaying())
        mainWindow.StopMediaPlayer();
    // The page's controls go with the page, the grid before the page itself.
    Grid.reset();
    Page.reset();
    SpeedRing.reset();
    ScanTab.reset();
    FoldersFinder.reset();
    m_dispatcher.reset();
    Paths.clear();
    Wpd.reset();
    ForceSimilarity.reset();
    // Each pool frees its items and groups; the list goes after them.
    for (auto& pool : Pools)
        pool.reset();
    Pools.clear();
}

std::recursive_mutex& TScan::Lock()
{
    return m_lock;
}

platform::WindowHandle TScan::Dispatcher() const
{
    // 0 when there is no dispatcher, as after the destructor has reset it.
    return m_dispatcher != nullptr ? m_dispatcher->handle() : 0;
}

const TScanCriteria& TScan::Criteria() const
{
    return m_criteria;
}

int32_t TScan::NumMaxThread() const
{
    return Params.NumMaxThread;
}

uint32_t TScan::ItemDateType() const
{
    return Params.ItemDateType;
}

int32_t TScan::HashAlgo() const
{
    return m_hashAlgo;
}

bool TScan::SearchFilesMode() const
{
    return Params.SearchFilesMode;
}

bool TScan::FoldersPhase() const
{
    return Search4DuplicateFolders;
}

TExactFolderSearch* TScan::FolderSearch() const
{
    return FoldersFinder != nullptr ? FoldersFinder->FolderSearch() : nullptr;
}

QStringList TScan::ScanPaths() const
{
    return Paths;
}

bool TScan::FollowJunctionPoints() const
{
    return Params.FollowJunctionPoints;
}

uint32_t TScan::FoldersWalkedCount() const
{
    return FoldersWalked;
}

QString TScan::WpdShellPath(const QString& deviceName, const QString& itemPath) const
{
    return Wpd != nullptr ? Wpd->ShellPath(deviceName, itemPath) : QString();
}

TWpdCopier* TScan::WpdCopier() const
{
    return Wpd != nullptr ? Wpd->Copier() : nullptr;
}

bool TScan::IsForcedPair(const TScanItem& a, const TScanItem& b) const
{
    return ForceSimilarity != nullptr && ForceSimilarity->IsForced(a, b);
}

int32_t TScan::GetNumThreads() const
{
    // A NumMaxThread of 0 means one thread for each logical processor.
    return Params.NumMaxThread != 0 ? Params.NumMaxThread : GetLogicalProcessorCount();
}

void TScan::CollectItems(std::vector<TScanItem*>& list) const
{
    // Each pool appends its items to list, in pool order.
    for (const auto& pool : Pools)
        pool->CollectItems(list, false);
}

void TScan::PostToDispatcher(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    platform::postMessage(Dispatcher(), message, wParam, lParam);
}

TCrashFiles* TScan::CrashFiles() const
{
    return m_services.MainWindow->CrashFiles();
}

void TScan::SendThreadCrashEvent(const QString& text)
{
    m_services.MainWindow->SendThreadCrashEventToServer(text);
}
