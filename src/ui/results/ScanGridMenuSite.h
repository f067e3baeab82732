#pragma once

#include "ui/results/ScanGridActions.h"

#include <QPointer>

class TGridCommandSite;
class TGridItemCommands;
class TScan;
class TScanDrawGrid;

// The popup's and keys' site on a real scan. The windows that are not built
// yet are not offered: the viewer, the renaming, the distribution and the
// locate dialogs until the main window installs them.
class TScanGridMenuSite : public TGridMenuSite {
public:
    // `items`: the grid's item commands, whose player the viewer uses; may be null.
    TScanGridMenuSite(TScan& scan, TScanDrawGrid& grid, TGridCommandSite& commandSite,
                      TGridItemCommands* items = nullptr);

    const TScanCriteria& Criteria() const override;
    bool SearchFilesMode() const override;
    bool IsEnded() const override;
    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override;
    int32_t DuplicatesOrder() const override;
    void SetDuplicatesOrder(int32_t code) override;
    void RefreshCounters() override;
    void ChangeZoom(int32_t delta) override;
    void ToggleFullScreen() override;
    void SelectionChanged() override;
    TExportOptions ExportOptions() const override;
    bool IsCmdLineScan() const override;
    bool IsMediaPlaying() const override;
    void StopMediaPlayer() override;
    bool DeleteToRecycleBin() const override { return true; }
    bool AutoHideEmptyGroups() const override;
    QString DesktopFolder() const override;
    QString OpenSelectedLimit() const override;
    bool Offers(TGridWindow window) const override;
    void ShowViewer(TCell cell) override;
    QString ChooseFolder(bool move) override;
    bool DistributeToFolders(bool copy, QStringList& groupFolderNames, QString& destFolder) override;
    void RenameItem(TScanItem& item) override;
    void RenameSelected() override;
    QString AskLocatePath() override;
    void ShowSelectionAssistant(const TScanItem* clicked) override;
    QString AskExportPath(TExportFormat format) override;
    void OpenPopup(QMenu* popup, const QPoint& global) override;

private:
    TScan& m_scan;
    QPointer<TScanDrawGrid> m_grid;
    TGridCommandSite& m_commandSite;
    TGridItemCommands* m_items;
};

// The export options the main window's controls set for a scan's grid.
TExportOptions ScanExportOptions(const TScan& scan, const QWidget* grid);
