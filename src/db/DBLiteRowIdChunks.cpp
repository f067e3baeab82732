/*
 * Keeps the long form of a row-id list as a vector of fixed-size blocks taken from the pool heap.
 * Each block is sorted and holds row ids above those of the block before it, and each block's
 * first row id is copied into its DBLiteRowIdChunk entry. A lookup bisects those first row ids
 * with chunkFor, then bisects inside one block. An insertion splits a full block; a removal frees
 * an emptied block or joins a sparse one with a neighbour. A list enters this form through
 * RowIdChunksFromShort and leaves it through RowIdChunksToShort, which RowIdChunksRemove calls
 * once the count falls to one block's worth.
 */
#include "db/DBLiteRowIdChunks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Every block array is allocated at this full size whatever its count, so freeBlock always gives
// back the size the pool handed out.
constexpr int32_t kBlockSize = kRowIdListChunkSize;
// A long list made from a short one fills its blocks this far, so that the
// row id that made it long, and the next ones, fit without a split.
constexpr int32_t kFreshFill = kBlockSize * 3 / 4;
// A block below this count joins a neighbour when together they leave a
// quarter of a block free: blocks stay at least about half full on
// average, and a join is never undone by the next insertion.
constexpr int32_t kSparse = kBlockSize / 4;
// With 512-row-id blocks, a fresh long list fills blocks to 384, a block under 128 is sparse, and
// two blocks join only when together they hold at most 384.
constexpr int32_t kJoinedAtMost = kBlockSize * 3 / 4;

uint64_t* newBlock(std::pmr::memory_resource* heap)
{
    return static_cast<uint64_t*>(heap->allocate(size_t(kBlockSize) * sizeof(uint64_t), alignof(uint64_t)));
}

void freeBlock(std::pmr::memory_resource* heap, uint64_t* items)
{
    heap->deallocate(items, size_t(kBlockSize) * sizeof(uint64_t), alignof(uint64_t));
}

// The vector is placed in heap memory and given the same heap, so its array of block entries comes
// from the pool as well.
DBLiteRowIdChunks* newChunks(std::pmr::memory_resource* heap)
{
    return new (heap->allocate(sizeof(DBLiteRowIdChunks), alignof(DBLiteRowIdChunks))) DBLiteRowIdChunks(heap);
}

// The block arrays are freed while the vector still lists them. The vector is then destroyed by
// hand because it was built with placement new.
void freeChunks(std::pmr::memory_resource* heap, DBLiteRowIdChunks* chunks)
{
    for (const DBLiteRowIdChunk& chunk : *chunks)
        freeBlock(heap, chunk.Items);
    chunks->~DBLiteRowIdChunks();
    heap->deallocate(chunks, sizeof(DBLiteRowIdChunks), alignof(DBLiteRowIdChunks));
}

// Room for one more block, taken before any block changes. Throws
// std::bad_alloc with the blocks unchanged.
void roomForOneMore(DBLiteRowIdChunks& chunks)
{
    // Doubling the capacity (to at least 8 entries) lets the following vector insert run without
    // reallocating, so a throw comes before any block is split.
    if (chunks.size() == chunks.capacity())
        chunks.reserve(std::max<size_t>(8, chunks.capacity() * 2));
}

// The block where `rowId` belongs: the last one whose first row id is not
// above it, else the first.
size_t chunkFor(const DBLiteRowIdChunks& chunks, uint64_t rowId)
{
    // upper_bound finds the first block whose First is above rowId, and the block before it is the
    // one that holds rowId. A row id below every First maps to block 0: for example, 5 with blocks
    // starting at 10 and 600.
    const auto after = std::upper_bound(chunks.begin(), chunks.end(), rowId,
                                        [](uint64_t id, const DBLiteRowIdChunk& chunk) { return id < chunk.First; });
    return after == chunks.begin() ? 0 : size_t(after - chunks.begin()) - 1;
}

// The block must have room (Count below kBlockSize), and position must be 0 to Count. First is
// refreshed because an insertion at position 0 changes it.
void insertInBlock(DBLiteRowIdChunk& chunk, int32_t position, uint64_t rowId)
{
    std::memmove(chunk.Items + position + 1, chunk.Items + position,
                 size_t(chunk.Count - position) * sizeof(uint64_t));
    chunk.Items[position] = rowId;
    ++chunk.Count;
    chunk.First = chunk.Items[0];
}

// Block `at + 1` moves into block `at`, which has room for it.
void joinNext(DBLiteRowIdChunks& chunks, size_t at, std::pmr::memory_resource* heap)
{
    // The left block keeps its First. The right block's array is freed and its entry erased, which
    // shifts the later entries down by one.
    DBLiteRowIdChunk& left = chunks[at];
    const DBLiteRowIdChunk& right = chunks[at + 1];
    std::memcpy(left.Items + left.Count, right.Items, size_t(right.Count) * sizeof(uint64_t));
    left.Count += right.Count;
    freeBlock(heap, right.Items);
    chunks.erase(chunks.begin() + std::ptrdiff_t(at) + 1);
}

// Only a block under kSparse joins, and a missing neighbour counts as full so it is never picked.
// The smaller neighbour is preferred, the left one on a tie. Own 100, left 300, right 200: 300 >
// 200, and 100 + 200 = 300 ≤ 384, so the right block moves into this one. Own 100, left 200, right
// 300: this block moves into its left neighbour.
void joinIfSparse(DBLiteRowIdChunks& chunks, size_t at, std::pmr::memory_resource* heap)
{
    if (chunks[at].Count >= kSparse)
        return;
    const int32_t own = chunks[at].Count;
    const int32_t left = at > 0 ? chunks[at - 1].Count : kBlockSize;
    const int32_t right = at + 1 < chunks.size() ? chunks[at + 1].Count : kBlockSize;
    if (left <= right && own + left <= kJoinedAtMost)
        joinNext(chunks, at - 1, heap);
    else if (own + right <= kJoinedAtMost)
        joinNext(chunks, at, heap);
}

// The iterator walks from `item` to the end of block `at`, then on through the later blocks up to
// the vector's end.
DBLiteRowIdIterator iteratorAt(const DBLiteRowIdChunks& chunks, size_t at, const uint64_t* item)
{
    const DBLiteRowIdChunk& chunk = chunks[at];
    return {item, chunk.Items + chunk.Count, chunks.data() + at + 1, chunks.data() + chunks.size()};
}

} // namespace

// Spreads the count evenly over ceil(count / kFreshFill) blocks. With 1066 row ids and kFreshFill
// 384 there are 3 blocks, starting at 0, 355 and 710, holding 355, 355 and 356 row ids, so each
// leaves at least 156 slots free. The vector reserves twice the block count, so early splits do
// not reallocate it.
void RowIdChunksFromShort(DBLiteRowIdList& list, std::pmr::memory_resource* heap)
{
    const int32_t count = list.Count;
    const size_t blocks = size_t((count + kFreshFill - 1) / kFreshFill);
    DBLiteRowIdChunks* chunks = newChunks(heap);
    // On any allocation failure, the blocks made so far and the vector are freed and the exception
    // rethrown, leaving the list untouched.
    try {
        chunks->reserve(blocks * 2);
        const uint64_t* ids = list.ShortItems();
        for (size_t b = 0; b < blocks; ++b) {
            const int32_t first = int32_t(int64_t(count) * int64_t(b) / int64_t(blocks));
            const int32_t end = int32_t(int64_t(count) * int64_t(b + 1) / int64_t(blocks));
            uint64_t* items = newBlock(heap);
            std::memcpy(items, ids + first, size_t(end - first) * sizeof(uint64_t));
            chunks->push_back({items[0], items, end - first}); // reserved: cannot throw
        }
    } catch (...) {
        freeChunks(heap, chunks);
        throw;
    }
    // The short array is freed only after every block is built; capacities 0 and 1 own no heap
    // array. Writing kChunked and Chunks switches the union to the long form.
    if (list.Capacity > 1)
        heap->deallocate(list.Items, size_t(list.Capacity) * sizeof(uint64_t), alignof(uint64_t));
    list.Capacity = DBLiteRowIdList::kChunked;
    list.Chunks = chunks;
}

// The short array is sized to the capacity step that holds the count: 512 row ids get 711 slots,
// and 0 gets none because RowIdListStepFor(0) would give 1. Blocks are copied in order, so the
// array stays sorted. The blocks are freed before InstallIn writes the union, which holds the
// Chunks pointer until then.
bool RowIdChunksToShort(DBLiteRowIdList& list, std::pmr::memory_resource* heap)
{
    DBLiteShortRowIds storage;
    if (!storage.Allocate(heap, list.Count == 0 ? 0 : RowIdListStepFor(list.Count)))
        return false;
    DBLiteRowIdChunks* chunks = list.Chunks;
    uint64_t* to = storage.Items();
    for (const DBLiteRowIdChunk& chunk : *chunks) {
        std::memcpy(to, chunk.Items, size_t(chunk.Count) * sizeof(uint64_t));
        to += chunk.Count;
    }
    freeChunks(heap, chunks);
    storage.InstallIn(list);
    return true;
}

// Capacities 0 and 1 need no heap. Items() then points at one_, so a single row id copied in lands
// there, and InstallIn moves it into the list's One. A refused allocation is caught and reported
// as false.
bool DBLiteShortRowIds::Allocate(std::pmr::memory_resource* heap, int32_t capacity)
{
    capacity_ = capacity;
    if (capacity <= 1)
        return true;
    try {
        items_ = static_cast<uint64_t*>(heap->allocate(size_t(capacity) * sizeof(uint64_t), alignof(uint64_t)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Only the union member that fits the capacity is written: One for 1, the heap array for 2 or
// more, and null for 0.
void DBLiteShortRowIds::InstallIn(DBLiteRowIdList& list) const
{
    list.Capacity = capacity_;
    if (capacity_ == 1)
        list.One = one_;
    else
        list.Items = capacity_ == 0 ? nullptr : items_;
}

// An empty block vector gives default iterators, which equal the ones RowIdChunksEnd gives in that
// case.
DBLiteRowIdIterator RowIdChunksBegin(const DBLiteRowIdList& list)
{
    const DBLiteRowIdChunks& chunks = *list.Chunks;
    return chunks.empty() ? DBLiteRowIdIterator{} : iteratorAt(chunks, 0, chunks.front().Items);
}

// The end sits just past the last block's row ids with no further block. This is the state
// operator++ reaches after the last row id, so walking from begin compares equal to it.
DBLiteRowIdIterator RowIdChunksEnd(const DBLiteRowIdList& list)
{
    const DBLiteRowIdChunks& chunks = *list.Chunks;
    if (chunks.empty())
        return {};
    const DBLiteRowIdChunk& last = chunks.back();
    return iteratorAt(chunks, chunks.size() - 1, last.Items + last.Count);
}

// Moving to the next block's start gives the iterator operator++ would have reached, so it
// compares equal to a walked one. A block's end is then only ever returned for the last block.
DBLiteRowIdIterator RowIdChunksLowerBound(const DBLiteRowIdList& list, uint64_t rowId)
{
    const DBLiteRowIdChunks& chunks = *list.Chunks;
    if (chunks.empty())
        return {};
    const size_t at = chunkFor(chunks, rowId);
    const DBLiteRowIdChunk& chunk = chunks[at];
    const uint64_t* found = std::lower_bound(chunk.Items, chunk.Items + chunk.Count, rowId);
    // Past a block's last row id the next block's first one follows.
    if (found == chunk.Items + chunk.Count && at + 1 < chunks.size())
        return iteratorAt(chunks, at + 1, chunks[at + 1].Items);
    return iteratorAt(chunks, at, found);
}

// Walks the blocks, subtracting counts until the position falls inside one, so the cost grows with
// the position. A position past the last row id gives 0.
uint64_t RowIdChunksAt(const DBLiteRowIdList& list, int32_t position)
{
    for (const DBLiteRowIdChunk& chunk : *list.Chunks) {
        if (position < chunk.Count)
            return chunk.Items[position];
        position -= chunk.Count;
    }
    return 0;
}

// A row id that is already present returns false with nothing changed.
bool RowIdChunksInsert(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId)
{
    DBLiteRowIdChunks& chunks = *list.Chunks;
    size_t at = chunkFor(chunks, rowId);
    DBLiteRowIdChunk* chunk = &chunks[at];
    int32_t position = int32_t(std::lower_bound(chunk->Items, chunk->Items + chunk->Count, rowId) - chunk->Items);
    if (position < chunk->Count && chunk->Items[position] == rowId)
        return false;
    // roomForOneMore and newBlock can both throw, and both run before the full block is touched,
    // so a failure leaves the list as it was.
    if (chunk->Count == kBlockSize) {
        roomForOneMore(chunks);
        uint64_t* items = newBlock(heap);
        // Reserving may have moved the vector, so the block pointer is taken again.
        chunk = &chunks[at];
        // Row ids grow as rows are made: a row id past the list's end starts
        // a block of its own, and blocks filled that way stay full. Any other
        // full block splits in halves.
        const bool pastEnd = at + 1 == chunks.size() && position == chunk->Count;
        // Any other full block splits at Count / 2, into 256 and 256. The new row id goes to the
        // right half only when its position is past 256; at exactly 256 it is appended to the left
        // half. For a past-end row id, moved is 0, and the new block's First is that row id until
        // insertInBlock stores it.
        const int32_t keep = pastEnd ? chunk->Count : chunk->Count / 2;
        const int32_t moved = chunk->Count - keep;
        std::memcpy(items, chunk->Items + keep, size_t(moved) * sizeof(uint64_t));
        chunk->Count = keep;
        chunks.insert(chunks.begin() + std::ptrdiff_t(at) + 1, {moved > 0 ? items[0] : rowId, items, moved});
        if (pastEnd || position > keep) {
            ++at;
            position -= keep;
        }
        // The pointer is taken again after the vector insert, and `at` may now name the new block;
        // either block has room.
        chunk = &chunks[at];
    }
    insertInBlock(*chunk, position, rowId);
    ++list.Count;
    return true;
}

// The block found by chunkFor is the only one that can hold rowId, so a miss there means the row
// id is absent. An emptied block is freed and erased rather than joined.
bool RowIdChunksRemove(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId)
{
    DBLiteRowIdChunks& chunks = *list.Chunks;
    const size_t at = chunkFor(chunks, rowId);
    DBLiteRowIdChunk& chunk = chunks[at];
    const uint64_t* found = std::lower_bound(chunk.Items, chunk.Items + chunk.Count, rowId);
    if (found == chunk.Items + chunk.Count || *found != rowId)
        return false;
    const int32_t position = int32_t(found - chunk.Items);
    std::memmove(chunk.Items + position, chunk.Items + position + 1,
                 size_t(chunk.Count - position - 1) * sizeof(uint64_t));
    --chunk.Count;
    --list.Count;
    if (chunk.Count == 0) {
        freeBlock(heap, chunk.Items);
        chunks.erase(chunks.begin() + std::ptrdiff_t(at));
    } else {
        // First is refreshed in case position 0 was removed.
        chunk.First = chunk.Items[0];
        joinIfSparse(chunks, at, heap);
    }
    // A long list goes short only at 512 row ids or fewer, well under the 1066 at which a short
    // list becomes long, so a count moving around either limit does not switch forms each time.
    if (list.Count <= kRowIdListChunkSize)
        RowIdChunksToShort(list, heap); // refused: the list stays long
    return true;
}

// Resetting the list leaves Count and Capacity at 0, which is the empty short form.
void RowIdChunksFree(DBLiteRowIdList& list, std::pmr::memory_resource* heap)
{
    freeChunks(heap, list.Chunks);
    list = DBLiteRowIdList{};
}
