/*
 * Gives each thread a process-wide incarnation number, and keeps per table which row ids are held
 * by which thread id and incarnation. The incarnation tells a running thread from an ended one
 * whose thread id a lock word still carries, so HolderOf can report a row as the caller's, a live
 * thread's or gone. Each release, a TakeRowsOf that removes rows, and each clear bump a generation
 * counter and notify the condition variable that WaitForRelease sleeps on. The member mutex guards
 * the map and the generation; the live set has its own mutex, which HolderOf takes while holding
 * the member one.
 */
#include "db/DBLiteRowOwners.h"

#include "platform/ThreadPriority.h"

#include <atomic>
#include <unordered_set>

namespace {

// The incarnations of the threads that run. Never destroyed: threads may end
// (and leave the set) while the process exits.
struct LiveThreads {
    std::mutex mutex;
    std::unordered_set<uint64_t> live;
    // The last number handed out; it is atomic so numbering needs no mutex.
    std::atomic<uint64_t> last{0};
};

LiveThreads& liveThreads()
{
    // Allocated once on first use (a function-local static is initialised once even across
    // threads) and never deleted.
    static LiveThreads* threads = new LiveThreads;
    return *threads;
}

// Lives as long as its thread: the thread's end takes its incarnation out of
// the live set, whether the thread returned or an exception ended it.
class Incarnation {
public:
    // fetch_add returns the old value, so numbers start at 1 and no two threads share one.
    Incarnation() : number_(liveThreads().last.fetch_add(1) + 1)
    {
        LiveThreads& threads = liveThreads();
        const std::lock_guard lock(threads.mutex);
        threads.live.insert(number_);
    }
    ~Incarnation()
    {
        LiveThreads& threads = liveThreads();
        const std::lock_guard lock(threads.mutex);
        threads.live.erase(number_);
    }
    Incarnation(const Incarnation&) = delete;
    Incarnation& operator=(const Incarnation&) = delete;

    uint64_t number() const { return number_; }

private:
    uint64_t number_;
};

} // namespace

uint64_t DBLiteThreadIncarnation()
{
    // Built on the thread's first call and destroyed when the thread ends. A thread that never
    // calls this has no entry in the live set.
    thread_local const Incarnation incarnation;
    return incarnation.number();
}

bool DBLiteIncarnationAlive(uint64_t incarnation)
{
    LiveThreads& threads = liveThreads();
    const std::lock_guard lock(threads.mutex);
    return threads.live.count(incarnation) != 0;
}

DBLiteRowOwners::Holder DBLiteRowOwners::HolderOf(uint64_t rowId, uint32_t lockWord) const
{
    // The caller's incarnation is fetched before mutex_ is taken.
    const uint64_t caller = DBLiteThreadIncarnation();
    const std::lock_guard lock(mutex_);
    const auto found = rows_.find(rowId);
    // Without an entry recording this thread id, the word has no live holder on record.
    if (found == rows_.end() || found->second.ThreadId != lockWord)
        return Holder::Gone;
    if (found->second.Incarnation == caller)
        return Holder::Caller;
    return DBLiteIncarnationAlive(found->second.Incarnation) ? Holder::LiveThread : Holder::Gone;
}

// Overwrites any earlier entry, as when a row of an ended thread is taken over.
void DBLiteRowOwners::Hold(uint64_t rowId)
{
    const Owner owner{uint32_t(platform::currentThreadId()), DBLiteThreadIncarnation()};
    const std::lock_guard lock(mutex_);
    rows_[rowId] = owner;
}

void DBLiteRowOwners::Release(uint64_t rowId)
{
    const std::lock_guard lock(mutex_);
    rows_.erase(rowId);
    // Changed needs mutex_ held, which the lock above provides.
    Changed();
}

// Only the map changes; the lock words in the rows are left to the caller. Waiters are woken only
// when something was taken.
std::vector<uint64_t> DBLiteRowOwners::TakeRowsOf(uint32_t threadId)
{
    std::vector<uint64_t> taken;
    const std::lock_guard lock(mutex_);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->second.ThreadId == threadId) {
            taken.push_back(it->first);
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    if (!taken.empty())
        Changed();
    return taken;
}

void DBLiteRowOwners::Clear()
{
    const std::lock_guard lock(mutex_);
    rows_.clear();
    Changed();
}

uint64_t DBLiteRowOwners::Generation() const
{
    const std::lock_guard lock(mutex_);
    return generation_;
}

void DBLiteRowOwners::WaitForRelease(uint64_t generation, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate ends the wait at once if the generation has already moved, and ignores
    // spurious wakeups. A timeout returns without telling the caller.
    released_.wait_for(lock, timeout, [&] { return generation_ != generation; });
}

// The caller holds mutex_.
void DBLiteRowOwners::Changed()
{
    ++generation_;
    released_.notify_all();
}
