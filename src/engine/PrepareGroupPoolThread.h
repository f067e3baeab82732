#pragma once

#include "engine/PrepareGroupPoolFilter.h"
#include "foundation/ThreadPause.h"
#include "platform/Messages.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

class DuplicateFoldersFinder;
class TPrepareGroupPoolScan;
struct TFolderNode;
namespace platform {
class DirWalker;
}

// A folder to walk, with or without its subfolders: a folder the user
// checked, a profile's folder, or a checked portable-device folder ("#" +
// device name + "/" + path inside it).
struct TPathToScan {
    QString Path;
    bool bWithSubFolders = true;
};

TPathToScan SetPathToScan(const QString& path, bool withSubFolders);

// The identification thread of one storage device: walks the folders given
// to it (and, on the first thread started, the "Search for files" list),
// hands every file it meets to its filters, which add the accepted ones to
// the comparison pools in this device's work lists, and reports its progress
// to the identification window by posted messages, at most every 20 ms,
// then once more and its end when it has finished.
//
// Walks are iterative: a folder tree of any depth costs one open folder per
// level and no stack. A device read by several workers is walked by as many
// threads (at most kMaxWalkThreads) sharing the folders to list; this thread
// then adds their items to the pools in the order its own walk would have.
// A folder is entered once per scan, whichever path or thread reaches it
// (a link to an ancestor, a bind mount, an alias of a folder). Links to
// folders and folders of other file systems are followed only with
// FollowJunctionPoints, or when the user checked them; links are walked
// after the tree that holds them, so a folder the tree also holds is walked
// by its own path. The kernel's file systems are never walked.
//
// The window pauses, resumes and terminates the thread through its pause
// event (TThreadPause); the walk stops at its pause point after each entry.
class TDevicePathsTh : public TThreadPause {
public:
    // Built idle, at the lowest priority; the window starts it (Start) when
    // it got any work.
    TDevicePathsTh(int32_t deviceIndex, TPrepareGroupPoolScan& scan, platform::WindowHandle window,
                   const QString& rootsText);
    ~TDevicePathsTh() override;

    // The work, given before the thread starts: the folders of this device,
    // and its files of the "Compare files" list.
    std::vector<TPathToScan> PathList;
    QStringList FileList;
    // Set on the first thread started: it alone processes the "Search for
    // files" list, whichever device its files lie on.
    bool bFirstThread = false;
    // Set when the scan builds its duplicate-folders tree while identifying
    // (fast mode): every folder and file the walk of a checked folder meets
    // enters it. Subfolders reached through a link, or passed over (hidden,
    // already walked, unreadable), leave their folder incomplete.
    DuplicateFoldersFinder* FoldersFinder = nullptr;
    // How many threads list the device's folders at once (at most
    // kMaxWalkThreads); with 1, or while the duplicate-folders tree is
    // built, this thread walks alone.
    int32_t WalkThreads = 1;

    bool HasWork() const { return !PathList.empty() || !FileList.empty(); }
    int32_t DeviceIndex() const { return m_deviceIndex; }

    // For the portable-device walk, on this thread: one object of the device.
    void ProcessWpdObject(const QString& folder, const TFileEntry& entry, const TWpdObjectInfo& object);
    // For the portable-device walk: an object left out, its device busy.
    void NoteBusyDeviceObject(const QString& object);
    // Reports to the window when 20 ms have passed since the last report.
    void ShowProgress(const QString& folder, const QString& file);
    // A device folder entered.
    void CountFolder() { ++m_foldersWalked; }
    // Parks the thread here while a pause is asked for.
    void PausePoint();

    // Read by other threads once the thread has ended.
    uint32_t FilesFound() const { return m_filter.FilesFound; }
    uint32_t FoldersWalked() const { return m_foldersWalked; }
    uint32_t FilesKept() const { return m_filter.FilesKept; }

protected:
    void Execute() override;

private:
    void Run();
    // A file of the user's lists, on a disk or on a portable device.
    void ProcessListedFile(const QString& path, bool fromList);
    // The entry and reference of a listed device file, or an error code.
    uint32_t ReadListedObject(const QString& path, TFileEntry& entry, TWpdObjectInfo& object);
    void ProcessPath(const TPathToScan& record);
    void WalkFolderTree(const QString& root, bool checkedRoot, bool withSubFolders, std::deque<QString>& links);
    // The same walk by WalkThreads threads, without the duplicate-folders
    // tree; the items reach the pools in the same order.
    void WalkInParallel(const QString& root, bool withSubFolders, std::deque<QString>& links);
    // The folder entry just met: entered (pushed on `folders`), kept for a
    // later walk (a link), or passed over.
    void VisitFolder(platform::DirWalker& walker, std::vector<QString>& folders, std::deque<QString>& links);
    // The duplicate-folders tree's current folder lacks some of its content.
    void MarkTreeIncomplete();
    // Logs and counts what the walk passed over.
    void ReportWalkProblems(platform::DirWalker& walker);
    void ProcessWPD(const TPathToScan& record);
    void ReportProgress();
    QString SummaryText(int64_t seconds) const;

    const int32_t m_deviceIndex;
    TPrepareGroupPoolScan& m_scan;
    const platform::WindowHandle m_window;
    const QString m_rootsText;
    TPrepareGroupPoolFilter m_filter;
    uint32_t m_foldersWalked = 0;
    // What the window was told so far, and what it reads now.
    uint32_t m_reportedFound = 0;
    uint32_t m_reportedWalked = 0;
    uint32_t m_reportedKept = 0;
    QString m_currentFolder;
    // The tree nodes of the folders entered, as `folders` in the walk; empty
    // when no tree is built.
    std::vector<TFolderNode*> m_treeNodes;
    QString m_currentFile;
    std::chrono::steady_clock::time_point m_nextReport;
};
