#pragma once

// The results grid's data, without any window: which groups are shown and
// hidden, how rows and cells map to groups and files, the totals the scan's
// counters show, the sizes of rows and columns, and the selection. The grid
// widget paints from it and routes the user's commands to it; everything
// here runs on the main thread.

#include "ui/results/ScanGridSizes.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGroupItems;
class TGroupItemsPool;
class TScanItem;
class TScanPageView;
struct TGroupsUpdate;

// What the model asks of its scan and of the page around it.
class TScanGridHost {
public:
    virtual ~TScanGridHost() = default;

    // The scan compares searched files with reference files: only groups
    // holding both are results.
    virtual bool SearchFilesMode() const = 0;
    // The scan's order of the files inside a group (0 none).
    virtual int32_t DuplicatesOrder() const = 0;
    // The criteria ask for identical content: narrower data columns.
    virtual bool IdenticalContent() const = 0;
    // The criteria compare contents (identical or similar media): column 1
    // holds the master files.
    virtual bool CompareContent() const { return IdenticalContent(); }
    // What the group column shows of a group (ScanGridFixedCells.h): the
    // first file's thumbnail, its type icon or the pool kind's icon.
    virtual int32_t GroupPictureKind() const { return IdenticalContent() ? 0 : 2; }
    virtual float DpiScale() const = 0;
    // The scan's status (5 aborted, 7 ended).
    virtual int32_t ScanStatus() const = 0;
    // The scan's wait panel is shown over the grid (a long task runs).
    virtual bool IsWaitPanelShown() const = 0;
    // The main window's cbShowHint; the first batch then schedules the tip.
    virtual bool IsShowHintChecked() const = 0;
    // The main window's cbShowCellHint: the details of the file under the
    // mouse show after a while.
    virtual bool IsCellHintChecked() const = 0;
    virtual void ScheduleFirstResultsTip() = 0;
    // The first group number was handed out.
    virtual void StopSearchingAnimation() = 0;
    // The 11498/11499 warning of a command refused while busy.
    virtual void ShowBusyWarning() = 0;
    virtual void HideMetadataGrid() = 0;
    // The main window's cbShowExif: the selected file's properties are shown.
    virtual bool IsShowExifChecked() const { return false; }
    // The main window's cbDateFormat index: 0 d/m/y, 1 y/m/d, 2 m/d/y.
    virtual int32_t DateFormatIndex() const { return 0; }
    // The scan's page, once it is built; the grid is made before it.
    virtual TScanPageView* Page() const = 0;
    // The comparable files of each of the scan's pools that are in no group.
    struct TUngrouped {
        TGroupItemsPool* Pool = nullptr;
        std::vector<TScanItem*> Items;
    };
    virtual std::vector<TUngrouped> CollectUngrouped() const = 0;
};

// Totals of the shown groups.
struct TResultsStats {
    int32_t NumGroups = 0;
    int32_t NumItems = 0; // visible files
    int32_t NumExisting = 0; // visible files still in place
    int32_t NumSelected = 0; // selected visible files
    int32_t MaxItemsInGroup = 0; // visible files of the largest group
    uint64_t VolumeExisting = 0;
    uint64_t VolumeDuplicates = 0; // without each group's master, when it exists
};

// What the refresh command checks of each file; the grid passes the real
// file system, tests their own answers.
struct TRefreshProbe {
    std::function<bool(const TScanItem&)> Exists;
    std::function<bool(const TScanItem&)> Unchanged;
};

// The probe of the files as they are on disk.
TRefreshProbe FileSystemRefreshProbe();

struct TCell {
    int32_t Col = -1;
    int32_t Row = -1;
    bool operator==(const TCell&) const = default;
};

class TScanGridModel {
public:
    TScanGridModel(TScanGridHost& host, int32_t sizeIndex);
    ~TScanGridModel();
    TScanGridModel(const TScanGridModel&) = delete;
    TScanGridModel& operator=(const TScanGridModel&) = delete;

    // Row 0 and column 0 are the header row and the group column.
    static constexpr int32_t kFixedRows = 1;
    static constexpr int32_t kFixedCols = 1;

    // Totals of every group taken in; hiding changes none of them.
    int32_t GroupCount() const { return m_groupCount; }
    int32_t ItemCount() const { return m_itemCount; }
    uint64_t TotalVolume() const { return m_totalVolume; }
    uint64_t MasterVolume() const { return m_masterVolume; }
    int32_t NextGroupId() const { return m_nextGroupId; }

    const std::vector<TGroupItems*>& Groups() const { return *m_groups; }
    const std::vector<TGroupItems*>& HiddenGroups() const { return *m_hidden; }
    bool IsUniqueView() const { return m_groups == &m_singleGroups; }

    // Busy: a file job runs or the scan's wait panel is shown.
    bool IsBusy() const;
    void SetJobRunning(bool running) { m_jobRunning = running; }
    // True, after the busy warning, when a command must not start.
    bool RefuseWhenBusy();

    // Result batches, on the main thread.
    void AddGroups(const TGroupsUpdate& batch);
    // Groups of the duplicate-folders search, in list order at the top.
    void InsertGroups(const std::vector<TGroupItems*>& list);

    // Rows and cells.
    int32_t RowCount() const { return m_rowCount; }
    int32_t ColCount() const { return m_colCount; }
    TGroupItems* GetRowGroup(int32_t row) const;
    TScanItem* GetCellItem(int32_t col, int32_t row) const;
    TCell GetItemCell(const TScanItem* item) const;
    // The row of each shown group, made in one pass: a command that needs
    // the rows of many files looks each up here instead of searching the
    // groups once per file. Valid until the groups change.
    QHash<const TGroupItems*, int32_t> ShownGroupRows() const;
    int32_t GetGroupRowCount() const;
    void LayoutRowsCols();

    // The popup's "Show the degree of similarity": the files after each
    // group's master show theirs.
    bool IsSimilarityShown() const { return m_showSimilarity; }
    void ShowSimilarity(bool on) { m_showSimilarity = on; }

    // Sizes.
    int32_t CellsSizeIndex() const { return m_sizeIndex; }
    void SetCellsSize(int32_t step);
    int32_t ColWidth(int32_t col) const;
    int32_t RowHeight(int32_t row) const;
    void SetColWidth(int32_t col, int32_t width);
    // The standard width of a column; with onlyGrow a wider column stays.
    void SetColumnWidth(int32_t col, bool onlyGrow);
    void ApplyRowHeights();
    bool IsGroupColumnCollapsed() const { return ColWidth(0) == kCollapsedGroupColumn; }
    void CollapseGroupColumn(bool collapse);
    // After the user dragged a column border, with the data columns' widths
    // from before: a data column made narrower than its standard width
    // gets it back. Answers the column whose width the others must take
    // (Ctrl held), or -1.
    int32_t SnapUserColumn(const std::vector<int32_t>& savedWidths, bool ctrl);
    std::vector<int32_t> DataColumnWidths() const;
    // Every data column takes the width of `col`.
    void EqualizeColumns(int32_t col);
    // A row raised by the drawing so that its texts fit; never lowered.
    void GrowRowHeight(int32_t row, int32_t height);

    // Hide and show. Each answers false when refused as busy.
    bool ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders);
    bool HideEmptiedGroups(bool hide);
    bool HideGroupsWithSelection();
    bool HideSelectedDuplicates(bool autoHideEmptyGroups);
    bool ShowHiddenDuplicates();
    // Switches between the results and the unique files, built on first use.
    bool SetUniqueView(bool on);
    // Marks files gone or changed as deleted, as the SDGRefresh setting
    // asks, and makes every visible file's thumbnail again.
    bool Refresh(const TRefreshProbe& probe);
    // Clears the fault marks of the shown files; `forget` also forgets that
    // they failed, which otherwise lasts until the next scan.
    void ResetFailedMarks(bool forget = false);
    // Clears the fault marks of every file the grid holds, in its hidden
    // groups and in the other view too; the batch rename starts so.
    void ResetEveryFailedMark();
    // After a file job: with content compared and unless the remembered
    // answer (index 1) says never, asks (text 11362 for one group, 11364 once
    // for all shown groups with a null group) and on yes brings the next
    // existing file of each group with a deleted master to the front.
    // Answers the number of groups changed.
    int32_t ReplaceDeletedMasters(TGroupItems* group, bool compareContent, int32_t rememberedAnswer,
                                  const std::function<bool(int32_t textId)>& askYes);
    TResultsStats GetResultsStats() const;

    // Selection: membership is each file's selected flag; the list keeps
    // selection order.
    void SelectItem(TScanItem* item);
    void UnselectItem(TScanItem* item);
    void UnselectAll();
    void SelectOnly(TScanItem* item, bool keep);
    void SelectAll();
    void SelectAllExceptMaster();
    void InvertSelection();
    void SelectRange(int32_t col1, int32_t row1, int32_t col2, int32_t row2, bool clear);
    void SelectGroupRow(int32_t row, bool select);
    void SelectColumn(int32_t col, bool select);
    void SelectInFolder(const QString& folder, bool withSubFolders);
    void SelectEntireGroupsWithSelection();
    void SelectSearchedFiles();
    void SelectFailedFiles();
    void ToggleColumn(int32_t col);
    void ToggleRow(int32_t row);
    bool IsWholeGroupSelected() const;
    int32_t SelectedCount() const { return m_selectedCount; }
    uint64_t SelectedVolume() const { return m_selectedVolume; }
    std::vector<TScanItem*> SelectedItems() const;
    TScanItem* FirstSelected() const;
    // Before a delete: 3 when the remembered answer (index 1) says go on
    // without asking; 0 when no group is wholly selected; else 1 when
    // `askYes` answers yes, 2 otherwise.
    int32_t ConfirmWholeGroupsDelete(int32_t rememberedAnswer, const std::function<bool()>& askYes) const;

    // Mouse presses on a cell; the modifiers as the widget reads them.
    struct TPress {
        int32_t Col = -1;
        int32_t Row = -1;
        bool Left = true;
        bool Shift = false;
        bool Ctrl = false;
    };
    // Answers whether a drag of the pressed file may start (Ctrl on a file).
    bool MousePress(const TPress& press);
    TCell LastClick() const { return m_lastClick; }

    // Dragging a file within its row: whether a drop at `x` inside the
    // target cell (of width `cellWidth`) is taken, and the move itself.
    static bool AcceptsDrop(TCell from, TCell to, int32_t x, int32_t cellWidth, bool targetHasFile);
    static int32_t DropIndex(int32_t startCol, int32_t dropCol, bool leftHalf);
    // False when busy or nothing moved.
    bool DropItem(TCell from, TCell to, bool leftHalf);

    // Orders (ScanGridOrder.cpp), keys and codes as ScanGridOrder.h says:
    // the files of every shown group, the master volume following; the
    // files reversed, masters included; the shown groups.
    void ApplyDuplicatesOrder(int32_t itemOrder);
    void ReverseDuplicatesOrder();
    void SortShownGroups(int32_t groupsOrder);
    // The scan's group order, 0 for none; the scan starts at -5 (by media
    // type, descending). The show commands sort the groups they bring back
    // by it.
    int32_t GroupsOrder() const { return m_groupsOrder; }
    void SetGroupsOrder(int32_t groupsOrder) { m_groupsOrder = groupsOrder; }
    void SortShownGroups() { SortShownGroups(m_groupsOrder); }
    // The shown groups the other way round; the group order stays.
    void ReverseShownGroups();

    // Highlighting (ScanGridHighlight.cpp), types as the group's codes.
    // Every type but 7 (same content, HighlightContent) on every shown group;
    // type 13 gives the selected visible files `colour`, and when only one
    // file is selected while `selectionChecked`, a file that already has that
    // colour loses its mark instead. Answers false when nothing was done (13
    // with nothing selected).
    bool Highlight(int32_t type, int32_t colour, bool selectionChecked);
    // The same-content pass over the shown groups, for a worker while the
    // grid is busy: stops at the cancel flag, the groups done staying marked.
    // `progress` hears the files of each group done. Answers false when
    // cancelled.
    bool HighlightContent(const std::atomic<bool>& cancel, const std::function<void(int32_t)>& progress);
    // Adds to the selection the visible files still in place whose number is
    // `colour`, or that have any number for -1.
    void SelectHighlighted(int32_t colour);
    // The files of every highlighted shown group by number, unmarked last,
    // equal numbers in their order; the master volume follows.
    void GroupHighlighted();

    // Go-to: the file to go to, or null to stay.
    TScanItem* CursorItem() const { return m_cursor; }
    TGroupItems* NextGroupWithSelection(const TGroupItems* group) const;
    TGroupItems* PrevGroupWithSelection(const TGroupItems* group) const;
    TScanItem* GoToNextSelected();
    TScanItem* GoToPrevSelected();
    TScanItem* GoToNextGroup();
    TScanItem* GoToPrevGroup();
    // Puts the cursor on the file (ScanGridItemCommands.cpp).
    TScanItem* GoToItem(TScanItem* item) { return GoTo(item); }
    // The file becomes its group's master in place of the former one, and
    // the masters' volume follows (ScanGridItemCommands.cpp).
    void DefineMaster(TScanItem* item);

private:
    void AcceptGroup(TGroupItems* group, int32_t& largest);
    // Adds the file to the totals unless they count it already.
    void CountItem(TScanItem& item);
    bool PassesSearchMode(const TGroupItems& group) const;
    void GiveNumber(TGroupItems* group);
    void BringBack(TGroupItems* group);
    void AfterShowing();
    void MoveToHidden(size_t index, bool setFlag);
    void MoveGroupsToHidden(const std::function<bool(const TGroupItems&)>& test, bool setFlag);
    int32_t RowOf(const TGroupItems* group) const;
    void CompactSelection();
    void ForEachVisible(const std::function<void(TGroupItems&, TScanItem*, int32_t)>& fn) const;
    enum class TSelectOp { Select, Unselect, Toggle };
    void Apply(TScanItem* item, TSelectOp op);
    void ApplyToRow(int32_t row, TSelectOp op);
    void ApplyToColumn(int32_t col, TSelectOp op);
    TScanItem* GoTo(TScanItem* item);
    TScanItem* GoToSelected(bool forward, bool nextGroup);
    // Brings the hidden groups that pass the test back to the top; whether any came.
    bool BringBackHidden(const std::function<bool(const TGroupItems&)>& test);

    TScanGridHost& m_host;
    int32_t m_groupCount = 0;
    int32_t m_itemCount = 0;
    uint64_t m_totalVolume = 0;
    uint64_t m_masterVolume = 0;
    int32_t m_nextGroupId = 0;
    bool m_jobRunning = false;
    bool m_showSimilarity = false;
    int32_t m_groupsOrder = 0;

    std::vector<TGroupItems*> m_allGroups;
    std::vector<TGroupItems*> m_allHidden;
    std::vector<TGroupItems*> m_singleGroups;
    std::vector<TGroupItems*> m_singleHidden;
    std::vector<std::unique_ptr<TGroupItems>> m_singleOwned;
    bool m_singleBuilt = false;
    std::vector<TGroupItems*>* m_groups = &m_allGroups;
    std::vector<TGroupItems*>* m_hidden = &m_allHidden;

    int32_t m_rowCount = 2;
    int32_t m_colCount = 2;
    int32_t m_sizeIndex = 2;
    std::vector<int32_t> m_colWidths;
    std::vector<int32_t> m_rowHeights;

    // Selected files in selection order; an unselected file leaves a null
    // behind (its slot is kept in GridWord0 as index + 1), squeezed out
    // when the holes outnumber the files.
    std::vector<TScanItem*> m_selected;
    int32_t m_selectedCount = 0;
    uint64_t m_selectedVolume = 0;
    TScanItem* m_cursor = nullptr;
    TCell m_lastClick{1, 1};
};
