/*
 * Wraps the program's registry key: deleting it whole, writing one integer under a subkey path,
 * and counting the two kinds of crash in key Stats. Every counter update goes through one helper
 * and its single mutex.
 */
#include "settings/Sregistry.h"

#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"

#include <atomic>
#include <mutex>

namespace {

// Holds each increment together with its write, so that a later count never
// reaches the disk before an earlier one.
std::mutex gCounterMutex;

void incrementAndStore(std::atomic<int32_t>& counter, const QString& name)
{
    std::lock_guard lock(gCounterMutex);
    // fetch_add returns the old value, so adding 1 gives the value just reached. Relaxed order is
    // enough because the mutex already orders the writes.
    const int32_t value = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    WriteRegistryInteger(ProgramSubKey(QStringLiteral("Stats")), name, value);
}

} // namespace

bool DeleteRegistryKey()
{
    Registry registry(Registry::Access::All);
    const QString key = ProgramRegistryKey();
    if (!registry.keyExists(key))
        return false;
    // A false deleteKey means the key stayed, so the answer is true. After a successful delete, a
    // throwing closeKey is also taken as the key remaining.
    if (!registry.deleteKey(key))
        return true;
    try {
        registry.closeKey();
    } catch (const RegistryError&) {
        return true; // still on disk
    }
    return false;
}

void WriteRegistryInteger(const QString& keyPath, const QString& name, int32_t value)
{
    Registry registry(Registry::Access::All);
    registry.openKey(keyPath, true);
    registry.writeInt32(name, value);
    registry.closeKey();
}

void IncNumAppliCr()
{
    incrementAndStore(Settings.NumAppliCr, QStringLiteral("NumAppliCr"));
}

void IncNumThreadCr()
{
    incrementAndStore(Settings.NumThreadCr, QStringLiteral("NumThreadCr"));
}
