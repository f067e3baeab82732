#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <vector>

// One sorted block of a long list's row ids, with its first row id at hand
// so that finding the block reads no block.
struct DBLiteRowIdChunk {
    uint64_t First = 0;
    uint64_t* Items = nullptr;
    int32_t Count = 0;
};
using DBLiteRowIdChunks = std::pmr::vector<DBLiteRowIdChunk>;

// Walks a list's row ids in ascending order, block after block.
class DBLiteRowIdIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = uint64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const uint64_t*;
    using reference = const uint64_t&;

    DBLiteRowIdIterator() = default;
    DBLiteRowIdIterator(const uint64_t* at, const uint64_t* blockEnd, const DBLiteRowIdChunk* next,
                        const DBLiteRowIdChunk* last)
        : at_(at), blockEnd_(blockEnd), next_(next), last_(last)
    {
    }

    reference operator*() const { return *at_; }
    DBLiteRowIdIterator& operator++()
    {
        if (++at_ == blockEnd_ && next_ != last_) {
            at_ = next_->Items;
            blockEnd_ = at_ + next_->Count;
            ++next_;
        }
        return *this;
    }
    DBLiteRowIdIterator operator++(int)
    {
        DBLiteRowIdIterator before = *this;
        ++*this;
        return before;
    }
    // The block link takes part: the end of a full block may be the address
    // where another block starts.
    bool operator==(const DBLiteRowIdIterator& other) const { return at_ == other.at_ && next_ == other.next_; }

private:
    const uint64_t* at_ = nullptr;
    const uint64_t* blockEnd_ = nullptr;
    const DBLiteRowIdChunk* next_ = nullptr;
    const DBLiteRowIdChunk* last_ = nullptr;
};

// The rows that share one key of a list-keeping index: row ids in ascending
// order, without repeats, never empty while the key exists.
//
// A short list is one array whose storage changes only at fixed capacity
// steps (about 1.5 times per step), so that a growing key costs few copies;
// a single row id sits in the list itself. The capacity is kept beside the
// count because a memory pool takes its blocks back by size, and a shrink
// that fails leaves the list with storage larger than its step.
//
// A long list (past kRowIdListLongest row ids, until it falls back to
// kRowIdListChunkSize) is a sequence of blocks of at most
// kRowIdListChunkSize row ids: a first scan lists every new file under the
// hash 0 and takes each out as its hash comes, and shifting one array of
// them all made each of those steps cost the whole list.
struct DBLiteRowIdList {
    static constexpr int32_t kChunked = -1;

    int32_t Count = 0;
    // The short form's storage in row ids (1: the row id in `One`), or kChunked.
    int32_t Capacity = 0;
    union {
        uint64_t* Items = nullptr;
        uint64_t One;
        DBLiteRowIdChunks* Chunks;
    };

    bool IsChunked() const { return Capacity == kChunked; }
    // The short form's row ids.
    const uint64_t* ShortItems() const { return Capacity == 1 ? &One : Items; }
    uint64_t* ShortItems() { return Capacity == 1 ? &One : Items; }

    DBLiteRowIdIterator begin() const;
    DBLiteRowIdIterator end() const;
};

// The largest short list; the next row id makes it long.
inline constexpr int32_t kRowIdListLongest = 1066;
// The row ids a block of a long list holds at most; a long list that falls
// to as many becomes short again.
inline constexpr int32_t kRowIdListChunkSize = 512;

// The capacity a short list reaches when its count becomes `count`: 1 for
// 1, and each later step for the previous step + 1 (6 for 5, 19 for 14,
// ...); 0 for every other count (no change of storage).
int32_t RowIdListCapacity(int64_t count);

// The smallest capacity step that holds `count` row ids.
int32_t RowIdListStepFor(int64_t count);

// Room for `count` row ids in an empty list about to be filled in ascending
// order (a long list makes its blocks as it fills). False, the list
// unchanged, when the heap refuses.
bool RowIdListReserve(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int64_t count);

// The first row id not below `rowId`, or end().
DBLiteRowIdIterator RowIdListLowerBound(const DBLiteRowIdList& list, uint64_t rowId);

// Whether `rowId` is in the list.
bool RowIdListHas(const DBLiteRowIdList& list, uint64_t rowId);

// The lowest row id of a list that is not empty.
uint64_t RowIdListFirst(const DBLiteRowIdList& list);

// The row id at `position` (0 to Count - 1) in ascending order.
uint64_t RowIdListAt(const DBLiteRowIdList& list, int32_t position);

// Puts `rowId` in its place; false, nothing changed, when it is there
// already. Throws std::bad_alloc, the row ids unchanged, when the storage
// cannot grow.
bool RowIdListInsert(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId);

// Takes `rowId` out; false when it is not there. Never needs memory: a
// storage change the heap refuses leaves the larger storage.
bool RowIdListRemove(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId);

// Gives the storage back; the list is then empty.
void RowIdListFree(DBLiteRowIdList& list, std::pmr::memory_resource* heap);
