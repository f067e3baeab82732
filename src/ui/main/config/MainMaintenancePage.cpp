/*
 * Binds the maintenance page's buttons and menu items to the cache and excluded-file operations of
 * TMainMaintenance, TMainCacheCommands and TCrashFiles. AddMaintenanceHandlers registers them by
 * name. The clearing handlers share one confirmation text, 12216, and act only on Yes. Each change
 * to the excluded lists ends with RefreshExcludedFiles, so the page shows the lists as stored
 * again.
 */
#include "ui/main/config/MainMaintenance.h"
#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainDesktop.h"
#include "ui/main/scans/MainScanStart.h"
#include "ui/main/config/MainImmediateSettings.h"

// The maintenance commands of the settings pages: the caches and the lists
// of excluded files. Each asks before it clears anything.

namespace {

bool confirmed()
{
    return ShowMsgDlg(GetMessageText(12216), mkConfirmation) == mrYes;
}

void bClearCacheAllClick(TfMain& form, QObject*)
{
    // Passes true, so ClearCacheAll asks its own single question before clearing the three caches.
    ClearCacheAll(form, true);
}

void miClearCacheDbLiteClick(TfMain& form, QObject*)
{
    // Readiness is checked before asking, so the user is not asked about a database that cannot be
    // cleared now.
    if (form.ScanStart().VerifyDbLiteReady(false) && confirmed())
        form.CacheCommands().ClearCacheDbLite();
}

void miClearCacheForceSimilarityClick(TfMain& form, QObject*)
{
    if (confirmed())
        form.Maintenance().ClearCacheForceSimilarity();
}

void clearAllExcludedFiles(TfMain& form, QObject*)
{
    if (confirmed())
        form.Maintenance().ExcludedFilesClearAll();
}

// One list of excluded files; the log names the command.
void clearExcludedList(TfMain& form, int list, const char* command, const char* which)
{
    // A No returns before anything is cleared, logged or refreshed.
    if (!confirmed())
        return;
    if (TCrashFiles* crashFiles = form.CrashFiles())
        crashFiles->ClearLists(list);
    // For "Crash" the entry reads "Excluded files cache erased (Crash only)", under the handler's
    // name given by __func__.
    ZT_LOG_AT(ZT_SOURCE_FILE, QLatin1String(command),
              QStringLiteral("Excluded files cache erased (%1 only)").arg(QLatin1String(which)), LOG_INFO);
    RefreshExcludedFiles(form);
}

void miExcludedFilesClearCrashOnlyClick(TfMain& form, QObject*)
{
    clearExcludedList(form, TCrashFiles::ListCrashFiles, __func__, "Crash");
}

void miExcludedFilesClearProcessingOnlyClick(TfMain& form, QObject*)
{
    clearExcludedList(form, TCrashFiles::ListProcessingFiles, __func__, "Processing");
}

void miExcludedFilesClearBlackListOnlyClick(TfMain& form, QObject*)
{
    clearExcludedList(form, TCrashFiles::ListBlackList, __func__, "BlackList");
}

void bRefreshExcludedFilesClick(TfMain& form, QObject*)
{
    RefreshExcludedFiles(form);
}

void bExcludedFilesAdd2BlackListClick(TfMain& form, QObject*)
{
    // A cancelled dialog gives an empty list, so nothing is added, but the memo is still
    // refreshed.
    const QStringList files = MainDesktop().ChooseFiles(&form);
    if (TCrashFiles* crashFiles = form.CrashFiles())
        for (const QString& file : files)
            crashFiles->AddToBlackList(file);
    RefreshExcludedFiles(form);
}

} // namespace

void AddMaintenanceHandlers(TMainHandlerRows& handlers)
{
    // Two names, a menu item and a button, map to the same clearAllExcludedFiles handler.
    AddHandlerRows(handlers, {
        {"bClearCacheAllClick", bClearCacheAllClick},
        {"miClearCacheDbLiteClick", miClearCacheDbLiteClick},
        {"miClearCacheForceSimilarityClick", miClearCacheForceSimilarityClick},
        {"miClearCacheExcludedFilesClick", clearAllExcludedFiles},
        {"bClearExcludedFilesClick", clearAllExcludedFiles},
        {"miExcludedFilesClearCrashOnlyClick", miExcludedFilesClearCrashOnlyClick},
        {"miExcludedFilesClearProcessingOnlyClick", miExcludedFilesClearProcessingOnlyClick},
        {"miExcludedFilesClearBlackListOnlyClick", miExcludedFilesClearBlackListOnlyClick},
        {"bRefreshExcludedFilesClick", bRefreshExcludedFilesClick},
        {"bExcludedFilesAdd2BlackListClick", bExcludedFilesAdd2BlackListClick},
    });
}
