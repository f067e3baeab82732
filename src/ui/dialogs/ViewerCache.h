#pragma once

// The full-screen viewer's pictures, kept for the viewer's life so that
// going back to a file shows it without decoding it again. Each picture is
// final: reduced to the screen and turned upright; it is all the cache holds
// of its file, so its width x height is what the budget counts. The cache is bounded by
// the settings CacheNumFilesMax (pictures) and CacheBytesMax (counted at 3
// bytes a pixel); room is made before a picture is added, so the newest
// picture alone may exceed the budget. Pictures leave in the order of their
// files' addresses, not by age. Main thread only.

#include "ui/dialogs/ViewerPicture.h"

#include <cstdint>
#include <map>

class TScanItem;

class TViewerPictureCache {
public:
    // The file's picture, or null.
    const TViewerPicture* Find(const TScanItem* item) const;
    // Makes room, then keeps the picture in place of any the file had.
    void Put(const TScanItem* item, TViewerPicture picture);

    size_t Count() const { return m_pictures.size(); }
    // Width x height summed over the pictures held.
    int64_t CachedPixels() const { return m_pixels; }

private:
    void Trim();

    std::map<const TScanItem*, TViewerPicture> m_pictures;
    int64_t m_pixels = 0;
};
