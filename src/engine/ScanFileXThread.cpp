/*
 * Runs one worker of the identical-files pool. Execute wraps Run with the start hook, an exception
 * catch and the end report. Run either gives the thread to the folder search, or takes shares
 * (runs left by dead workers first), clusters each run and hands the groups over after each share.
 * m_share, m_runIndex, m_currentItem, m_handFirst and m_handEnd record what is in hand, so that
 * EndOfThread can requeue a dead worker's runs and hand over the groups it already made.
 */
#include "engine/ScanFileXThread.h"

#include "engine/ScanCompare2CRC.h"
#include "engine/ScanFileXLog.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "model/ScanItemPairTests.h"

#include <algorithm>

TScanFileXTh::TScanFileXTh(int32_t threadIndex, bool folderMode, TGroupPoolScan& scan, TScanFileX& pool)
    : TScanWorker(threadIndex, scan, pool)
    , Pool(&pool)
    , bFolderMode(folderMode)
    , m_keptFiles(KeptFilesPerWorker(pool.GetNumThreads()))
{
}

TScanFileXTh::~TScanFileXTh()
{
    Shutdown();
}

void TScanFileXTh::Execute()
{
    QString dump = QStringLiteral("ThreadIndex:") + QString::number(ThreadIndex);
    if (bFolderMode)
        dump += QStringLiteral("\tSearch for DuplicateFolders");
    SCANFILEX_LOG("Execute", QStringLiteral("Starting thread"), LOG_INFO, dump, -1);

    // Without a test hook the start succeeds; a nonzero code skips Run but still reaches
    // EndOfThread, where m_startFailed reports an end rather than a death.
    const int32_t initCode = Pool->Hooks.InitThread ? Pool->Hooks.InitThread() : 0;
    if (initCode != 0) {
        m_startFailed = true;
        SCANFILEX_LOG("Execute", QStringLiteral("Starting thread failed!"), LOG_WARNING, QString(), initCode);
    } else {
        try {
            Run();
        } catch (...) {
            ScanFileXLogCaught("Execute", "Exception...");
            // An exception skips the lines in Run that clear bRunning, so EndOfThread treats it as
            // a crash and requeues the runs left.
            Terminate();
        }
    }
    SCANFILEX_LOG("Execute", QStringLiteral("Ending thread"), LOG_INFO,
                  QString::number(ItemsTreated) + QStringLiteral(" items treated."), -1);
    EndOfThread();
}

void TScanFileXTh::Run()
{
    RegisterOnTables();
    if (bFolderMode) {
        RunFolderSearch();
        // Clearing bRunning marks a normal end, so EndOfThread neither requeues runs nor reports a
        // death.
        bRunning = false;
        return;
    }
    // The tolerant clustering keeps its pending and grouped items in these lists, made once per
    // worker and cleared for each bucket.
    if (Pool->bTolerance) {
        PendingItems = std::make_unique<std::vector<TScanItem*>>();
        GroupedItems = std::make_unique<std::vector<TScanItem*>>();
    }
    while (!Terminated()) {
        // Left shares come before new ones, so runs a dead worker left are clustered before the
        // list moves on.
        if (Pool->LeftShares.Take(m_leftShare)) {
            // The own share is done: its positions count as done now.
            if (Work.Device != nullptr) {
                Work.Device->DoneCount += Work.Covered;
                Work.Covered = 0;
            }
            if (ClusterShare(m_leftShare.Work, m_leftShare.Requeued) && m_leftShare.Work.Device != nullptr)
                m_leftShare.Work.Device->DoneCount += m_leftShare.Work.Covered;
            m_leftShare = TLeftShare();
        } else {
            // TakeRuns failing means the list is used up; the groups made so far are still handed
            // over after the loop.
            if (!Pool->TakeRuns(Work))
                break;
            ClusterShare(Work, 0);
        }
        HandOverUpdate();
    }
    // A stop leaves the groups made so far: they reach the page as well.
    HandOverUpdate();
    PendingItems.reset();
    GroupedItems.reset();
    bRunning = false;
}

void TScanFileXTh::RunFolderSearch()
{
    TExactFolderSearch* search = Pool->ScanX().FolderSearch();
    // The release guard exists only when there is a search, and its ReleaseWork runs however the
    // phase ends, exceptions included.
    if (search == nullptr)
        return;
    struct Release {
        TExactFolderSearch* Search;
        ~Release() { Search->ReleaseWork(); }
    } release{search};
    if (!search->IsFastMode())
        search->BuildTree(StopFlag());
    if (!Terminated())
        search->CompareFolders(*Pool, *this);
    if (!Terminated())
        search->DeliverResults();
}

bool TScanFileXTh::ClusterShare(TWorkRuns& share, int32_t requeued)
{
    // These fields are what RequeueUnfinishedRuns reads; m_share is cleared after the loop, so a
    // worker dying between shares requeues nothing.
    m_items = share.Items;
    m_share = &share;
    m_handFirst = share.First;
    m_handEnd = share.End;
    m_shareRequeued = requeued;
    const bool listedOnly = Pool->ScanX().SearchFilesMode();
    for (m_runIndex = 0; m_runIndex < share.Runs.size(); ++m_runIndex) {
        if (Terminated())
            break;
        if (Pool->Hooks.BeforeRun)
            Pool->Hooks.BeforeRun(*this);
        const auto [first, last] = share.Runs[m_runIndex];
        // In search-files mode a run with no listed file is skipped untouched, yet the share can
        // still finish.
        if (listedOnly && !RunHasListedFile(first, last))
            continue;
        if (Pool->bTolerance)
            GroupRunTolerant(first, last);
        else
            GroupRunByHead(first, last);
    }
    // With five runs, a stop during any of them either breaks the loop early or leaves Terminated
    // set, so the answer is false.
    const bool finished = m_runIndex >= share.Runs.size() && !Terminated();
    m_share = nullptr;
    return finished;
}

bool TScanFileXTh::RunHasListedFile(int32_t first, int32_t last) const
{
    for (int32_t p = first; p <= last; ++p)
        if (ItemAt(p)->bFromSearchList)
            return true;
    return false;
}

bool TScanFileXTh::Test2Items(TScanItem& a, TScanItem& b)
{
    try {
        // Two paths of one file never pair, so a file cannot be grouped with itself.
        if (AreTwoPathsOfOneFile(a, b))
            return false;
        const TScanCriteria& criteria = Scan->Criteria();
        if (criteria.bPropertiesCrit && !TestPropertiesCriteria(a, b))
            return false;
        if (criteria.bModeMediaInModeFileX) {
            if (a.NeedsInfoCriteria() && !TestInfoCriteria(a, b))
                return false;
            if (a.NeedsMetadataCriteria() && !TestMetadataCriteria(a, b))
                return false;
        }
        if (criteria.bCompareContentWithSameCRC2)
            return Compare2CRC(a, b, false, StopFlag());
        return true;
    } catch (...) {
        ScanFileXLogCaught("Test2Items", "Exception ...");
        // A pair test that throws counts as a mismatch instead of ending the worker.
        return false;
    }
}

void TScanFileXTh::HandOverUpdate()
{
    // Setting m_handFirst to -1 before the hand-over makes a second call, with nothing new, do
    // nothing.
    if (m_handFirst >= 0) {
        const int32_t first = m_handFirst;
        m_handFirst = -1;
        Pool->HandOver(first, m_handEnd, std::move(m_newGroups), std::move(Update));
        m_newGroups.clear();
        return;
    }
    if (Update == nullptr)
        return;
    // Outside a share's range the update goes straight to the dispatcher; an empty one is dropped.
    std::unique_ptr<TGroupsUpdate> batch = std::move(Update);
    if (!batch->IsEmpty())
        PostGroupsUpdate(Scan->Dispatcher(), std::move(batch));
}

void TScanFileXTh::RequeueUnfinishedRuns()
{
    if (m_share == nullptr || m_runIndex >= m_share->Runs.size())
        return;
    // The item in hand when the worker died is not handed out again.
    if (m_currentItem != nullptr)
        m_currentItem->SetProcessError();
    TLeftShare left;
    left.Work.Items = m_share->Items;
    left.Work.Device = m_share->Device;
    left.Work.Covered = m_share->Covered;
    left.Work.Runs.assign(m_share->Runs.begin() + std::ptrdiff_t(m_runIndex), m_share->Runs.end());
    // The groups made so far go over the positions before the run in hand;
    // the rest of the share goes with the runs left.
    left.Work.First = std::max(m_handFirst, left.Work.Runs.front().first);
    left.Work.End = m_handEnd;
    if (m_handFirst >= 0)
        m_handEnd = left.Work.First;
    left.Requeued = m_shareRequeued + 1;
    // A share requeued once is not pushed again: its positions count as done, and an empty
    // hand-over lets later positions through.
    if (left.Requeued > 1) {
        int32_t items = 0;
        for (const auto& [first, last] : left.Work.Runs)
            items += last - first + 1;
        SCANFILEX_LOG("~TScanFileXTh", QStringLiteral("Runs left uncompared"), LOG_WARNING,
                      QStringLiteral("Runs:%1 Items:%2").arg(left.Work.Runs.size()).arg(items), -1);
        if (left.Work.Device != nullptr)
            left.Work.Device->DoneCount += left.Work.Covered;
        Pool->HandOver(left.Work.First, left.Work.End, {}, nullptr);
        return;
    }
    Pool->LeftShares.Push(std::move(left));
}

void TScanFileXTh::EndOfThread()
{
    int32_t change = kWorkerEnded;
    // bRunning still set means Run did not finish normally.
    if (bRunning) {
        SCANFILEX_LOG("~TScanFileXTh", QStringLiteral("Thread crash!"), LOG_ERROR, QString(), -1);
        if (Work.Device != nullptr)
            Work.Device->ReleaseWorker();
        if (!bFolderMode)
            RequeueUnfinishedRuns();
        try {
            HandOverUpdate();
        } catch (...) {
            ScanFileXLogCaught("~TScanFileXTh", "Exception...");
        }
        // A worker that could not start would die again in its place.
        change = m_startFailed ? kWorkerEnded : kWorkerDied;
    }
    // Swapping with an empty vector frees the runs' memory, not only their count.
    std::vector<std::pair<int32_t, int32_t>>().swap(Work.Runs);
    ReportEnd(change);
}
