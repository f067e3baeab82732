#pragma once

// The results grid of one scan: an owner-drawn area that scrolls by whole
// cells, with the header row and the group column fixed. Its data and
// commands live in TScanGridModel; the widget paints it and turns mouse
// actions into model calls.

#include "engine/ScanViews.h"
#include "platform/Messages.h"
#include "settings/SettingsCellHint.h"
#include "ui/results/ScanGrid2Icons.h"
#include "ui/results/ScanGrid2Thumbs.h"
#include "ui/results/ScanGrid2Workers.h"
#include "ui/results/ScanGridInput.h"
#include "ui/results/ScanGridModel.h"
#include "ui/results/ScanGridSelectItems.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <memory>

class TScanPageView;
class TScanItem;
struct TCellParts;

// The name line of a file's cell: bytes of the name that are no UTF-8 show
// as U+FFFD.
QString CellNameText(const TScanItem& item);

// Messages the grid's workers and the grid itself post to the grid; lParam 0.
constexpr uint32_t WM_GridThumbnailReady = 1057; // wParam the file
constexpr uint32_t WM_GridThumbnailsDone = 1058;
constexpr uint32_t WM_GridInfoDone = 1059;
constexpr uint32_t WM_GridMetadataReady = 1060; // wParam the file
constexpr uint32_t WM_GridEqualizeColumns = 1062; // wParam the column
constexpr uint32_t WM_GridSearchingTick = 1063;

class TScanDrawGrid : public QAbstractScrollArea, public TScanGridView {
    Q_OBJECT
public:
    // `thumbnailStart`: run when the thumbnail thread starts; false refuses
    // every thumbnail job (tests stand in for a failed start here).
    TScanDrawGrid(QWidget* parent, TScanGridHost& host, int32_t sizeIndex,
                  std::function<bool()> thumbnailStart = {});
    ~TScanDrawGrid() override;

    TScanGridModel& Model() { return m_model; }

    // TScanGridView.
    bool IsJobRunning() const override { return m_model.IsBusy(); }
    bool HasGroups() const override { return m_model.NextGroupId() != 0; }
    void StartWaitTimer() override;
    void StopWaitTimer() override;
    void SelectionChanged(bool noProperties) override;
    void ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders) override;
    void HideEmptiedGroups(bool hide) override;
    void ShowSelectItemsForm() override;
    void HideSelectItemsForm() override;
    void TakeBatch(const TGroupsUpdate& batch) override;
    // The icon cache's picture of the item's type, in its one size: the
    // caller fits it to its place.
    QImage ItemIcon(const TScanItem& item, int32_t sizeKind) const override;
    // The popup's captions in the current language, the theme's colours at
    // the next paint, and the searching animation's pace.
    void UpdateMenuCaptions() override;
    void ApplyThemeColor() override;
    void SetSearchingTimerInterval(int32_t ms) override;
    const std::vector<TGroupItems*>* ShownGroups() const override { return &m_model.Groups(); }
    uint32_t GroupsAdded() const override { return uint32_t(m_model.GroupCount()); }
    uint32_t FilesInGroups() const override { return uint32_t(m_model.ItemCount()); }
    uint64_t VolumeOfGroups() const override { return m_model.TotalVolume(); }
    uint64_t VolumeOfMasters() const override { return m_model.MasterVolume(); }
    platform::WindowHandle Handle() const override { return m_target.handle(); }

    // The cell under a point of the viewport; (-1, -1) outside every cell.
    TCell CellAt(const QPoint& point) const;
    // The rectangle of a visible cell in viewport coordinates; empty when
    // it is scrolled out of view.
    QRect CellRect(int32_t col, int32_t row) const;
    int32_t TopRow() const { return verticalScrollBar()->value() + TScanGridModel::kFixedRows; }
    int32_t LeftCol() const { return horizontalScrollBar()->value() + TScanGridModel::kFixedCols; }
    // The rows and columns the view shows from the top-left cell.
    int32_t VisibleRows() const { return VisibleRowCount(); }
    int32_t VisibleCols() const { return VisibleColCount(); }
    void SetCellsSize(int32_t step) override;
    // Re-reads the rows and columns after a model change and repaints.
    void Relayout();
    bool IsSearchingAnimationRunning() const { return m_tick.isActive(); }
    int32_t SearchingInterval() const { return m_tick.interval(); }
    int32_t SearchingBeats() const { return m_tickCount; }
    TStackExtractThumbnailTh& ThumbnailTh() { return *m_thumbnailTh; }
    TGridThumbnails& Thumbnails() { return *m_thumbs; }
    TFileIconCache& IconCache() { return m_iconCache; }
    TStackExtractInfoTh& InfoTh() { return *m_infoTh; }
    TStackExtractSGExifTh& SGExifTh() { return *m_sgExifTh; }
    TItemInfoLoader& InfoLoader() { return *m_infoLoader; }
    // The properties of the only selected file (null), or of `item`, in the
    // page's metadata list; a file without its record is queued first.
    void ShowItemProperties(const TScanItem* item) override;
    // One expiry of the cell hint's timer.
    void CellHintTick();
    // The status bar shows its file and the selection again: a job may have
    // renamed or moved the file, or marked it failed, and unselected what it
    // moved, while the mouse rested (a dialog in between takes the mouse
    // from the grid, so the hover alone does not say).
    void RefreshStatusItem();
    TCellHintTimer::TState CellHintState() const { return m_hint.state(); }
    bool IsCellHintTimerRunning() const { return m_hintTimer.isActive(); }
    // Worker messages handled so far.
    int32_t WorkerReports() const { return m_workerReports; }
    // The measured height of a text line of the cells at the current step.
    int32_t LineHeight() const;
    // One beat of the searching animation.
    void SearchingTick();
    // Refresh (F5): files gone or rewritten on disk are marked deleted and
    // every thumbnail is made again; false when refused as busy.
    bool RefreshDisplay();
    // The unique files (F3) or the results again; only once the scan is
    // over and no task runs.
    bool ShowUniqueFiles(bool on);
    // The popup menu's and keys' commands; null brings back the stand-in.
    void SetInput(std::unique_ptr<TScanGridInput> input);
    // The cell the popup and the cell commands act on: of the last press or
    // popup request.
    TCell MouseDownCell() const { return m_mouseDown; }
    bool IsDragging() const { return m_dragging; }

    // The selection assistant (ScanGridSelectItems.cpp): at most one, built
    // by the installed maker, destroyed with the grid; its own close makes
    // the grid forget it.
    void OpenSelectItemsForm(const TSelectItemsRequest& request);
    void DetachSelectItemsForm() { m_selectItemsForm = nullptr; }
    TSelectItemsForm* SelectItemsForm() const { return m_selectItemsForm; }
    // The navigation cursor to the previous or next selected file or group;
    // its cell is scrolled into view and its file shown in the status bar.
    void GoToPreviousSelectedDuplicate();
    void GoToNextSelectedDuplicate();
    void GoToPreviousSelectedGroup();
    void GoToNextSelectedGroup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    // Raises the rows on show whose icon box is lower than the icon, before
    // anything of them is painted.
    void FitRows();
    void PaintFixedCells(class QPainter& painter, int32_t col, int32_t row, const QRect& rect);
    // The header's column number, and the group column's row number, file
    // count, volume, captions and group picture.
    void DrawHeaderCell(class QPainter& painter, int32_t col, const QRect& rect);
    void DrawGroupCell(class QPainter& painter, int32_t row, const QRect& rect);
    void PaintItemCell(class QPainter& painter, int32_t col, int32_t row, const QRect& rect);
    void PaintEmptyCell(class QPainter& painter, const QRect& rect);
    // The frame of the current beat over the searching text.
    void PaintSearching(class QPainter& painter, const QRect& rect);
    // The column whose right border lies under x in the header row, or -1.
    int32_t BorderAt(int32_t x) const;
    void OnMessage(uint32_t message, uintptr_t wParam);
    // The picture of a file cell: its thumbnail, else its type's icon.
    void PaintCellPicture(class QPainter& painter, TScanItem& item, int32_t row, const TCellParts& parts);
    // The thumbnail of a file: asked for, and drawn when held. The request's
    // answer (ScanGridThumbs.h).
    int32_t PaintThumbnail(class QPainter& painter, TScanItem& item, int32_t row, const QRect& box, bool front);
    // The file's type icon centred on `area`.
    void PaintTypeIcon(class QPainter& painter, const TScanItem& item, const QRect& area);
    // A file's metadata record came: its rows if it is still the only
    // selected file, else those of the selection as it is now.
    void MetadataReady(TScanItem* item);
    // The fourth line of a larger cell needs the file's information.
    void RequestInfo(TScanItem& item);
    // Once the thumbnail queue runs empty: the files of up to 10 rows below
    // the view are asked for at the queue's end.
    void QueueThumbnailsBelow();
    // The rows and columns the viewport shows, from the top-left cell.
    int32_t VisibleRowCount() const;
    int32_t VisibleColCount() const;
    void ApplyHint(const TCellHintTimer::TActions& actions);
    void HoverAt(const QPoint& point);
    void ShowInStatusBar(TCell cell, TScanItem* item);
    // The drag of a file ends over `point`: moved when the drop is taken.
    void DropAt(const QPoint& point);
    QFont CellFont() const;
    QFont MessageFont() const;
    void GoToSelected(TScanItem* (TScanGridModel::*step)());

    TScanGridHost& m_host;
    TScanGridModel m_model;
    QTimer m_tick;
    int32_t m_tickCount = 0;
    // The column border the user drags, its start and the widths before.
    int32_t m_sizingCol = -1;
    int32_t m_sizingStartX = 0;
    int32_t m_sizingStartWidth = 0;
    std::vector<int32_t> m_savedColWidths;
    platform::MessageTarget m_target;
    int32_t m_workerReports = 0;
    std::unique_ptr<TScanGridInput> m_input;
    TCell m_mouseDown;
    // A Ctrl press on a file may become a drag once the mouse moves far
    // enough with the button held.
    TCell m_dragFrom;
    QPoint m_dragStart;
    bool m_dragging = false;
    TCellHintTimer m_hint;
    QTimer m_hintTimer;
    TCell m_hintCell;
    TScanItem* m_hintItem = nullptr;
    // The file the status bar names and its cell then: refreshed only while
    // that cell still holds it, so a file the grid no longer shows is never
    // read.
    TCell m_statusCell;
    const TScanItem* m_statusItem = nullptr;
    QRect m_hintBlock;
    // Filled as icons are asked for, from const readers too.
    mutable TFileIconCache m_iconCache;
    // What shows through the transparent parts of a thumbnail whose file
    // kind keeps its alpha: made once, a thumbnail takes its top-left part.
    QImage m_checkerboard;
    // Made after the target they post to and joined in the destructor,
    // before anything they report about goes.
    std::unique_ptr<TStackExtractThumbnailTh> m_thumbnailTh;
    std::unique_ptr<TGridThumbnails> m_thumbs;
    std::shared_ptr<TItemInfoLoader> m_infoLoader;
    std::unique_ptr<TStackExtractSGExifTh> m_sgExifTh;
    std::unique_ptr<TStackExtractInfoTh> m_infoTh;
    TSelectItemsForm* m_selectItemsForm = nullptr;
};
