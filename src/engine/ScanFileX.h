#pragma once

#include "engine/ScanWorkerPool.h"
#include "foundation/FileHasher.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupItemsUpdate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TScanFileX;
class TScanFileXTh;

// The duplicate-folders search that the identical-files pool runs in its
// folder phase, in a single worker. The scan's folders finder provides it.
class TExactFolderSearch {
public:
    virtual ~TExactFolderSearch() = default;

    // The folder tree was built while the files were identified.
    virtual bool IsFastMode() const = 0;
    // Builds the folder tree from the scan's paths; stops when `stop` is set.
    virtual void BuildTree(const TCancelFlag* stop) = 0;
    // Compares the folders, calling the worker's PausePoint and testing its
    // stop flag itself.
    virtual void CompareFolders(TScanFileX& pool, TScanFileXTh& worker) = 0;
    // Hands the folder groups to the scan's page; posts, never waits for
    // the main thread.
    virtual void DeliverResults() = 0;
    // Frees the search's working data; runs after every folder phase,
    // whatever ended it.
    virtual void ReleaseWork() = 0;
};

// What the exact pool asks of its scan besides TGroupPoolScan. The scan (or
// whoever makes the pool for it) implements it; it outlives the pool.
class TScanFileXScan {
public:
    virtual ~TScanFileXScan() = default;

    // Only runs that hold a file of the "Search for files" list are compared.
    virtual bool SearchFilesMode() const = 0;
    // The scan runs its duplicate-folders phase: the pool's next start runs
    // the folder search instead of the file comparison.
    virtual bool FoldersPhase() const = 0;
    // Null when the scan has none.
    virtual TExactFolderSearch* FolderSearch() const = 0;
};

// Entry points for tests, empty in the program; set before StartScan.
struct TScanFileXHooks {
    // Prepares a worker's thread; a code other than 0 is a failed start.
    std::function<int32_t()> InitThread;
    // Runs on a worker before it clusters each run; an exception thrown
    // here ends the worker as a crash.
    std::function<void(TScanFileXTh&)> BeforeRun;
};

// Runs a dead worker left unclustered, handed out again ahead of new shares.
// A share that comes back twice is not handed out a third time.
struct TLeftShare {
    TWorkRuns Work;
    int32_t Requeued = 0;
};

// The comparison pool that finds identical files. When it starts it merges
// its work lists into one list sorted by its grouping key; its workers take
// shares of runs of equal items and cluster each run with their pair test
// (the criteria and, when content counts, the content hashes). The same pool
// runs the duplicate-folders search in a single worker in folder mode.
//
// A worker that dies is replaced while the pool runs or is pausing, and the
// runs it had not clustered are handed out again; a folder-mode worker is
// not replaced.
class TScanFileX : public TScanWorkerPool {
public:
    TScanFileX(TGroupPoolScan& scan, TScanFileXScan& scanX, int8_t kind);
    ~TScanFileX() override;

    void StartScan() override;

    TScanFileXScan& ScanX() const { return *m_scanX; }

    // The hand-out of runs left by dead workers.
    TLeftWork<TLeftShare> LeftShares;

    // Any thread: the groups a worker made over the positions First to
    // End - 1 of the list, and their update. They join the pool's groups and
    // reach the page in the order of the list, once every earlier position
    // has been handed over, so that the order of the groups, and the numbers
    // the page gives them, do not depend on which worker finished first.
    void HandOver(int32_t first, int32_t end, std::vector<std::unique_ptr<TGroupItems>> groups,
                  std::unique_ptr<TGroupsUpdate> update);

    TScanFileXHooks Hooks;

protected:
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override;
    bool ReplacesDeadWorker(const TScanWorker& worker) override;
    void ReleaseWork() override;

private:
    struct THeldGroups {
        int32_t End = 0;
        std::vector<std::unique_ptr<TGroupItems>> Groups;
        std::unique_ptr<TGroupsUpdate> Update;
    };
    // Inside m_handOverLock.
    void Release(THeldGroups& held);

    TScanFileXScan* const m_scanX;
    bool m_folderMode = false;
    std::mutex m_handOverLock;
    // By first position; what waits for an earlier position. A worker that
    // died in a run hands over the positions before it, maybe none, with the
    // groups it made: the same first position as the runs it left.
    std::multimap<int32_t, THeldGroups> m_held;
    // The first position not handed over yet.
    int32_t m_nextPosition = 0;
};
