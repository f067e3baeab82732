#include "foundation/Stringsbank.h"

#include "foundation/Logs.h"

#include <QHashFunctions>
#include <QStringView>

#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Identification threads hit the pool for every file; one lock for all of them
// would make them queue. Texts are spread over independently locked shards by
// their hash, so threads only meet when they ask for texts of the same shard.
constexpr int kShardBits = 6;
constexpr int kShardCount = 1 << kShardBits;
// A shard's table grows to twice its size when it is three quarters full.
constexpr size_t kFirstSlots = 64;
// A slot's low bits hold the text's position in its shard plus one: some 16.7
// million texts a shard, a billion in the pool.
constexpr int kPositionBits = 24;
constexpr uint32_t kPositionMask = (1u << kPositionBits) - 1;
// Texts up to this many code units share the blocks of their shard; longer
// ones (deep folder paths) get a buffer of their own.
constexpr qsizetype kBlockChars = 4096;
constexpr qsizetype kLongestPacked = 255;

// Exact comparison of the UTF-16 code units: "a" and "A" are two texts.
bool sameText(QStringView x, QStringView y)
{
    return x.size() == y.size() && std::char_traits<char16_t>::compare(x.utf16(), y.utf16(), size_t(x.size())) == 0;
}

} // namespace

TStringsBank* gStringsBank = nullptr;

// The texts of a shard live in a deque, whose elements never move, so a
// pointer to a pooled text stays valid while the shard grows. The table is
// open-addressed: each 32-bit slot holds 8 bits of the text's hash beside its
// position in the deque (0: empty), so a look-up reads a text other than the
// one sought once in 256 probes, and a growth reads no text but to hash it
// again. A node-based set cost a node of its own per text, a cache miss per
// step of a bucket's chain and, at growth, one per text; slots of 64 bits
// (a 32-bit tag) cost 10 more bytes per text for misses that are rare anyway.
//
// A text of its own buffer costs Qt's 16-byte header, its terminating zero
// and the allocator's rounding and bookkeeping: for the file names of a scan,
// some 20 characters, that is 64 heap bytes where the characters take 40, one
// name per file found. Short texts are therefore copied one after another
// into shared blocks, each an ordinary Qt text buffer that every text in it
// references: a text keeps its block alive, copies of it included, so it
// stays valid after the pool is emptied exactly as a text of its own would,
// and being shared it is never written in place while the pool or another
// text still holds the block.
struct alignas(64) TStringsBank::Shard {
    std::mutex Lock;
    std::deque<QString> Texts;
    std::vector<uint32_t> Slots;
    // The block short texts are copied into, and how much of it is used.
    QStringPrivate Block;
    qsizetype BlockUsed = 0;

    // The tag takes bits the slot index and the shard choice leave alone.
    static uint32_t tagOf(size_t hash) { return uint32_t(uint64_t(hash) >> 40) & 0xFF; }
    static uint32_t slotOf(size_t hash, size_t position) { return tagOf(hash) << kPositionBits | uint32_t(position + 1); }

    const QString* Find(QStringView text, size_t hash) const
    {
        if (Slots.empty())
            return nullptr;
        const size_t mask = Slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const uint32_t slot = Slots[at];
            if (slot == 0)
                return nullptr;
            if (slot >> kPositionBits == tagOf(hash)) {
                const QString& pooled = Texts[size_t(slot & kPositionMask) - 1];
                if (sameText(pooled, text))
                    return &pooled;
            }
        }
    }

    const QString* Add(const QString& text, size_t hash, size_t seed)
    {
        if (Texts.size() + 1 >= kPositionMask)
            throw std::length_error("strings bank: a shard holds its most texts");
        if ((Texts.size() + 1) * 4 > Slots.size() * 3)
            Grow(seed);
        // A deep copy: the pooled text must not keep the caller's buffer alive
        // nor share its reference count.
        const QString& pooled = Texts.emplace_back(Copy(text));
        Place(hash, Texts.size() - 1);
        return &pooled;
    }

    QString Copy(QStringView text)
    {
        const qsizetype size = text.size();
        if (size == 0 || size > kLongestPacked)
            return QString(text.data(), size);
        if (Block.d == nullptr || Block.d->constAllocatedCapacity() - BlockUsed < size + 1) {
            auto [header, data] = QTypedArrayData<char16_t>::allocate(kBlockChars);
            if (header == nullptr)
                throw std::bad_alloc();
            Block = QStringPrivate(header, data, 0);
            BlockUsed = 0;
        }
        char16_t* at = Block.data() + BlockUsed;
        std::char_traits<char16_t>::copy(at, text.utf16(), size_t(size));
        // Terminated like every Qt text, for callers that hand it on to C.
        at[size] = u'\0';
        BlockUsed += size + 1;
        Block.d->ref();
        return QString(QStringPrivate(Block.d, at, size));
    }

    void Place(size_t hash, size_t position)
    {
        const size_t mask = Slots.size() - 1;
        size_t at = hash & mask;
        while (Slots[at] != 0)
            at = (at + 1) & mask;
        Slots[at] = slotOf(hash, position);
    }

    void Grow(size_t seed)
    {
        std::vector<uint32_t>(Slots.empty() ? kFirstSlots : Slots.size() * 2).swap(Slots);
        for (size_t position = 0; position < Texts.size(); ++position)
            Place(qHash(QStringView(Texts[position]), seed), position);
    }

    void Clear()
    {
        // Swapping with empty containers also gives their memory back.
        std::deque<QString>().swap(Texts);
        std::vector<uint32_t>().swap(Slots);
        QStringPrivate().swap(Block);
        BlockUsed = 0;
    }
};

TStringsBank::TStringsBank(bool threadSafe)
    : ThreadSafe(threadSafe)
    , HashSeed(QHashSeed::globalSeed())
    , Shards(new Shard[kShardCount])
{
    // The seed is taken once: Qt's global seed may be reset later, and the
    // pool must keep hashing its texts the same way. A random seed keeps
    // crafted file names from piling into one run of slots.
}

TStringsBank::~TStringsBank()
{
    ClearAll();
}

const QString* TStringsBank::GetShared(const QString& text)
{
    const QStringView view(text);
    const size_t hash = qHash(view, HashSeed);
    Shard& shard = Shards[hash >> (sizeof(size_t) * 8 - kShardBits)];

    std::unique_lock guard(shard.Lock, std::defer_lock);
    if (ThreadSafe)
        guard.lock();
    if (const QString* found = shard.Find(view, hash))
        return found;
    return shard.Add(text, hash, HashSeed);
}

bool TStringsBank::Clear()
{
    if (const int32_t open = OpenScans(); open > 0) {
        ZT_LOG(QStringLiteral("String pool not cleared: %1 scan(s) still open").arg(open), LOG_WARNING, QString(), -1);
        return false;
    }
    ClearAll();
    return true;
}

void TStringsBank::ClearAll()
{
    for (int i = 0; i < kShardCount; ++i) {
        Shard& shard = Shards[i];
        std::unique_lock guard(shard.Lock, std::defer_lock);
        if (ThreadSafe)
            guard.lock();
        shard.Clear();
    }
}

void TStringsBank::ScanOpened()
{
    OpenScanCount.fetch_add(1, std::memory_order_acq_rel);
}

bool TStringsBank::ScanClosed()
{
    int32_t open = OpenScanCount.load(std::memory_order_acquire);
    do {
        if (open <= 0) {
            ZT_LOG(QStringLiteral("String pool: a scan was closed that was never opened"), LOG_WARNING, QString(), -1);
            return false;
        }
    } while (!OpenScanCount.compare_exchange_weak(open, open - 1, std::memory_order_acq_rel));
    if (open - 1 > 0)
        return false;
    ClearAll();
    return true;
}

int32_t TStringsBank::OpenScans() const
{
    return OpenScanCount.load(std::memory_order_acquire);
}

int64_t TStringsBank::Count() const
{
    int64_t count = 0;
    for (int i = 0; i < kShardCount; ++i) {
        Shard& shard = Shards[i];
        std::unique_lock guard(shard.Lock, std::defer_lock);
        if (ThreadSafe)
            guard.lock();
        count += int64_t(shard.Texts.size());
    }
    return count;
}
