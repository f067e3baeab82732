#pragma once

// The grid's commands that change files: they check, ask, clear the fault
// marks and hand the work to a file job, then take its outcome back on the
// main thread and report it. Everything they need of the windows around the
// grid goes through TGridCommandSite, which tests script.

#include "engine/ScanViews.h"
#include "ui/results/ScanGridJobs.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TScanGridModel;
class TScanItem;

// The message kinds besides the scan views' Warning and Confirmation.
constexpr int32_t kMsgDlgError = 1;
constexpr int32_t kMsgDlgInformation = 2;

class TGridCommandSite {
public:
    virtual ~TGridCommandSite() = default;

    // The scan was started from the command line: nothing is asked.
    virtual bool IsCmdLineScan() const = 0;
    // Shows the text of `textId` (already composed in `text`) through the
    // message dialog; `remembered` names the main window's remembered-answer
    // list, or is null. A confirmation answers 6 (Yes) or 7 (No).
    virtual int32_t Message(int32_t textId, const QString& text, int32_t kind, const char* remembered) = 0;
    // The index of the remembered answer in the named list (0: ask).
    virtual int32_t RememberedIndex(const char* remembered) const = 0;
    virtual QString StorageFolder() const = 0;
    virtual bool AlsoDeleteEmptySystemDirs() const = 0;
    virtual bool AutoHideEmptyGroups() const = 0;
    virtual QStringList FoldersToScan() const = 0;
    // The scan compared whole contents: its groups hold identical files.
    virtual bool IdenticalContent() const = 0;
    // 0 when symbolic links can be made in the folder, else the code.
    virtual uint32_t TestSymbolicLinks(const QString& folder) = 0;
    virtual void ShowWaitPanel(const QString& text) = 0;
    virtual void HideWaitPanel() = 0;
    // From the job's thread.
    virtual void SetWaitProgress(int32_t done, int32_t total) = 0;
    // The wait panel's cancel flag.
    virtual const std::atomic<bool>* CancelFlag() const = 0;
    virtual void AddVolume(uint64_t bytes) = 0;
    virtual void Relayout() = 0;
    virtual void Repaint() = 0;
    // Offers existing files in place of deleted masters.
    virtual void ReplaceDeletedMasters() = 0;
    // Runs `work` on a thread of its own, then `done` on the main thread.
    virtual void StartThread(std::function<void()> work, std::function<void()> done) = 0;
    // The engine's byte comparison of an entry's file with its master's.
    virtual bool SameBytes(const TJobEntry& entry) = 0;
    // Opens the grid's selection assistant with the file under the current
    // cell (empty texts without one); nothing while one is open.
    virtual void OpenSelectItemsForm(const QString& /*fileName*/, const QString& /*folder*/) {}
};

class TGridFileCommands {
public:
    TGridFileCommands(TScanGridModel& model, TGridCommandSite& site);

    // Each answers whether a job was started (or run, without a thread). A
    // command run without a thread is the unattended automation's: it asks
    // nothing, as a scan started from the command line.
    bool DeleteSelectedItems(bool recycleBin, bool runInThread);
    bool DeleteItems(std::vector<TScanItem*> items, bool recycleBin, bool runInThread, int32_t textId);
    bool DeleteSelectedFolders(bool recycleBin);
    bool DeleteEmptyFolders();
    bool MoveSelectedItems(const QString& destFolder, bool runInThread, const QStringList& groupFolderNames,
                           bool storageFolder);
    bool CopySelectedItems(const QString& destFolder, bool runInThread, const QStringList& groupFolderNames);
    bool ReplaceSelectedByLinks(uint32_t kind);
    // Symbolic links only where the file system lets them be made.
    bool ReplaceBySymbolicLinks();

    // The file-operations the jobs use; the grids' own (platform::gridJobOps)
    // unless a test says.
    platform::FileJobOps* Ops = nullptr;

private:
    bool AnySystemFile(const std::vector<TScanItem*>& items) const;
    bool AskYes(int32_t textId, const QString& text, const char* remembered);
    bool RefuseWhenBusy();
    bool Unattended() const { return m_unattendedCall || m_site.IsCmdLineScan(); }
    bool Run(uint32_t type, TJobParams params, bool runInThread);
    void OnJobEnd(const TFileJob& job);
    void ShowJobReport(uint32_t type, bool canceled, const QString& extra, int32_t jobFaults);

    TScanGridModel& m_model;
    TGridCommandSite& m_site;
    bool m_unattendedCall = false;
};
