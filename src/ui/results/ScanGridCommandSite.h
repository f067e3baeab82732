#pragma once

#include "platform/ProgramThread.h"
#include "ui/results/ScanGridFileCommands.h"

#include <QPointer>

#include <atomic>

class TScan;
class TScanDrawGrid;
class QWidget;

// The file commands' site on a real scan: the message dialog with the main
// window's remembered answers, the scan's wait panel, and job threads that
// end on the main thread.
class TScanGridCommandSite : public TGridCommandSite {
public:
    TScanGridCommandSite(TScan& scan, TScanDrawGrid& grid);
    ~TScanGridCommandSite() override;

    // Cancels a job still running and joins its thread: the job works on the
    // grid's items, so this comes before the grid goes.
    void EndJob();
    // Raises the wait panel's stop, as its button does: whatever runs under
    // the panel stops at its next step.
    void StopTasks() { m_cancel = true; }

    bool IsCmdLineScan() const override;
    int32_t Message(int32_t textId, const QString& text, int32_t kind, const char* remembered) override;
    int32_t RememberedIndex(const char* remembered) const override;
    QString StorageFolder() const override;
    bool AlsoDeleteEmptySystemDirs() const override;
    bool AutoHideEmptyGroups() const override;
    QStringList FoldersToScan() const override;
    bool IdenticalContent() const override;
    uint32_t TestSymbolicLinks(const QString& folder) override;
    void ShowWaitPanel(const QString& text) override;
    void HideWaitPanel() override;
    void SetWaitProgress(int32_t done, int32_t total) override;
    const std::atomic<bool>* CancelFlag() const override { return &m_cancel; }
    void AddVolume(uint64_t bytes) override;
    void Relayout() override;
    void Repaint() override;
    void ReplaceDeletedMasters() override;
    void StartThread(std::function<void()> work, std::function<void()> done) override;
    bool SameBytes(const TJobEntry& entry) override;
    // ScanGridSelectItems.cpp.
    void OpenSelectItemsForm(const QString& fileName, const QString& folder) override;

private:
    template <class T>
    T* Control(const char* name) const;

    TScan& m_scan;
    QPointer<TScanDrawGrid> m_grid;
    std::atomic<bool> m_cancel{false};
    // One job at a time: the model refuses another while one runs.
    platform::ProgramThread m_job;
};
