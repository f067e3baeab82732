#pragma once

#include <QString>

#include <cstdint>

// Small services around the program's registry key.

// Deletes the program key with everything below it. True only when the key
// was there and could not be deleted.
bool DeleteRegistryKey();

// Writes `value` as a 32-bit number under `name` in `keyPath` (a full path
// below the current user's root), making the key when it is missing. The
// value is on disk when the call returns; throws RegistryError otherwise.
void WriteRegistryInteger(const QString& keyPath, const QString& name, int32_t value);

// Count one application crash (found at start) or one worker-thread crash
// (from the thread that destroys the worker): the counter of key Stats goes
// up by one in the settings and reaches the disk at once. Safe from any
// thread: concurrent calls lose no count and the disk ends with the highest.
// Throws RegistryError when the write fails; the count in memory stays.
void IncNumAppliCr();
void IncNumThreadCr();
