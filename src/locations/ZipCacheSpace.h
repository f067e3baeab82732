#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Extraction is refused while the file system of the cache folder, where
// the local copies of entries go, has fewer free bytes than this.
constexpr uint64_t kMinCacheFreeBytes = 50000000;

// The working folder's "Cache" folder.
QString ZipCacheFolder();

// True when the cache folder's file system has fewer than kMinCacheFreeBytes
// free, counting the blocks reserved for the system too, once `incoming`
// bytes more are written there. When the query fails, a Warning is logged
// once per run and the space counts as enough.
bool IsCacheDiskSpaceLow(uint64_t incoming = 0);

// Room on the cache folder's disk held for one extraction while it runs,
// so that extractions running side by side each count what the others are
// about to write.
class CacheSpaceReservation {
public:
    CacheSpaceReservation() = default;
    ~CacheSpaceReservation();
    CacheSpaceReservation(const CacheSpaceReservation&) = delete;
    CacheSpaceReservation& operator=(const CacheSpaceReservation&) = delete;

    // Holds `bytes`, unless IsCacheDiskSpaceLow would say so of them and of
    // what the other extractions hold: false then, and nothing is held.
    bool Reserve(uint64_t bytes);

private:
    uint64_t m_bytes = 0;
};

// Where IsCacheDiskSpaceLow takes the free bytes from: the answer is 0 or a
// Windows error code. An empty function restores the file system's own
// figure. Meant for tests.
using CacheFreeBytesSource = std::function<uint32_t(uint64_t& freeBytes)>;
void SetCacheFreeBytesSource(CacheFreeBytesSource source);
