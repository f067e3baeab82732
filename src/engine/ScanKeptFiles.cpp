#include "engine/ScanKeptFiles.h"

#include "platform/OpenFileLimit.h"

#include <algorithm>

namespace {

// Enough for the runs of copies that make most groups; a larger run keeps
// its first files open.
constexpr size_t kMostPerWorker = 64;

} // namespace

TKeptFiles::TKeptFiles(size_t capacity) : capacity_(capacity)
{
    // Entries never move while a caller holds one.
    entries_.reserve(capacity_);
}

TFileKeptOpen* TKeptFiles::Add(const TScanItem& item)
{
    if (entries_.size() >= capacity_)
        return nullptr;
    return &entries_.emplace_back(&item, TFileKeptOpen()).second;
}

TFileKeptOpen* TKeptFiles::Find(const TScanItem& item)
{
    for (auto& [owner, file] : entries_)
        if (owner == &item)
            return &file;
    return nullptr;
}

void TKeptFiles::DropIfClosed(const TScanItem& item)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& entry) { return entry.first == &item; });
    if (it == entries_.end() || it->second.File.isOpen())
        return;
    *it = std::move(entries_.back());
    entries_.pop_back();
}

void TKeptFiles::Clear()
{
    entries_.clear();
}

size_t KeptFilesPerWorker(int32_t workers)
{
    // Walks, the cache tables and the toolkit keep the other fifteen
    // sixteenths of the limit.
    const uint64_t share = platform::openFileLimit() / 16 / uint64_t(std::max(workers, 1));
    return size_t(std::min<uint64_t>(share, kMostPerWorker));
}
