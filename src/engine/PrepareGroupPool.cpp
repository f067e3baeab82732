/*
 * Runs the identification phase of a scan. The constructor creates the scan in the list of open
 * scans, builds one TDevicePathsTh per disk and gives each the paths or compare files on its disk;
 * StartDevicePathsThreads then starts those that got work. The threads report through the messages
 * object on the main thread: DisplayUpdate adds up their counts, and DeviceThreadEnded counts them
 * down until the last one posts WM_PrepareResult and closes. The buttons set m_state and stop or
 * pause the threads. Close hides the window and queues the object's deletion, and the destructor
 * stops and joins the threads.
 */
#include "engine/PrepareGroupPool.h"

#include "engine/PrepareGroupPoolLog.h"
#include "engine/PrepareGroupPoolWalk.h"
#include "engine/Scan.h"
#include "engine/ScanClock.h"
#include "engine/ScanMakers.h"
#include "foundation/LibGenSizes.h"
#include "platform/DirWalker.h"
#include "settings/Lang.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QMetaObject>

#include <algorithm>

#include <utility>

namespace {

// The window appears only when identification is still running after this delay.
constexpr int kShowDelayMs = 1000;

QString CounterText(uint32_t value)
{
    // Groups digits with a space, as in "12 345".
    return GroupThousands(QString::number(value), QStringLiteral(" "));
}

int32_t DiskOfPath(const QString& path)
{
    // -1 when there is no disk list or no disk holds the path; callers skip such paths.
    return DiskList != nullptr ? IndexOfDiskOfPath(*DiskList, path) : -1;
}

} // namespace

// Example with maxChars 20: folder "/home/u/music/rock/a" and file "song.mp3" give 29 characters.
// The loop finds separators at 0, 5 and 7, so head is "/home/u/…/" (10 characters), tail is 10,
// and the result is "/home/u/…/a/song.mp3".
QString FileInProgressText(const QString& folder, const QString& file, int32_t maxChars)
{
    const QString text = file.isEmpty() ? folder : folder + u'/' + file;
    if (text.size() <= maxChars)
        return text;
    // A leading "/" counts as the first of the three separators; with fewer than three, the whole
    // folder becomes the head.
    qsizetype cut = -1;
    for (int separators = 0; separators < 3; ++separators) {
        cut = folder.indexOf(u'/', cut + 1);
        if (cut < 0)
            break;
    }
    const QString head = (cut < 0 ? folder : folder.left(cut)) + QStringLiteral("/\u2026/");
    // The head may be longer than maxChars; then tail is 0 and only the head is returned.
    qsizetype tail = std::max<qsizetype>(maxChars - head.size(), 0);
    tail = std::min(tail, text.size());
    // Never half of a surrogate pair.
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return head + text.right(tail);
}

namespace {

// The scan's device walks: their start objects from the folder tree, the
// walks themselves from the scan's own client.
class TScanDeviceWalks final : public TPrepareGroupPoolWpd {
public:
    // An empty findObject makes FindStartObject answer nullopt for every path.
    TScanDeviceWalks(std::function<std::optional<QString>(const QString&)> findObject, TScanWpd& client)
        : m_findObject(std::move(findObject))
        , m_client(client)
    {
    }

    std::optional<QString> FindStartObject(const QString& path) override
    {
        return m_findObject ? m_findObject(path) : std::nullopt;
    }

    void EnumerateAllContent(const QString& deviceName, const QString& startObjectId, const TPathToScan& record,
                             TDevicePathsTh& thread) override
    {
        m_client.EnumerateAllContent(deviceName, startObjectId, record, thread);
    }

    bool FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object) override
    {
        return m_client.FindListedFile(path, entry, object);
    }

private:
    const std::function<std::optional<QString>(const QString&)> m_findObject;
    TScanWpd& m_client;
};

} // namespace

// The scan is added only after the display is set up. If no disk gets any work, the state becomes
// kPrepareNothingToSearch, which StartDevicePathsThreads later reports.
TfPrepareGroopPool::TfPrepareGroopPool(ScanList& list, TPrepareGroupPoolMainWindow& mainWindow,
                                       std::unique_ptr<TPrepareGroupPoolDisplay> display, bool bAutoStarted,
                                       TScanCriteria criteria, ScanParams params, TPrepareGroupPoolSources sources)
    : m_list(list)
    , m_mainWindow(mainWindow)
    , m_display(std::move(display))
    , m_sources(std::move(sources))
    , m_visited(std::make_unique<platform::VisitedFolders>())
    , m_messages(std::make_unique<TPrepareGroupPoolMessages>(*this))
{
    m_display->SetCaption(GetLangText(13500) + QStringLiteral("  [") + QString::number(params.SearchId) + u']');
    m_display->SetPauseText(GetLangText(11182));
    m_display->ShowCounters(CounterText(0), CounterText(0));
    // Single-shot: tStatusTimer runs once, after kShowDelayMs, unless Close stops it first.
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(kShowDelayMs);
    // The messages object is the connection's context, so the timer's call to this object is
    // dropped once m_messages is destroyed.
    QObject::connect(&m_statusTimer, &QTimer::timeout, m_messages.get(), [this] { tStatusTimer(); });
    m_statusTimer.start();

    QStringList paths;
    for (const TPathToScan& record : m_sources.CheckedPaths)
        paths.append(record.Path);
    m_scan = m_list.Add(this, std::move(params), std::move(criteria), paths, bAutoStarted);
    // Device walks exist only when the scan was created and has a device client; Wpd() returns
    // null otherwise.
    if (m_scan != nullptr && m_scan->Wpd != nullptr)
        m_deviceWalks = std::make_unique<TScanDeviceWalks>(m_sources.FindDeviceObject, *m_scan->Wpd);
    if (!CreateDevicesPath())
        m_state = kPrepareNothingToSearch;
}

// Every thread is told to stop and woken before any is waited for, so the threads wind down
// together instead of one after another.
TfPrepareGroopPool::~TfPrepareGroopPool()
{
    m_statusTimer.stop();
    for (auto& thread : m_threads)
        thread->TerminateAndWake();
    for (auto& thread : m_threads)
        thread->WaitFor();
    m_threads.clear();
    // Only a cancelled or empty scan is taken out of the list; a finished or early-started scan
    // stays for the compare phase.
    if (m_scan != nullptr && (m_state == kPrepareCancelled || m_state == kPrepareNothingToSearch)) {
        m_list.Remove(m_scan, false);
        m_scan = nullptr;
        PostToMainWindow(WM_ReleaseStrings, 0, 0);
    }
    // The message target goes before the display, so no queued thread report reaches a destroyed
    // display.
    m_messages.reset();
    m_display.reset();
}

bool TfPrepareGroopPool::CreateDevicesPath()
{
    // Thread i serves disk i, which is why m_threads can be indexed by the disk index from
    // DiskOfPath below.
    const int32_t count = DiskList != nullptr ? DiskListCount(*DiskList) : 0;
    // In fast mode the duplicate-folders tree grows as the folders are walked.
    DuplicateFoldersFinder* const tree =
        m_scan != nullptr && m_scan->FoldersFinder != nullptr ? m_scan->FoldersFinder->FastModeTree() : nullptr;
    for (int32_t index = 0; index < count; ++index) {
        m_threads.push_back(std::make_unique<TDevicePathsTh>(
            index, *this, m_messages->handle(), DiskItemRootsText(DiskListGet(*DiskList, index))));
        // Each thread gets the same fast-mode tree, or null when the scan has no folders finder.
        m_threads.back()->FoldersFinder = tree;
        // A device read by one worker at a time is walked by one thread too.
        m_threads.back()->WalkThreads =
            std::clamp(GetDiskThreadCount(DiskListGet(*DiskList, index), skFiles), 1, kMaxWalkThreads);
    }

    bool given = false;
    // In compare mode only the compare files are handed out, and the checked folders are ignored.
    if (Params().CompareFilesMode) {
        for (const QString& file : m_sources.CompareFiles) {
            const int32_t disk = DiskOfPath(file);
            if (disk < 0) {
                PREPARE_LOG("CreateDevicesPath", QStringLiteral("No TDevice found for this file to scan"),
                            LOG_WARNING, file, -1);
                continue;
            }
            m_threads[size_t(disk)]->FileList.append(file);
            given = true;
        }
        return given;
    }
    for (const TPathToScan& record : m_sources.CheckedPaths) {
        const int32_t disk = DiskOfPath(record.Path);
        if (disk < 0) {
            PREPARE_LOG("CreateDevicesPath", QStringLiteral("No TDevice found for this path to scan"), LOG_WARNING,
                        record.Path, -1);
            continue;
        }
        m_threads[size_t(disk)]->PathList.push_back(record);
        given = true;
    }
    return given;
}

// Returns true when no thread was started, either because there was nothing to search (reported
// and closed here) or because no thread has work (nothing posted). It returns false once threads
// run.
bool TfPrepareGroopPool::StartDevicePathsThreads()
{
    if (m_state == kPrepareNothingToSearch) {
        PostToMainWindow(WM_PrepareResult, reinterpret_cast<uintptr_t>(this), m_state);
        Close();
        return true;
    }
    m_threadsWithWork = 0;
    for (const auto& thread : m_threads)
        if (thread->HasWork())
            ++m_threadsWithWork;
    // Set before any thread starts, so a thread that ends at once cannot bring the count to zero
    // early.
    m_runningThreads = m_threadsWithWork;
    if (m_threadsWithWork == 0)
        return true;
    bool first = true;
    for (const auto& thread : m_threads) {
        if (!thread->HasWork())
            continue;
        // Only the first thread that has work is marked as first; threads without work are never
        // started.
        thread->bFirstThread = first;
        first = false;
        thread->Start();
    }
    return false;
}

void TfPrepareGroopPool::DisplayUpdate(const TPrepareGroupPoolProgress& progress)
{
    // The progress holds increments since the last report, so the totals are sums; the folder
    // total is copied into the scan when the last thread ends.
    m_filesFound += progress.FilesFound;
    m_foldersWalked += progress.FoldersWalked;
    m_filesKept += progress.FilesKept;
    if (m_display != nullptr) {
        m_display->ShowCounters(CounterText(m_filesFound), CounterText(m_filesKept));
        m_display->ShowFileInProgress(FileInProgressText(progress.Folder, progress.File, m_display->MaxChars()));
    }
    // Identification keeps the system awake whatever the window's option says.
    m_mainWindow.KeepSystemAwakeTick(true);
}

void TfPrepareGroopPool::DeviceThreadEnded(int32_t)
{
    // The zero check keeps an extra end report from wrapping the unsigned count; only the report
    // that brings it to zero goes on.
    if (m_runningThreads == 0 || --m_runningThreads != 0)
        return;
    // Once the main window has accepted to close, nothing is posted and the object is not closed
    // here.
    if (m_mainWindow.IsCloseAccepted())
        return;
    if (m_scan != nullptr)
        m_scan->FoldersWalked = m_foldersWalked;
    PostToMainWindow(WM_PrepareResult, reinterpret_cast<uintptr_t>(this), m_state);
    Close();
}

// Paused threads are resumed first so they can see the termination. The state given here is what
// DeviceThreadEnded posts when the last thread ends.
void TfPrepareGroopPool::StopThreads(int32_t state)
{
    m_state = state;
    for (auto& thread : m_threads) {
        if (thread->PauseState != TThreadPause::PAUSE_RUNNING)
            thread->Unpause();
        thread->Terminate();
    }
    m_display->DisableButtons();
}

void TfPrepareGroopPool::bCancelClick()
{
    // m_state keeps kPrepareFinished (0) until a stop, so a second click after cancel or
    // compare-now does nothing.
    if (m_state != kPrepareFinished)
        return;
    PREPARE_LOG("bCancelClick", QStringLiteral("User has canceled file identification."), LOG_INFO, QString(), -1);
    StopThreads(kPrepareCancelled);
}

void TfPrepareGroopPool::bScanClick()
{
    if (m_state != kPrepareFinished)
        return;
    // The files identified so far stay in the scan's pools.
    PREPARE_LOG("bScanClick", QStringLiteral("User has started before the end of the file identification."), LOG_INFO,
                QString(), -1);
    StopThreads(kPrepareStartedEarly);
}

void TfPrepareGroopPool::bPauseClick()
{
    if (m_state != kPrepareFinished)
        return;
    // The same flag drives every thread, so all threads are paused or resumed together.
    for (auto& thread : m_threads) {
        if (m_paused)
            thread->Unpause();
        else
            thread->Pause();
    }
    m_paused = !m_paused;
    m_display->SetAnimationRunning(!m_paused);
    // The pause is kept out of the scan's durations.
    if (m_paused) {
        m_display->SetPauseText(GetLangText(11186));
        m_scan->PauseTick = GetScanTick();
    } else {
        m_display->SetPauseText(GetLangText(11182));
        if (m_scan->PauseTick != 0)
            m_scan->PausedTime += GetScanTick() - m_scan->PauseTick;
        m_scan->PauseTick = 0;
    }
}

void TfPrepareGroopPool::tStatusTimer()
{
    // The window is not shown after Close, even if the timer had already fired.
    if (m_closed)
        return;
    m_display->SetAnimationRunning(!m_paused);
    m_display->Show();
}

void TfPrepareGroopPool::PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    platform::postMessage(m_mainWindow.Handle(), message, wParam, lParam);
}

// Safe to call more than once: only the first call hides the display and queues the deletion.
void TfPrepareGroopPool::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_statusTimer.stop();
    m_display->Close();
    // Destroyed after the messages posted so far; never twice, since the
    // queued call dies with the message target when the list of open scans
    // destroys the window first.
    QMetaObject::invokeMethod(m_messages.get(), [this] { delete this; }, Qt::QueuedConnection);
}

// These accessors read through m_scan and assume the scan was created; Skips is the only one that
// checks for null.
const ScanParams& TfPrepareGroopPool::Params() const
{
    return m_scan->Params;
}

const TScanCriteria& TfPrepareGroopPool::Criteria() const
{
    return m_scan->Criteria();
}

TGroupPool& TfPrepareGroopPool::Pool(int32_t index)
{
    // at() throws for an index the scan has no pool for.
    return *m_scan->Pools.at(size_t(index));
}

const QStringList& TfPrepareGroopPool::SearchFiles() const
{
    return m_sources.SearchFiles;
}

const TCrashFiles* TfPrepareGroopPool::CrashFiles() const
{
    return m_sources.CrashFiles;
}

platform::VisitedFolders& TfPrepareGroopPool::VisitedFolders()
{
    return *m_visited;
}

TPrepareGroupPoolWpd* TfPrepareGroopPool::Wpd()
{
    return m_deviceWalks.get();
}

TScanSkips* TfPrepareGroopPool::Skips()
{
    return m_scan != nullptr ? &m_scan->SkippedItems : nullptr;
}
