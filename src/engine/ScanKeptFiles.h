#pragma once

#include "foundation/ContentHash.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TScanItem;

// The files of one run of same-size items that a worker keeps open between
// their first-block hash and their whole-file hash, so that a file whose
// first block matches another's is not opened and examined a second time.
// At most `capacity` files are kept; the others are opened again as before.
// A run of many thousands of same-size files must not run the process out
// of descriptors, so the capacity is a small share of the open-file limit.
class TKeptFiles {
public:
    explicit TKeptFiles(size_t capacity);

    // A new entry for the item; null when full.
    TFileKeptOpen* Add(const TScanItem& item);
    // The item's entry; null when it has none.
    TFileKeptOpen* Find(const TScanItem& item);
    // Forgets the item's entry when it holds no open file.
    void DropIfClosed(const TScanItem& item);
    // Closes every file kept.
    void Clear();

private:
    size_t capacity_;
    std::vector<std::pair<const TScanItem*, TFileKeptOpen>> entries_;
};

// The capacity each of `workers` workers gets, out of the open-file limit.
size_t KeptFilesPerWorker(int32_t workers);
