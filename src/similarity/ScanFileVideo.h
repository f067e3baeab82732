#pragma once

#include <cstddef>

class TScanItem;
struct TScanFileVideoWork;
struct TVideoSubHash;

// A video's fingerprint (its frame hashes in up to two sampling windows)
// and media information, kept in its cache rows: loaded from them, copied
// from a cached file of the same content, or decoded once and stored.
namespace ScanFileVideo {

// The most frame rows a file row can count.
constexpr size_t kMaxVideoFrameRows = 0xFFFF;

// Fills the item's fingerprint (the worker made it with CreateSubHash). The
// row is held only when the cache does not have the fingerprint yet, and is
// given back on every exit. An item that can have no row is left out of this
// scan (state 3). Throws ExceptionEx: a user Stop as "Scan aborted by user",
// storing nothing; a file that cannot be decoded as "Cannot process this
// file", marked "no fingerprint".
void RetrieveData(TScanFileVideoWork& worker, TScanItem& item);

// Decodes the video with the worker's wrapper and stores the frame rows and
// the information in the item's row, which the caller holds. A video without
// a usable frame is stored with no frame and marked "no fingerprint".
// Throws ExceptionEx.
void CalculateHash(TScanFileVideoWork& worker, TScanItem& item);

// Keeps the first kMaxVideoFrameRows entries (window 0 first) and answers
// how many are left.
size_t CapVideoFrames(TVideoSubHash& fingerprint);

} // namespace ScanFileVideo
