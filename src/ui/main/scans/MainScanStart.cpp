/*
 * Starts a scan from the main window by two paths. The Start button goes through StartClickGuard,
 * which runs the debounce on Ctrl/Alt and Escape and then the cache-database check before
 * StartScan. The command line goes through CmdLineAutoStart, which checks the command line, the
 * profile and the database before StartScan, and ends the run through EndUnattendedRun on any
 * failure. StartScan reads the tree and the configuration pages into choices, criteria and
 * parameters, logs them, and hands them to a self-owning identification window. An
 * application-wide event filter follows the Escape key for the guard.
 */
#include "ui/main/scans/MainScanStart.h"

#include "db/DBLiteDesc.h"
#include "decode/AVcodecMediaState.h"
#include "engine/ScanClock.h"
#include "engine/ScanEndAutomation.h"
#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "foundation/WpdPath.h"
#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanGroupCriteria.h"
#include "platform/Locations.h"
#include "settings/Lang.h"
#include "sysinfo/SysinfoMemory.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/TreeEx.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainCriteriaControls.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "ui/main/scans/MainMessages.h"
#include "ui/main/scans/MainScanStartParams.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/scans/MainScanStartWindow.h"
#include "ui/main/profiles/MainProfiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The module name under which this file's log entries are filed.
const QString kStartModule = QStringLiteral("Main");

// A file-list root of the tree that is ticked with a list that is not empty.
bool FileListChosen(const TTreeEx& tree, int32_t kind, const QStringList& files)
{
    // Only the root's children and grandchildren are looked at, never the root itself. Any state
    // other than csChecked, or an empty list, counts as not chosen.
    if (files.isEmpty() || !tree.Root)
        return false;
    // The file lists are roots: the top levels are enough.
    std::vector<std::pair<const TTreeExNode*, int>> pending{{tree.Root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->Kind == kind && node != tree.Root)
            return node->Row.CheckState == csChecked;
        if (depth < 2)
            for (const TTreeExNode* child : node->Children)
                pending.push_back({child, depth + 1});
    }
    return false;
}

// What the user reads as the name of an edit: its caption, else its name.
QString ControlCaption(const TfMain& form, const QString& name)
{
    // A control that is no TLabeledEdit, or one whose label is empty, is named by its object name.
    if (const auto* labeled = form.findChild<TLabeledEdit*>(name))
        if (const QString caption = labeled->EditLabel()->text(); !caption.isEmpty())
            return caption;
    return name;
}

// Whether Escape is down, followed through the whole application's key
// events: the start guard asks while the Start button takes its click.
class TEscapeWatch : public QObject {
public:
    bool held = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeats are ignored, so `held` changes only on a real press or release. Events
            // still go on to their targets, since the base filter stops none.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                held = event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEscapeWatch& escapeWatch()
{
    // Owned by the application, so a new application gets a new watch.
    static QPointer<TEscapeWatch> watch;
    // The QPointer turns null once the application deletes the watch, so the next call makes and
    // installs a new one.
    if (!watch) {
        watch = new TEscapeWatch;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    return *watch;
}

} // namespace

void WatchEscapeKey()
{
    // Until this first call no filter exists, so Escape pressed before it is not seen.
    escapeWatch();
}

TMainScanStart& TfMain::ScanStart()
{
    return *m_scanStart;
}

void TfMain::bStartClick(QObject*)
{
    ScanStart().StartClickGuard(0);
}

void TMainScanStart::StartClickGuard(int32_t threadOverride)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    // Ctrl and Alt both set the same flag; the keys are read at the moment of the click.
    const TStartKeys keys{bool(modifiers & (Qt::ControlModifier | Qt::AltModifier)), escapeWatch().held};
    if (!StartDebounce.Accept(keys, GetScanTick()))
        return;
    // The database check is not silent here, so the user sees why a start is refused.
    if (VerifyDbLiteReady(false))
        StartScan(threadOverride, false);
}

void TMainScanStart::CmdLineAutoStart()
{
    const TMainStartOptions& options = m_form.StartOptions();
    // Only a run given both a profile and auto-start starts by itself.
    if (options.Profile.isEmpty() || !options.AutoStart)
        return;
    // Nobody watches an unattended run: rather than wait for ever, a run
    // that cannot search says why and ends once its event loop runs. One
    // whose exports could not be written says so before it searches.
    if (const QString problem = CommandLineProblem(ScanCommandLine()); !problem.isEmpty()) {
        EndUnattendedRun(problem);
        return;
    }
    if (m_form.Profiles().bProfileNotFound) {
        // A damaged profile also sets bProfileNotFound; bProfileDamaged only chooses the message.
        EndUnattendedRun((m_form.Profiles().bProfileDamaged
                              ? QStringLiteral("the profile \"%1\" is damaged: one of its values cannot be read; "
                                               "nothing is searched.")
                              : QStringLiteral("the profile \"%1\" does not exist; nothing is searched."))
                             .arg(options.Profile));
        return;
    }
    // The window is not shown yet: the wait blocks its creation on purpose.
    if (!WaitForDbLiteReady([this] { return VerifyDbLiteReady(true); }, [](uint32_t ms) { QThread::msleep(ms); })) {
        EndUnattendedRun(QStringLiteral("the cache database did not become ready; the search of profile \"%1\" does "
                                        "not start.")
                             .arg(options.Profile));
        return;
    }
    const int32_t searches = m_form.NumSearch;
    StartScan(0, true);
    // Success is seen by NumSearch having grown. StartScan increments it only once past every
    // early return.
    if (m_form.NumSearch == searches)
        EndUnattendedRun(QStringLiteral("the search of profile \"%1\" could not start.").arg(options.Profile));
    else
        bCmdLineScanPending = true;
}

void TMainScanStart::EndUnattendedRun(const QString& reason)
{
    ZT_LOG_AT(kStartModule, QStringLiteral("EndUnattendedRun"), QStringLiteral("Unattended run ended"), LOG_ERROR,
              reason);
    std::fprintf(stderr, "Zentrovo: %s\n", qUtf8Printable(reason));
    // QCoreApplication::exit has no effect before the event loop runs, so it is queued to act once
    // the loop starts.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

bool TMainScanStart::VerifyDbLiteReady(bool silent)
{
    const std::optional<TDbLiteRefusal> refusal = DbLiteRefusal(DbLiteOpenState());
    if (!refusal)
        return true;
    ZT_LOG_AT(kStartModule, QStringLiteral("VerifyDbLiteReady"), QStringLiteral("DB lite"), refusal->Level,
              GetLangText(refusal->TextId));
    // The refusal is always logged; the dialog appears only when not silent.
    if (!silent)
        ShowMsgDlg(DbLiteRefusalText(*refusal, QStringLiteral("Zentrovo")), mkWarning);
    return false;
}

int32_t TMainScanStart::DbLiteOpenState() const
{
    // An absent table set reads as kOpenFailed, the "anything else" state.
    const DBLiteTableSet* tables = gDBLiteTableSet.load(std::memory_order_acquire);
    return tables ? tables->GetOpenState() : DBLiteTableSet::kOpenFailed;
}

namespace {

// The object ids that the tree keeps for the checked device folders, read
// here on the main thread: the identification threads must not walk the
// tree while the window may change it.
std::function<std::optional<QString>(const QString&)> DeviceObjectsOf(const TTreeEx& tree,
                                                                      const std::vector<TPathToScan>& checked)
{
    std::map<QString, QString> objects;
    for (const TPathToScan& record : checked) {
        // Only device paths with a '/' are looked up, and only those found in the tree get an
        // entry, holding the node's SecondText.
        if (!IsWpdPath(record.Path) || !record.Path.contains(u'/'))
            continue;
        if (const TTreeExNode* node = tree.FindNodeByPath(record.Path, tree.FindTopNode(record.Path)))
            objects[record.Path] = node->SecondText;
    }
    // The function owns its copy of the map, so the identification threads read it without
    // touching the tree.
    return [objects = std::move(objects)](const QString& path) -> std::optional<QString> {
        const auto found = objects.find(path);
        return found != objects.end() ? std::optional<QString>(found->second) : std::nullopt;
    };
}

} // namespace

void TMainScanStart::StartScan(int32_t threadOverride, bool cmdLineStart)
{
    TMainScans* scans = m_form.Scans();
    if (!scans)
        return;
    // Similar media need the decoders and their comparison pools: without
    // them only identical files are searched.
    if (m_form.GetScanMode() != smIdentical) {
        if (!IsMediaSearchOn()) {
            ShowMsgDlg(MediaOffText(), mkWarning);
            return;
        }
        if (!TMainScanMakers::MediaPools()) {
            ShowMsgDlg(GetMessageText(60703), mkWarning);
            return;
        }
    }
    const TFormCriteriaControls controls(m_form);
    TPrepareGroupPoolSources sources;
    bool searchFilesMode = false;
    bool compareFilesMode = false;
    if (m_form.FolderPanel) {
        m_form.FolderPanel->Tree().GetCheckedPaths(sources.CheckedPaths);
        sources.SearchFiles = m_form.FolderPanel->Source().SearchFilesList();
        sources.CompareFiles = m_form.FolderPanel->Source().CompareFilesList();
        // A list counts only when its root is ticked and the list is not empty; an unticked list's
        // files are still passed in the sources.
        searchFilesMode = FileListChosen(m_form.FolderPanel->Tree(), tdSearchFiles, sources.SearchFiles);
        compareFilesMode = FileListChosen(m_form.FolderPanel->Tree(), tdCompareFiles, sources.CompareFiles);
    }
    const TStartChoicesRead read =
        ReadScanStartChoices(controls, m_form.bDebugMode, threadOverride, searchFilesMode, compareFilesMode);
    // The first number that is not whole stops the start, and the message names the control's
    // caption and the text as typed.
    if (read.Error) {
        ShowMsgDlg(StartInputErrorText(ControlCaption(m_form, read.Error->Control), read.Error->Text), mkWarning);
        return;
    }

    // The hook is optional; without it the cache directories are not recreated here.
    if (const auto& remake = MainCreateHooks().CreateAllCacheDirectories)
        remake(m_form);
    ForceFolder(platform::workingTempDir());
    m_form.Outside().SetTaskbarProgress(0);

    TScanCriteria criteria;
    BuildScanCriteria(controls, criteria);
    // The new search id is NumSearch after the increment; CmdLineAutoStart relies on this
    // increment to tell that a scan started.
    ScanParams params = BuildScanParams(read.Choices, ++m_form.NumSearch);

    QString criteriaText;
    criteria.GetText(criteriaText, false);
    const QString banner = ScanBanner(QStringLiteral("STARTING   SCAN   "), params.SearchId) +
                           QStringLiteral("sScanParams:\r\n===========\r\n") + ScanParams2Text(params, false) +
                           QStringLiteral("\r\nsCriteria:\r\n=========\r\n") + criteriaText;
    ZT_LOG_AT(kStartModule, QStringLiteral("StartScan"), QStringLiteral("Starting new scan"), LOG_INFO, banner);
    ZT_LOG_AT(kStartModule, QStringLiteral("StartScan"), QStringLiteral("Memory Snapshot"), LOG_INFO,
              GetMemoryStatusText());

    sources.CrashFiles = m_form.CrashFiles();
    if (m_form.FolderPanel)
        sources.FindDeviceObject = DeviceObjectsOf(m_form.FolderPanel->Tree(), sources.CheckedPaths);
    auto display = std::make_unique<TScanStartDisplay>(&m_form);
    // The reference is taken before the display moves into the window, so it can be bound to the
    // window afterwards.
    TScanStartDisplay& shown = *display;
    // The window lives until it closes itself once its result is posted.
    auto* identification = new TfPrepareGroopPool(scans->List(), m_form, std::move(display), cmdLineStart,
                                                  std::move(criteria), std::move(params), std::move(sources));
    shown.Bind(*identification);
    if (const auto& made = MainCreateHooks().IdentificationMade)
        made(*identification);
    // The threads start last, after the binding and the hook have seen the window.
    identification->StartDevicePathsThreads();
}
