#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Many folders watched through one inotify descriptor, for the location
// tree's open folders. Each watch reports entries created, deleted or renamed
// in its folder (not in its sub-folders). The kernel gives one watch number
// per folder, so watching a folder twice answers the same number; the caller
// keeps count of its users. Main thread only.
namespace platform {

struct FolderChange {
    int watch = -1;
    bool folder = false;   // the entry is a folder
    bool overflow = false; // events were lost: every watch may have changed
    bool gone = false;     // the watch ended (its folder was deleted, or removed)
};

class FolderWatches {
public:
    FolderWatches();
    ~FolderWatches();
    FolderWatches(const FolderWatches&) = delete;
    FolderWatches& operator=(const FolderWatches&) = delete;

    // Readable while changes wait; -1 when the descriptor could not be made.
    int fd() const { return m_fd; }
    // The folder's watch number (links followed), or -1 with `error` set to
    // a Windows error code.
    int add(const QString& folder, uint32_t& error);
    void remove(int watch);
    // The changes waiting, in their order; never blocks.
    std::vector<FolderChange> read();

private:
    int m_fd = -1;
    int m_openError = 0;
};

} // namespace platform
