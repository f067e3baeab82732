#include "engine/ScanFileX.h"
#include "db/DBLiteDesc.h"
#include "engine/ScanFileXLog.h"
#include "engine/ScanFileXSameFile.h"
#include "engine/ScanFileXThread.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupPoolScan.h"

#include <algorithm>
#include <deque>

TScanFileX::TScanFileX(TGroupPoolScan& scan, TScanFileXScan& scanX, int8_t kind)
    : TScanWorkerPool(scan, kind, QStringLiteral("ScanFileX"))
    , m_scanX(&scanX)
{
    GroupingKey = scan.Criteria().GetGroupingKey(kind);
    bTolerance = scan.Criteria().HasToleranceCriteria(kind);
    Groups->SetLock(true);
}

TScanFileX::~TScanFileX()
{
    ShutdownWorkers();
}

std::unique_ptr<TScanWorker> TScanFileX::MakeWorker(int32_t threadIndex)
{
    return std::make_unique<TScanFileXTh>(threadIndex, m_folderMode, *Scan, *this);
}

bool TScanFileX::ReplacesDeadWorker(const TScanWorker& worker)
{
    if (!m_folderMode)
        return true;
    // A replacement would run the file loop over runs already compared:
    // the folder phase ends here instead.
    SCANFILEX_LOG("ThreadChangingStatus", QStringLiteral("Search for DuplicateFolders ended by a thread crash"),
                  LOG_WARNING, QStringLiteral("ThreadIndex:%1").arg(worker.ThreadIndex), -1);
    return false;
}

void TScanFileX::StartScan()
{
    {
        std::lock_guard lock(Scan->Lock());
        if (!TakeTurn())
            return;
        m_folderMode = m_scanX->FoldersPhase();
        if (m_folderMode) {
            const QString ids = StartWorkers(1);
            SCANFILEX_LOG("StartScan",
                          QStringLiteral("Starting GP(") + QString::number(Kind) +
                              QStringLiteral(") Scan. Search for DuplicateFolders. 1 thread started:") + ids,
                          LOG_INFO, QString(), -1);
            return;
        }
    }
    MergeDevices();
    // The identification read a file row for every item found; what the
    // workers touch from here on is the rows of the files they hash. Pages
    // left mapped would count beside the groups to come, a second scan's
    // whole files table on top of its peak.
    if (DBLiteTableSet* cache = gDBLiteTableSet.load(std::memory_order_acquire))
        cache->ReleaseMappedPages();
    // Before any worker runs: which path stands for a file must not hang
    // on which worker meets it first.
    if (const int32_t setAside = SetAsideOtherPathsOfOneFile(*this); setAside > 0)
        SCANFILEX_LOG("StartScan", QStringLiteral("Other paths of files in the scan set aside"), LOG_INFO,
                      QStringLiteral("Paths:%1").arg(setAside), -1);
    const int32_t count = GetNumThreads();
    std::lock_guard lock(Scan->Lock());
    // A stop while the lists merged leaves nothing to run.
    if (!TakeTurn())
        return;
    const QString ids = StartWorkers(count);
    SCANFILEX_LOG("StartScan",
                  QStringLiteral("Starting GP(") + QString::number(Kind) + QStringLiteral(") Scan. ") +
                      QString::number(GetItemCount()) + QStringLiteral(" files to scan. ") + QString::number(count) +
                      QStringLiteral(" thread(s) started:") + ids,
                  LOG_INFO, QString(), -1);
}

void TScanFileX::HandOver(int32_t first, int32_t end, std::vector<std::unique_ptr<TGroupItems>> groups,
                          std::unique_ptr<TGroupsUpdate> update)
{
    std::lock_guard lock(m_handOverLock);
    m_held.emplace(first, THeldGroups{end, std::move(groups), std::move(update)});
    for (auto it = m_held.lower_bound(m_nextPosition); it != m_held.end() && it->first == m_nextPosition;
         it = m_held.lower_bound(m_nextPosition)) {
        THeldGroups next = std::move(it->second);
        m_held.erase(it);
        Release(next);
    }
}

void TScanFileX::Release(THeldGroups& held)
{
    m_nextPosition = std::max(m_nextPosition, held.End);
    Groups->AddGroups(std::move(held.Groups));
    if (held.Update != nullptr && !held.Update->IsEmpty())
        PostGroupsUpdate(Scan->Dispatcher(), std::move(held.Update));
}

void TScanFileX::ReleaseWork()
{
    {
        // Positions no worker will hand over (a stop, runs left uncompared)
        // hold up nothing any more: the rest follows in order.
        std::lock_guard lock(m_handOverLock);
        for (auto& [first, held] : m_held)
            Release(held);
        m_held.clear();
    }
    const std::deque<TLeftShare> left = LeftShares.TakeAll();
    if (left.empty())
        return;
    int32_t runs = 0;
    int32_t items = 0;
    for (const TLeftShare& share : left) {
        // Counted as done, so that the progress reaches its end all the same.
        if (share.Work.Device != nullptr)
            share.Work.Device->DoneCount += share.Work.Covered;
        runs += int32_t(share.Work.Runs.size());
        for (const auto& [first, last] : share.Work.Runs)
            items += last - first + 1;
    }
    SCANFILEX_LOG("ThreadChangingStatus", QStringLiteral("Runs left uncompared"), LOG_WARNING,
                  QStringLiteral("Runs:%1 Items:%2").arg(runs).arg(items), -1);
}
