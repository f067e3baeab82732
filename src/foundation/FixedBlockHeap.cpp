#include "foundation/FixedBlockHeap.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free blocks stay poisoned, so that a use after free of a block is still
// reported although the slab is never given back while it holds others.
#define ZT_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define ZT_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define ZT_POISON(address, size) ((void)(address), (void)(size))
#define ZT_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// Slabs are aligned to their size: a block's slab is its address with the
// low bits cleared. The general allocator serves an aligned request with a
// block of twice the size and, from 128 KiB on, a mapping of its own; only
// the pages written are resident, so the part before the slab costs one
// page. 64 KiB slabs made that a page for every 264 scan items, more than
// the blocks saved; at 1 MiB it is a page for every 4228.
constexpr size_t kSlabSize = size_t(1024) * 1024;
constexpr size_t kHeaderSize = 64;
constexpr size_t kBlockAlign = 8;

} // namespace

struct TFixedBlockHeap::Slab {
    Slab* Prev = nullptr;
    Slab* Next = nullptr;
    bool Listed = false;
    // Freed blocks, each holding the next one's address.
    void* FreeList = nullptr;
    size_t Live = 0;
    // Blocks handed out from the slab's never used tail.
    size_t Cut = 0;
};
TFixedBlockHeap::TFixedBlockHeap(size_t blockSize)
    : BlockSize_((blockSize < sizeof(void*) ? sizeof(void*) : blockSize + kBlockAlign - 1) / kBlockAlign * kBlockAlign)
    , BlocksPerSlab_((kSlabSize - kHeaderSize) / BlockSize_)
{
    static_assert(sizeof(Slab) <= kHeaderSize);
    if (BlocksPerSlab_ == 0)
        throw std::bad_alloc();
}

TFixedBlockHeap::~TFixedBlockHeap()
{
    // Slabs with live blocks are left alone: what points into them would dangle.
    while (Open != nullptr) {
        Slab* slab = Open;
        Unlink(slab);
        if (slab->Live == 0)
            std::free(slab);
    }
}

uint8_t* TFixedBlockHeap::BlockAt(Slab* slab, size_t index) const
{
    return reinterpret_cast<uint8_t*>(slab) + kHeaderSize + index * BlockSize_;
}

TFixedBlockHeap::Slab* TFixedBlockHeap::NewSlab()
{
    void* memory = std::aligned_alloc(kSlabSize, kSlabSize);
    if (memory == nullptr)
        throw std::bad_alloc();
    Slab* slab = new (memory) Slab;
    ZT_POISON(BlockAt(slab, 0), BlocksPerSlab_ * BlockSize_);
    ++SlabCount;
    return slab;
}

void TFixedBlockHeap::Link(Slab* slab)
{
    slab->Prev = nullptr;
    slab->Next = Open;
    if (Open != nullptr)
        Open->Prev = slab;
    Open = slab;
    slab->Listed = true;
}

void TFixedBlockHeap::Unlink(Slab* slab)
{
    if (slab->Prev != nullptr)
        slab->Prev->Next = slab->Next;
    else
        Open = slab->Next;
    if (slab->Next != nullptr)
        slab->Next->Prev = slab->Prev;
    slab->Prev = slab->Next = nullptr;
    slab->Listed = false;
}

void* TFixedBlockHeap::Allocate()
{
    std::lock_guard guard(Lock);
    if (Open == nullptr)
        Link(NewSlab());
    Slab* slab = Open;
    void* block;
    if (slab->FreeList != nullptr) {
        block = slab->FreeList;
        ZT_UNPOISON(block, BlockSize_);
        slab->FreeList = *static_cast<void**>(block);
    } else {
        block = BlockAt(slab, slab->Cut++);
        ZT_UNPOISON(block, BlockSize_);
    }
    if (++slab->Live == BlocksPerSlab_)
        Unlink(slab);
    return block;
}

void TFixedBlockHeap::Free(void* block) noexcept
{
    if (block == nullptr)
        return;
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabSize - 1));
    std::lock_guard guard(Lock);
    if (--slab->Live == 0) {
        if (slab->Listed)
            Unlink(slab);
        --SlabCount;
        std::free(slab);
        return;
    }
    *static_cast<void**>(block) = slab->FreeList;
    slab->FreeList = block;
    ZT_POISON(block, BlockSize_);
    if (!slab->Listed)
        Link(slab);
}

size_t TFixedBlockHeap::Slabs() const
{
    std::lock_guard guard(Lock);
    return SlabCount;
}
