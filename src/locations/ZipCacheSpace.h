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
// free, counting the blocks reserved for the system too. When the query
// fails, a Warning is logged once per run and the space counts as enough.
bool IsCacheDiskSpaceLow();

// Where IsCacheDiskSpaceLow takes the free bytes from: the answer is 0 or a
// Windows error code. An empty function restores the file system's own
// figure. Meant for tests.
using CacheFreeBytesSource = std::function<uint32_t(uint64_t& freeBytes)>;
void SetCacheFreeBytesSource(CacheFreeBytesSource source);
