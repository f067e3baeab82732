#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class TTreeExNode;

// What the folder panel asks of the location view that fills the folder
// tree: its roots, its two file lists, its server nodes and the network
// discovery. The location view implements it.
class TFolderSource {
public:
    virtual ~TFolderSource() = default;

    // The full file paths of the "Search for files" list and of the
    // "Compare files" list, and showing them in the files grid.
    virtual QStringList& SearchFilesList() = 0;
    virtual QStringList& CompareFilesList() = 0;
    virtual void ShowSearchFilesList() = 0;
    virtual void ShowCompareFilesList() = 0;

    // The roots of the tree, made again from scratch.
    virtual void ClearRootTeDirs() = 0;
    virtual void SetListDisplayOptions(int32_t dateFormatIndex, bool refresh) = 0;
    virtual void CreateRootTeDirs() = 0;
    virtual void UpdateRootTeDirsCaptions() = 0;

    // The server-name dialog: 1 when confirmed, with the typed name.
    virtual int32_t ExecuteAddServerName(QString& name) = 0;
    // A server node under Network for that host name; null when none was
    // added.
    virtual TTreeExNode* AddServerNode(const QString& hostName) = 0;
    // Starts a discovery asked for by the user; it runs in the background.
    virtual void NetworkDiscovery() = 0;
    virtual bool IsDiscoveryRunning() const = 0;
};

// The desktop's side of the folder commands, so that tests can script it.
class TFolderShell {
public:
    virtual ~TFolderShell() = default;
    // Shows a folder in the file manager; failures are not reported.
    virtual void OpenFolder(const QString& path) = 0;
    // Opens a file with its associated program.
    virtual void OpenFile(const QString& path) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // The open-file dialog with multiple selection; false when cancelled.
    virtual bool ChooseFiles(QStringList& files) = 0;
};
