/*
 * Builds and tears down the program's main window. The constructor sets up a message target whose
 * callback hands log records posted by the logger to the logger and every other message to
 * OnMessage, builds the form's controls, then runs MainCreate, which feeds each TMainCreateStep to
 * runStep. Most steps run a hook or maker from MainCreateHooks, and the program-wide objects they
 * make are kept in ProgramObjects. The destructor hides the window, ends the scans while messages
 * still arrive, clears the raw pointers other parts read, and frees ProgramObjects in an order set
 * by their dependencies. The remaining members are small accessors the scans use and an
 * application-wide key filter that runs shortcuts when a key is released.
 */
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainDialogsAbove.h"

#include "decode/Avcodecid.h"
#include "engine/Scan2ForceSimilarity.h"
#include "engine/ScanList.h"
#include "filekinds/IdCardsCodecCards.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/Crashfiles.h"
#include "foundation/LibclassPlayer.h"
#include "foundation/Logs.h"
#include "foundation/Timerex.h"
#include "foundation/widgets/Shape.h"
#include "platform/Messages.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsLimits.h"
#include "sysinfo/SysinfoDiskList.h"
#include "sysinfo/SysinfoProcessorCounts.h"
#include "ui/look/TaskbarProgress.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesParsers.h"
#include "ui/results/ScanGridDesktop.h"
#include "ui/main/form/Main2ControlLists.h"
#include "ui/main/folders/MainClouds.h"
#include "ui/main/form/MainFormBuild.h"
#include "ui/main/look/MainHint.h"
#include "ui/main/config/MainImmediateSettings.h"
#include "ui/main/config/MainMaintenance.h"
#include "ui/main/scans/MainMessages.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/scans/MainScanStart.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/config/MainSensibilitySlider.h"
#include "ui/main/config/MainStartChoices.h"
#include "ui/main/folders/MainTreeEvents.h"
#include "ui/main/lifecycle/MainWebService.h"
#include "ui/main/lifecycle/MainWaitCursor.h"
#include "ui/main/profiles/ProfilesWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>


// Set at the start of the constructor, before the form is built, so the creation steps can already
// reach the window; cleared when construction throws or the window is destroyed.
TfMain* fMain = nullptr;

namespace {

// Module name of the log record written by logForceSimilarity.
const QString kModule = QStringLiteral("Main");

// Withdraws a program-wide map before it goes.
template <typename T>
struct TPublished {
    std::unique_ptr<T> object;
    std::atomic<const T*>* variable = nullptr;

    // Takes ownership first and only then stores the pointer with release ordering, so a reader
    // that loads it with acquire sees a fully built object.
    void publish(std::unique_ptr<T> made, std::atomic<const T*>& where)
    {
        object = std::move(made);
        variable = &where;
        where.store(object.get(), std::memory_order_release);
    }
    // A TPublished that was never published has no variable, so reset only frees its empty object.
    ~TPublished() { reset(); }
    void reset()
    {
        // The compare-exchange clears the variable only while it still holds this object's
        // pointer, so a different map stored there is left alone; the object is freed only after
        // its pointer is withdrawn.
        const T* mine = object.get();
        if (variable)
            variable->compare_exchange_strong(mine, nullptr);
        variable = nullptr;
        object.reset();
    }
};

// Tells a self-freeing timer to end instead of deleting it.
struct TTimerEnd {
    // The deleter of ProgressTimer and NetworkTimer: resetting them ends the timer instead of
    // deleting it, and unique_ptr never calls it with null.
    void operator()(TTimerEx* timer) const { timer->TerminateAndWake(); }
};

// Finds a QWidget descendant by object name, or null. Callers such as showStartPages and
// hideAtStart use the result directly, so those names must exist in the form.
QWidget* child(const QObject* form, const char* name)
{
    return form->findChild<QWidget*>(QLatin1String(name));
}

} // namespace

// The program-wide objects the creation makes, in their order: a creation
// that fails half-way frees those it made, and the form's end frees them
// all, each withdrawn from its program-wide variable first.
struct TfMain::ProgramObjects {
    std::unique_ptr<TMainOwned> Hint;
    std::unique_ptr<TTaskbarProgress> TaskbarProgress;
    std::unique_ptr<TCrashFiles> CrashFiles;
    TPublished<TExtIdCards> ExtIdCards;
    TPublished<TCodecIdCards> CodecIdCards;
    // Set only after DiskListCreate returns, so Free calls DiskListFree only for a list that was
    // made, and at most once.
    bool DiskListMade = false;
    std::unique_ptr<TMainOwned> Clouds;
    std::unique_ptr<TMainOwned> LocationView;
    std::unique_ptr<TMainOwned> ThemeFonts;
    std::unique_ptr<TMainOwned> MediaPlayer;
    std::unique_ptr<TMainOwned> ScanList;
    std::unique_ptr<TTimerEx, TTimerEnd> ProgressTimer;
    std::unique_ptr<TTimerEx, TTimerEnd> NetworkTimer;

    // Free leaves every member empty and DiskListMade false, so running it again after the
    // destructor's explicit Free does nothing more.
    ~ProgramObjects() { Free(); }

    // Frees them in the window's order of ending.
    void Free()
    {
        // The scans close first: a running one is waited for while the
        // timers still tick.
        ScanList.reset();
        // The timers are ended only after the scan list is gone, so a scan being waited for still
        // gets its ticks.
        ProgressTimer.reset();
        NetworkTimer.reset();
        ThemeFonts.reset();
        MediaPlayer.reset();
        // The cloud rows are cleared through the concrete type before their owner is freed; the
        // cast gives null when no clouds object was made or it is another type, and the clearing
        // is skipped.
        if (auto* clouds = dynamic_cast<TDiskCloud*>(Clouds.get()))
            clouds->ClearCloudRows();
        Clouds.reset();
        // Each card map is withdrawn from its program-wide variable, then freed, in the reverse of
        // the order it was published.
        CodecIdCards.reset();
        ExtIdCards.reset();
        LocationView.reset();
        // The location view's nodes point into the disk list: it goes after
        // them.
        if (DiskListMade)
            DiskListFree(DiskList);
        DiskListMade = false;
        // Done is called on the taskbar progress before it is freed.
        if (TaskbarProgress)
            TaskbarProgress->Done();
        TaskbarProgress.reset();
        CrashFiles.reset();
        Hint.reset();
    }
};

TfMain::TfMain(const TMainStartOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_objects(std::make_unique<ProgramObjects>())
    , m_profiles(std::make_unique<TMainProfiles>(*this))
    , m_scanStart(std::make_unique<TMainScanStart>(*this))
    , m_cacheCommands(std::make_unique<TMainCacheCommands>(*this))
{
    fMain = this;
    WatchEscapeKey();
    // A throw from here also frees the members already constructed, ProgramObjects included, whose
    // destructor runs Free.
    try {
        m_target = new platform::MessageTarget(
            [this](uint32_t message, uintptr_t wParam, intptr_t lParam,
                   std::unique_ptr<platform::MessagePayload> payload) {
                // A record posted by the logger from another thread.
                if (message == WM_LogLine) {
                    if (TLogs* logs = gLogs.load(std::memory_order_acquire))
                        logs->LogPosted(std::move(payload));
                    return;
                }
                OnMessage(message, wParam, lParam);
            },
            this);
        // Published with release ordering because Handle() may be read off the main thread with
        // acquire.
        m_handle.store(m_target->handle(), std::memory_order_release);
        // The form is built before MainCreate because the steps find their controls by object
        // name.
        TMainFormBuilder(*this).buildWindow();
        MainCreate();
    } catch (...) {
        // The half-built form goes with its objects; the caller reports.
        m_handle.store(0, std::memory_order_release);
        // Undoes the application filter only when the KeyPreviewAndDrops step got that far.
        if (m_keyPreview)
            qApp->removeEventFilter(this);
        fMain = nullptr;
        // Rethrown so the caller sees the step's failure.
        throw;
    }
}

TfMain::~TfMain()
{
    // Hidden while still whole: the pages' hide handlers free what their
    // show made, which QWidget's own destructor would ask of a window that
    // is already half gone.
    hide();
    // The scans end while the window still takes their messages: a stopped
    // scan reaches its end only through one, and the last end clears the
    // scan-running mark, so that the next start counts no crash.
    if (TMainScans* scans = Scans())
        scans->List().EndAll();
    // Zeroed once the scans have ended, so any later reader of Handle() sees no window.
    m_handle.store(0, std::memory_order_release);
    if (m_keyPreview)
        qApp->removeEventFilter(this);
    // Gives the Enter made by SetBusyCursor its matching Leave.
    if (m_busyCursor)
        WaitCursor().Leave();
    CloseProfilesDialog();
    // Raw pointers into objects that Free is about to destroy are cleared first.
    LocationTree = nullptr;
    m_profiles->ProfileFolders = nullptr;
    DiskCloud = nullptr;
    TimerExProgress = nullptr;
    // TimerExNetwork is handed to NetworkTimer so it is ended through TTimerEnd with the other
    // timers; the exchange leaves the raw field null.
    m_objects->NetworkTimer.reset(std::exchange(TimerExNetwork, nullptr));
    // The blacklist callback captures this, so it is removed before the window goes.
    GridDesktopServices().AddToBlacklist = nullptr;
    m_objects->Free();
    m_objects.reset();
    SensibilitySlider.reset();
    CtrlLists.reset();
    // Cleared only while it still points at this window.
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::MainCreate()
{
    // RunMainCreateSteps decides the order; each step it gives is run by runStep.
    RunMainCreateSteps([this](TMainCreateStep step) { runStep(step); });
}

void TfMain::runHook(const TMainCreateHooks::Step& hook)
{
    // An empty hook is skipped, so its step does nothing.
    if (hook)
        hook(*this);
}

void TfMain::runMaker(const TMainCreateHooks::Maker& maker, std::unique_ptr<TMainOwned>& slot)
{
    // An empty maker leaves the slot as it was, so the matching pointer stays null.
    if (maker)
        slot = maker(*this);
}

void TfMain::runStep(TMainCreateStep step)
{
    // Fetched for each step; the switch below uses only the hooks that step needs.
    const TMainCreateHooks& hooks = MainCreateHooks();
    using S = TMainCreateStep;
    switch (step) {
    case S::ResetFields:
        NumSearch = 0;
        bFirstActivationDone = false;
        FirstScanStartTick = 0;
        LastStartClickTick = 0;
        HelpImages.clear();
        bCanClose = false;
        m_closeAccepted = false;
        bDebugMode = false;
        break;
    case S::PopupMenus:
        makePopupMenus();
        break;
    case S::OverlayPanel:
        makeOverlay();
        break;
    case S::StartPages:
        showStartPages();
        break;
    case S::ScrollBoxesTop:
        // Each scroll box found is scrolled to its top; a name with no box is skipped.
        for (const char* name : {"sbCritImage", "sbCritVideo", "sbCritAudio", "sbFiltProperties", "sbFiltImage",
                                 "sbFiltVideo", "sbFiltAudio"})
            if (auto* box = findChild<QScrollArea*>(QLatin1String(name)))
                box->verticalScrollBar()->setValue(0);
        break;
    case S::ControlLists:
        CtrlLists = std::make_unique<ControlLists>(this, ScreenScale());
        break;
    case S::CommandLineWindowState:
        // -1 adds the minimised flag and 1 the maximised one; any other value, 0 included, leaves
        // the designed state. ORing the flag keeps the other state bits.
        if (m_options.WindowState == -1)
            setWindowState(windowState() | Qt::WindowMinimized);
        else if (m_options.WindowState == 1)
            setWindowState(windowState() | Qt::WindowMaximized);
        break;
    case S::HintWindow:
        m_objects->Hint = MakeMainHint(*this);
        break;
    case S::TaskbarProgress:
        m_objects->TaskbarProgress = std::make_unique<TTaskbarProgress>();
        m_objects->TaskbarProgress->Init(true);
        break;
    case S::CrashFiles:
        m_objects->CrashFiles = std::make_unique<TCrashFiles>(ProgramRegistryKey());
        // The callback captures this; CrashFiles() returns null once m_objects is gone, so no call
        // is made then.
        GridDesktopServices().AddToBlacklist = [this](const QString& path) {
            if (TCrashFiles* crashFiles = CrashFiles())
                crashFiles->AddToBlackList(path);
        };
        break;
    case S::ThreadChoices:
        makeThreadChoices();
        break;
    case S::WindowSettings:
        runHook(hooks.RegistryLoadStep2);
        break;
    case S::CrashReport:
        runHook(hooks.ManageCrashFiles);
        break;
    case S::ForceSimilarityLog:
        logForceSimilarity();
        break;
    case S::FileKindCards:
        // Each map is owned by ProgramObjects and its pointer stored in the program-wide atomic,
        // where Free withdraws it.
        m_objects->ExtIdCards.publish(std::make_unique<TExtIdCards>(), gExtIdCards);
        m_objects->CodecIdCards.publish(
            std::make_unique<TCodecIdCards>([](int32_t codecId) { return GetCodecName(codecId); }), gCodecIdCards);
        break;
    case S::FileListRow:
        if (auto* files = findChild<QTableWidget*>(QStringLiteral("sgFiles")))
            files->setRowCount(1);
        break;
    case S::WorkingFolder:
        runHook(hooks.PrepareWorkingDirectoryStep3);
        break;
    case S::DebugGrids:
        // The cache tables' debug grids come with the developer page.
        break;
    case S::SensibilitySlider:
        makeSensibilitySlider();
        break;
    case S::DiskList:
        DiskListCreate(DiskList);
        // Set only after DiskListCreate returns, so a throw inside it leaves nothing for Free to
        // release.
        m_objects->DiskListMade = true;
        break;
    case S::FolderTree:
        // The location view makes the folder tree with its own step.
        break;
    case S::Clouds:
        runMaker(hooks.Clouds, m_objects->Clouds);
        // Null when no clouds maker is set or its object is not a TDiskCloud.
        DiskCloud = dynamic_cast<TDiskCloud*>(m_objects->Clouds.get());
        break;
    case S::LocationView:
        runMaker(hooks.LocationView, m_objects->LocationView);
        LocationTree = dynamic_cast<TLocationTreeEvents*>(m_objects->LocationView.get());
        break;
    case S::DefaultConfiguration:
        // A null sender keeps the ticked profile item; the profile is then prepared right after.
        miScanConfigDefaultClick(nullptr);
        m_profiles->PrepareProfile();
        break;
    case S::FontsAndThemes:
        runMaker(hooks.ThemeFonts, m_objects->ThemeFonts);
        runHook(hooks.ThemesInit);
        break;
    case S::ThemeRefresh:
        runHook(hooks.ApplyThemeAndTexts);
        break;
    case S::MediaPlayer:
        runMaker(hooks.MediaPlayer, m_objects->MediaPlayer);
        break;
    case S::SliderColours: {
        const TThemeValues& theme = ThemeValues();
        // Needs the SensibilitySlider step to have run earlier, since the slider is used without a
        // check.
        SensibilitySlider->SetSensibilitySliderColors(theme.ColorSensibilityCursor, theme.ColorSensibilityVert,
                                                      theme.ColorSensibilityDisabled);
        break;
    }
    case S::ScanList:
        runMaker(hooks.ScanList, m_objects->ScanList);
        break;
    case S::ProgressTimer:
        makeProgressTimer();
        break;
    case S::HiddenAtStart:
        hideAtStart();
        break;
    case S::LooksAndTexts:
        runHook(hooks.ApplyMainLooks);
        runHook(hooks.SetMainTexts);
        runHook(hooks.PrepareLogsStep3);
        break;
    case S::KeyPreviewAndDrops:
        // The form sees every key of its window first and passes it on.
        qApp->installEventFilter(this);
        qApp->installEventFilter(new TDialogsAbove(*this));
        m_keyPreview = true;
        setAcceptDrops(true);
        break;
    case S::CommandLineStart:
        runHook(hooks.CmdLineAutoStart);
        break;
    case S::ConfigurationChecks:
        runHook(hooks.ConfigIssues);
        break;
    case S::StartFileSwitches:
        applyStartFileSwitches();
        break;
    case S::ReleaseCheck:
        runHook(hooks.CheckReady4Release);
        break;
    case S::MinimumSize:
        // Takes whatever size the window has at this step as its minimum.
        setMinimumSize(size());
        break;
    case S::WindowPlacement:
        applyWindowPlacement();
        break;
    case S::AllStepsFinished:
        break;
    }
}

void TfMain::makePopupMenus()
{
    // Cleared first so a rerun does not add duplicates; a name with no menu adds a null entry, so
    // the list keeps its eight entries in this order.
    PopupMenus.clear();
    for (const char* name : {"pmFiles", "pmDirs", "pmRibbon", "pmLogs", "pmClearExcludedFiles", "pmSelectParams",
                             "pmClearCaches", "pmPathWildcards"})
        PopupMenus.append(findChild<QMenu*>(QLatin1String(name)));
}

void TfMain::makeOverlay()
{
    QWidget* left = child(this, "pScanConfigLeft");
    // A framed, hidden child of the left configuration panel, filled edge to edge by a paint box
    // whose paint signal is drawn by PaintBusyPanel.
    pOverlay = new QFrame(left);
    pOverlay->setFrameShape(QFrame::Box);
    pOverlay->hide();
    pbOverlay = new TPaintBox(pOverlay);
    auto* fill = new QVBoxLayout(pOverlay);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(pbOverlay);
    connect(pbOverlay, &TPaintBox::paint, this, [this](QPainter& painter) { PaintBusyPanel(painter); });
}

void TfMain::showStartPages()
{
    auto* pcMain = findChild<QTabWidget*>(QStringLiteral("pcMain"));
    pcMain->setCurrentWidget(child(this, "tsScanConfig"));
    auto* pcParams = findChild<QTabWidget*>(QStringLiteral("pcParams"));
    pcParams->setCurrentWidget(child(this, "tsParamsGeneral"));
    auto* pcParamsExpert = findChild<QTabWidget*>(QStringLiteral("pcParamsExpert"));
    pcParamsExpert->setCurrentWidget(child(this, "tsParamsExpert0"));
    // The expert tab is hidden in the parameters tabs after the start pages are chosen.
    pcParams->setTabVisible(pcParams->indexOf(child(this, "tsParamsExpert")), false);
}

void TfMain::makeThreadChoices()
{
    auto* choices = findChild<QComboBox*>(QStringLiteral("cbMaxThreads"));
    choices->clear();
    // The choices are built from the logical processor count and the stored thread setting.
    choices->addItems(ThreadCountChoices(GetLogicalProcessorCount(), ReadSetting(Settings.NumMaxThreadsX32)));
}

void TfMain::logForceSimilarity()
{
    QString detail;
    {
        // The inner block frees the TForceSimilarity as soon as its value names are read; only the
        // log text outlives it.
        const TForceSimilarity similarities(true);
        detail = ForceSimilarityLogText(similarities.ReadValueNames());
    }
    ZT_LOG_AT(kModule, QStringLiteral("MainCreate"), QStringLiteral("Force similarity"), LOG_INIT, detail);
}

void TfMain::makeSensibilitySlider()
{
    // These labels stop filling their own background.
    for (const char* name : {"lModeFileXRollover", "lModeMediaSimilarContentRollover",
                             "lModeMediaNotSimilarContentRollover", "lImagesRollover", "lVideosRollover",
                             "lAudiosRollover", "lSensibilityRollover"})
        if (auto* rollover = findChild<QLabel*>(QLatin1String(name)))
            rollover->setAutoFillBackground(false);
    SensibilitySlider = std::make_unique<TSensibilitySlider>(
        findChild<TShape*>(QStringLiteral("sSensibilityVert")), findChild<TShape*>(QStringLiteral("sSensibilityCursor")),
        findChild<QLabel*>(QStringLiteral("lSensibilityRollover")), 7);
}

void TfMain::makeProgressTimer()
{
    auto* timer = new TTimerEx(TTimerEx::ModePeriodic, 800, true);
    // Owned by ProgramObjects at once, so a later failing step still ends it.
    m_objects->ProgressTimer.reset(timer);
    // Each tick posts WM_ScanProgressTick to the message target, which hands it to OnMessage.
    timer->SetTargetControl(m_target, WM_ScanProgressTick, 0, 0);
    // A raw copy for other code; the destructor clears it before Free ends the timer.
    TimerExProgress = timer;
}

void TfMain::hideAtStart()
{
    auto* pcMain = findChild<QTabWidget*>(QStringLiteral("pcMain"));
    pcMain->setTabVisible(pcMain->indexOf(child(this, "tsDebug")), false);
    child(this, "lVersionLang")->hide();
    child(this, "leDeleteCacheTooOldDays")->hide();
}

void TfMain::applyStartFileSwitches()
{
    // Debug mode raises the log level to 3, turns crash mode on and sets bDebugMode; crash mode
    // alone only turns crash mode on. Both rely on the CrashFiles step having run.
    if (m_options.DebugMode) {
        if (TLogs* logs = gLogs.load(std::memory_order_acquire))
            logs->SetLogLevel(3);
        m_objects->CrashFiles->SetCrashMode(true);
        bDebugMode = true;
    }
    if (m_options.CrashMode)
        m_objects->CrashFiles->SetCrashMode(true);
}

void TfMain::applyWindowPlacement()
{
    // The stored size is the client area's: the frame is the desktop's.
    QList<QRect> screens;
    // StoredWindowGeometry gets the current place and the available area of every screen.
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect placed = StoredWindowGeometry(QRect(pos(), size()), screens);
    // The stored place is the normal one: a window the command line
    // maximised or minimised keeps that state over it.
    const Qt::WindowStates state = windowState();
    // The normal geometry is set with no state flags, then the earlier state is put back. A window
    // the command line maximised stays maximised, and leaving that state returns to the stored
    // place.
    setWindowState(Qt::WindowNoState);
    move(placed.topLeft());
    resize(placed.size());
    setWindowState(state);
}

TCrashFiles* TfMain::CrashFiles() const
{
    // Null once m_objects is gone, during the destructor's last steps.
    return m_objects ? m_objects->CrashFiles.get() : nullptr;
}

TTaskbarProgress* TfMain::TaskbarProgress() const
{
    return m_objects ? m_objects->TaskbarProgress.get() : nullptr;
}

TMainScans* TfMain::Scans() const
{
    // Null when no scan list was made or it is not a TMainScans.
    return dynamic_cast<TMainScans*>(m_objects ? m_objects->ScanList.get() : nullptr);
}

void TfMain::TreeExDirsEvent(TTreeExNode* node, int32_t event)
{
    // Forwarded only once the location view has set LocationTree.
    if (LocationTree)
        ::TreeExDirsEvent(*LocationTree, node, event);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event)
{
    // The shortcuts act wherever the focus is. A key from the desktop
    // reaches the window's surface before the focused control; one handed
    // to a control (an input method, an accessibility tool) reaches only
    // that control and its parents. Whichever of them gets it first runs
    // the shortcut, and a key that ran one goes no further, so that it
    // acts once. A key held down acts when it is let go, with the
    // modifiers held when it went down: Ctrl let go a moment before P
    // (as fingers and xdotool do) is still Ctrl+P.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    // Ours when the target is this window's native window or a widget whose top-level window is
    // this form.
    const bool ours = watched == static_cast<QObject*>(windowHandle()) || (widget && widget->window() == this);
    // Auto-repeated events are ignored, so a held key neither moves m_keyDown nor runs a shortcut
    // again.
    if (!ours || key->isAutoRepeat())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        m_keyDown = key->key();
        m_keyDownModifiers = int32_t(key->modifiers());
        return QWidget::eventFilter(watched, event);
    }
    int32_t modifiers = int32_t(key->modifiers());
    // With Ctrl then P pressed, m_keyDown is P with Ctrl saved; if Ctrl is let go first, P's
    // release has no modifiers, and this OR restores Ctrl, so runConfigKey gets P with Ctrl.
    if (key->key() == m_keyDown)
        modifiers |= m_keyDownModifiers;
    if (runConfigKey(key->key(), modifiers)) {
        // Cleared so a later release of the same key does not reuse the saved modifiers; returning
        // true stops the key there.
        m_keyDown = 0;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

platform::WindowHandle TfMain::Handle() const
{
    // The only member read off the main thread; 0 before the message target exists and once
    // destruction has begun.
    return m_handle.load(std::memory_order_acquire);
}

bool TfMain::IsMediaPlaying() const
{
    return ::IsMediaPlaying();
}

void TfMain::StopMediaPlayer()
{
    ::StopMediaPlayer();
}

bool TfMain::IsShowHintChecked() const
{
    const auto* box = findChild<QAbstractButton*>(QStringLiteral("cbShowHint"));
    return box && box->isChecked();
}

int32_t TfMain::LeftRefWidth() const
{
    const QWidget* left = child(this, "pLeftRef");
    return left ? left->width() : 0;
}

void TfMain::ShowStartPage()
{
    findChild<QTabWidget*>(QStringLiteral("pcMain"))->setCurrentWidget(child(this, "tsScanConfig"));
}

void TfMain::ShowResultsPage()
{
    findChild<QTabWidget*>(QStringLiteral("pcMain"))->setCurrentWidget(child(this, "tsScanResult"));
}

void TfMain::SetBusyCursor(bool busy)
{
    // A repeated value is ignored, so every Enter gets exactly one Leave.
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        WaitCursor().Enter();
    else
        WaitCursor().Leave();
}

QRect TfMain::Bounds() const
{
    // Includes the window frame, unlike geometry().
    return frameGeometry();
}

void TfMain::SendThreadCrashEventToServer(const QString& text)
{
    // Sent only when the web service has set its callback.
    if (MainWebService().SendThreadCrashEvent)
        MainWebService().SendThreadCrashEvent(text);
}

void TfMain::lSensibilityNormalClick(QObject* sender)
{
    // The level is the sender's Tag property; it does nothing without a slider or a sender.
    if (SensibilitySlider && sender)
        SensibilitySlider->SetSensibilityLevel(sender->property("Tag").toInt());
}

void TfMain::miScanConfigDefaultClick(QObject* sender)
{
    runHook(MainCreateHooks().DefaultConfiguration);
    // Only the user's choice leaves the ticked profile behind: at creation
    // the current profile is loaded right after.
    if (sender)
        if (QAction* current = m_profiles->GetCheckedProfileItem())
            current->setChecked(false);
    RefreshScanConfigPanels();
}
