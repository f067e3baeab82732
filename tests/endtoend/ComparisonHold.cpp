/*
 * Puts search workers on hold. Install hooks exact-file pools before each worker runs and media
 * pools after a worker takes its work, and both hooks call State::Wait. State::Wait counts the
 * worker as held until Release clears Holding or the worker is terminated. The lambdas own a copy
 * of the shared state.
 */
#include "ComparisonHold.h"

#include "ProgramServicesInProcess.h"
#include "engine/Scan.h"
#include "engine/ScanFileX.h"
#include "engine/ScanFileXThread.h"
#include "similarity/ScanMediaPool.h"
#include "similarity/ScanMediaTh.h"

#include <chrono>

namespace endtoend {

void ComparisonHold::State::Wait(const TThreadPause& worker)
{
    std::unique_lock lock(Lock);
    ++Held;
    // A stop reaches the worker as its terminated flag, which wakes no one
    // here: it is looked at now and then.
    while (Holding && !worker.Terminated())
        Changed.wait_for(lock, std::chrono::milliseconds(10));
    --Held;
}

ComparisonHold::~ComparisonHold()
{
    // Without this, a held worker could stay blocked after the test ends.
    Release();
}

void ComparisonHold::Install(TScan& scan)
{
    for (const auto& pool : scan.Pools) {
        if (auto* exact = dynamic_cast<TScanFileX*>(pool.get()))
            exact->Hooks.BeforeRun = [state = m_state](TScanFileXTh& worker) { state->Wait(worker); };
        else if (auto* media = dynamic_cast<TScanMediaPool*>(pool.get()))
            media->Hooks.AfterTake = [state = m_state](TScanMediaTh& worker) { state->Wait(worker); };
    }
}

void ComparisonHold::Hold()
{
    const std::lock_guard lock(m_state->Lock);
    m_state->Holding = true;
}

void ComparisonHold::Release()
{
    const std::lock_guard lock(m_state->Lock);
    m_state->Holding = false;
    m_state->Changed.notify_all();
}

bool ComparisonHold::WaitHeld(int boundMs)
{
    return RunUntil(
        [this] {
            const std::lock_guard lock(m_state->Lock);
            // Becomes true once any worker is inside Wait.
            return m_state->Held > 0;
        },
        boundMs);
}

} // namespace endtoend
