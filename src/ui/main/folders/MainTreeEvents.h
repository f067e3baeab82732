#pragma once

#include <cstdint>

// A node of the folder tree of the folder selection.
class TTreeExNode;

// What the folder tree's events ask of the location tree behind it and of
// the single-files list beside it. The location tree implements it.
class TLocationTreeEvents {
public:
    virtual ~TLocationTreeEvents() = default;

    // Lays the folder tree out again and repaints it.
    virtual void RefreshTree() = 0;
    // The single-files list back to its one empty row.
    virtual void ClearFileList() = 0;
    virtual void LoadNodeContent(TTreeExNode* node, bool watch, bool keep) = 0;
    // The node's watchers of that kind (TLocationWatcher).
    virtual void ReleaseWatchers(TTreeExNode* node, int32_t kind) = 0;
    // Every watcher of the node.
    virtual void ReleaseNodeWatchers(TTreeExNode* node) = 0;
    // Checking a node with its sub-folders clears the checks of the nodes it
    // covers and of those that cover it.
    virtual void OnExclusiveNodeChecked(TTreeExNode* node, bool checked) = 0;
};

// The kinds of watcher a node may hold.
enum TLocationWatcher : int32_t {
    WatcherSubFolders = 1,
    WatcherFiles = 2,
};

// The folder tree's events (1 to 10): a node clicked, expanded to load,
// selected, unselected, checked, unchecked, destroyed, collapsing. Any other
// code is ignored.
void TreeExDirsEvent(TLocationTreeEvents& view, TTreeExNode* node, int32_t event);
