#pragma once

#include "engine/PrepareGroupPoolFilter.h"
#include "platform/DirWalker.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DBLiteTableSet;
class TPrepareGroupPoolScan;
class TThreadPause;
struct ScanParams;
namespace platform {
class FolderListing;
class OpenFolder;
struct FileFacts;
} // namespace platform

// The most threads that list one device's folders at once.
constexpr int32_t kMaxWalkThreads = 8;
// The identification threads' priority code: the lowest but idle.
constexpr int32_t kIdentificationPriority = 1;

// Registers the calling thread with the cache tables for its life.
class CacheTablesRegistration {
public:
    CacheTablesRegistration();
    ~CacheTablesRegistration();
    CacheTablesRegistration(const CacheTablesRegistration&) = delete;
    CacheTablesRegistration& operator=(const CacheTablesRegistration&) = delete;

private:
    DBLiteTableSet* m_tables;
};

// What a walk does with a subfolder it met.
enum class TSubFolder {
    Hidden,   // passed over: hidden folders are not searched
    PassOver, // excluded, a link or a mount not followed, a kernel file system
    Link,     // a link followed: walked after the tree that holds it
    Enter,
};
// Logs a kernel file system passed over.
TSubFolder ClassifySubFolder(const ScanParams& params, const platform::FileFacts& facts, bool reparsePoint,
                             const QString& path);

void LogFolderSkipped(const char* message, const QString& path);

// Counts an item left out by the error met on it, in the scan's skips.
void NoteWalkSkip(TPrepareGroupPoolScan& scan, uint32_t error, bool folder);
// Logs and counts a folder that could not be listed; true when it counts as
// walked (every reason but having been walked before).
bool NoteFolderNotListed(TPrepareGroupPoolScan& scan, const QString& path, uint32_t error);
// Logs and counts an object of a portable device left out because the
// device stayed busy; `object` names it in the log.
void NoteBusyDeviceObject(TPrepareGroupPoolScan& scan, const QString& object);
// Logs and counts what a listing passed over.
void NoteWalkProblem(TPrepareGroupPoolScan& scan, const platform::DirWalker::Problem& problem);

// One folder's part of a walk, as its listing met it: its files (with the
// items their filters built) and the subfolders entered, in listing order.
struct TWalkFolder {
    struct Entry {
        // A file's name, or a followed link's whole path.
        QString Name;
        // A subfolder entered.
        std::unique_ptr<TWalkFolder> Folder;
        // The folder's Items up to this entry's last one (a file's; the
        // entries before it for a folder or a link).
        uint32_t ItemsEnd = 0;
        // The filters' counts for this file.
        uint32_t Found = 0;
        uint32_t Kept = 0;
        bool bLink = false;
    };

    explicit TWalkFolder(const QString& path)
        : Path(path)
    {
    }

    QString Path;
    std::vector<Entry> Entries;
    std::vector<TBuiltItem> Items;
    // 1 when it counts as walked: listed, or could not be listed.
    uint32_t Walked = 0;
    // Set, under the walk's lock, once its listing is over.
    bool bDone = false;
};

// The walk of one folder tree by several threads sharing a queue of folders
// to list: each thread lists a folder, runs its files through filters of its
// own (the items are built there, on that thread) and queues the subfolders
// it enters. The device's thread takes the folders as they are done, in the
// order a walk by one thread would have met them, and adds their items to
// the pools in that order, so that the pools come out the same.
//
// Termination and pause are the device thread's: its workers stop listing
// after the current entry once it is terminated (the folders left are done
// at once, empty), and wait after the current entry from the moment it is
// asked to pause until it comes back from its pause point.
class TParallelWalk {
public:
    TParallelWalk(TPrepareGroupPoolScan& scan, int32_t deviceIndex, const TThreadPause& owner, int32_t threads);
    // Waits for the workers.
    ~TParallelWalk();
    TParallelWalk(const TParallelWalk&) = delete;
    TParallelWalk& operator=(const TParallelWalk&) = delete;

    // Starts the walk of `root` (followed when it is a link); subfolders are
    // entered only `withSubFolders`.
    TWalkFolder& Start(const QString& root, bool withSubFolders);
    // Waits until `folder` is done, calling `tick` about every 20 ms while it
    // waits.
    void WaitDone(const TWalkFolder& folder, const std::function<void()>& tick);
    // The device thread is back from its pause point: the workers go on.
    void Resumed();
    // What the workers' filters listed of archive entries, for the log.
    QString TakeVisibleNames();

private:
    struct Task {
        TWalkFolder* Folder = nullptr;
        // The folder it lies in, open; null for the root, or when no
        // descriptor was left to keep it open (then opened by its path).
        std::shared_ptr<const platform::OpenFolder> Parent;
        QByteArray Name;
        // Where the folder stands in the order of a walk by one thread: the
        // positions of its entry and of its parents' in their folders.
        std::vector<uint32_t> Order;
        bool bRoot = false;
    };
    // Earliest in that order first, so that the device's thread, which
    // takes the folders in that order, waits little and few folders wait
    // to be taken.
    static bool Later(const Task& a, const Task& b) { return a.Order > b.Order; }
    void Work(size_t index);
    void List(Task& task, TPrepareGroupPoolFilter& filter);
    // The entry the listing just met.
    void Meet(const Task& task, platform::FolderListing& listing, TPrepareGroupPoolFilter& filter);
    void Push(Task task);
    bool Paused() const;
    // After each entry: waits while the thread is paused; false once the
    // walk is to end.
    bool EntryDone();
    void WaitWhilePaused();

    TPrepareGroupPoolScan& m_scan;
    const ScanParams& m_params;
    const int32_t m_deviceIndex;
    const TThreadPause& m_owner;
    bool m_withSubFolders = true;
    std::unique_ptr<TWalkFolder> m_root;

    std::mutex m_lock;
    // Signalled when a task is queued, a folder is done, the walk ends or
    // the pause is lifted.
    std::condition_variable m_changed;
    // A heap by Later.
    std::vector<Task> m_tasks;
    std::atomic<bool> m_quit{false};
    // Some entry was met.
    std::atomic<bool> m_begun{false};
    std::vector<std::unique_ptr<TPrepareGroupPoolFilter>> m_filters;
    std::vector<std::thread> m_threads;
};
