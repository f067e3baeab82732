/*
 * Runs the comparison once the tree is built. FindGroups builds a map from size signature to
 * folders once. In each bucket of two or more folders it hashes first blocks, hashes whole files
 * only where the first-block signatures match, and makes a folder item for each folder that
 * matches on both. Matching folders collect into candidate lists. Candidates lying inside another
 * candidate are dropped, and the rest become groups held in m_groups until DeliverResults. A
 * signature is an XXH3 hash of the children's sorted values, never of names. m_stop is polled
 * throughout; an abort skips group making but still retires the unused folder items.
 */
#include "engine/Scan2DuplicateFolders.h"

#include "engine/Scan2DuplicateFoldersLog.h"
#include "engine/ScanCompare2CRC.h"
#include "engine/ScanFileXThread.h"
#include "foundation/LibGenPathTexts.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupDevice.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Signature kinds: the children's first-block hashes, whole-file hashes, sizes.
constexpr int32_t kSigCrc1 = kHashFirstBlock;
constexpr int32_t kSigCrc2 = kHashWholeFile;
// Only has to differ from the two hash kinds, which GetSignature tells apart by equality.
constexpr int32_t kSigSize = 4;

// Every kind other than first-block maps to the whole-file bit; only the two hash kinds reach it.
uint8_t doneBit(int32_t kind)
{
    return kind == kSigCrc1 ? kFolderCrc1Done : kFolderCrc2Done;
}

// D covers C when every folder of C lies inside a folder of D.
bool covers(const std::vector<TFolderNode*>& d, const std::vector<TFolderNode*>& c)
{
    return std::all_of(c.begin(), c.end(), [&d](const TFolderNode* p) {
        return std::any_of(d.begin(), d.end(), [p](const TFolderNode* q) {
            // The parent must sit higher in the tree, and its path plus a separator must prefix
            // the child's, so that /a/bc does not count as inside /a/b.
            return q->Level < p->Level && p->Path.startsWith(q->Path + u'/');
        });
    });
}

} // namespace

void DuplicateFoldersFinder::FindGroups(TGroupPool& pool, TScanFileXTh* worker, const TCancelFlag* stop)
{
    m_pool = &pool;
    m_worker = worker;
    m_stop = stop;
    // Set only on the first call, so the duration covers every pass until ReleaseWork.
    if (m_startMs < 0)
        m_startMs = NowMs();
    // HashFile and MakeFolderItem make their items on Devices[0], so nothing can be done without a
    // work list.
    if (pool.Devices.empty()) {
        SCAN2_LOG("FindGroups", QStringLiteral("No work list!"), LOG_ERROR, QString(), -1);
        return;
    }
    // A second call reuses the map; the Item pointers and done bits then skip folders already
    // handled.
    if (!m_sizeMapBuilt)
        BuildSizeMap();
    std::vector<Candidate> candidates;
    for (const auto& [sizeSig, bucket] : m_sizeMap) {
        // Counted before the skip so that GetProgress can reach the number of entries.
        ++m_entriesVisited;
        if (bucket.Count < 2)
            continue;
        // Lets the user's pause take effect between buckets.
        if (m_worker != nullptr)
            m_worker->PausePoint();
        SearchBucket(bucket, candidates);
        if (Aborted())
            break;
    }
    // Runs even after an abort, since it checks the stop flag itself; making groups is then
    // skipped.
    RemoveNestedGroups(candidates);
    if (!Aborted())
        MakeGroups(candidates);
    // Folders met as candidates and left out of every group.
    for (TScanItem* item : m_folderItems)
        if (item->GroupState == nullptr)
            RetireItem(item);
    // The figures read by the scan tab are set here, whatever the outcome.
    m_durationMs = NowMs() - m_startMs;
    m_numFolders = int64_t(m_nodes.size());
    m_numGroups = int64_t(m_groups.size());
}

void DuplicateFoldersFinder::BuildSizeMap()
{
    // Children before parents: a parent's signature reads its children's.
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
        // m_nodes holds parents before children, so walking it backwards computes each child's
        // SizeSig before its parent reads it.
        TFolderNode& node = **it;
        node.SizeSig = GetSignature(node, kSigSize);
        // A folder whose content is not fully known never joins a group.
        if (node.FindData.Size == 0 || (node.Flags & kFolderIncomplete))
            continue;
        // A failed append leaves the folder out of every bucket.
        if (!PtrArrayAppend(m_sizeMap[node.SizeSig], m_heap.get(), &node))
            SCAN2_LOG("FindGroups", QStringLiteral("Folder tree cannot grow!"), LOG_ERROR, node.Path, -1);
    }
    m_sizeMapEntries = int64_t(m_sizeMap.size());
    m_sizeMapBuilt = true;
}

void DuplicateFoldersFinder::SearchBucket(const PtrArray& bucket, std::vector<Candidate>& candidates)
{
    const auto at = [&bucket](int32_t i) { return static_cast<TFolderNode*>(bucket.Items[i]); };
    // The last folder has no one after it to pair with. A folder that already has an item joined
    // an earlier candidate, so each folder joins at most one.
    for (int32_t i = 0; i + 1 < bucket.Count; ++i) {
        TFolderNode& w = *at(i);
        if (w.Item != nullptr)
            continue;
        if (!(w.Flags & kFolderCrc1Done))
            CalculateCRC(w, kSigCrc1);
        if (w.Flags & kFolderIncomplete)
            continue;
        Candidate* group = nullptr;
        for (int32_t j = i + 1; j < bucket.Count; ++j) {
            if (Aborted())
                return;
            TFolderNode& g = *at(j);
            if (g.Item != nullptr)
                continue;
            if (!(g.Flags & kFolderCrc1Done))
                CalculateCRC(g, kSigCrc1);
            if ((g.Flags & kFolderIncomplete) || g.Crc1Sig != w.Crc1Sig)
                continue;
            // The whole-file signature of w is computed only once some g agrees on first blocks;
            // if w then turns out incomplete, no later g can match it.
            if (!(w.Flags & kFolderCrc2Done))
                CalculateCRC(w, kSigCrc2);
            if (w.Flags & kFolderIncomplete)
                break;
            if (!(g.Flags & kFolderCrc2Done))
                CalculateCRC(g, kSigCrc2);
            if ((g.Flags & kFolderIncomplete) || g.Crc2Sig != w.Crc2Sig)
                continue;
            if (Aborted())
                return;
            // w gets its item only with its first match. If w's item fails, the bucket scan for w
            // ends; if g's fails, only g is passed over.
            if (w.Item == nullptr)
                w.Item = MakeFolderItem(w);
            g.Item = MakeFolderItem(g);
            if (w.Item == nullptr)
                break;
            if (g.Item == nullptr)
                continue;
            if (group == nullptr) {
                // The pointer into candidates stays valid because nothing else is pushed until the
                // loop moves to the next w.
                candidates.push_back({&w, &g});
                group = &candidates.back();
            } else {
                group->push_back(&g);
            }
        }
    }
}

uint64_t DuplicateFoldersFinder::GetSignature(const TFolderNode& node, int32_t kind)
{
    static_assert(std::endian::native == std::endian::little, "signatures hash little-endian values");
    const size_t n = size_t(node.SubFolders.Count) + size_t(node.Files.Count);
    if (m_signatures.size() < n)
        m_signatures.assign(size_t(std::llround(double(n) * 1.5)), 0);
    size_t k = 0;
    for (int32_t i = 0; i < node.SubFolders.Count; ++i) {
        const auto* sub = static_cast<const TFolderNode*>(node.SubFolders.Items[i]);
        // Subfolder values must already be computed: BuildSizeMap and CalculateCRC visit children
        // first.
        m_signatures[k++] = kind == kSigSize ? sub->SizeSig : kind == kSigCrc1 ? sub->Crc1Sig : sub->Crc2Sig;
    }
    for (int32_t i = 0; i < node.Files.Count; ++i) {
        const auto* file = static_cast<const TFolderFile*>(node.Files.Items[i]);
        if (kind == kSigSize)
            m_signatures[k++] = file->FindData.Size;
        else
            m_signatures[k++] = file->Item != nullptr ? ContentHashValue(*file->Item, kind) : 0;
    }
    // Sorting removes listing order: sizes {30, 10} and {10, 30} give the same signature. Only the
    // first n slots count; the rest hold stale values.
    std::sort(m_signatures.begin(), m_signatures.begin() + ptrdiff_t(n));
    return XXH3_64bits(m_signatures.data(), n * sizeof(uint64_t));
}

void DuplicateFoldersFinder::CalculateCRC(TFolderNode& node, int32_t kind)
{
    // An incomplete folder gets no whole-file signature and no done bit.
    if (kind == kSigCrc2 && (node.Flags & kFolderIncomplete))
        return;
    const uint8_t done = doneBit(kind);
    for (int32_t i = 0; i < node.SubFolders.Count; ++i) {
        TFolderNode& sub = *static_cast<TFolderNode*>(node.SubFolders.Items[i]);
        if (!(sub.Flags & done))
            CalculateCRC(sub, kind);
        // Whenever its pass ran: an incomplete subfolder leaves this one
        // incomplete too.
        if (sub.Flags & kFolderIncomplete)
            node.Flags |= kFolderIncomplete;
        // An abort returns before the done bit is set, so the signature is never taken as
        // computed.
        if (Aborted())
            return;
    }
    // Hashing stops at the first failure, since an incomplete folder can no longer match.
    for (int32_t i = 0; i < node.Files.Count && !(node.Flags & kFolderIncomplete); ++i) {
        if (!HashFile(*static_cast<TFolderFile*>(node.Files.Items[i]), kind))
            node.Flags |= kFolderIncomplete;
        if (Aborted())
            return;
    }
    if (kind == kSigCrc1)
        node.Crc1Sig = GetSignature(node, kind);
    else
        node.Crc2Sig = GetSignature(node, kind);
    node.Flags |= done;
}

bool DuplicateFoldersFinder::HashFile(TFolderFile& file, int32_t kind)
{
    try {
        // Made on the first pass and reused by the whole-file pass; it takes the device reference,
        // which later calls find empty.
        if (file.Item == nullptr)
            file.Item = std::make_unique<TScanItem>(*m_pool->Devices[0], *file.Folder, file.FindData,
                                                    std::move(file.WpdRef));
        TScanItem& item = *file.Item;
        if (!HasContentHash(item, kind))
            RetreiveData(item, kind, m_stop);
        // On an abort it answers true, so a hash cut short by the stop does not mark the folder
        // incomplete.
        return Aborted() || HasContentHash(item, kind);
    } catch (...) {
        Scan2LogCaught(kind == kSigCrc1 ? QStringLiteral("CalculateCRC1") : QStringLiteral("CalculateCRC2"));
        return false;
    }
}

TScanItem* DuplicateFoldersFinder::MakeFolderItem(TFolderNode& node)
{
    TCompactFindData data = node.FindData;
    // A folder that is a reparse point is reported with size 0.
    if (data.Attributes & kAttributeReparsePoint)
        data.Size = 0;
    TFoundFile found;
    // The item's folder is the parent path, one level up from the folder itself.
    found.Folder = ParentPathLevels(node.Path, 1);
    found.CompactFindData = &data;
    found.Size = data.Size;
    found.bFolderItem = true;
    try {
        TScanItem* item = m_pool->AddItemToDevice(*m_pool->Devices[0], found, true);
        // Recorded so that FindGroups can retire the items that end up in no group.
        m_folderItems.push_back(item);
        return item;
    } catch (...) {
        Scan2LogCaught(QStringLiteral("MakeFolderItem"));
        return nullptr;
    }
}

void DuplicateFoldersFinder::RemoveNestedGroups(std::vector<Candidate>& candidates)
{
    // i moves on only when the candidate is kept, because the erase shifts the next one into
    // place. No two candidates can cover each other, since covering needs a strictly lower level.
    for (size_t i = 0; i < candidates.size();) {
        bool covered = false;
        for (size_t j = 0; j < candidates.size() && !covered; ++j)
            covered = j != i && covers(candidates[j], candidates[i]);
        if (covered)
            candidates.erase(candidates.begin() + ptrdiff_t(i));
        else
            ++i;
        if (Aborted())
            return;
    }
}

void DuplicateFoldersFinder::MakeGroups(const std::vector<Candidate>& candidates)
{
    for (const Candidate& candidate : candidates) {
        try {
            // The first two folders create the folder group; the others are added to it.
            auto group = std::make_unique<TGroupItems>(m_pool, candidate[0]->Item, candidate[1]->Item, kGroupFolders);
            for (size_t k = 2; k < candidate.size(); ++k)
                group->AddItem(candidate[k]->Item);
            // Three identical folders count as two duplicates.
            m_numDuplicates += group->Count() - 1;
            m_duplicateVolume += group->GetStats().VolumeDuplicates;
            m_groups.push_back(std::move(group));
        } catch (...) {
            // A group that fails is logged and left out, and the others are still made.
            Scan2LogCaught(QStringLiteral("FindGroups"));
        }
    }
}
