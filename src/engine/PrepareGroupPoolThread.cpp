/*
 * Runs the identification thread of one device. Execute wraps Run, which processes the "Search for
 * files" list (first thread only), walks each folder record, and then processes this device's
 * listed files. Disk folders are walked either by an iterative DirWalker loop or by
 * WalkInParallel, and device paths through the scan's portable-device interface. Every file met
 * goes to the one TPrepareGroupPoolFilter, whose found and kept counters, with m_foldersWalked,
 * reach the window as increments through ReportProgress. While a duplicate-folders tree is built,
 * m_treeNodes is a stack kept in step with the walk's stack of open folder paths, and links are
 * queued and walked after the tree that holds them.
 */
#include "engine/PrepareGroupPoolThread.h"

#include "engine/PrepareGroupPoolFolders.h"
#include "engine/PrepareGroupPoolLog.h"
#include "engine/PrepareGroupPoolScan.h"
#include "engine/PrepareGroupPoolWalk.h"
#include "engine/PrepareGroupPoolWindow.h"
#include "engine/Scan2DuplicateFolders.h"
#include "engine/ScanParams.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/WpdPath.h"
#include "platform/DirWalker.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/Links.h"
#include "platform/MountPoints.h"
#include "platform/WinErrors.h"

#include <exception>
#include <memory>

namespace {

// ShowProgress ignores any call made sooner than this after the last report.
constexpr std::chrono::milliseconds kReportInterval{20};
// Strips trailing slashes but keeps a lone "/": "/data//" becomes "/data", and "/" stays "/".
QString withoutTrailingSeparator(const QString& path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

// The entry of a listed file on a disk, or an error code.
uint32_t ReadListedFile(const QString& path, const QString& name, TFileEntry& entry)
{
    platform::FileFacts facts;
    const uint32_t error = platform::readFileFacts(path, facts, false);
    // The entry is filled only on success; on an error the caller's entry is left as it was.
    if (error == 0)
        entry = FileEntryFromFacts(facts, name);
    return error;
}

} // namespace

TPathToScan SetPathToScan(const QString& path, bool withSubFolders)
{
    return TPathToScan{path, withSubFolders};
}

// The filter is given this thread so that an archive listing can stop once the thread is
// terminated.
TDevicePathsTh::TDevicePathsTh(int32_t deviceIndex, TPrepareGroupPoolScan& scan, platform::WindowHandle window,
                               const QString& rootsText)
    : TThreadPause(true)
    , m_deviceIndex(deviceIndex)
    , m_scan(scan)
    , m_window(window)
    , m_rootsText(rootsText)
    , m_filter(scan, deviceIndex, this)
{
    SetPriority(kIdentificationPriority);
}

TDevicePathsTh::~TDevicePathsTh()
{
    // Called in the derived destructor, so it runs while this class's members, the filter among
    // them, still exist.
    Shutdown();
}

void TDevicePathsTh::Execute()
{
    // The first report falls due one interval after the start, so progress calls in the first 20
    // ms post nothing.
    m_nextReport = std::chrono::steady_clock::now() + kReportInterval;
    const auto start = std::chrono::steady_clock::now();
    // Exceptions are logged and not rethrown, so the summary, the last report and the end message
    // are posted whether Run finished or threw.
    try {
        Run();
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        PREPARE_LOG("Execute", QString::fromLocal8Bit(e.what()), LOG_ERROR, m_rootsText, -1);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    PREPARE_LOG("Execute", QStringLiteral("Files identification finished"), LOG_INFO, SummaryText(seconds.count()),
                -1);
    // Sends whatever the throttled ShowProgress calls held back since the last report.
    ReportProgress();
    // The device index travels in the message, so the window knows which thread ended.
    platform::postMessage(m_window, WM_PREPARE_THREAD_END, uintptr_t(m_deviceIndex), 0);
}

QString TDevicePathsTh::SummaryText(int64_t seconds) const
{
    QString text = QStringLiteral("Device: %1\r\nFiles found: %2\r\nFolders walked: %3\r\nDuration: %4 s\r\n")
                       .arg(m_rootsText)
                       .arg(m_filter.FilesFound)
                       .arg(m_foldersWalked)
                       .arg(seconds);
    text += QStringLiteral("Paths to scan:\r\n");
    for (const TPathToScan& record : PathList)
        text += record.Path
            + (record.bWithSubFolders ? QStringLiteral("\t[With SubFolders]\r\n")
                                      : QStringLiteral("\t[WithOut SubFolders]\r\n"));
    return text;
}

void TDevicePathsTh::Run()
{
    const CacheTablesRegistration registration;
    const ScanParams& params = m_scan.Params();
    // Single files are processed to the end of their lists, even after a
    // termination: they are few.
    if (params.SearchFilesMode && bFirstThread)
        for (const QString& path : m_scan.SearchFiles())
            ProcessListedFile(path, true);
    // Termination is checked before each record, so a record already begun is left only by its own
    // walk's checks.
    for (const TPathToScan& record : PathList) {
        if (Terminated())
            break;
        // A portable-device record goes to ProcessWPD, any other to the disk walk.
        if (IsWpdPath(record.Path))
            ProcessWPD(record);
        else
            ProcessPath(record);
    }
    // Like the search list, this list is gone through without a termination check.
    for (const QString& path : FileList)
        ProcessListedFile(path, false);

    // The listing of names met is logged once, after all walks, then cleared.
    QString& names = m_filter.VisibleNames;
    if (!names.isEmpty()) {
        // A listing longer than kVisibleNamesMax gets a note that it was cut.
        if (names.size() > TPrepareGroupPoolFilter::kVisibleNamesMax)
            names += QStringLiteral("\r\n\u2026\t[The logs were truncated because they were too large.]");
        PREPARE_LOG("Run", QStringLiteral("Device visible filenames:"), LOG_INFO, QStringLiteral("\r\n") + names, -1);
        names.clear();
    }
}

void TDevicePathsTh::ProcessListedFile(const QString& path, bool fromList)
{
    const QString folder = ParentPathLevels(path, 1);
    const QString name = ExtractLastName(path);
    TFileEntry entry;
    TWpdObjectInfo object;
    const bool onDevice = IsWpdPath(path);
    // Either reader returns 0 on success and an error code otherwise.
    const uint32_t error = onDevice ? ReadListedObject(path, entry, object) : ReadListedFile(path, name, entry);
    // An unreadable file is logged under "ProcessFile", as the filter's rejections are, counted as
    // a walk skip, and gets no progress call.
    if (error != 0) {
        PREPARE_LOG("ProcessFile", QStringLiteral("Rejected file: cannot be read!"), LOG_WARNING,
                    QStringLiteral("Filename=") + path, int32_t(error));
        NoteWalkSkip(m_scan, error, false);
        return;
    }
    // An archive path length of 0 marks a file outside archives; the object is passed only for
    // device files.
    m_filter.ProcessFile(folder, entry, onDevice ? &object : nullptr, 0, fromList);
    ShowProgress(folder, name);
}

uint32_t TDevicePathsTh::ReadListedObject(const QString& path, TFileEntry& entry, TWpdObjectInfo& object)
{
    TPrepareGroupPoolWpd* wpd = m_scan.Wpd();
    // A missing device interface and a failed lookup both give file-not-found, so the caller
    // treats them alike.
    return wpd != nullptr && wpd->FindListedFile(path, entry, object) ? 0u : uint32_t(platform::kErrorFileNotFound);
}

void TDevicePathsTh::ProcessPath(const TPathToScan& record)
{
    // Links met by the walk, each walked after the tree that holds them.
    std::deque<QString> links;
    // Without the trailing slashes, the root can match exactly in IsExcludedFolder.
    WalkFolderTree(withoutTrailingSeparator(record.Path), true, record.bWithSubFolders, links);
    // Each link's walk may queue more links, which this loop takes in turn. Links are walked as
    // unchecked roots and always with subfolders.
    while (!links.empty() && !Terminated()) {
        const QString link = links.front();
        links.pop_front();
        WalkFolderTree(link, false, true, links);
    }
}

void TDevicePathsTh::WalkFolderTree(const QString& root, bool checkedRoot, bool withSubFolders,
                                    std::deque<QString>& links)
{
    if (IsExcludedFolder(root))
        return;
    if (!checkedRoot) {
        // A link may lead into a folder that is never walked.
        QString target;
        platform::FileFacts facts;
        // A link whose target cannot be resolved is still walked.
        if (platform::resolveLinkTarget(root, target, facts) == 0 && IsExcludedFolder(target))
            return;
    }
    if (platform::isOnVirtualFileSystem(root)) {
        LogFolderSkipped("Folder skipped: kernel file system!", root);
        return;
    }
    // The duplicate-folders tree grows in the walk's own order, folder by
    // folder: it is built by one thread.
    if (WalkThreads > 1 && FoldersFinder == nullptr) {
        WalkInParallel(root, withSubFolders, links);
        return;
    }
    // A checked folder is walked even when it is a link, hidden or a mount.
    platform::DirWalker walker(root, platform::DirWalker::RootLink::Follow, &m_scan.VisitedFolders());
    // A root that cannot be opened counts as one walked folder when NoteFolderNotListed says so.
    if (const uint32_t error = walker.openError(); error != 0) {
        if (NoteFolderNotListed(m_scan, root, error))
            ++m_foldersWalked;
        return;
    }
    // The folders entered, the root first: the current folder is the last.
    std::vector<QString> folders{root};
    m_treeNodes.clear();
    platform::FileFacts rootFacts;
    // Tree nodes are kept only for a checked root whose facts can be read; otherwise m_treeNodes
    // stays empty and every tree call below is skipped.
    if (FoldersFinder != nullptr && checkedRoot && platform::readFileFacts(root, rootFacts, true) == 0)
        m_treeNodes.push_back(FoldersFinder->AddFolder(root, rootFacts, 0, false));
    for (;;) {
        const platform::DirWalker::Event event = walker.next();
        // Problems are reported after every event, before the event is acted on.
        ReportWalkProblems(walker);
        if (event == platform::DirWalker::Event::End)
            break;
        // A Leave closes the folder entered last: its path is popped and counted, and its node is
        // closed into the node now last, its parent.
        if (event == platform::DirWalker::Event::Leave) {
            folders.pop_back();
            ++m_foldersWalked;
            if (!m_treeNodes.empty()) {
                TFolderNode* child = m_treeNodes.back();
                m_treeNodes.pop_back();
                FoldersFinder->CloseFolder(m_treeNodes.back(), child);
            }
            continue;
        }
        // Without subfolders, each subfolder met leaves the tree's current folder incomplete.
        if (walker.isFolder()) {
            if (withSubFolders)
                VisitFolder(walker, folders, links);
            else
                MarkTreeIncomplete();
        } else {
            const QString& folder = folders.back();
            const QString name = platform::nameFromBytes(walker.name());
            ShowProgress(folder, name);
            m_filter.NoteVisibleName(folder, name);
            m_filter.ProcessFile(folder, FileEntryFromFacts(walker.facts(), name), nullptr, 0, false);
            // Whatever the filters decided: a folder's content is all its files.
            if (!m_treeNodes.empty())
                FoldersFinder->AddFileToFolderNode(*m_treeNodes.back(), name, walker.facts());
        }
        // The pause point comes after each entry; termination is checked after it, so a terminate
        // sent during a pause ends the walk.
        PausePoint();
        if (Terminated())
            break;
    }
    // Only a finished walk with just the root node left closes the root, with no parent. Otherwise
    // every node still open is marked incomplete; with no nodes, neither branch does anything.
    if (m_treeNodes.size() == 1 && !Terminated()) {
        FoldersFinder->CloseFolder(nullptr, m_treeNodes.front());
    } else {
        // A walk cut short leaves its open folders without all their content.
        for (TFolderNode* node : m_treeNodes)
            FoldersFinder->MarkIncomplete(*node);
    }
    m_treeNodes.clear();
    // The root, and on a termination every folder still open.
    m_foldersWalked += uint32_t(folders.size());
}

void TDevicePathsTh::WalkInParallel(const QString& root, bool withSubFolders, std::deque<QString>& links)
{
    // Each TWalkFolder has Entries, and an Items array of built items in entry order; entry i's
    // items end at its ItemsEnd.
    TParallelWalk walk(m_scan, m_deviceIndex, *this, WalkThreads);
    // Besides reporting progress, tick parks the thread on a pause request and then tells the walk
    // that it resumed.
    const auto tick = [this, &walk] {
        ShowProgress(m_currentFolder, m_currentFile);
        if (PauseState == PAUSE_REQUESTED) {
            PausePoint();
            walk.Resumed();
        }
    };
    // The folders being taken, the root first: each with its next entry.
    std::vector<std::pair<std::unique_ptr<TWalkFolder>, size_t>> open;
    TWalkFolder& rootFolder = walk.Start(root, withSubFolders);
    // WaitDone waits for the folder to be listed, calling tick meanwhile.
    walk.WaitDone(rootFolder, tick);
    // The root stays the walk's; the others are freed once taken.
    open.emplace_back(std::unique_ptr<TWalkFolder>(), 0);
    TWalkFolder* current = &rootFolder;
    uint32_t itemsTaken = 0;
    for (;;) {
        size_t& next = open.back().second;
        // A folder with all its entries taken adds its Walked count and is popped; popping the
        // root ends the walk.
        if (next == current->Entries.size()) {
            m_foldersWalked += current->Walked;
            open.pop_back();
            if (open.empty())
                break;
            current = open.back().first != nullptr ? open.back().first.get() : &rootFolder;
            const size_t taken = open.back().second;
            // Resumes the parent's items where its last taken entry ended: after taking entry 1,
            // itemsTaken becomes Entries[1].ItemsEnd.
            itemsTaken = taken == 0 ? 0 : current->Entries[taken - 1].ItemsEnd;
            continue;
        }
        TWalkFolder::Entry& entry = current->Entries[next++];
        // Links are queued for ProcessPath, as in the single-thread walk.
        if (entry.bLink) {
            links.push_back(entry.Name);
        } else if (entry.Folder != nullptr) {
            ShowProgress(current->Path, QString());
            walk.WaitDone(*entry.Folder, tick);
            // The subfolder's ownership moves into `open`, and it is freed when popped.
            open.emplace_back(std::move(entry.Folder), 0);
            current = open.back().first.get();
            itemsTaken = 0;
        } else {
            // Items are added in entry order; an ExceptionEx from one item is logged and the next
            // item is still added.
            for (; itemsTaken < entry.ItemsEnd; ++itemsTaken) {
                TBuiltItem& built = current->Items[itemsTaken];
                try {
                    m_scan.Pool(built.Pool).AppendFileItem(m_deviceIndex, std::move(built.Item));
                } catch (const ExceptionEx& e) {
                    ZT_LOG_EXCEPTION(e);
                }
            }
            // The workers' counts are folded into the filter's, so the progress and the summary
            // include them.
            m_filter.FilesFound += entry.Found;
            m_filter.FilesKept += entry.Kept;
            m_filter.NoteVisibleName(current->Path, entry.Name);
            ShowProgress(current->Path, entry.Name);
        }
        if (PauseState == PAUSE_REQUESTED)
            tick();
    }
    // The names the workers met are added after the whole walk.
    m_filter.VisibleNames += walk.TakeVisibleNames();
}

void TDevicePathsTh::MarkTreeIncomplete()
{
    if (!m_treeNodes.empty())
        FoldersFinder->MarkIncomplete(*m_treeNodes.back());
}

void TDevicePathsTh::VisitFolder(platform::DirWalker& walker, std::vector<QString>& folders,
                                 std::deque<QString>& links)
{
    const platform::FileFacts& facts = walker.facts();
    ShowProgress(folders.back(), QString());
    const QString path = JoinWithSlash(folders.back(), platform::nameFromBytes(walker.name()));
    // Decided from the scan's settings, the entry's facts, whether it is a reparse point, and its
    // path.
    switch (ClassifySubFolder(m_scan.Params(), facts, walker.isReparsePoint(), path)) {
    case TSubFolder::Hidden:
        MarkTreeIncomplete();
        return;
    // A passed-over folder does not mark its parent incomplete, unlike a hidden one.
    case TSubFolder::PassOver:
        return;
    case TSubFolder::Link:
        links.push_back(path);
        // Walked later on its own, outside this folder's tree.
        MarkTreeIncomplete();
        return;
    case TSubFolder::Enter:
        break;
    }
    // A folder that cannot be entered marks its parent incomplete, and counts as walked when
    // NoteFolderNotListed says so.
    const uint32_t error = walker.enter();
    if (error == 0) {
        folders.push_back(path);
        if (!m_treeNodes.empty())
            m_treeNodes.push_back(FoldersFinder->AddFolder(path, facts, int16_t(m_treeNodes.size()), false));
        return;
    }
    MarkTreeIncomplete();
    if (NoteFolderNotListed(m_scan, path, error))
        ++m_foldersWalked;
}

void TDevicePathsTh::ReportWalkProblems(platform::DirWalker& walker)
{
    // Each problem is counted, and each one marks the current tree folder incomplete.
    for (const platform::DirWalker::Problem& problem : walker.takeProblems()) {
        // What the folder still held is not known: the folder counts as one.
        NoteWalkProblem(m_scan, problem);
        MarkTreeIncomplete();
    }
}

void TDevicePathsTh::PausePoint()
{
    // The state is set to paused before PauseManual is called; without a request, nothing happens.
    if (PauseState == PAUSE_REQUESTED) {
        PauseState = PAUSE_PAUSED;
        PauseManual();
    }
}

void TDevicePathsTh::ProcessWPD(const TPathToScan& record)
{
    const QString& path = record.Path;
    // With no "/", the whole device is walked from the "DEVICE" object. For "#Phone/DCIM", the
    // device name is "#Phone" and the start object is looked up for the full path.
    const qsizetype separator = path.indexOf(u'/');
    QString deviceName = path;
    QString startObject = QStringLiteral("DEVICE");
    TPrepareGroupPoolWpd* wpd = m_scan.Wpd();
    if (separator >= 0) {
        deviceName = path.left(separator);
        const std::optional<QString> node = wpd != nullptr ? wpd->FindStartObject(path) : std::nullopt;
        // A path the folder tree lacks is logged and skipped; without a device interface it fails
        // here too.
        if (!node) {
            PREPARE_LOG("ProcessWPD", QStringLiteral("Node not found in TreeEx"), LOG_WARNING, path, -1);
            return;
        }
        startObject = *node;
    }
    // The walk counts the folders it enters.
    if (wpd != nullptr)
        wpd->EnumerateAllContent(deviceName, startObject, record, *this);
}

void TDevicePathsTh::ProcessWpdObject(const QString& folder, const TFileEntry& entry, const TWpdObjectInfo& object)
{
    // Called by the device walk on this thread, so the filter is used by one thread only.
    m_filter.ProcessFile(folder, entry, &object, 0, false);
}

void TDevicePathsTh::NoteBusyDeviceObject(const QString& object)
{
    ::NoteBusyDeviceObject(m_scan, object);
}

void TDevicePathsTh::ShowProgress(const QString& folder, const QString& file)
{
    const auto now = std::chrono::steady_clock::now();
    // Early calls do not even record the folder and file, so the last report shows the last folder
    // actually reported.
    if (now < m_nextReport)
        return;
    m_currentFolder = folder;
    m_currentFile = file;
    ReportProgress();
    m_nextReport = now + kReportInterval;
}

void TDevicePathsTh::ReportProgress()
{
    // Sends only the growth since the last report: with FilesFound 150 and 120 reported, 30 is
    // sent and 150 becomes the reported value.
    auto progress = std::make_unique<TPrepareGroupPoolProgress>();
    progress->DeviceIndex = m_deviceIndex;
    progress->FilesFound = m_filter.FilesFound - m_reportedFound;
    progress->FoldersWalked = m_foldersWalked - m_reportedWalked;
    progress->FilesKept = m_filter.FilesKept - m_reportedKept;
    progress->Folder = m_currentFolder;
    progress->File = m_currentFile;
    m_reportedFound = m_filter.FilesFound;
    m_reportedWalked = m_foldersWalked;
    m_reportedKept = m_filter.FilesKept;
    // The progress object's ownership moves into the posted message.
    platform::postMessage(m_window, WM_PREPARE_PROGRESS, 0, 0, std::move(progress));
}
