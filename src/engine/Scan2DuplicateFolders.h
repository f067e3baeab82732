#pragma once

#include "engine/PtrArray.h"
#include "engine/ScanMakers.h"
#include "engine/ScanFileX.h"
#include "model/ScanItemFoundFile.h"
#include "platform/FileFacts.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

class TGroupItems;
class TGroupPool;
class TScanItem;
namespace platform {
class VisitedFolders;
}

// Bits of TFolderNode::Flags.
enum : uint8_t {
    kFolderCrc1Done = 1,
    kFolderCrc2Done = 2,
    // Some content below the folder is not known: a file could not be hashed
    // or is a link, a subfolder could not be listed or was passed over, or an
    // array could not grow. Such a folder never joins a group.
    kFolderIncomplete = 4,
    kFolderOnDevice = 8,
};

struct TFolderNode;

// One file of a folder of the tree. The item exists once the first-block
// pass has made it; the entry owns it.
struct TFolderFile {
    const QString* Folder = nullptr; // the node's Path
    QString Name;
    TCompactFindData FindData; // Name points to the entry's Name
    std::unique_ptr<TWpdItemRef> WpdRef;
    std::unique_ptr<TScanItem> Item;
};

// One folder of the tree. Its size is the sum of the sizes of every file
// below it. The item stands for the folder once it is in a candidate group;
// it belongs to the pool's first work list.
struct TFolderNode {
    QString Path;
    QString Name;
    TCompactFindData FindData; // Name points to the node's Name
    PtrArray SubFolders; // of TFolderNode
    PtrArray Files; // of TFolderFile
    uint64_t SizeSig = 0;
    TScanItem* Item = nullptr;
    uint64_t Crc1Sig = 0;
    uint64_t Crc2Sig = 0;
    int16_t Level = 0;
    uint8_t Flags = 0;
};

// What the finder asks of its scan.
class TDuplicateFoldersScan {
public:
    virtual ~TDuplicateFoldersScan() = default;

    // The folders the user checked, in order.
    virtual QStringList ScanPaths() const = 0;
    virtual bool FollowJunctionPoints() const = 0;
    // The folders the file identification walked.
    virtual uint32_t FoldersWalkedCount() const = 0;
};

// The duplicate-folders search of an identical-files scan: folders whose
// whole content (files and subfolders, recursively) is identical, whatever
// the names and the order of their files. Each folder gets three signatures
// computed bottom-up from its children's values, sorted so that names and
// listing order do not count: of sizes, of first-block hashes and of
// whole-file hashes. Only folders with equal size signatures are hashed, and
// whole files only where the first blocks agree. Equal folders form groups
// of folder items (group type 2); a group whose every folder lies inside a
// folder of another group only repeats it and is dropped.
//
// The tree comes either from the identification threads (fast mode: they
// call AddFolder, AddFileToFolderNode and CloseFolder as they walk, under the finder's
// lock) or from a walk of the scan's paths of its own (BuildTree). The
// search runs on the identical-files pool's single folder worker.
class DuplicateFoldersFinder : public TExactFolderSearch, public TScanFoldersFinder {
public:
    DuplicateFoldersFinder(TDuplicateFoldersScan& scan, bool fastMode);
    ~DuplicateFoldersFinder() override;
    DuplicateFoldersFinder(const DuplicateFoldersFinder&) = delete;
    DuplicateFoldersFinder& operator=(const DuplicateFoldersFinder&) = delete;

    // Building the tree; any thread, under the finder's lock.
    // A new node for the folder at `path`, with the folder's facts, its
    // size counted from its files.
    TFolderNode* AddFolder(const QString& path, const platform::FileFacts& facts, int16_t level, bool onDevice);
    // A file entry of the folder. Empty files and what is not a regular file
    // are no content; a link to a file leaves the folder incomplete, since
    // the same content would count in two places.
    void AddFileToFolderNode(TFolderNode& node, const QString& name, const platform::FileFacts& facts,
                 std::unique_ptr<TWpdItemRef> wpdRef = nullptr);
    // The walk left `child`: an empty child is removed (and null answered),
    // else it joins `parent`'s subfolders and size, when there is a parent.
    TFolderNode* CloseFolder(TFolderNode* parent, TFolderNode* child);
    // A subfolder of the node that the walk could not list or passed over.
    void MarkIncomplete(TFolderNode& node);

    // The search, on the folder worker.
    bool IsFastMode() const override { return m_fastMode; }
    void BuildTree(const TCancelFlag* stop) override;
    void CompareFolders(TScanFileX& pool, TScanFileXTh& worker) override;
    // Without a worker, for callers that run the search themselves.
    void FindGroups(TGroupPool& pool, TScanFileXTh* worker, const TCancelFlag* stop);
    void DeliverResults() override;
    void ReleaseWork() override;

    // What the scan asks of its finder.
    // Results delivered: a second request only shows or hides them.
    bool IsDone() const override { return m_done; }
    // For the scan's progress bar; any thread. Position <= maximum.
    void GetProgress(int64_t& position, int64_t& maximum) const override;
    TDuplicateFoldersFigures Figures() const override
    {
        return {m_numFolders, m_numGroups, m_numDuplicates, int64_t(m_duplicateVolume), m_durationMs};
    }
    TExactFolderSearch* FolderSearch() override { return this; }
    DuplicateFoldersFinder* FastModeTree() override { return m_fastMode ? this : nullptr; }

    // The scan tab's figures, set at the end of the search.
    int64_t NumFolders() const { return m_numFolders; }
    int64_t NumGroups() const { return m_numGroups; }
    int64_t NumDuplicateFolders() const { return m_numDuplicates; }
    uint64_t DuplicateVolume() const { return m_duplicateVolume; }
    int64_t DurationMs() const { return m_durationMs; }

    // The groups found and not yet delivered.
    const std::vector<std::unique_ptr<TGroupItems>>& Groups() const { return m_groups; }
    // The tree, for tests: every node, parents before children.
    const std::vector<std::unique_ptr<TFolderNode>>& Nodes() const { return m_nodes; }

private:
    using Candidate = std::vector<TFolderNode*>;

    // Scan2DuplicateFoldersWalk.cpp
    // Walks the folder without recursion; a followed link is walked by a
    // call of its own. The node, attached to `parent`, or null when it is
    // empty, excluded or could not be listed (the parent is then
    // incomplete), or when the walk was stopped.
    TFolderNode* MakeSFolders(const QString& path, const platform::FileFacts& facts, int16_t level,
                              TFolderNode* parent);
    static int64_t NowMs();

    // Scan2DuplicateFoldersSearch.cpp
    void BuildSizeMap();
    void SearchBucket(const PtrArray& bucket, std::vector<Candidate>& candidates);
    uint64_t GetSignature(const TFolderNode& node, int32_t kind);
    // The first-block (1) or whole-file (2) signature of the folder, its
    // subfolders' first.
    void CalculateCRC(TFolderNode& node, int32_t kind);
    // False when the file's hash could not be had.
    bool HashFile(TFolderFile& file, int32_t kind);
    TScanItem* MakeFolderItem(TFolderNode& node);
    void RemoveNestedGroups(std::vector<Candidate>& candidates);
    void MakeGroups(const std::vector<Candidate>& candidates);
    // Folder items that ended in no delivered group take no part in the scan.
    void RetireItem(TScanItem* item);
    bool Aborted() const { return m_stop != nullptr && m_stop->load(std::memory_order_relaxed); }

    bool AppendLocked(PtrArray& array, void* pointer);
    void FreeNode(TFolderNode* node);

    TDuplicateFoldersScan& m_scan;
    const bool m_fastMode;
    std::vector<uint64_t> m_signatures;
    TGroupPool* m_pool = nullptr;
    TScanFileXTh* m_worker = nullptr;
    const TCancelFlag* m_stop = nullptr;
    // The folders entered by this walk, so that none is listed twice.
    platform::VisitedFolders* m_visited = nullptr;
    // The item blocks of every array of the tree; released whole.
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> m_heap;
    // Guards the tree and the heap while identification threads build it.
    std::mutex m_lock;
    int64_t m_startMs = -1;
    std::vector<std::unique_ptr<TFolderNode>> m_nodes;
    std::map<uint64_t, PtrArray> m_sizeMap;
    std::vector<std::unique_ptr<TGroupItems>> m_groups;
    // Folder items made by this search, to retire those left out of groups.
    std::vector<TScanItem*> m_folderItems;
    bool m_sizeMapBuilt = false;
    std::atomic<bool> m_done{false};
    std::atomic<int64_t> m_foldersVisited{0};
    std::atomic<int64_t> m_entriesVisited{0};
    std::atomic<int64_t> m_sizeMapEntries{0};
    std::atomic<int64_t> m_numFolders{0};
    std::atomic<int64_t> m_numGroups{0};
    std::atomic<int64_t> m_numDuplicates{0};
    std::atomic<uint64_t> m_duplicateVolume{0};
    std::atomic<int64_t> m_durationMs{0};
};
