#pragma once

#include "engine/ScanFileX.h"
#include "engine/ScanKeptFiles.h"
#include "engine/ScanWorker.h"
#include "foundation/FileHasher.h"
#include "model/ScanGroupDevice.h"
#include "model/ScanGroupItemsUpdate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TGroupItems;
class TGroupPoolScan;
class TRowCreations;
class TScanItem;

// One worker of an exact pool. It takes shares of runs from the pool's work
// list (runs left by a dead worker first), clusters each run, and posts the
// groups it made to the scan's page after each share, and once more when it
// stops or dies, so that no group found is ever left out of the results.
//
// Clustering a run with content comparison first sorts its items into
// buckets by content hash (CRC1, and CRC2 when nothing but content is
// compared), then applies the pair test only inside each bucket: a run of
// many same-size files costs one hash per file, not a test per pair, and the
// groups are those that testing every pair would give.
//
// The pool's bookkeeping for the worker's end (replacement, pause and end
// tests) runs at the end of its thread; the pool frees the object.
class TScanFileXTh : public TScanWorker {
public:
    TScanFileXTh(int32_t threadIndex, bool folderMode, TGroupPoolScan& scan, TScanFileX& pool);
    ~TScanFileXTh() override;

    // Only with the pool's bTolerance: the current run's items in no group
    // yet, and those in a group.
    std::unique_ptr<std::vector<TScanItem*>> PendingItems;
    std::unique_ptr<std::vector<TScanItem*>> GroupedItems;
    TScanFileX* const Pool;
    // Groups made and items grouped since the last hand-over.
    std::unique_ptr<TGroupsUpdate> Update;
    TGroupItems* CurrentGroup = nullptr;
    const bool bFolderMode;
    TWorkRuns Work;

    // The pair test: never two paths of one file; the property criteria,
    // the media criteria of an exact media pool, and the content hashes.
    // An exception counts as "not identical" and is logged.
    bool Test2Items(TScanItem& a, TScanItem& b);

protected:
    void Execute() override;

private:
    void Run();
    void RunFolderSearch();
    // Clusters the share's runs in order; false when it stopped before the end.
    bool ClusterShare(TWorkRuns& share, int32_t requeued);
    bool RunHasListedFile(int32_t first, int32_t last) const;
    void GroupRunByHead(int32_t first, int32_t last);
    void GroupRunTolerant(int32_t first, int32_t last);
    void GroupBucketByHead(const std::vector<int32_t>& positions);
    void GroupBucketTolerant(const std::vector<int32_t>& positions);
    void AddToGroup(TScanItem* head, TScanItem* candidate);
    TGroupItems* NewGroup(TScanItem* first, TScanItem* second);
    void AddGroupedItem(TScanItem* item);

    // ScanFileXBuckets.cpp: the run's comparable positions in buckets that
    // can hold identical files; empty when the worker was stopped.
    std::vector<std::vector<int32_t>> ContentBuckets(int32_t first, int32_t last);
    // With `kept`, files past the first block stay open there between
    // their first-block and whole-file hashes. The rows of files hashed
    // without one go to `rowCreations`, or are made before the split.
    std::vector<std::vector<int32_t>> SplitByHash(const std::vector<int32_t>& positions, int32_t kind,
                                                  TKeptFiles* kept, TRowCreations* rowCreations = nullptr);

    TScanItem* ItemAt(int32_t position) const { return (*m_items)[size_t(position)].get(); }
    // Hands the groups made over the positions since the last hand-over to
    // the pool, also when there are none: later positions wait for them.
    void HandOverUpdate();
    // What the end of the thread reports: the crash bookkeeping, then the
    // pool's worker bookkeeping.
    void EndOfThread();
    void RequeueUnfinishedRuns();

    bool m_startFailed = false;
    // The share being clustered and where in it, for the requeue at a crash.
    const TScanItemList* m_items = nullptr;
    TWorkRuns* m_share = nullptr;
    int32_t m_shareRequeued = 0;
    size_t m_runIndex = 0;
    TScanItem* m_currentItem = nullptr;
    TLeftShare m_leftShare;
    TKeptFiles m_keptFiles;
    // The groups made since the last hand-over, and the positions they were
    // made over (m_handFirst -1: none taken since).
    std::vector<std::unique_ptr<TGroupItems>> m_newGroups;
    int32_t m_handFirst = -1;
    int32_t m_handEnd = -1;
};
