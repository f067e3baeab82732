/*
 * Decides whether the cache disk can take another extraction. The free-byte reading comes from a
 * replaceable source or from the platform. Reservations made by running extractions are added to
 * the incoming size.
 */
#include "locations/ZipCacheSpace.h"

#include "locations/ZipLog.h"
#include "platform/FreeSpace.h"
#include "platform/Locations.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex gSourceLock;
CacheFreeBytesSource gSource;
std::atomic<bool> gQueryFailureLogged{false};
std::mutex gReservedLock;
uint64_t gReserved = 0; // what the running extractions hold

uint32_t readCacheFreeBytes(uint64_t& freeBytes)
{
    {
        // The source is read under its lock so a test swapping it cannot race a reader; when it is
        // empty, the platform figure is used.
        std::lock_guard lock(gSourceLock);
        if (gSource)
            return gSource(freeBytes);
    }
    return platform::readFreeBytesAt(ZipCacheFolder(), freeBytes);
}

} // namespace

QString ZipCacheFolder()
{
    return platform::workingCacheDir();
}

bool IsCacheDiskSpaceLow(uint64_t incoming)
{
    uint64_t freeBytes = 0;
    if (const uint32_t error = readCacheFreeBytes(freeBytes); error != 0) {
        // The exchange lets only the first failing query log, whichever thread it is on.
        if (!gQueryFailureLogged.exchange(true))
            ZIP_LOG("IsCacheDiskSpaceLow", QStringLiteral("Free space query failed!"), LOG_WARNING,
                    ZipCacheFolder() + QStringLiteral(" Error=") + QString::number(error));
        return false;
    }
    // The first test keeps the subtraction from wrapping; with 60,000,000 free and 15,000,000
    // incoming, 10,000,000 remain, so space is low.
    return freeBytes < kMinCacheFreeBytes || freeBytes - kMinCacheFreeBytes < incoming;
}

void SetCacheFreeBytesSource(CacheFreeBytesSource source)
{
    std::lock_guard lock(gSourceLock);
    gSource = std::move(source);
}

bool CacheSpaceReservation::Reserve(uint64_t bytes)
{
    std::lock_guard lock(gReservedLock);
    // A sum that overflows saturates to UINT64_MAX, which always counts as low space, so it is
    // refused.
    const uint64_t incoming = gReserved + bytes < gReserved ? UINT64_MAX : gReserved + bytes;
    if (IsCacheDiskSpaceLow(incoming))
        return false;
    gReserved += bytes;
    m_bytes += bytes;
    return true;
}

CacheSpaceReservation::~CacheSpaceReservation()
{
    std::lock_guard lock(gReservedLock);
    // Releases only what this object reserved; nothing is released if no Reserve call succeeded.
    gReserved -= m_bytes;
}
