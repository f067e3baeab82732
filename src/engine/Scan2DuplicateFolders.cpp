/*
 * Builds, reports on and tears down the folder tree of the duplicate-folders search.
 * Identification threads, or the finder's own walk, call AddFolder, AddFileToFolderNode and
 * CloseFolder under m_lock. Each node is owned by m_nodes in the order of creation, while file
 * entries and subfolder links sit in pointer arrays whose blocks come from m_heap. CompareFolders
 * hands the work to FindGroups; DeliverResults moves the groups to the pool and posts a batch to
 * the scan's message window. ReleaseWork retires the items of undelivered groups, deletes file
 * entries and replaces the heap.
 */
#include "engine/Scan2DuplicateFolders.h"

#include "engine/Scan2DuplicateFoldersLog.h"
#include "engine/ScanFileXThread.h"
#include "foundation/LibGenPathTexts.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"

#include <algorithm>

namespace {

// Starting size of the signature scratch buffer; GetSignature enlarges it when a folder has more
// children than it holds.
constexpr size_t kFirstSignatureCapacity = 1024;

// The size comes apart from the facts because a folder starts at 0 and grows as files and closed
// subfolders join it. Name must point to a string that lives as long as the record: the node's or
// the entry's own.
TCompactFindData compactOf(const platform::FileFacts& facts, uint64_t size, const QString* name)
{
    TCompactFindData data;
    data.Size = size;
    data.CreationTime = facts.creationTime;
    data.LastAccessTime = facts.lastAccessTime;
    data.LastWriteTime = facts.lastWriteTime;
    data.ChangeTime = facts.changeTime;
    data.Inode = facts.inode;
    data.Attributes = facts.attributes;
    data.Name = name;
    return data;
}

} // namespace

DuplicateFoldersFinder::DuplicateFoldersFinder(TDuplicateFoldersScan& scan, bool fastMode)
    : m_scan(scan)
    , m_fastMode(fastMode)
    , m_signatures(kFirstSignatureCapacity)
    , m_heap(std::make_unique<std::pmr::unsynchronized_pool_resource>())
{
}

DuplicateFoldersFinder::~DuplicateFoldersFinder()
{
    // The file entries are plain pointers in the arrays; without ReleaseWork, destroying m_nodes
    // would not delete them.
    ReleaseWork();
}

// The pool resource is unsynchronized, so every append to a tree array must run under m_lock or on
// the single search worker.
bool DuplicateFoldersFinder::AppendLocked(PtrArray& array, void* pointer)
{
    return PtrArrayAppend(array, m_heap.get(), pointer);
}

TFolderNode* DuplicateFoldersFinder::AddFolder(const QString& path, const platform::FileFacts& facts, int16_t level,
                                               bool onDevice)
{
    // The node is built outside the lock and only the push is guarded; its address stays valid
    // while m_nodes grows, since each node is allocated on its own.
    auto node = std::make_unique<TFolderNode>();
    node->Path = path;
    node->Name = ExtractLastName(path);
    node->FindData = compactOf(facts, 0, &node->Name);
    node->Level = level;
    if (onDevice)
        node->Flags |= kFolderOnDevice;
    TFolderNode* result = node.get();
    const std::lock_guard lock(m_lock);
    m_nodes.push_back(std::move(node));
    return result;
}

void DuplicateFoldersFinder::AddFileToFolderNode(TFolderNode& node, const QString& name, const platform::FileFacts& facts,
                                     std::unique_ptr<TWpdItemRef> wpdRef)
{
    const std::lock_guard lock(m_lock);
    if (facts.isSymlink) {
        node.Flags |= kFolderIncomplete;
        return;
    }
    if (!facts.isRegular || facts.size <= 0)
        return;
    auto file = std::make_unique<TFolderFile>();
    file->Folder = &node.Path;
    file->Name = name;
    file->FindData = compactOf(facts, uint64_t(facts.size), &file->Name);
    file->WpdRef = std::move(wpdRef);
    // The array only holds a raw pointer: ownership passes to it after a successful append, else
    // the unique_ptr frees the entry. FreeNode deletes it later.
    if (!AppendLocked(node.Files, file.get())) {
        // A folder missing a file must not look identical to another.
        node.Flags |= kFolderIncomplete;
        SCAN2_LOG("AddFileToFolderNode", QStringLiteral("Folder tree cannot grow!"), LOG_ERROR, node.Path, -1);
        return;
    }
    file.release();
    // Only files added here count; subfolder sizes join when CloseFolder attaches them.
    node.FindData.Size += uint64_t(facts.size);
}

TFolderNode* DuplicateFoldersFinder::CloseFolder(TFolderNode* parent, TFolderNode* child)
{
    if (child == nullptr)
        return nullptr;
    const std::lock_guard lock(m_lock);
    if (child->SubFolders.Count == 0 && child->Files.Count == 0) {
        // An incomplete empty folder still makes its parent incomplete.
        if (parent != nullptr && (child->Flags & kFolderIncomplete))
            parent->Flags |= kFolderIncomplete;
        // Searched from the back, where recently added nodes lie; removing it destroys the node,
        // so the caller gets null and must not keep the pointer.
        const auto found = std::find_if(m_nodes.rbegin(), m_nodes.rend(),
                                        [child](const std::unique_ptr<TFolderNode>& n) { return n.get() == child; });
        if (found != m_nodes.rend())
            m_nodes.erase(std::next(found).base());
        return nullptr;
    }
    if (parent != nullptr) {
        // On failure the child's size is not added and the child stays in m_nodes unlinked, with
        // the parent kept out of groups.
        if (AppendLocked(parent->SubFolders, child)) {
            parent->FindData.Size += child->FindData.Size;
        } else {
            parent->Flags |= kFolderIncomplete;
            SCAN2_LOG("AddFolder", QStringLiteral("Folder tree cannot grow!"), LOG_ERROR, parent->Path, -1);
        }
    }
    return child;
}

void DuplicateFoldersFinder::MarkIncomplete(TFolderNode& node)
{
    const std::lock_guard lock(m_lock);
    node.Flags |= kFolderIncomplete;
}

void DuplicateFoldersFinder::CompareFolders(TScanFileX& pool, TScanFileXTh& worker)
{
    FindGroups(pool, &worker, worker.StopFlag());
}

void DuplicateFoldersFinder::DeliverResults()
{
    // Set first, so IsDone answers true even when no search ran on a pool.
    m_done = true;
    if (m_pool == nullptr)
        return;
    auto update = std::make_unique<TGroupsUpdate>();
    update->Init(m_pool->Kind);
    for (const std::unique_ptr<TGroupItems>& group : m_groups)
        update->AddNewGroup(group.get());
    // The update already holds the groups' addresses; moving the unique_ptrs into the pool leaves
    // the objects where they are.
    m_pool->Groups->AddGroups(std::move(m_groups));
    m_groups.clear();
    // Posted even when empty: the scan then refreshes its folder figures.
    PostGroupsUpdate(m_pool->Scan->Dispatcher(), std::move(update));
}

void DuplicateFoldersFinder::RetireItem(TScanItem* item)
{
    item->GroupState.reset();
    item->SetProcessState(kProcessImpossible);
}

void DuplicateFoldersFinder::ReleaseWork()
{
    // Groups never delivered: their items must not point to freed groups.
    for (const std::unique_ptr<TGroupItems>& group : m_groups)
        for (TScanItem* item : group->Items())
            RetireItem(item);
    m_groups.clear();
    m_folderItems.clear();
    m_sizeMap.clear();
    for (const std::unique_ptr<TFolderNode>& node : m_nodes)
        FreeNode(node.get());
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    // Drops the scratch buffer's memory; GetSignature regrows it on the next use.
    m_signatures = {};
    // Every item block goes with the heap.
    m_heap = std::make_unique<std::pmr::unsynchronized_pool_resource>();
    m_sizeMapBuilt = false;
    // A later FindGroups sets these again; DeliverResults with a null pool only marks the search
    // done.
    m_pool = nullptr;
    m_worker = nullptr;
    m_stop = nullptr;
}

void DuplicateFoldersFinder::FreeNode(TFolderNode* node)
{
    // Only file entries are deleted here; subfolder pointers name nodes that m_nodes owns.
    for (int32_t i = 0; i < node->Files.Count; ++i)
        delete static_cast<TFolderFile*>(node->Files.Items[i]);
    node->Files = {};
    node->SubFolders = {};
}

void DuplicateFoldersFinder::GetProgress(int64_t& position, int64_t& maximum) const
{
    const int64_t entries = m_sizeMapEntries.load();
    const int64_t visited = m_entriesVisited.load();
    // In fast mode progress is the share of size-map entries visited.
    if (m_fastMode) {
        maximum = entries;
        position = visited;
    } else {
        // Otherwise the bar has two halves: the walk counts folders up to FoldersWalkedCount, then
        // the size-map visits fill the last `entries` steps. With 100 folders walked the maximum
        // is 200; at 40 folders visited the position is 40; with 50 entries and 10 visited it is
        // 10 - 50 + 200 = 160.
        maximum = 2 * int64_t(m_scan.FoldersWalkedCount());
        position = visited == 0 ? m_foldersVisited.load() : visited - entries + maximum;
    }
    // Keeps the position within range when the counts overrun their estimates.
    position = std::clamp<int64_t>(position, 0, maximum);
}
