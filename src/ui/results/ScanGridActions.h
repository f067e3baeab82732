#pragma once

// The results grid's popup menu and keys at work: the states of the items
// for the clicked cell, and every item's command, which its key runs too.
// The commands of the orders and highlights and the check marks they leave
// live here; the others are those of the file and item commands. What the
// grid asks of the scan, the main window and the dialogs goes through
// TGridMenuSite.

#include "ui/results/ScanGridExport.h"
#include "ui/results/ScanGridInput.h"
#include "ui/results/ScanGridKeys.h"
#include "ui/results/ScanGridMenu.h"
#include "ui/results/ScanGridMenuRules.h"

#include <QStringList>

#include <memory>

class TGridFileCommands;
class TGridItemCommands;
class TScanDrawGrid;
class TScanGridContentPass;
class TScanGridGather;
class TScanItem;
struct TScanCriteria;

class TGridMenuSite {
public:
    virtual ~TGridMenuSite() = default;

    // The scan.
    virtual const TScanCriteria& Criteria() const = 0;
    virtual bool SearchFilesMode() const = 0;
    // Ended or aborted, and the grid idle.
    virtual bool IsEnded() const = 0;
    virtual bool IsForcedPair(const TScanItem& a, const TScanItem& b) const = 0;
    virtual int32_t DuplicatesOrder() const = 0;
    virtual void SetDuplicatesOrder(int32_t code) = 0;
    virtual void RefreshCounters() = 0;
    // One cell-size step up (+1) or down (-1), or the middle step (0).
    virtual void ChangeZoom(int32_t delta) = 0;
    // The main window's next full-screen look; it may collapse or open the
    // grid's group column, which the caller then lays out again.
    virtual void ToggleFullScreen() = 0;
    // After a change of the selection: the status bar, the properties.
    virtual void SelectionChanged() = 0;
    // The export's options and the command line's silence.
    virtual TExportOptions ExportOptions() const = 0;
    virtual bool IsCmdLineScan() const = 0;

    // The main window.
    virtual bool IsMediaPlaying() const = 0;
    virtual void StopMediaPlayer() = 0;
    virtual bool DeleteToRecycleBin() const = 0;
    virtual bool AutoHideEmptyGroups() const = 0;
    virtual QString DesktopFolder() const = 0;
    virtual QString OpenSelectedLimit() const = 0;

    // Whether the window exists in this build; the commands of a missing
    // one are disabled.
    virtual bool Offers(TGridWindow) const { return true; }
    // The dialogs; each answers empty or false when the user cancels.
    virtual void ShowViewer(TCell cell) = 0;
    virtual QString ChooseFolder(bool move) = 0;
    virtual bool DistributeToFolders(bool copy, QStringList& groupFolderNames, QString& destFolder) = 0;
    virtual void RenameItem(TScanItem& item) = 0;
    virtual void RenameSelected() = 0;
    virtual QString AskLocatePath() = 0;
    // The selection assistant, filled from the clicked file when there is one.
    virtual void ShowSelectionAssistant(const TScanItem* clicked) = 0;
    virtual QString AskExportPath(TExportFormat format) = 0;
    // Opens the popup at a screen point; it returns at once.
    virtual void OpenPopup(QMenu* popup, const QPoint& global) = 0;
};

class TScanGridActions : public TScanGridInput {
public:
    // `items` may be null: the commands on single files then do nothing.
    TScanGridActions(TScanDrawGrid& grid, TScanGridMenu& menu, TGridMenuSite& site, TGridFileCommands& files,
                     TGridItemCommands* items, TScanGridGather& gather, TScanGridContentPass& contentPass);
    ~TScanGridActions() override;

    // TScanGridInput.
    void PopupAt(TCell cell, const QPoint& global) override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void UpdateCaptions() override;

    // The states of the items for a popup over `cell`, without opening it.
    void PreparePopup(TCell cell);
    // The command of an item, as a click on it runs it.
    void RunItem(const QString& name, int32_t tag);
    const TGridChecks& Checks() const { return m_checks; }
    // A same-content pass ran to its end after the scan had ended.
    bool ContentCompared() const { return m_contentCompared; }
    // The command line's order by file name checks its item.
    void CheckFilesOrderItem(int32_t code)
    {
        m_checks.DuplicatesOrder = code;
        m_menu.ApplyChecks(m_checks);
    }
    // The end of the same-content pass, on the main thread.
    void ContentPassEnded(bool finished);

private:
    void Run(const TGridKeyAction& action);
    bool RunCommon(const QString& name);
    bool RunOrder(const QString& name);
    bool RunHighlight(const QString& name, int32_t tag);
    bool RunFileCommand(const QString& name);
    void OrderFiles(int32_t code);
    void OrderGroups(int32_t code);
    void ApplyDuplicatesOrder();
    void SortShownGroups();
    void OrderBothBySize();
    void HighlightSame(int32_t type);
    void Export(TExportFormat format);
    // The renaming dialog's tags show metadata and media information: what
    // the scan left for later is read before it opens.
    void RenameSelected();
    void AfterHighlight();
    void Scroll(TGridKeyCommand command);
    void ShowItem(TScanItem* item);
    // Scrolls the least that shows the file's whole cell.
    void KeepInView(const TScanItem* item);
    TScanItem* ClickedFile() const;
    void Repaint();
    void Relayout();

    TScanDrawGrid& m_grid;
    TScanGridMenu& m_menu;
    TGridMenuSite& m_site;
    TGridFileCommands& m_files;
    TGridItemCommands* m_items;
    TScanGridGather& m_gather;
    TScanGridContentPass& m_contentPass;
    TGridChecks m_checks;
    bool m_contentCompared = false;
};
