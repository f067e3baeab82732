#include "foundation/Logs.h"
#include "foundation/widgets/LabeledEdit.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/scans/MainScanStartScans.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QTimer>

namespace {

const QString kModule = QStringLiteral("Main");

// How often an unattended close looks again at the grids' tasks.
constexpr int kCloseRetryMs = 500;

// The whole number a purge edit shows; text that is none gives the value the
// save kept under ParamsExpert, else `fallback`.
int64_t purgeNumber(const TfMain& form, const char* control, const char* stored, int64_t fallback)
{
    const auto* edit = form.findChild<TLabeledEdit*>(QLatin1String(control));
    const QString text = edit ? edit->text() : QString();
    bool ok = false;
    const int64_t number = text.toLongLong(&ok);
    if (ok)
        return number;
    int64_t kept = fallback;
    try {
        Registry registry(Registry::Access::Read);
        if (registry.openKey(ProgramSubKey(QStringLiteral("ParamsExpert")), false)
            && registry.valueExists(QLatin1String(stored)))
            kept = registry.readInt32(QLatin1String(stored));
    } catch (const RegistryError&) {
        // a value of another type: the fallback stands
    }
    ZT_LOG_AT(kModule, QStringLiteral("PurgeFilesInCache"),
              QStringLiteral("Not a number in %1: %2 used").arg(QLatin1String(stored)).arg(kept), LOG_WARNING, text);
    return kept;
}

} // namespace

TCloseCounts TfMain::CloseCounts() const
{
    TCloseCounts counts;
    if (TMainScans* scans = Scans()) {
        counts.BusyGrids = scans->List().CountBusyGrids();
        counts.BusyScans = scans->List().CountBusy();
        counts.OpenScans = scans->List().Count(true);
    }
    return counts;
}

void TfMain::closeEvent(QCloseEvent* event)
{
    bCanClose = true;
    FormCloseQuery(this);
    if (!bCanClose) {
        event->ignore();
        return;
    }
    FormClose(this);
    event->accept();
    Q_EMIT CloseAccepted();
}

bool TfMain::CloseForTermination()
{
    // A second signal while the scans end changes nothing.
    if (TMainScans* scans = Scans(); scans && scans->List().IsEnding())
        return false;
    m_closeWithoutQuestions = true;
    return close();
}

void TfMain::FormCloseQuery(QObject*)
{
    const auto* confirm = Control<QAbstractButton>(QStringLiteral("cbConfimationQuit"));
    const bool unattended = !m_options.Profile.isEmpty() || m_closeWithoutQuestions;
    const TCloseVerdict verdict = CloseVerdict(CloseCounts(), unattended, confirm && confirm->isChecked());
    switch (verdict) {
    case TCloseVerdict::RefuseTask:
    case TCloseVerdict::RefuseSearch:
        ::ShowMsgDlg(CloseMessage(verdict), mkWarning);
        bCanClose = false;
        break;
    case TCloseVerdict::Ask:
        bCanClose = ::ShowMsgDlg(CloseMessage(verdict), mkConfirmation) == mrYes;
        break;
    case TCloseVerdict::WaitForTasks:
        // Nobody is there to answer, and a file task cut off in a file's
        // middle loses it: the close comes back until the tasks have ended.
        // An end the session or a terminal asked for stops them first, as
        // their own stop does, so that it comes within seconds; an
        // unattended run's window lets them finish.
        if (m_closeWithoutQuestions)
            if (TMainScans* scans = Scans())
                scans->List().StopGridTasks();
        ZT_LOG_AT(kModule, QStringLiteral("FormCloseQuery"), QStringLiteral("Closing waits for the grids' tasks"),
                  LOG_INFO);
        bCanClose = false;
        if (!m_closeRetryPending) {
            m_closeRetryPending = true;
            QTimer::singleShot(kCloseRetryMs, this, [this] {
                m_closeRetryPending = false;
                close();
            });
        }
        break;
    case TCloseVerdict::Close:
        break;
    }
    m_closeAccepted = bCanClose;
    // A refused close leaves the window working, network discovery included.
    if (bCanClose)
        Outside().AbortDiscovery();
    ZT_LOG_AT(kModule, QStringLiteral("FormCloseQuery"), QStringLiteral("ZTV closing"), LOG_INFO);
}

void TfMain::FormClose(QObject*)
{
    // Each half goes on when the other fails: settings kept matter more than
    // a cache trimmed, and the reverse.
    try {
        SaveControlsSettings(*this);
    } catch (...) {
        LogCaughtException(kModule, __LINE__, QStringLiteral("SaveControlsSettings"),
                           QStringLiteral("Controls not saved"));
    }
    try {
        PurgeFilesInCache();
    } catch (...) {
        LogCaughtException(kModule, __LINE__, QStringLiteral("PurgeFilesInCache"),
                           QStringLiteral("Cache not purged"));
    }
}

void TfMain::PurgeFilesInCache()
{
    const QString function = QStringLiteral("PurgeFilesInCache");
    ZT_LOG_AT(kModule, function, QStringLiteral("Begin"), LOG_INIT);
    const auto* unit = Control<QComboBox>(QStringLiteral("cbAutoPurgeCacheFileSize"));
    const int64_t size = purgeNumber(*this, "leAutoPurgeCacheFileSize", "AutoPurgeCacheFileSize", 100);
    const int64_t days = purgeNumber(*this, "leAutoPurgeCacheFileDays", "AutoPurgeCacheFileDays", 30);
    const platform::FileTime now = platform::fileTimeFromUnix(QDateTime::currentSecsSinceEpoch(), 0);
    PurgeCacheFolders(platform::workingCacheDir(), CachePurgeSizeLimit(size, unit ? unit->currentIndex() : 1),
                      CachePurgeTimeLimit(days, now));
    ZT_LOG_AT(kModule, function, QStringLiteral("End"), LOG_INIT);
}
