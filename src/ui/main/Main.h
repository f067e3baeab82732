#pragma once

#include "engine/PrepareGroupPool.h"
#include "engine/ScanViews.h"
#include "foundation/LibclassColors.h"
#include "ui/main/lifecycle/MainClose.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/main/lifecycle/MainCreateSteps.h"
#include "ui/main/look/MainHelpPage.h"
#include "ui/main/scans/MainMessagesOutside.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ControlLists;
class QAction;
class QFrame;
class QMenu;
class QLabel;
class QPainter;
class TCodecIdCards;
class TCrashFiles;
class TTaskbarProgress;
class TExtIdCards;
class TFolderPanel;
class TLocationTreeEvents;
class TMainCacheCommands;
class TMainMaintenance;
class TMainProfiles;
class TMainScanStart;
class TDiskCloud;
class TMainScans;
class TPaintBox;
class TSensibilitySlider;
class TTimerEx;
class TTreeExNode;
class TTreeExView;
namespace platform {
class MessageTarget;
}

// What the program entry hands the main window from the command line and
// the diagnostics start file.
struct TMainStartOptions {
    // -1 minimised, 1 maximised, 0 as designed.
    int32_t WindowState = 0;
    bool DebugMode = false;
    bool CrashMode = false;
    // The command line's scan profile; empty for the default one.
    QString Profile;
    // The command line asks for that profile's scan to start by itself.
    bool AutoStart = false;
};

// The main window: its controls come from the form description, its
// creation runs the ordered steps of MainCreate. One per run, in fMain.
// Everything but Handle() runs on the main thread.
class TfMain : public QWidget, public TPrepareGroupPoolMainWindow {
    Q_OBJECT

public:
    // Builds the form and runs MainCreate. A step that fails ends the
    // construction with its exception; fMain is then null again and every
    // object made so far is freed.
    explicit TfMain(const TMainStartOptions& options, QWidget* parent = nullptr);
    ~TfMain() override;

    // The form's own fields.
    int32_t NumSearch = 0;
    bool bFirstActivationDone = false;
    uint32_t LastStartClickTick = 0;
    bool bDebugMode = false;
    uint64_t FirstScanStartTick = 0;
    QList<QLabel*> HelpImages;
    QList<QMenu*> PopupMenus;
    // The progress timer frees itself once told to end.
    TTimerEx* TimerExProgress = nullptr;
    // Made at the first activation; ends with the window.
    TTimerEx* TimerExNetwork = nullptr;
    QString OverlayText;
    TColor OverlayTextColor = 0;
    TColor OverlayColor = 0;
    QFrame* pOverlay = nullptr;
    TPaintBox* pbOverlay = nullptr;
    std::unique_ptr<ControlLists> CtrlLists;
    std::unique_ptr<TSensibilitySlider> SensibilitySlider;
    // The close query's in/out answer, true on its entry; what the engine
    // reads is m_closeAccepted, the answer of the last query once given.
    bool bCanClose = false;
    // The location tree that answers the folder tree's events; none until
    // the location view is made.
    TLocationTreeEvents* LocationTree = nullptr;
    // The folder panel's commands; none until the location view is made.
    TFolderPanel* FolderPanel = nullptr;
    // The clouds page's rows; none until they are made.
    TDiskCloud* DiskCloud = nullptr;

    const TMainStartOptions& StartOptions() const { return m_options; }
    TCrashFiles* CrashFiles() const override;
    // The scan's progress on the launcher, or null outside the window's life.
    TTaskbarProgress* TaskbarProgress() const;
    // The control of that name and class, or null.
    template <typename T>
    T* Control(const QString& name) const
    {
        return findChild<T*>(name);
    }

    // The configuration pages: the scan mode (0 identical files, 1 similar
    // media, 2 sorted media) and the refresh that brings the pages in line
    // after every change of a box, a button or the mode.
    void SetScanMode(int32_t mode);
    int32_t GetScanMode() const;
    void RefreshScanConfigPanels();
    void SetStartButtonTexts();
    void ApplyLanguageTabFont();
    void SetWildcardHints();
    void ToggleFullScreen();
    // The configuration tabs' captions with the number of items checked on
    // each, rebuilt at every refresh of the pages.
    void SetConfigTabCaptions();
    // The tips: the mode page's strip asks for the first-search tip at its
    // third entry, and ticking the show-hints box by mouse turns every tip
    // back on.
    void pbTipOnStarting1MouseEnter(QObject* sender);
    void cbShowHintMouseUp(QObject* sender);
    // The help page builds its video rows when it shows and frees them when
    // it hides; its links open in the desktop's browser.
    void tsHelpShow(QObject* sender);
    void tsHelpHide(QObject* sender);
    void llHelpUserGuideLinkClick(QObject* sender);
    void HelpVideoLinkClick(QObject* sender);
    // The help boxes of the "?" buttons and of the about page's libraries.
    void bCritPropertiesHelpClick(QObject* sender);
    void bDependenciesClick(QObject* sender);
    void bCloudHelpClick(QObject* sender);
    void bCloudCheckVolumeNameClick(QObject* sender);
    // The help page's video rows from its show to its hide; null between.
    std::unique_ptr<std::vector<THelpLinkItem>> HelpLinkItems;

    // The parts the window owns, there from its construction on: the scan
    // profiles (the load menu, the current profile, the profiles window),
    // the scan start (the Start button's guard, the cache database's check,
    // the command line's start) and the cache database's clearings.
    TMainProfiles& Profiles();
    TMainScanStart& ScanStart();
    TMainCacheCommands& CacheCommands();
    // The cache operations of the maintenance page that the shortcuts
    // reach; the window owns them.
    TMainMaintenance& Maintenance();
    void SetMaintenance(std::unique_ptr<TMainMaintenance> maintenance);

    // The parameters pages back to their defaults.
    void ApplyParamsDefaults();
    void PaintBusyPanel(QPainter& painter);
    // 0 XOR, 1 AND, 2 OR of the developer page's two numbers.
    void DebugBitCalculator(int32_t operation);

    // The folder tree's event callback.
    void TreeExDirsEvent(TTreeExNode* node, int32_t event);
    // The folder panel's commands, and the tree's view shown in the place of
    // the scroll box (the view may be null); the files grid takes the tree's
    // colours. The caller keeps the panel; the view becomes the window's
    // child, freed with it unless freed before.
    void AttachFolderPanel(TFolderPanel* panel, TTreeExView* view);
    // Called by the location view after it fills the files grid.
    void FixFilesGridHeader();

    // What the scans use of the main window.
    platform::WindowHandle Handle() const override;
    bool IsMediaPlaying() const override;
    void StopMediaPlayer() override;
    bool IsShowHintChecked() const override;
    int32_t LeftRefWidth() const override;
    void ShowStartPage() override;
    void ShowResultsPage() override;
    void SetScanRunningState(TScan& scan) override;
    void SetBusyCursor(bool busy) override;
    QRect Bounds() const override;
    void SendThreadCrashEventToServer(const QString& text) override;

    bool IsCloseAccepted() const override;
    void KeepSystemAwakeTick(bool forced) override;

    // The open scans; none while the form is being made or gone.
    TMainScans* Scans() const;
    // What the scans' notifications reach outside the window; the window
    // owns it.
    TMainOutside& Outside();
    void SetOutside(std::unique_ptr<TMainOutside> outside);

    // The handlers of the messages posted to the window.
    virtual void OnScanProgressTick();
    void WM_ScanChangeStatus(TScan& scan, int32_t status);
    void OnScanEnded(TScan& scan);
    void OnScanClosed(TScan* scan);
    void OnPrepareResult(TIdentificationWindow* window, int32_t outcome);
    // Names dropped at a point of the window: files and folders to the
    // file lists or the folder tree, when the point lies on the folder panel.
    void OnDropFiles(const QPoint& at, const QStringList& names);

    // The close: the query sets bCanClose (true on entry) and may ask; an
    // accepted close saves the window's controls and purges the cache.
    void PurgeFilesInCache();
    // The session or a terminal asked the program to end: the close asks
    // nothing, as an unattended one, and still waits for the grids' tasks.
    // True when the window closed at once.
    bool CloseForTermination();
    // The first activation's discovery ticks: one soon after, and the
    // periodic timer (TimerExNetwork) when a period is set.
    void PrepareNetServStep2();

    // The handlers of the form description that have a body of their own;
    // MainHandlers() holds every handler by its name.
    void FormActivate(QObject* sender);
    void FormClose(QObject* sender);
    void FormCloseQuery(QObject* sender);
    void FormKeyUp(QObject* sender);
    void UpdateScanConfigClick(QObject* sender);
    void bDebugANDClick(QObject* sender);
    void bDebugXORClick(QObject* sender);
    void bProxyClick(QObject* sender);
    void bStartClick(QObject* sender);
    void cbAutoHideEmptyGroupsClick(QObject* sender);
    void cbDateFormatChange(QObject* sender);
    void cbSpeedVsAccuracyImgAltKeyPress(QObject* sender);
    void cbSpeedVsAccuracyImgAltMouseUp(QObject* sender);
    void imFondMouseEnter(QObject* sender);
    void imModeFileXClick(QObject* sender);
    void lAudiosClick(QObject* sender);
    void lImagesClick(QObject* sender);
    void lSensibilityNormalClick(QObject* sender);
    void lVideosClick(QObject* sender);
    void leDeleteCacheTooOldDaysChange(QObject* sender);
    void miDirsReLoadTreeExClick(QObject* sender);
    void miProfileCurrentUpdateClick(QObject* sender);
    void miProfilesManageClick(QObject* sender);
    void miScanConfigDefaultClick(QObject* sender);
    void pbDirsPaint(QObject* sender);
    void pcMainChange(QObject* sender);
    void pmDirsPopup(QObject* sender);
    void pmFilesPopup(QObject* sender);
    void sSensibilityCursorMouseMove(QObject* sender);
    void sSensibilityVertMouseDown(QObject* sender);
    void sbDirsClick(QObject* sender);
    void sgFilesDblClick(QObject* sender);
    void tsCriteriaShow(QObject* sender);
    void tsFiltersShow(QObject* sender);
    void tsScanResultShow(QObject* sender);

Q_SIGNALS:
    // The window's close was accepted: the run is over, whatever other
    // window (a search's progress window, say) is still on screen.
    void CloseAccepted();

protected:
    // What the open scans say to a close.
    virtual TCloseCounts CloseCounts() const;
    void closeEvent(QCloseEvent* event) override;
    // Messages posted to the window; runs on the main thread.
    virtual void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct ProgramObjects;

    void MainCreate();
    void runStep(TMainCreateStep step);
    void buildForm();
    void makePopupMenus();
    void makeOverlay();
    void showStartPages();
    void makeThreadChoices();
    void logForceSimilarity();
    void makeSensibilitySlider();
    void makeProgressTimer();
    void hideAtStart();
    void applyStartFileSwitches();
    void applyWindowPlacement();
    void firstShow(bool& done, const char* pageControl, const std::array<QString, 3>& kindPages);
    void runHook(const TMainCreateHooks::Step& hook);
    void runMaker(const TMainCreateHooks::Maker& maker, std::unique_ptr<TMainOwned>& slot);
    // The speed-versus-accuracy box once the user has changed it.
    void speedVsAccuracyClicked(bool checked);

    TMainStartOptions m_options;
    std::unique_ptr<ProgramObjects> m_objects;
    platform::MessageTarget* m_target = nullptr;
    std::atomic<platform::WindowHandle> m_handle{0};
    std::unique_ptr<TMainProfiles> m_profiles;
    std::unique_ptr<TMainScanStart> m_scanStart;
    std::unique_ptr<TMainCacheCommands> m_cacheCommands;
    bool m_busyCursor = false;
    bool m_keyPreview = false;
    // The key pressed last and the modifiers held when it went down: a key
    // let go after Ctrl still counts as pressed with Ctrl.
    int32_t m_keyDown = 0;
    int32_t m_keyDownModifiers = 0;
    // The configuration page's shortcut of the key, when that page is shown;
    // false when the key has none there.
    bool runConfigKey(int32_t key, int32_t modifiers);
    // The criteria and filters pages choose their first page once a run.
    bool m_criteriaShown = false;
    bool m_filtersShown = false;
    std::unique_ptr<TMainOutside> m_outside;
    std::unique_ptr<TMainMaintenance> m_maintenance;
    // An unattended close waiting for the grids' tasks comes back once.
    bool m_closeRetryPending = false;
    bool m_closeWithoutQuestions = false;
    // Stays false while the query asks: an identification that ends
    // meanwhile must still report, since the answer may refuse the close.
    bool m_closeAccepted = false;
    // The progress ticks handled, for the every-other-tick refreshes.
    uint32_t m_progressTicks = 0;
};

// The program's main window while it lives; null before and after.
extern TfMain* fMain;
