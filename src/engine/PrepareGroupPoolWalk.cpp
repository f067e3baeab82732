/*
 * Walks one folder tree on several worker threads that share a heap of folder tasks, ordered by
 * where each folder would fall in a walk by one thread. Start queues the root. Each worker pops
 * the earliest task, lists its folder, runs the files through a filter of its own, and pushes the
 * subfolders it enters as new tasks that carry the parent's open listing. The device thread waits
 * on each TWalkFolder's bDone through WaitDone. One mutex and condition variable guard the queue,
 * bDone and the quit flag, while pause and termination are read from the owner's TThreadPause and
 * checked again every tick.
 */
#include "engine/PrepareGroupPoolWalk.h"

#include "db/DBLiteDesc.h"
#include "engine/PrepareGroupPoolFolders.h"
#include "engine/PrepareGroupPoolLog.h"
#include "engine/PrepareGroupPoolScan.h"
#include "engine/ScanParams.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/ThreadPause.h"
#include "model/ScanSkips.h"
#include "platform/FileNames.h"
#include "platform/FolderListing.h"
#include "platform/MountPoints.h"
#include "platform/ThreadPriority.h"
#include "platform/WinErrors.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace {

// Every wait on m_changed is bounded by this, so pause and termination flags set outside the lock
// are noticed within about 20 ms even when no notify comes.
constexpr std::chrono::milliseconds kTickInterval{20};
// The code of a folder refused because it was entered before.
constexpr uint32_t kFolderWalkedBefore = platform::kErrorCantResolveFilename;

} // namespace

// The global table set is read once. A null set leaves nothing to register, and the destructor
// tests the same stored pointer, so an unregister happens only after a register.
CacheTablesRegistration::CacheTablesRegistration()
    : m_tables(gDBLiteTableSet.load(std::memory_order_acquire))
{
    if (m_tables != nullptr)
        m_tables->RegisterThreadOnTables();
}

CacheTablesRegistration::~CacheTablesRegistration()
{
    if (m_tables != nullptr)
        m_tables->UnregisterThreadOnTables();
}

void LogFolderSkipped(const char* message, const QString& path)
{
    PREPARE_LOG("ProcessPath", QString::fromLatin1(message), LOG_INFO, path, -1);
}

void NoteWalkSkip(TPrepareGroupPoolScan& scan, uint32_t error, bool folder)
{
    if (TScanSkips* skips = scan.Skips())
        skips->Note(ScanSkipOfError(error, folder));
}

// A folder refused as walked before is only logged at info level and not counted, and false makes
// the caller set Walked to 0. Any other error is logged as a warning with its code and counted as
// a folder skip, and true makes Walked 1.
bool NoteFolderNotListed(TPrepareGroupPoolScan& scan, const QString& path, uint32_t error)
{
    if (error == kFolderWalkedBefore) {
        LogFolderSkipped("Folder skipped: already walked!", path);
        return false;
    }
    PREPARE_LOG("ProcessPath", QStringLiteral("FindFirstFileEx Failed!"), LOG_WARNING, path, int32_t(error));
    NoteWalkSkip(scan, error, true);
    return true;
}

void NoteBusyDeviceObject(TPrepareGroupPoolScan& scan, const QString& object)
{
    PREPARE_LOG("ProcessWPD", QStringLiteral("Object skipped: device busy!"), LOG_WARNING, object, -1);
    if (TScanSkips* skips = scan.Skips())
        skips->Note(eScanSkip::DeviceBusy);
}

// The problem's folder flag chooses both the message and the skip kind: true means a folder's
// listing stopped part way, false means one entry could not be read.
void NoteWalkProblem(TPrepareGroupPoolScan& scan, const platform::DirWalker::Problem& problem)
{
    PREPARE_LOG("ProcessPath",
                problem.folder ? QStringLiteral("Folder listing broken off!")
                               : QStringLiteral("Entry skipped: cannot be read!"),
                LOG_WARNING, problem.path, int32_t(problem.error));
    NoteWalkSkip(scan, problem.error, problem.folder);
}

// The tests run in a fixed order. Hidden wins over exclusion, and exclusion wins over link
// handling. For example, a hidden symlink with ScanHiddenFolders off is Hidden even when
// FollowJunctionPoints is on. A symlink returns before the reparse-point test, so only reparse
// points that are not symlinks reach the virtual file system check.
TSubFolder ClassifySubFolder(const ScanParams& params, const platform::FileFacts& facts, bool reparsePoint,
                             const QString& path)
{
    if (!params.ScanHiddenFolders && (facts.attributes & platform::kAttrHidden))
        return TSubFolder::Hidden;
    if (IsExcludedFolder(path))
        return TSubFolder::PassOver;
    if (facts.isSymlink)
        return params.FollowJunctionPoints ? TSubFolder::Link : TSubFolder::PassOver;
    // Another file system mounted here: a junction.
    if (reparsePoint) {
        if (!params.FollowJunctionPoints)
            return TSubFolder::PassOver;
        // A junction onto a virtual file system is passed over even when junctions are followed,
        // and this is the only case that logs.
        if (platform::isOnVirtualFileSystem(path)) {
            LogFolderSkipped("Folder skipped: kernel file system!", path);
            return TSubFolder::PassOver;
        }
    }
    return TSubFolder::Enter;
}

// At least one filter is made, even when threads is 0 or negative. All filters exist before any
// thread starts, so m_filters never grows under a worker. The workers start at once and wait on
// the empty queue until Start pushes the root.
TParallelWalk::TParallelWalk(TPrepareGroupPoolScan& scan, int32_t deviceIndex, const TThreadPause& owner,
                             int32_t threads)
    : m_scan(scan)
    , m_params(scan.Params())
    , m_deviceIndex(deviceIndex)
    , m_owner(owner)
{
    for (int32_t i = 0; i < std::max(threads, 1); ++i)
        m_filters.push_back(std::make_unique<TPrepareGroupPoolFilter>(scan, deviceIndex, &owner));
    for (size_t i = 0; i < m_filters.size(); ++i)
        m_threads.emplace_back([this, i] { Work(i); });
}

// Setting m_quit under the lock means no worker can test it and then sleep through the notify.
// Workers return at their next wake, and tasks still queued are never listed.
TParallelWalk::~TParallelWalk()
{
    {
        const std::lock_guard lock(m_lock);
        m_quit = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

// The returned folder lives until the next Start or the walk's destruction. m_withSubFolders is
// written before Push takes the lock, so the worker that pops the task sees it.
TWalkFolder& TParallelWalk::Start(const QString& root, bool withSubFolders)
{
    m_withSubFolders = withSubFolders;
    m_root = std::make_unique<TWalkFolder>(root);
    Task task;
    task.Folder = m_root.get();
    task.bRoot = true;
    Push(std::move(task));
    return *m_root;
}

// The wait runs in slices that end at nextTick, and a wake before the deadline, such as another
// folder finishing, only loops. tick runs with the lock released, so it may call members that take
// m_lock, such as Resumed. The next deadline is counted from after tick returns: a tick taking 50
// ms puts the following one about 70 ms after the previous tick began.
void TParallelWalk::WaitDone(const TWalkFolder& folder, const std::function<void()>& tick)
{
    std::unique_lock lock(m_lock);
    auto nextTick = std::chrono::steady_clock::now() + kTickInterval;
    while (!folder.bDone) {
        m_changed.wait_until(lock, nextTick);
        if (folder.bDone || std::chrono::steady_clock::now() < nextTick)
            continue;
        lock.unlock();
        tick();
        lock.lock();
        nextTick = std::chrono::steady_clock::now() + kTickInterval;
    }
}

// Taking the lock once makes sure a worker that read Paused() under the lock is already inside
// wait_for, so notify_all reaches it rather than it waiting out a tick.
void TParallelWalk::Resumed()
{
    {
        // Under the lock: a worker that saw the pause is waiting by now.
        const std::lock_guard lock(m_lock);
    }
    m_changed.notify_all();
}

// Each filter's names are swapped for an empty string, so each name is returned once, joined in
// filter order.
QString TParallelWalk::TakeVisibleNames()
{
    QString names;
    for (const auto& filter : m_filters)
        names += std::exchange(filter->VisibleNames, QString());
    return names;
}

// One task was added, so waking one waiter is enough. The notify comes after the lock is dropped.
void TParallelWalk::Push(Task task)
{
    {
        const std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        std::push_heap(m_tasks.begin(), m_tasks.end(), Later);
    }
    m_changed.notify_one();
}

void TParallelWalk::WaitWhilePaused()
{
    std::unique_lock lock(m_lock);
    // The pause and the termination change outside the lock: looked at
    // again every tick, whatever wakes the worker.
    while (!m_quit && Paused() && !m_owner.Terminated())
        m_changed.wait_for(lock, kTickInterval);
}

bool TParallelWalk::Paused() const
{
    return m_owner.PauseState.load() != TThreadPause::PAUSE_RUNNING;
}

// Each worker runs at the identification priority and holds its cache-table registration for its
// whole life. Each pass takes a task, lists it, and marks its folder done.
void TParallelWalk::Work(size_t index)
{
    platform::setThreadPriority(platform::currentThreadId(), kIdentificationPriority);
    const CacheTablesRegistration registration;
    TPrepareGroupPoolFilter& filter = *m_filters[index];
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_lock);
            // The walk's first entry is met even when the thread was asked
            // to pause or to end before, as a walk by one thread meets it.
            while (!m_quit && (m_tasks.empty() || (m_begun && Paused() && !m_owner.Terminated())))
                m_changed.wait_for(lock, kTickInterval);
            if (m_quit)
                return;
            // pop_heap with Later brings the smallest Order to the back. Orders compare
            // lexicographically, so [0] comes before [0,0], which comes before [1].
            std::pop_heap(m_tasks.begin(), m_tasks.end(), Later);
            task = std::move(m_tasks.back());
            m_tasks.pop_back();
        }
        try {
            // Once the owner is terminated, only the root is still listed. Other folders skip List
            // and are marked done below with no entries, so the device thread's waits end at once.
            if (task.bRoot || !m_owner.Terminated())
                List(task, filter);
        } catch (const ExceptionEx& e) {
            // Exceptions are logged and swallowed, so the folder is still marked done and WaitDone
            // cannot hang on it.
            ZT_LOG_EXCEPTION(e);
        } catch (const std::exception& e) {
            PREPARE_LOG("List", QString::fromLocal8Bit(e.what()), LOG_ERROR, task.Folder->Path, -1);
        }
        // The filter stops pointing at this folder's Items before the next task, and the parent
        // listing is released before the folder is signalled done.
        filter.Built = nullptr;
        task.Parent.reset();
        {
            const std::lock_guard lock(m_lock);
            // WaitDone reads bDone under the same lock. notify_all wakes both the device thread
            // and idle workers, which all wait on m_changed.
            task.Folder->bDone = true;
        }
        m_changed.notify_all();
    }
}

// The root is opened by its path. Any other folder is opened through its parent's open folder and
// its byte name, with its path also given. The parent is released right after opening, so its
// descriptor is not held while this folder is listed.
void TParallelWalk::List(Task& task, TPrepareGroupPoolFilter& filter)
{
    TWalkFolder& folder = *task.Folder;
    platform::FolderListing listing;
    platform::VisitedFolders& visited = m_scan.VisitedFolders();
    const uint32_t error = task.bRoot ? listing.openRoot(folder.Path, visited)
                                      : listing.openChild(task.Parent.get(), task.Name, folder.Path, visited);
    task.Parent.reset();
    if (error != 0) {
        folder.Walked = NoteFolderNotListed(m_scan, folder.Path, error) ? 1 : 0;
        return;
    }
    folder.Walked = 1;
    // From here, the filter's ProcessFile appends the items it builds to this folder's Items.
    filter.Built = &folder.Items;
    const auto reportProblems = [&] {
        for (const platform::DirWalker::Problem& problem : listing.takeProblems())
            NoteWalkProblem(m_scan, problem);
    };
    // Problems are reported before each entry is met and once more after the loop, so those found
    // at the end of the listing are reported too. A false EntryDone stops the listing after the
    // current entry.
    while (listing.next()) {
        reportProblems();
        Meet(task, listing, filter);
        if (!EntryDone())
            break;
    }
    reportProblems();
}

// For a file, the filter's counts taken before and after ProcessFile give that file's share. For
// example, FilesFound going from 10 to 12 gives Found 2. ItemsEnd is the size of Items afterwards,
// so a file's items run from the previous entry's ItemsEnd up to its own.
void TParallelWalk::Meet(const Task& task, platform::FolderListing& listing, TPrepareGroupPoolFilter& filter)
{
    TWalkFolder& folder = *task.Folder;
    if (!listing.isFolder()) {
        const QString name = platform::nameFromBytes(listing.name());
        const uint32_t found = filter.FilesFound;
        const uint32_t kept = filter.FilesKept;
        filter.ProcessFile(folder.Path, FileEntryFromFacts(listing.facts(), name), nullptr, 0, false);
        TWalkFolder::Entry& entry = folder.Entries.emplace_back();
        entry.Name = name;
        entry.ItemsEnd = uint32_t(folder.Items.size());
        entry.Found = filter.FilesFound - found;
        entry.Kept = filter.FilesKept - kept;
        return;
    }
    // Without subfolders, a folder entry leaves no trace in Entries.
    if (!m_withSubFolders)
        return;
    const QString path = JoinWithSlash(folder.Path, platform::nameFromBytes(listing.name()));
    switch (ClassifySubFolder(m_params, listing.facts(), listing.isReparsePoint(), path)) {
    case TSubFolder::Hidden:
    case TSubFolder::PassOver:
        return;
    // A followed link is kept by its whole path, with no TWalkFolder and no task. It is walked
    // later, outside this walk.
    case TSubFolder::Link: {
        TWalkFolder::Entry& entry = folder.Entries.emplace_back();
        entry.Name = path;
        entry.ItemsEnd = uint32_t(folder.Items.size());
        entry.bLink = true;
        return;
    }
    case TSubFolder::Enter: {
        TWalkFolder::Entry& entry = folder.Entries.emplace_back();
        entry.Folder = std::make_unique<TWalkFolder>(path);
        entry.ItemsEnd = uint32_t(folder.Items.size());
        Task child;
        // The child's Order is the parent's Order plus this entry's index in Entries, and files
        // count toward that index. For example, the root has an empty Order, its entry 0 gets [0],
        // and entry 2 of that folder gets [0,2].
        child.Order = task.Order;
        child.Order.push_back(uint32_t(folder.Entries.size() - 1));
        child.Folder = entry.Folder.get();
        // The share keeps the parent's open folder alive for the child's openChild, even after
        // this listing ends.
        child.Parent = listing.share();
        // A copy of its own: the listing goes on with its buffer while
        // another thread drops the task.
        child.Name = QByteArray(listing.name().constData(), listing.name().size());
        Push(std::move(child));
        return;
    }
    }
}

// Setting m_begun makes the workers honour a pause before taking a task from now on. False once
// the owner is terminated or the destructor has set m_quit.
bool TParallelWalk::EntryDone()
{
    m_begun = true;
    if (Paused())
        WaitWhilePaused();
    return !m_owner.Terminated() && !m_quit;
}
