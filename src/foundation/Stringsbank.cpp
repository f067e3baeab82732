#include "foundation/Stringsbank.h"

#include "foundation/Logs.h"

#include <QHashFunctions>
#include <QStringView>

#include <mutex>
#include <unordered_set>

namespace {

// Identification threads hit the pool for every file; one lock for all of them
// would make them queue. Texts are spread over independently locked shards by
// their hash, so threads only meet when they ask for texts of the same shard.
constexpr int kShardBits = 6;
constexpr int kShardCount = 1 << kShardBits;

// A lookup key that carries its hash, so the text is hashed once per request.
struct Probe {
    QStringView Text;
    size_t Hash;
};

struct TextHash {
    using is_transparent = void;
    size_t Seed;
    size_t operator()(const QString& text) const { return qHash(QStringView(text), Seed); }
    size_t operator()(const Probe& probe) const { return probe.Hash; }
};

struct TextEqual {
    using is_transparent = void;
    static QStringView view(const QString& text) { return QStringView(text); }
    static QStringView view(const Probe& probe) { return probe.Text; }
    // Exact comparison of the UTF-16 code units: "a" and "A" are two texts.
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        const QStringView x = view(a), y = view(b);
        return x.size() == y.size() && std::char_traits<char16_t>::compare(x.utf16(), y.utf16(), size_t(x.size())) == 0;
    }
};

} // namespace

TStringsBank* gStringsBank = nullptr;

// The set's nodes never move, so a pointer to a pooled text stays valid while
// the set grows.
struct alignas(64) TStringsBank::Shard {
    std::mutex Lock;
    std::unordered_set<QString, TextHash, TextEqual> Texts;
};

TStringsBank::TStringsBank(bool threadSafe)
    : ThreadSafe(threadSafe)
    , HashSeed(QHashSeed::globalSeed())
    , Shards(new Shard[kShardCount])
{
    // The seed is taken once: Qt's global seed may be reset later, and the
    // pool must keep hashing its texts the same way. A random seed keeps
    // crafted file names from piling into one bucket.
    for (int i = 0; i < kShardCount; ++i)
        Shards[i].Texts = std::unordered_set<QString, TextHash, TextEqual>(0, TextHash{HashSeed});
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
    auto found = shard.Texts.find(Probe{view, hash});
    if (found == shard.Texts.end()) {
        // A deep copy: the pooled text must not keep the caller's buffer alive
        // nor share its reference count.
        found = shard.Texts.emplace(text.constData(), text.size()).first;
    }
    return &*found;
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
        // Swapping with an empty set also gives the buckets' memory back.
        std::unordered_set<QString, TextHash, TextEqual>(0, TextHash{HashSeed}).swap(shard.Texts);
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
