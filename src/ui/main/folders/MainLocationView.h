#pragma once

#include "locations/DiskViewListing.h"
#include "locations/DiskWatcher.h"
#include "locations/LocationSources.h"
#include "ui/main/folders/MainFolderSource.h"
#include "ui/main/folders/MainTreeEvents.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TTreeEx;
class TTreeExNode;

// The location view: fills the folder tree with the places a scan can
// search (the two hand-made file lists, Quick access, External devices, This
// PC and Network) and, for the node the user opens or selects, its
// sub-folders and the rows of the files grid. The main window forwards the
// tree's events to it; the rows reach the grid through `showRows`, so the
// view itself needs no widget.
class TDiskView : public TFolderSource, public TLocationTreeEvents {
public:
    using TShowRows = std::function<void(const std::vector<TFileRow>&)>;

    TDiskView(TTreeEx& tree, TShowRows showRows, int32_t dateFormatIndex, bool listLinkedFolders,
              TLocationSources sources = DefaultLocationSources());

    QStringList& SearchFilesList() override { return m_searchFiles; }
    QStringList& CompareFilesList() override { return m_compareFiles; }
    void ShowSearchFilesList() override;
    void ShowCompareFilesList() override;
    void ClearRootTeDirs() override;
    void SetListDisplayOptions(int32_t dateFormatIndex, bool listLinkedFolders) override;
    void CreateRootTeDirs() override;
    void UpdateRootTeDirsCaptions() override;
    // The server-name dialog, modal.
    int32_t ExecuteAddServerName(QString& name) override;
    TTreeExNode* AddServerNode(const QString& hostName) override;
    // A server the user named by hand or by dropping one of its folders
    // ("nas" or "//nas"): its node under Network, kept in the stored list of
    // hand-added servers so that it survives every merge. Null when the name
    // is no host name.
    TTreeExNode* AddManualHostName(const QString& name);
    void NetworkDiscovery() override { NetworkDiscovery(true); }
    bool IsDiscoveryRunning() const override;
    // Starts a discovery; asked by the user, Network shows the busy mark
    // while it runs, or at once the last result when none could start.
    void NetworkDiscovery(bool askedByUser);
    // The end of a discovery: the busy mark goes, the servers are merged.
    void RefreshNetworkNode();
    // The Network root's servers made those of the discovery's last result
    // and those added by hand; true when a node went or came.
    bool MergeServerNodes();
    // The server's disk shares as its children; true after a failure of
    // the share listing of NetEnumAlgo 1.
    bool ShareEnum(TTreeExNode* server);

    // Fills the node (its sub-folders) or the files grid (its files).
    void LoadNodeContent(TTreeExNode* node, bool withFolders, bool withFiles) override;
    void RefreshTree() override;
    // The grid back to its header row.
    void ClearFileList() override;
    // `which`: WatcherSubFolders, WatcherFiles or both.
    void ReleaseWatchers(TTreeExNode* node, int32_t which) override;
    void ReleaseNodeWatchers(TTreeExNode* node) override;
    // Only Compare files is exclusive: while it is checked, no other box is.
    void OnExclusiveNodeChecked(TTreeExNode* node, bool checked) override;
    void ShowFilesList(QStringList& list);

    // The root slots, null between a ClearRootTeDirs and the next build.
    TTreeExNode* TopRoot() const { return m_top; }
    TTreeExNode* SearchFilesRoot() const { return m_searchRoot; }
    TTreeExNode* CompareFilesRoot() const { return m_compareRoot; }
    TTreeExNode* QuickAccessRoot() const { return m_quickAccess; }
    TTreeExNode* DevicesRoot() const { return m_devices; }
    TTreeExNode* ThisPcRoot() const { return m_thisPc; }
    TTreeExNode* NetworkRoot() const { return m_network; }
    // The node's watches; null when it has none.
    const TLocationNodeData* NodeData(const TTreeExNode* node) const;
    // The watches in place.
    int32_t WatchCount() const { return m_watchers ? m_watchers->Count() : 0; }

    // Reads the watches' changes waiting now, as the descriptor's notifier
    // does when the event loop finds it readable.
    void ReadWatchChanges()
    {
        if (m_watchers)
            m_watchers->ReadChanges();
    }
    // A watch saw a change: the file rows of its node listed again, or the
    // node's sub-folders brought in line with the disk.
    void OnDirectoryChange(TTreeExNode* node, bool folderWatch);
    // The node's children made to match the sub-folders on disk, and so on
    // down every child that is open or was opened and still has children.
    void SyncSubFolders(TTreeExNode* node);

private:
    void Libraries();
    void DevicePortable();
    void AddLocalDisks();
    void ExpandNetworkNode();
    TTreeExNode* FindServerNode(const QString& host) const;
    // Where the node's folder is read: a share's path goes through its mount.
    QString FolderPathOf(const TTreeExNode* node) const;
    void ListFolder(TTreeExNode* node, bool withFolders, bool withFiles);
    void ListDeviceFolder(TTreeExNode* node, bool withFolders, bool withFiles);
    void Watch(TTreeExNode* node, bool folderWatch);
    void AddNewSubFolders(TTreeExNode* node);
    void RemoveVanishedSubFolders(TTreeExNode* node);

    TTreeEx& m_tree;
    TShowRows m_showRows;
    TLocationSources m_sources;
    std::unique_ptr<TPortableDeviceSource> m_deviceSource;
    QStringList m_searchFiles;
    QStringList m_compareFiles;
    TTreeExNode* m_top = nullptr;
    TTreeExNode* m_searchRoot = nullptr;
    TTreeExNode* m_compareRoot = nullptr;
    TTreeExNode* m_quickAccess = nullptr;
    TTreeExNode* m_devices = nullptr;
    TTreeExNode* m_thisPc = nullptr;
    TTreeExNode* m_network = nullptr;
    std::vector<TTreeExNode*> m_userFolders; // Home, then the user folders that exist
    std::vector<int32_t> m_userFolderCaptions;
    int32_t m_dateFormatIndex = 0;
    bool m_listLinkedFolders = true;
    // Made at the first watch; holds every watch of the view.
    std::unique_ptr<TDirWatchers> m_watchers;
    std::unordered_map<const TTreeExNode*, TLocationNodeData> m_nodeData;
};
