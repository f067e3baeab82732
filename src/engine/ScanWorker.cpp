/*
 * Gives each comparison worker its thread duties: a stop flag raised before the base terminate, a
 * pause point that counts the worker into its pool's pause under the scan's lock, and a place on
 * the cache tables taken only when they are ready. ReportEnd reports to the pool first, then
 * leaves the tables through the pointer it kept.
 */
#include "engine/ScanWorker.h"

#include "db/DBLiteDesc.h"
#include "engine/ScanWorkerPool.h"
#include "model/ScanGroupPoolScan.h"
#include "settings/SettingsSwitches.h"

#include <mutex>

TScanWorker::TScanWorker(int32_t threadIndex, TGroupPoolScan& scan, TScanWorkerPool& pool)
    : TThreadPause(true)
    , Scan(&scan)
    , ThreadIndex(threadIndex)
    , m_owner(&pool)
{
    SetPriority(WorkerPriorityCode());
}

void TScanWorker::TerminatedSet()
{
    m_stop.store(true, std::memory_order_release);
    TThreadPause::TerminatedSet();
}

void TScanWorker::PausePoint()
{
    if (PauseState != PAUSE_REQUESTED)
        return;
    PauseState = PAUSE_PAUSED;
    {
        std::lock_guard lock(Scan->Lock());
        // A pause already resumed or overtaken by a stop counts nobody.
        if (m_owner->Status == ssPausing) {
            ++m_owner->PausedThreads;
            m_owner->PostPauseProgress();
            // The last worker to park turns the pool to paused: with four listed workers, the
            // fourth one sets it.
            if (m_owner->PausedThreads == int32_t(m_owner->Threads.size()))
                m_owner->SetPaused();
        }
    }
    PauseManual();
}

void TScanWorker::RegisterOnTables()
{
    if (DBLiteTableSet* set = gDBLiteTableSet.load(std::memory_order_acquire);
        set != nullptr && set->GetOpenState() == DBLiteTableSet::kOpenReady) {
        set->RegisterThreadOnTables();
        m_tables = set;
    }
}

void TScanWorker::ReportEnd(int32_t change)
{
    m_owner->ThreadChangingStatus(this, change);
    if (m_tables != nullptr)
        m_tables->UnregisterThreadOnTables();
}
