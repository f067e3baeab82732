/*
 * Manages the memory of an item's sub-hashes and the video lookup structures derived from them.
 * CreateSubHash makes an item's holder once, by the kind of its pool: a buffer for images and
 * audio, frame maps for videos. AllocSubHashBuffer then sizes the buffer, LoadSubHashByKind fills
 * the holder from the cache, SaveSubHashes writes back only complete sets, and FreeSubHash drops
 * the whole holder. Buffers come from the device's pool heap, or from the process heap when that
 * is null. Each buffer records its heap, so Release returns the memory to where it came from.
 */
#include "model/ScanItemSubHash.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemLog.h"
#include "model/ScanItemServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Every buffer is aligned for 64-bit values, whether it holds image hashes or 32-bit audio words;
// allocate and deallocate must pass the same alignment.
constexpr size_t kBufferAlignment = alignof(uint64_t);

std::pmr::memory_resource* heapOrDefault(std::pmr::memory_resource* heap)
{
    return heap != nullptr ? heap : std::pmr::new_delete_resource();
}

} // namespace

void TSubHashBuffer::Allocate(std::pmr::memory_resource* heap, size_t bytes)
{
    // A second call keeps the first buffer even when asked for another size, and a zero size
    // allocates nothing.
    if (data_ != nullptr || bytes == 0)
        return;
    heap = heapOrDefault(heap);
    data_ = heap->allocate(bytes, kBufferAlignment);
    // Zeroed so that a buffer read before it is loaded holds zeros, not leftover heap bytes.
    std::memset(data_, 0, bytes);
    bytes_ = bytes;
    heap_ = heap;
}

void TSubHashBuffer::Release()
{
    if (data_ == nullptr)
        return;
    // Freed through the heap recorded at allocation, which may differ from any heap a later call
    // passes.
    heap_->deallocate(data_, bytes_, kBufferAlignment);
    data_ = nullptr;
    bytes_ = 0;
    heap_ = nullptr;
}

void TSubHashBuffer::ShrinkTo(std::pmr::memory_resource* heap, size_t count)
{
    if (data_ == nullptr)
        return;
    // Clamped to the bytes held: asking for 5 values of a 10-value buffer keeps 40 of its 80
    // bytes, and asking for 12 keeps all 80.
    const size_t kept = std::min(count * sizeof(uint64_t), bytes_);
    // A zero count releases the buffer rather than allocating zero bytes.
    if (kept == 0) {
        Release();
        return;
    }
    heap = heapOrDefault(heap);
    // The copy is taken before Release, because Release frees the old data and clears the fields,
    // which are then set to the new buffer and heap.
    void* smaller = heap->allocate(kept, kBufferAlignment);
    std::memcpy(smaller, data_, kept);
    Release();
    data_ = smaller;
    bytes_ = kept;
    heap_ = heap;
}

int32_t SumTimestampCounts(const TVideoSubHash& holder, int mapIndex)
{
    // Only two frame maps exist; any other index counts as zero.
    if (mapIndex != 0 && mapIndex != 1)
        return 0;
    const TVideoFrameMap& map = holder.FrameMaps[size_t(mapIndex)];
    // Counts the entries whose first flag is set: a map of three frames, two of them key frames,
    // gives 2.
    return int32_t(std::count_if(map.begin(), map.end(), [](const auto& node) { return node.second.First != 0; }));
}

void PrepareVideoTimestampMaps(TVideoSubHash& holder, uint32_t mask1, uint32_t mask2, uint32_t durationMs)
{
    // Each structure is built only while it is missing, so later calls keep the masks it was first
    // built with.
    if (!holder.LookupMaps) {
        auto lookups = std::make_unique<std::array<TVideoLookupMap, 2>>();
        for (size_t i = 0; i < 2; ++i) {
            TVideoLookupMap& lookup = (*lookups)[i];
            // A masked hash met twice in one window cannot tell its frames apart.
            std::set<uint32_t> repeated;
            for (const auto& [frameKey, entry] : holder.FrameMaps[i]) {
                const uint32_t masked = entry.Hash & mask1;
                // try_emplace keeps the first frame of a masked hash and reports a clash; clashing
                // hashes are then erased after the loop, so a hash met two or more times in one
                // map is dropped entirely rather than pointing at its first frame.
                if (!lookup.try_emplace(masked, frameKey).second)
                    repeated.insert(masked);
            }
            for (const uint32_t masked : repeated)
                lookup.erase(masked);
        }
        holder.LookupMaps = std::move(lookups);
    }
    if (!holder.HashSet) {
        // Unlike the lookup maps, the hash set merges both frame maps and keeps a repeated masked
        // hash as one entry.
        auto hashes = std::make_unique<std::set<uint32_t>>();
        for (const TVideoFrameMap& map : holder.FrameMaps)
            for (const auto& node : map)
                hashes->insert(node.second.Hash & mask2);
        holder.HashSet = std::move(hashes);
    }
    if (!holder.Segments) {
        // Without registered services the plan stays unset, and a later call tries again.
        if (TScanItemServices* services = gScanItemServices.load(std::memory_order_acquire))
            holder.Segments = services->ComputeVideoSegments(durationMs);
    }
}

TSubHashBuffer* TScanItem::SubHashBuffer() const
{
    // Null when the item has no holder or when its holder holds the other alternative.
    TSubHashHolder* holder = Part(&TScanItemExtras::SubHash);
    return holder != nullptr ? std::get_if<TSubHashBuffer>(holder) : nullptr;
}

TVideoSubHash* TScanItem::VideoSubHash() const
{
    TSubHashHolder* holder = Part(&TScanItemExtras::SubHash);
    return holder != nullptr ? std::get_if<TVideoSubHash>(holder) : nullptr;
}

void TScanItem::CreateSubHash()
{
    // An existing holder is kept, loaded or not.
    if (Part(&TScanItemExtras::SubHash) != nullptr)
        return;
    switch (PoolKind()) {
    case skImage:
    case skAudio:
        Extras().SubHash = std::make_unique<TSubHashHolder>(std::in_place_type<TSubHashBuffer>);
        break;
    case skVideo:
        Extras().SubHash = std::make_unique<TSubHashHolder>(std::in_place_type<TVideoSubHash>);
        break;
    // Other pools get no holder, so SubHashBuffer and VideoSubHash stay null for them.
    default:
        break;
    }
}

void TScanItem::AllocSubHashBuffer(size_t count)
{
    TSubHashBuffer* buffer = SubHashBuffer();
    // Nothing happens without a buffer holder, that is, before CreateSubHash or for a video item.
    if (buffer == nullptr)
        return;
    switch (PoolKind()) {
    // Images take `count` 64-bit values; audio always gets its fixed 24 words (96 bytes) and
    // ignores `count`.
    case skImage:
        buffer->Allocate(Device->PoolHeap(), count * sizeof(uint64_t));
        break;
    case skAudio:
        buffer->Allocate(Device->PoolHeap(), kAudioSubHashWords * sizeof(uint32_t));
        break;
    default:
        break;
    }
}

int32_t TScanItem::LoadSubHashByKind(int32_t count)
{
    // The holder is created first when missing, since each branch below dereferences it.
    CreateSubHash();
    const uint32_t uiFK = RowImage.FileNumber();
    switch (PoolKind()) {
    case skImage:
        return LoadImageSubHash(*SubHashBuffer(), Device->PoolHeap(), uiFK, count);
    case skVideo:
        // Videos take their count from the row's stored sub-hash count, not from `count`.
        return LoadVideoSubHash(*VideoSubHash(), uiFK, int32_t(RowImage.Get(kTfSubHashCount)));
    case skAudio:
        return LoadAudioSubHash(*SubHashBuffer(), Device->PoolHeap(), uiFK);
    default:
        return 0;
    }
}

void TScanItem::SaveSubHashes()
{
    if (Part(&TScanItemExtras::SubHash) == nullptr)
        return;
    const uint32_t uiFK = RowImage.FileNumber();
    // A video holder is saved only in a video pool; either way the buffer path below is not tried
    // for it.
    if (const TVideoSubHash* video = VideoSubHash()) {
        if (PoolKind() == skVideo)
            SaveVideoSubHash(*video, uiFK);
        return;
    }
    const TSubHashBuffer& buffer = *SubHashBuffer();
    if (!buffer.HasBuffer())
        return;
    // The cache row promises a complete set: a cut or partly loaded buffer
    // would leave rows of garbage behind it.
    const int8_t kind = PoolKind();
    // Complete means 10 image values (80 bytes) or 24 audio words (96 bytes); a shrunk image
    // buffer of 5 values (40 bytes) is logged and not saved.
    const bool complete = (kind == skImage && buffer.Hashes().size() == kImageSubHashCount) ||
                          (kind == skAudio && buffer.Words().size() == kAudioSubHashWords);
    if (!complete) {
        SCANITEM_LOG(QStringLiteral("Incomplete SubHash not saved"), LOG_VERBOSE,
                     GetLogText(2) + QStringLiteral(" Bytes=") + QString::number(buffer.Bytes()));
        return;
    }
    if (kind == skImage)
        SaveImageSubHash(buffer, uiFK);
    else
        SaveAudioSubHash(buffer, uiFK);
}

void TScanItem::FreeSubHash()
{
    // ExtrasIfAny creates no extras just to free them; resetting the holder runs the buffer's
    // destructor, which returns the buffer to its heap.
    if (TScanItemExtras* extras = ExtrasIfAny())
        extras->SubHash.reset();
}

void TScanItem::ShrinkSubHashBuffer(TSubHashBuffer& buffer, std::pmr::memory_resource* heap)
{
    // Cuts to kImageSubHashShrunkCount 64-bit values (40 bytes), whichever pool the item is in.
    buffer.ShrinkTo(heap, kImageSubHashShrunkCount);
}
