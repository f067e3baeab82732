#pragma once

#include "engine/ScanViews.h"
#include "platform/Messages.h"
#include "ui/scantab/ScanViewStatusText.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TExifStringGrid;
class TPaintBox;
class TScanPageRefs;
class TScanStatsChart;
class TScanTab;
class TShape;
struct TStatsChartTemplate;

// The results page of one scan: the side panel with its buttons, track bar,
// progress bar and statistics sheets, and on the right the results grid,
// the status bar, the wait panel and the item details panel. Every control
// is a copy of a reference control of the main form, named like it without
// "Ref". Built once by CreateTab (ScanViewCreateTab.h), hidden until the scan
// is shown; the scan owns the page, which frees its controls.
class TScanPage : public QObject, public TScanPageView {
    Q_OBJECT

public:
    // Makes the page panel, hidden, in `area` and its right panel, in
    // which the results grid is made next; `refs` must outlive the page (the
    // look refresh copies them again), `scale` is the screen's. Every step of
    // the construction throws when a reference control is missing.
    TScanPage(TScan& scan, TScanTab* tab, const TScanPageRefs& refs, QWidget* area, float scale);
    ~TScanPage() override;

    // The rest of the page once the grid is made: status bar, side panel,
    // wait and details panels, statistics sheets, progress bar.
    void BuildAfterGrid(QWidget* gridWidget);
    // The side panel's popup and the list of popups, once the first
    // progress is shown.
    void BuildPopups(QMenu* gridPopup);

    bool IsVisible() const override;
    void Show() override;
    void Hide() override;
    bool IsButtonEnabled(eScanButton button) const override;
    void SetButtonEnabled(eScanButton button, bool enabled) override;
    bool IsButtonDown(eScanButton button) const override;
    void SetButtonDown(eScanButton button, bool down) override;
    void SetPauseProgressVisible(bool visible) override;
    void SetPauseProgressMax(int32_t maximum) override;
    void SetPauseProgressPosition(int32_t position) override;
    void SetPercentText(const QString& text) override;
    int32_t ProgressInnerWidth() const override;
    void SetProgressFill(int32_t width, bool scaled) override;
    int32_t TimeValueMode() const override;
    void SetTimeValueMode(int32_t mode) override;
    void SetTimeCaption(const QString& text) override;
    void SetTimeValue(const QString& text) override;
    QString DurationText(int64_t ms) const override;
    int32_t FilesValueMode() const override;
    void SetFilesValueMode(int32_t mode) override;
    void SetFilesCaption(const QString& text) override;
    int32_t VolumeValueMode() const override;
    void SetVolumeValueMode(int32_t mode) override;
    void SetVolumeCaption(const QString& text) override;
    QString HintSourceText() const override;
    bool IsDuplicateTypesChartShown() const override;
    void RecomputeDuplicateTypesChart(int32_t maxRows) override;
    void UpdateStatistics() override;
    void ShowDebugLabel(const QString& text) override;
    int32_t SidePanelWidth() const override;
    void SetSidePanelWidth(int32_t width) override;
    void SetPanelSizeItemCaption(const QString& text) override;
    int32_t CellSizePosition() const override;
    void SetCellSizePosition(int32_t position) override;
    void RefreshVolume() override;
    void RefreshCounters() override;
    void RefreshStatisticsPanel() override;
    void RefreshTab(int32_t index) override;

    // The results grid's calls.
    void ShowWaitPanel(bool show, const QString& text, std::atomic<bool>* cancelFlag) override;
    void SetWaitProgress(int32_t done, int32_t total) override;
    void StepWaitProgress(int32_t step) override;
    void SetStatusBarSelection(int32_t count, uint64_t volume) override;
    void SetStatusBarItem(const TScanItem* item) override;
    void ShowItemDetails(const QRect& gridArea, const QRect& cell, const TScanItem* item) override;
    void HideItemDetails() override;
    void ShowMetadataGrid(const QStringList& names, const QStringList& values, const QStringList& gps) override;
    void HideMetadataGrid() override;
    void CellsSizeChanged(int32_t position) override;

    // Paints the file-type picture of CellHintItem in pbCellHintIcon.
    void CellHintIconPaint(QPainter& painter);
    // The wait panel's animation step and cancel button.
    void WaitTimerTick();
    void WaitCancelClick();
    // Where a grid task running on a worker posts its progress:
    // WM_WaitSetProgress (wParam done, lParam total) and WM_WaitStepProgress
    // (lParam the step), handled on the main thread.
    platform::WindowHandle WaitProgressHandle() const { return m_waitTarget->handle(); }

    // The side panel is reduced to its 10-pixel strip.
    bool IsPanelReduced() const;
    // The description of the scan's criteria in the page's hint.
    void UpdateCriteriaHint();

    // The chart sheets' handlers; `kind` 1 is the file-types sheet, 2 the
    // duplicate-types one. A sheet's chart is made when the sheet is first
    // shown and computed at every showing; the popup's captions are set at
    // every opening, so that they follow the language; the two mode items
    // choose between volume and number of files.
    void ChartSheetShown(int32_t kind);
    void SetChartPopupCaptions(int32_t kind);
    void ChartModeClick(int32_t kind, bool byVolume);
    void ChartCopyClick(int32_t kind);
    // The chart of the sheet, null until the sheet was first shown.
    TScanStatsChart* Chart(int32_t kind) const { return kind == 1 ? StatsChart1 : StatsChart2; }

    // The number of files to analyse, in its value label.
    void RefreshFilesToScan();
    // The duplicate-folders sheet, shown once that search has delivered.
    void RefreshDuplicateFoldersInfo();

    // The page's controls in the order they were made.
    const QList<QObject*>& CreationOrder() const { return m_created; }

    TScan& Scan;
    TScanTab* const ScanTab;
    // The page and its right side.
    QPointer<QFrame> pScanResult;
    QFrame* pRight = nullptr;
    QWidget* dgScan = nullptr;
    QStatusBar* sb = nullptr;
    QFrame* pJobRunning = nullptr;
    QFrame* pCellHint = nullptr;
    // The wait panel.
    QLabel* imJobRunning = nullptr;
    QTimer* tJobRunning = nullptr;
    QFrame* pJobRunningRight = nullptr;
    TShape* sJobRunningBack = nullptr;
    TShape* sJobRunningFront = nullptr;
    QPushButton* bJobRunning = nullptr;
    QLabel* lJobRunning = nullptr;
    // The running task's flag that the cancel button raises; null for a
    // task that cannot be stopped.
    std::atomic<bool>* JobCancelFlag = nullptr;
    // The item details panel.
    TShape* sCellHintBackground = nullptr;
    QLabel* imCellHint = nullptr;
    QLabel* imCellHintLink = nullptr;
    TPaintBox* pbCellHintIcon = nullptr;
    QLabel* imCellHintVisible = nullptr;
    QLabel* imCellHintReadOnly = nullptr;
    QLabel* imCellHintZip = nullptr;
    QLabel* lCellHintFilename = nullptr;
    QLabel* lCellHintFolder = nullptr;
    QLabel* lCellHintSize = nullptr;
    QLabel* lCellHintTime = nullptr;
    QLabel* lCellHintAnomalyCode = nullptr;
    TShape* sCellHintVideoStripe = nullptr;
    QList<QLabel*> CellHintFrames;
    // The item the details panel shows, not owned; null while it is hidden,
    // so that its icon never reads an item the grid has freed.
    const TScanItem* CellHintItem = nullptr;
    // The status bar's two panels: the selection, the item under the mouse.
    TStatusPanelText* StatusPanels[2] = {};
    // The side panel.
    QFrame* pLeft = nullptr;
    QLabel* imLeft = nullptr;
    QLabel* lNumThreads = nullptr;
    TExifStringGrid* sgExif = nullptr;
    QToolButton* sbPauseContinue = nullptr;
    QToolButton* sbStop = nullptr;
    QSlider* tbCellsSize = nullptr;
    QToolButton* sbFilterFTimage = nullptr;
    QToolButton* sbFilterFTvideo = nullptr;
    QToolButton* sbFilterFTaudio = nullptr;
    QToolButton* sbFilterFiles = nullptr;
    QToolButton* sbFilterFolders = nullptr;
    QLabel* lDebug = nullptr;
    QProgressBar* pbPausing = nullptr;
    QFrame* pProgress = nullptr;
    QLabel* imProgress = nullptr;
    TShape* sProgress = nullptr;
    QLabel* lProgress = nullptr;
    QMenu* pmPanel = nullptr;
    QAction* miPanelSize = nullptr;
    // The statistics sheets.
    QTabWidget* pcStats = nullptr;
    QWidget* tsStatsFiles = nullptr;
    QFrame* pStatsFiles = nullptr;
    QLabel* imStatsFiles = nullptr;
    QLabel* lNumFiles2Scan = nullptr;
    QLabel* lNumFiles2ScanValue = nullptr;
    QLabel* lNumGroupsFiles = nullptr;
    QLabel* lNumGroupsFilesValue = nullptr;
    QLabel* lNumFilesDupl = nullptr;
    QLabel* lNumFilesDuplValue = nullptr;
    QLabel* lVolumeFilesDupl = nullptr;
    QLabel* lVolumeFilesDuplValue = nullptr;
    QLabel* lVolumeRecov = nullptr;
    QLabel* lVolumeRecovValue = nullptr;
    QLabel* lDurationFiles = nullptr;
    QLabel* lDurationFilesValue = nullptr;
    QLabel* imNumFiles2Scan = nullptr;
    QWidget* tsStatsHisto1 = nullptr;
    QWidget* tsStatsHisto2 = nullptr;
    QScrollArea* sbStatsHisto1 = nullptr;
    QScrollArea* sbStatsHisto2 = nullptr;
    QLabel* lHistoTitle1 = nullptr;
    QLabel* lHistoTitle2 = nullptr;
    QMenu* pmStatsHisto1 = nullptr;
    QMenu* pmStatsHisto2 = nullptr;
    QAction* miStatsHisto1Volume = nullptr;
    QAction* miStatsHisto1Files = nullptr;
    QAction* miStatsHisto1Copy = nullptr;
    QAction* miStatsHisto2Volume = nullptr;
    QAction* miStatsHisto2Files = nullptr;
    QAction* miStatsHisto2Copy = nullptr;
    // Children of their sheets' scroll boxes, freed with them.
    TScanStatsChart* StatsChart1 = nullptr;
    TScanStatsChart* StatsChart2 = nullptr;
    QWidget* tsStatsFolders = nullptr;
    QFrame* pStatsFolders = nullptr;
    QLabel* imStatsFolders = nullptr;
    QLabel* lNumFolders2Scan = nullptr;
    QLabel* lNumFolders2ScanValue = nullptr;
    QLabel* lNumGroupsFolders = nullptr;
    QLabel* lNumGroupsFoldersValue = nullptr;
    QLabel* lNumFoldersDupl = nullptr;
    QLabel* lNumFoldersDuplValue = nullptr;
    QLabel* lVolumeFoldersDupl = nullptr;
    QLabel* lVolumeFoldersDuplValue = nullptr;
    QLabel* lDurationFolders = nullptr;
    QLabel* lDurationFoldersValue = nullptr;
    // The popups of the page and its tab, in the order the look refresh
    // walks them.
    QList<QMenu*> PagePopupMenus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes a control of class T as the copy of field + "Ref" (or of
    // refField + "Ref" when given), under `parent`, at its design place
    // (left, top, width x height at 96 dots per inch; an empty rectangle
    // keeps the size the control has).
    template <typename T>
    T* copy(QWidget* parent, const QString& field, const QRect& design = {}, const QString& refField = {});
    template <typename T>
    T* plain(QWidget* parent, const QString& field);
    void noteCreated(QObject* control);
    void place(QWidget* control, const QRect& design);

    void buildSidePanelTop();
    void buildWaitPanel();
    void buildCellHint();
    void buildStatistics();
    // The sheets' tab layout from their reference control, at their design
    // place and scaled tab size.
    void layOutStats();
    void buildFilesSheet();
    QWidget* buildChartSheet(int32_t number, QScrollArea*& box, QLabel*& title, QMenu*& popup, QAction*& byVolume,
                             QAction*& byFiles, QAction*& copyRows);
    // What the charts take from the reference labels and the theme now.
    TStatsChartTemplate chartTemplate() const;
    void computeChart(int32_t kind, int32_t maxRows);
    void buildFoldersSheet();
    // A caption label on the sheet's row and its value label above it.
    void labelPair(QWidget* sheet, const QString& name, int32_t row, int32_t valueLeft, QLabel*& caption,
                   QLabel*& value);
    void buildSidePanelBottom();
    // The percentage's label, centred where the design puts it and wide
    // enough for the longest percentage in its font.
    void fitProgressText();
    QToolButton* button(eScanButton which) const;
    // Gives the control its reference control's looks again (that of
    // refField + "Ref" when given), keeping its state and, with `keepText`,
    // its text.
    void relook(QWidget* control, bool keepText, const QString& refField = {});
    // The figures of the sheets and the time display.
    void refreshFigures();
    void setStatusPanel(int32_t index, const QString& text);
    // The bar as tall as its panels' lines.
    void fitStatusBar();
    void setWaitFill();
    void handleWaitMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void placeCellHint(const QRect& gridArea, const QRect& cell);
    bool showStripe(const TScanItem& item, int32_t margin);

    const TScanPageRefs* m_refs;
    const float m_scale;
    QList<QObject*> m_created;
    platform::MessageTarget* m_waitTarget = nullptr;
    bool m_freeing = false;
};

// Messages of the wait panel's progress target.
constexpr uint32_t WM_WaitSetProgress = 1080;
constexpr uint32_t WM_WaitStepProgress = 1081;

// The status bar's texts: the item's full path, with " -> " and its target
// for a link and the failed job's error text; the selection's volume and
// count ("1.50 MB (3)"), empty for none.
QString StatusBarItemText(const TScanItem* item);
QString StatusBarSelectionText(int32_t count, uint64_t volume);
