#pragma once

#include "platform/FolderWatches.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

// The watches that keep the location tree's open folders in step with the
// disk: a folder watch follows the sub-folders of an expanded node, a file
// watch the files of the selected node. All watches share one inotify
// descriptor, read on the main thread when it becomes readable; each read
// calls back once per watch that saw a change of its kind, however many
// events it brought. Main thread only.
struct TDirWatcher {
    bool FolderWatch = false;
    void* Node = nullptr; // the tree node it keeps up to date
    int Watch = -1;       // the descriptor's watch number; -1 once the kernel ended it
    uint64_t Serial = 0;  // tells a watch from a later one made at the same address
};

// A tree node's watches; either may be null.
struct TLocationNodeData {
    TDirWatcher* FolderWatch = nullptr;
    TDirWatcher* FileWatch = nullptr;
};

class TDirWatchers {
public:
    // At most this many watches at a time.
    static constexpr int32_t kMaxWatches = 62;

    using TOnChange = std::function<void(void* node, bool folderWatch)>;
    explicit TDirWatchers(TOnChange onChange);
    ~TDirWatchers();
    TDirWatchers(const TDirWatchers&) = delete;
    TDirWatchers& operator=(const TDirWatchers&) = delete;

    // The watch of the folder for the node, or null (logged) when there is
    // no room left or the folder cannot be watched.
    TDirWatcher* CreateWatcher(const QString& path, bool folderWatch, void* node);
    // Null: nothing.
    void ReleaseWatcher(TDirWatcher* watcher);
    int32_t Count() const { return int32_t(m_watchers.size()); }
    // Reads the changes waiting and calls back for them; the descriptor's
    // notifier runs it.
    void ReadChanges();
    // The calls back for changes read: once per watch that saw a change of
    // its kind, every watch after lost events.
    void DispatchChanges(const std::vector<platform::FolderChange>& changes);

private:
    TOnChange m_onChange;
    platform::FolderWatches m_watches;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::unique_ptr<TDirWatcher>> m_watchers;
    std::multimap<int, TDirWatcher*> m_byWatch;
    uint64_t m_serial = 0;
};
