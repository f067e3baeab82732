#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

// Blocks of one size cut from 1 MiB slabs, for objects made by the hundred
// thousand (the items of a scan). The general allocator keeps 8 bytes in
// front of each block and rounds it to 16; a slab keeps one 64-byte header
// for all of its blocks, which lie 8-byte aligned one after another. A slab
// goes back to the general allocator as soon as its last block is freed.
// Any thread may allocate and free.
class TFixedBlockHeap {
public:
    // `blockSize` is rounded up to a multiple of 8; at most what a slab holds
    // after its header.
    explicit TFixedBlockHeap(size_t blockSize);
    // Every block must have been freed by then.
    ~TFixedBlockHeap();
    TFixedBlockHeap(const TFixedBlockHeap&) = delete;
    TFixedBlockHeap& operator=(const TFixedBlockHeap&) = delete;

    // Throws std::bad_alloc when no slab can be had.
    void* Allocate();
    // A block of this heap; null is ignored.
    void Free(void* block) noexcept;

    size_t BlockSize() const { return BlockSize_; }
    size_t BlocksPerSlab() const { return BlocksPerSlab_; }
    // Slabs held now.
    size_t Slabs() const;

private:
    struct Slab;
    Slab* NewSlab();
    void Link(Slab* slab);
    void Unlink(Slab* slab);
    uint8_t* BlockAt(Slab* slab, size_t index) const;

    const size_t BlockSize_;
    const size_t BlocksPerSlab_;
    mutable std::mutex Lock;
    // Slabs with a free block, the one allocated from last first.
    Slab* Open = nullptr;
    size_t SlabCount = 0;
};

// The heap of a type's blocks, for its class-specific operator new and
// delete: made on first use and never destroyed, since objects may outlive
// every other static. A size other than the type's (a derived class) goes to
// the general allocator.
template <typename T>
TFixedBlockHeap& BlockHeapOf()
{
    static TFixedBlockHeap* heap = new TFixedBlockHeap(sizeof(T));
    return *heap;
}

template <typename T>
void* AllocateBlockOf(std::size_t size)
{
    static_assert(alignof(T) <= 8, "blocks lie 8-byte aligned in their slabs");
    return size == sizeof(T) ? BlockHeapOf<T>().Allocate() : ::operator new(size);
}

template <typename T>
void FreeBlockOf(void* block, std::size_t size) noexcept
{
    if (size == sizeof(T))
        BlockHeapOf<T>().Free(block);
    else
        ::operator delete(block, size);
}
