/*
 * Turns the folder tree's numeric events into calls on the location view. Most end with
 * RefreshTree; 9 and 10 only release watchers.
 */
#include "ui/main/folders/MainTreeEvents.h"

void TreeExDirsEvent(TLocationTreeEvents& view, TTreeExNode* node, int32_t event)
{
    switch (event) {
    case 1:
    case 7:
        view.RefreshTree();
        break;
    case 2:
        view.LoadNodeContent(node, true, false);
        view.RefreshTree();
        break;
    // The grid is emptied before the node's files are listed, so no row of the last node stays.
    case 4:
        view.ClearFileList();
        view.LoadNodeContent(node, false, true);
        view.RefreshTree();
        break;
    case 5:
        // The list goes before the watcher that could refill it.
        view.ClearFileList();
        view.ReleaseWatchers(node, WatcherFiles);
        view.RefreshTree();
        break;
    case 6:
        view.OnExclusiveNodeChecked(node, true);
        view.RefreshTree();
        break;
    case 8:
        view.OnExclusiveNodeChecked(node, false);
        view.RefreshTree();
        break;
    case 9:
        view.ReleaseNodeWatchers(node);
        break;
    case 10:
        view.ReleaseWatchers(node, WatcherSubFolders);
        break;
    default:
        break;
    }
}
