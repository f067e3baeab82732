/*
 * Carries out the grid's file-changing commands in a fixed order. Each command sets whether the
 * call is unattended, refuses while the model is busy, and asks its questions; unattended, it logs
 * them and takes Yes. It then resolves the items into job entries and hands them to Run. Run
 * clears earlier fault marks and either runs the job at once or starts it on a thread behind the
 * wait panel. In the threaded case OnJobEnd takes the finished job back on the main thread,
 * applies its results and reports. m_unattendedCall is shared state that every command sets before
 * anything reads Unattended.
 */
#include "ui/results/ScanGridFileCommands.h"

#include "foundation/Logs.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemFileOps.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemPaths.h"
#include "platform/FileJobOps.h"
#include "platform/TerminationSignals.h"
#include "settings/Lang.h"
#include "ui/results/ScanGridCommands.h"
#include "ui/results/ScanGridModel.h"

namespace {

// Joins two message texts with an empty line between them.
const QString kParagraph = QStringLiteral("\r\n\r\n");

// States 0 and 1 count as in place; an item without group state never does. PictureFile in the
// fixed cells uses the same bound.
bool InPlace(const TScanItem& item)
{
    return item.GroupState && item.GroupState->State < 2;
}

// An exception from the check is taken as a missing file rather than leaving the filter.
bool ExistsNow(const TScanItem& item)
{
    try {
        return FileExists(item);
    } catch (...) {
        return false;
    }
}

} // namespace

TGridFileCommands::TGridFileCommands(TScanGridModel& model, TGridCommandSite& site)
    : m_model(model)
    , m_site(site)
{
}

// Items with a state of 2 or more never trigger the system-file question.
bool TGridFileCommands::AnySystemFile(const std::vector<TScanItem*>& items) const
{
    for (const TScanItem* item : items) {
        if (InPlace(*item) && item->IsSystemFile())
            return true;
    }
    return false;
}

bool TGridFileCommands::AskYes(int32_t textId, const QString& text, const char* remembered)
{
    // An unattended run never waits on a dialog: what would have been asked
    // is logged and taken as Yes.
    if (Unattended()) {
        ZT_LOG(QStringLiteral("Unattended run: question taken as Yes."), LOG_INFO, text, -1);
        return true;
    }
    return m_site.Message(textId, text, kMsgDlgConfirmation, remembered) == kModalResultYes;
}

// Answers true when the model is busy, after telling the user or the log; every command then
// returns false without starting anything.
bool TGridFileCommands::RefuseWhenBusy()
{
    if (!m_model.IsBusy())
        return false;
    if (Unattended())
        ZT_LOG(QStringLiteral("A task is already in progress."), LOG_WARNING, QString(), -1);
    else
        m_site.Message(11498, GetMessageText(11498) + kParagraph + GetMessageText(11499), kMsgDlgWarning, nullptr);
    return true;
}

bool TGridFileCommands::DeleteSelectedItems(bool recycleBin, bool runInThread)
{
    return DeleteItems(m_model.SelectedItems(), recycleBin, runInThread, 11280);
}

// Items are taken by value because the unattended path replaces the list with a filtered one.
bool TGridFileCommands::DeleteItems(std::vector<TScanItem*> items, bool recycleBin, bool runInThread, int32_t textId)
{
    // Must be set before RefuseWhenBusy and AskYes, which read it through Unattended.
    m_unattendedCall = !runInThread;
    if (RefuseWhenBusy())
        return false;
    const bool unattended = Unattended();
    // The system-file question comes first, and its Yes can also serve as the final confirmation
    // further down.
    const bool systemFiles = AnySystemFile(items);
    if (systemFiles && !AskYes(11298, GetMessageText(11298) + kParagraph + GetMessageText(12214),
                               "cbConfirmRemoveSystemFiles"))
        return false;
    if (unattended) {
        // Unattended, no whole-group question is asked; the list goes through KeepOnePerWholeGroup
        // with ExistsNow as the test for each file.
        items = KeepOnePerWholeGroup(items, ExistsNow);
    } else {
        // ConfirmWholeGroupsDelete gets the remembered answer and a way to ask, and answers 0, 1
        // or 2. A 2 stops the command, a 1 stands for the confirmation, and a 0 leaves it to be
        // asked. For example, 0 with a system file among the items deletes without asking again,
        // while 0 without one still asks textId.
        const int32_t whole =
            m_model.ConfirmWholeGroupsDelete(m_site.RememberedIndex("cbConfirmRemoveAllDupl"), [&] {
                return AskYes(11297, GetMessageText(11297) + QStringLiteral("\r\n") + GetMessageText(12214),
                              "cbConfirmRemoveAllDupl");
            });
        if (whole == 2)
            return false;
        // The system-file question stood for the confirmation.
        const bool confirmed = whole == 1 || (whole == 0 && systemFiles);
        if (!confirmed && !AskYes(textId, GetMessageText(textId), "cbConfirmRemoveDupl"))
            return false;
    }
    TJobParams params;
    params.Entries = ResolveJobEntries(m_model, items, nullptr);
    params.bRecycleBin = recycleBin;
    return Run(jtDeleteFiles, std::move(params), runInThread);
}

bool TGridFileCommands::DeleteSelectedFolders(bool recycleBin)
{
    // Always treated as an interactive, threaded command, though a command-line scan still turns
    // every question into a Yes.
    m_unattendedCall = false;
    if (RefuseWhenBusy())
        return false;
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    if (items.empty())
        return false;
    if (!AskYes(11295, GetMessageText(11295), nullptr))
        return false;
    TJobParams params;
    params.Entries = ResolveJobEntries(m_model, items, nullptr);
    // Folders are marked on the resolved entries, before the job sees them.
    MarkRefusedFolders(m_model, params.Entries);
    params.bRecycleBin = recycleBin;
    return Run(jtDeleteFolders, std::move(params), true);
}

bool TGridFileCommands::DeleteEmptyFolders()
{
    m_unattendedCall = false;
    if (RefuseWhenBusy())
        return false;
    if (!AskYes(12216, GetMessageText(12216), nullptr))
        return false;
    TJobParams params;
    // Nothing from the selection is used: the job works on the scanned folders.
    params.bAlsoSystemDirs = m_site.AlsoDeleteEmptySystemDirs();
    for (const QString& folder : m_site.FoldersToScan()) {
        if (!folder.startsWith(u'#')) // portable devices have no folders to remove
            params.Folders.append(folder);
    }
    return Run(jtDeleteEmptyFolders, std::move(params), true);
}

bool TGridFileCommands::MoveSelectedItems(const QString& destFolder, bool runInThread,
                                          const QStringList& groupFolderNames, bool storageFolder)
{
    m_unattendedCall = !runInThread;
    if (RefuseWhenBusy())
        return false;
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    if (items.empty())
        return false;
    if (AnySystemFile(items) && !AskYes(11299, GetMessageText(11299) + kParagraph + GetMessageText(12214), nullptr))
        return false;
    TJobDestination destination;
    destination.DestFolder = destFolder;
    destination.GroupFolderNames = groupFolderNames;
    destination.bKeepSourcePath = storageFolder;
    // Sending to the storage folder asks its own question first, then replaces destFolder with the
    // site's storage folder.
    if (storageFolder) {
        if (!AskYes(11282, GetMessageText(11282), "cbConfirmMove2StorageFolder"))
            return false;
        destination.DestFolder = m_site.StorageFolder();
    }
    // An empty destination, whether given or taken from the site, stops the command even after its
    // questions were answered.
    if (destination.DestFolder.isEmpty())
        return false;
    TJobParams params;
    params.Entries = ResolveJobEntries(m_model, items, &destination);
    params.DestFolder = destination.DestFolder;
    return Run(jtMove, std::move(params), runInThread);
}

bool TGridFileCommands::CopySelectedItems(const QString& destFolder, bool runInThread,
                                          const QStringList& groupFolderNames)
{
    m_unattendedCall = !runInThread;
    if (RefuseWhenBusy())
        return false;
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    // Copy asks no question at all; only an empty selection or destination stops it.
    if (items.empty() || destFolder.isEmpty())
        return false;
    TJobDestination destination;
    destination.DestFolder = destFolder;
    destination.GroupFolderNames = groupFolderNames;
    TJobParams params;
    params.Entries = ResolveJobEntries(m_model, items, &destination);
    params.DestFolder = destFolder;
    return Run(jtCopy, std::move(params), runInThread);
}

bool TGridFileCommands::ReplaceSelectedByLinks(uint32_t kind)
{
    m_unattendedCall = false;
    if (RefuseWhenBusy())
        return false;
    // If any group's first visible file is selected, the whole command is refused with error 11490
    // before any question.
    for (const TGroupItems* group : m_model.Groups()) {
        const TScanItem* master = group->GetVisibleItem(0);
        if (master != nullptr && master->GroupState->bSelected) {
            m_site.Message(11490, GetMessageText(11490), kMsgDlgError, nullptr);
            return false;
        }
    }
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    if (AnySystemFile(items) &&
        !AskYes(11296, GetMessageText(11296) + QStringLiteral(" ") + GetMessageText(12214), nullptr))
        return false;
    // A link gives up the file's own content: outside identical-content
    // scans the user is told that the files differ.
    QString question = GetMessageText(12216);
    if (!m_site.IdenticalContent())
        question = GetMessageText(60700) + kParagraph + question;
    if (!AskYes(12216, question, nullptr))
        return false;
    TJobParams params;
    params.Entries = ResolveJobEntries(m_model, items, nullptr);
    params.LinkKind = kind;
    return Run(jtReplaceByLinks, std::move(params), true);
}

bool TGridFileCommands::ReplaceBySymbolicLinks()
{
    m_unattendedCall = false;
    if (RefuseWhenBusy())
        return false;
    // Only in-place items with neither a WpdRef nor an ArchiveRef are tested, each against its
    // folder. The first folder that fails stops the command, with its code in message 60701.
    for (const TScanItem* item : m_model.SelectedItems()) {
        if (!InPlace(*item) || item->WpdRef() || item->ArchiveRef())
            continue;
        const uint32_t code = m_site.TestSymbolicLinks(*item->Folder);
        if (code != 0) {
            m_site.Message(60701, GetMessageText(60701, {*item->Folder, QString::number(code)}), kMsgDlgError,
                           nullptr);
            return false;
        }
    }
    // ReplaceSelectedByLinks checks for a busy model again and asks its own questions.
    return ReplaceSelectedByLinks(kLinkSymbolic);
}

bool TGridFileCommands::Run(uint32_t type, TJobParams params, bool runInThread)
{
    // Earlier fault marks are cleared model-wide. Entries left in state 1 return to 0 with no
    // error code, so old faults do not reach this job's report.
    m_model.ResetFailedMarks();
    for (TJobEntry& entry : params.Entries) {
        if (entry.State == 1) {
            entry.State = 0;
            entry.ErrorCode = 0;
        }
    }
    m_site.Repaint();
    if (!runInThread) {
        // The automation: no panel, no report, no new layout.
        TGridCommandSite* site = &m_site;
        // Runs to completion on this thread. The answer is true whatever the job's outcome, and
        // the volume is added only for deletions and link replacements.
        TFileJob job = RunJobNow(m_model, type, std::move(params), Ops ? *Ops : platform::gridJobOps(),
                                 [site](const TJobEntry& entry) { return site->SameBytes(entry); });
        if (type == jtDeleteFiles || type == jtDeleteFolders || type == jtReplaceByLinks)
            m_site.AddVolume(job.JobVolume);
        return true;
    }
    // Shared so that both the worker and the completion closure hold the job until OnJobEnd has
    // read it.
    auto job = std::make_shared<TFileJob>(type, std::move(params), Ops ? *Ops : platform::gridJobOps());
    job->CancelFlag = m_site.CancelFlag();
    TGridCommandSite* site = &m_site;
    // The callbacks capture the site, not this; Progress is called from the job's thread.
    job->Progress = [site](int32_t done, int32_t total) { site->SetWaitProgress(done, total); };
    job->SameBytes = [site](const TJobEntry& entry) { return site->SameBytes(entry); };
    m_model.SetJobRunning(true);
    m_site.ShowWaitPanel(GetLangText(11304));
    m_site.StartThread(
        [job] {
            // An exception from the job is logged inside the thread instead of escaping it.
            try {
                job->Run();
            } catch (...) {
                LogCaughtException(QStringLiteral("ScanGrid2"), 0, QStringLiteral("Execute"),
                                   QStringLiteral("Generic exception ...!"));
            }
        },
        [this, job] { OnJobEnd(*job); });
    return true;
}

void TGridFileCommands::OnJobEnd(const TFileJob& job)
{
    m_site.HideWaitPanel();
    m_model.SetJobRunning(false);
    // The session or a terminal stopped it: the files it never reached
    // must not pass for done when the run ends.
    if (job.bCanceled && platform::terminationRequested())
        platform::noteFileTaskCutShort();
    // Results are applied before the report, because ShowJobReport counts the items left in state
    // 1.
    ApplyJobResults(job, &m_model);
    const uint32_t type = job.JobType();
    QString extra;
    if (type == jtDeleteFiles || type == jtDeleteFolders || type == jtReplaceByLinks)
        m_site.AddVolume(job.JobVolume);
    if (type == jtDeleteEmptyFolders)
        extra = GetMessageText(11511).replace(QStringLiteral("%0%"), QString::number(job.DeletedFolderCount));
    // Deletions and moves hide emptied groups when the setting asks, then lay the grid out again;
    // copies, link replacements and empty-folder deletion keep the layout.
    if (type == jtDeleteFiles || type == jtDeleteFolders || type == jtMove) {
        if (m_site.AutoHideEmptyGroups())
            m_model.HideEmptiedGroups(true);
        m_site.Relayout();
    }
    ShowJobReport(type, job.bCanceled, extra, job.FaultCount());
    m_site.Repaint();
    m_site.ReplaceDeletedMasters();
}

void TGridFileCommands::ShowJobReport(uint32_t type, bool canceled, const QString& extra, int32_t jobFaults)
{
    // A canceled job shows no report at all.
    if (canceled)
        return;
    // A file the job refused is a fault even when it left the selection.
    int32_t faults = jobFaults;
    // Every selected item still in state 1 adds one fault. For example, 2 job faults plus one such
    // item make 3, and the warning is shown.
    for (const TGroupItems* group : m_model.Groups()) {
        for (const TScanItem* item : group->Items())
            faults += item->GroupState->State == 1 && item->GroupState->bSelected;
    }
    const QString more = extra.isEmpty() ? QString() : kParagraph + extra;
    // Any fault shows the warning. With none, a file deletion shows nothing and every other job
    // shows the done message; both carry the extra text.
    if (faults > 0)
        m_site.Message(11494,
                       GetMessageText(11494) + QStringLiteral(" ") + GetMessageText(11496) + QStringLiteral("\r\n") +
                           GetMessageText(11497) + more,
                       kMsgDlgWarning, nullptr);
    else if (type != jtDeleteFiles)
        m_site.Message(11495, GetMessageText(11495) + more, kMsgDlgInformation, nullptr);
}
