#pragma once

#include <QSize>

#include <cstdint>

// The full-screen viewer's picture cache and its fitting of large pictures
// (key Viewer).

// Whether the oldest picture must go before another is added, for a cache
// of `pictureCount` pictures whose width x height add up to `pixelSum`: it
// holds CacheNumFilesMax pictures or more (unsigned comparison, so -1 sets
// no limit), or the sum is at least CacheBytesMax / 3. An empty cache drops
// nothing.
bool ViewerCacheMustDrop(uint32_t pictureCount, int64_t pixelSum);

// The size a loaded picture is shown and cached at: with Resize on, a
// picture wider or taller than the screen shrinks to fit it, keeping its
// proportions; otherwise, or when it fits, its own size.
QSize ViewerShownSize(const QSize& picture, const QSize& screen);
// The same as if Resize were on.
QSize ViewerFitSize(const QSize& picture, const QSize& screen);
