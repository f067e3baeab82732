#pragma once

#include <QString>

#include <atomic>

class TScanItem;

// Decoders, hashers and metadata readers open files by path. An archive
// entry or a portable-device object gets a local copy for them:
//   archive entry: <cache>/ZIP/<hash of the archive's path>/<entry's inner path>
//   device object: <cache>/WPD/<hash of the folder and object id>/<name>
// (<cache> the working folder's cache folder). A copy is made once per item
// and kept for later scans, which reuse it while it has the item's size and
// is not older than its source (the archive, the object's date).
//
// Entry paths and object names are normalised ("." and empty levels dropped,
// ".." resolved); one that would climb out of its folder, or names nothing,
// has no local path ("") and its copy fails.

// The path of a local file with the item's content: the copy's path for an
// archive entry or a device object, else the item's own path. With `copy`
// the copy is also made when it is missing or stale, once per item: its
// status moves from not made to made or failed, and a failed copy keeps its
// path, where no file stands. `abort` (may be null) stops the tool or the
// device copy.
//
// A failed extraction sets the process state "cannot be processed" and is
// logged ("Zip file extract failed!"); a failed device copy does the same
// ("Wpd file copy failed!") and raises ExceptionEx "WPD Copy to cache
// failed!". A device the scan does not list, or that does not open, gives
// the path without a copy and without a message; a later call tries again.
QString CacheFile4Analysis(TScanItem& item, bool copy, const std::atomic<bool>* abort);
