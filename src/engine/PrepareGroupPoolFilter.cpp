/*
 * Decides whether each file an identification thread walks, or an archive listing yields, enters a
 * pool of the scan, and which pool. ProcessFile runs the checks in order: system folders,
 * non-regular files, listed files, the user's filters in PassesFilters, and the extension's card.
 * It then fills a TFoundFile, resolves links and lists archives through the global lister, whose
 * entries come back into ProcessFile. Finally it hands the file to Route, which picks the pool by
 * mode, kind and size and calls AddToPool. FilesFound, FilesKept and VisibleNames are filled as it
 * goes.
 */
#include "engine/PrepareGroupPoolFilter.h"

#include "engine/PrepareGroupPoolArchives.h"
#include "engine/PrepareGroupPoolLog.h"
#include "engine/PrepareGroupPoolScan.h"
#include "engine/ScanParams.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/Crashfiles.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/LibGenPaths.h"
#include "foundation/Stringtools.h"
#include "foundation/ThreadPause.h"
#include "foundation/WpdPath.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItemFoundFile.h"
#include "platform/FileFacts.h"
#include "platform/Links.h"
#include "settings/Settings.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The size a listing gives when it shows none.
constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();
// File dates are compared to the whole minute.
constexpr uint64_t kMinuteTicks = 600000000ULL;

// The two 32-bit halves joined; both at all ones give kUnknownSize.
uint64_t sizeOf(const WIN32_FIND_DATAW& data)
{
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void setSize(WIN32_FIND_DATAW& data, uint64_t size)
{
    data.nFileSizeHigh = uint32_t(size >> 32);
    data.nFileSizeLow = uint32_t(size);
}

// Names, paths and patterns are all lower-cased the same way before they
// are matched, so that a pattern typed in capitals matches.
QString lowerCase(const QString& text)
{
    return NormalizeText(text, kNormalizeLowerCase);
}

// "|" separates the patterns a user typed, and so do line breaks.
TPatternList patternList(const QString& text)
{
    TPatternList list(kWildcardEscape);
    list.SetPatterns(lowerCase(text), QStringLiteral("|"));
    return list;
}

// 0 the creation date, 1 the last access, any other value the last write.
uint64_t fileDate(const WIN32_FIND_DATAW& data, uint32_t dateType)
{
    switch (dateType) {
    case 0:
        return data.ftCreationTime;
    case 1:
        return data.ftLastAccessTime;
    default:
        return data.ftLastWriteTime;
    }
}

// Mode 1 keeps only what lies within, -1 rejects it; any other mode keeps all.
bool rejectedByMode(int8_t mode, bool within)
{
    // Example: mode 1 with a size outside the bounds rejects, mode -1 with a size inside them
    // rejects, and mode 0 never rejects.
    return (mode == 1 && !within) || (mode == -1 && within);
}

// The card of the name's extension: from its last dot (which may be its
// first character), lower-cased; the kind NONE before the cards exist.
const IdCard& cardOfName(const QString& name)
{
    static const IdCard none{.FT = FT_NONE};
    const TExtIdCards* cards = gExtIdCards.load(std::memory_order_acquire);
    if (cards == nullptr)
        return none;
    // "a.tar.gz" looks up ".gz", ".bashrc" looks up the whole name, and a name with no dot looks
    // up an empty extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return *cards->GetIdCard(dot < 0 ? QString() : name.mid(dot).toLower());
}

int32_t archiveKindOf(const QString& path)
{
    const TArchiveLister* lister = gArchiveLister.load(std::memory_order_acquire);
    return lister != nullptr ? lister->ArchiveKind(path) : 0;
}

} // namespace

// Builds a walk entry from a file's facts. Only regular files get an identity (device, inode, link
// count); symbolic links are not marked as non-regular, so ProcessFile can resolve them.
TFileEntry FileEntryFromFacts(const platform::FileFacts& facts, const QString& name)
{
    TFileEntry entry;
    entry.Data.dwFileAttributes = facts.attributes;
    entry.Data.ftCreationTime = facts.creationTime;
    entry.Data.ftLastAccessTime = facts.lastAccessTime;
    entry.Data.ftLastWriteTime = facts.lastWriteTime;
    entry.ChangeTime = facts.changeTime;
    // A folder and a link count no bytes of their own.
    setSize(entry.Data, facts.isDirectory || facts.isSymlink ? 0 : uint64_t(facts.size));
    entry.Data.cFileName = name;
    if (facts.isRegular)
        entry.Identity = TFileIdentity{facts.device, facts.inode, uint32_t(facts.linkCount)};
    entry.bNotRegular = !facts.isRegular && !facts.isSymlink;
    return entry;
}

TPrepareGroupPoolFilter::TPrepareGroupPoolFilter(TPrepareGroupPoolScan& scan, int32_t deviceIndex,
                                                 const TThreadPause* thread)
    : m_scan(scan)
    , m_params(scan.Params())
    , m_criteria(scan.Criteria())
    , m_deviceIndex(deviceIndex)
    , m_thread(thread)
    , m_namePatterns(patternList(m_params.FilterFileName))
    , m_pathPatterns(patternList(m_params.FilterPath))
    , m_searchFiles(scan.SearchFiles())
    , m_listNames(LogLevelOn(LOG_VERBOSE))
{
    // Sorted once so ProcessFile can find listed files by binary search.
    std::sort(m_searchFiles.begin(), m_searchFiles.end());
}

void TPrepareGroupPoolFilter::Reject(const char* message, int32_t level, const QString& path,
                                     const QString& more) const
{
    // The log level is checked before the message and detail are built.
    if (LogLevelOn(level))
        PREPARE_LOG("ProcessFile", QString::fromLatin1(message), level, QStringLiteral("Filename=") + path + more,
                    -1);
}

void TPrepareGroupPoolFilter::ProcessFile(const QString& folder, const TFileEntry& entry, const TWpdObjectInfo* wpd,
                                          uint16_t archivePathLength, bool fromList)
{
    // System locations are skipped silently, with nothing logged.
    if (!m_params.ScanSystemFolders && IsSystemLocation(folder))
        return;
    const QString path = JoinWithSlash(folder, entry.Data.cFileName);
    // Reading a FIFO blocks for ever; sockets and devices hold no content.
    if (entry.bNotRegular) {
        Reject("Rejected file: not a regular file!", LOG_INFO, path);
        return;
    }
    // A listed file is processed from its list only.
    if (!fromList && m_params.SearchFilesMode && std::binary_search(m_searchFiles.cbegin(), m_searchFiles.cend(), path))
        return;
    if (!PassesFilters(folder, entry, path, wpd))
        return;

    const IdCard& card = cardOfName(entry.Data.cFileName);
    // Identical-files mode and the media modes have separate exclusion bits in the card.
    const uint8_t excludedBit = m_criteria.Mode == smIdentical ? ExcludedInFilesMode : ExcludedInMediaModes;
    if (card.Excluded & excludedBit) {
        Reject("Rejected file: Excluded from IdCard!", LOG_INFO, path);
        return;
    }

    // found points at the entry's data and at the local path, so it must not outlive this call;
    // everything that uses it runs below.
    TFoundFile found;
    found.Size = sizeOf(entry.Data);
    found.Folder = folder;
    found.FindData = &entry.Data;
    found.Path = &path;
    found.Identity = entry.Identity;
    found.ChangeTime = entry.ChangeTime;
    // A device object's row is stamped by its size and date alone: the
    // inode numbers of a device's mount need not last from one mount to
    // the next, and a changed stamp would copy the object again.
    found.Inode = wpd != nullptr ? 0 : entry.Identity.Inode;
    found.ArchivePathLength = archivePathLength;
    found.bFromSearchList = fromList;
    found.LocalOffsets = &m_localOffsets;
    // For an archive entry the first archivePathLength characters of the folder are the archive's
    // own path.
    if (archivePathLength != 0)
        found.ArchiveKind = uint8_t(archiveKindOf(folder.left(archivePathLength)));
    if (wpd != nullptr)
        found.WpdRef = std::make_unique<TWpdItemRef>(TWpdItemRef{wpd->DeviceName, wpd->ObjectId, wpd->ObjectPath});
    if ((entry.Data.dwFileAttributes & platform::kAttrReparsePoint) && !ResolveLink(found, path))
        return;

    if (m_params.ScanArchives && !IsWpdPath(path)) {
        const int32_t kind = archiveKindOf(path);
        // Kind 1 is always opened; kind 2, read-only, only when unalterable archives are scanned
        // too.
        if (kind == 1 || (kind == 2 && m_params.ScanArchivesUnalterable)) {
            // An archive inside an archive is no file the tool can open.
            if (found.Size <= m_params.ArchivesSizeMax && archivePathLength == 0)
                ProcessArchiveEntries(folder, entry.Data.cFileName);
            // When archives count as folders, only their entries are routed, never the archive
            // file itself.
            if (m_params.ArchivesLikeFolder)
                return;
        }
    }
    Route(found, IdCardKind(card), path);
}

bool TPrepareGroupPoolFilter::PassesFilters(const QString& folder, const TFileEntry& entry, const QString& path,
                                            const TWpdObjectInfo* wpd)
{
    // Filters run in this order and stop at the first rejection, so only that rejection is logged.
    const uint64_t size = sizeOf(entry.Data);
    // A file whose size is unknown is never rejected by the size filter.
    if (m_params.FilterFileSizeMode != 0 && size != kUnknownSize) {
        const bool within = size >= m_params.FilterFileSizeMin && size <= m_params.FilterFileSizeMax;
        if (rejectedByMode(m_params.FilterFileSizeMode, within)) {
            Reject("Rejected file: bad size!", LOG_VERBOSE, path, QStringLiteral(" FileSize=") + QString::number(size));
            return false;
        }
    }
    if (m_params.FilterFileDateMode != 0) {
        uint64_t date = fileDate(entry.Data, m_params.ItemDateType);
        // Example: with 10,000,000 ticks per second, a date 90 seconds past a minute loses those
        // 90 seconds and is compared at the minute.
        date -= date % kMinuteTicks;
        const bool within = date >= m_params.FilterFileDateMin && date <= m_params.FilterFileDateMax;
        if (rejectedByMode(m_params.FilterFileDateMode, within)) {
            Reject("Rejected file: bad date!", LOG_VERBOSE, path);
            return false;
        }
    }
    if (m_params.FilterFileNameMode != 0) {
        const bool matches = m_namePatterns.Matches(lowerCase(entry.Data.cFileName), false);
        if (rejectedByMode(m_params.FilterFileNameMode, matches)) {
            Reject("Rejected file: bad filename!", LOG_VERBOSE, path);
            return false;
        }
    }
    if (m_params.FilterPathMode != 0) {
        const bool matches = m_pathPatterns.Matches(lowerCase(folder), true);
        if (rejectedByMode(m_params.FilterPathMode, matches)) {
            Reject("Rejected file: bad path!", LOG_VERBOSE, path);
            return false;
        }
    }
    // An unknown size (every bit set) lies above any bound.
    if (wpd != nullptr
        && (size < uint64_t(m_params.FilterFileSizeSlowMin) || size > uint64_t(m_params.FilterFileSizeSlowMax))) {
        Reject("Rejected file: rejected file size for WPD!", LOG_VERBOSE, path,
               QStringLiteral(" FileSize=") + QString::number(size));
        return false;
    }
    if (!m_params.ScanHiddenFiles && (entry.Data.dwFileAttributes & platform::kAttrHidden)) {
        Reject("Rejected file: hidden!", LOG_VERBOSE, path);
        return false;
    }
    if (!m_params.ProcessExcludedFiles) {
        const TCrashFiles* crashFiles = m_scan.CrashFiles();
        if (crashFiles != nullptr && crashFiles->IsExcluded(path)) {
            Reject("Rejected file: blacklisted!", LOG_INFO, path);
            return false;
        }
    }
    return true;
}

// Replaces the link's own figures with its target's: size, identity, change time and inode; the
// path stays the link's. A failed resolution is logged with its error code, and a target that is
// not a regular file is rejected.
bool TPrepareGroupPoolFilter::ResolveLink(TFoundFile& found, const QString& path) const
{
    QString target;
    platform::FileFacts facts;
    const uint32_t error = platform::resolveLinkTarget(path, target, facts);
    if (error != 0) {
        PREPARE_LOG("ProcessFile", QStringLiteral("Symbolic link target analysis failed!"), LOG_VERBOSE,
                    QStringLiteral("Filename=") + path, int32_t(error));
        return false;
    }
    if (!facts.isRegular) {
        Reject("Rejected file: not a regular file!", LOG_INFO, path,
               QStringLiteral(" Target=") + target);
        return false;
    }
    found.Size = uint64_t(facts.size);
    found.LinkTarget = target;
    found.LinkTargetLastWrite = facts.lastWriteTime;
    found.Identity = TFileIdentity{facts.device, facts.inode, uint32_t(facts.linkCount)};
    found.ChangeTime = facts.changeTime;
    found.Inode = facts.inode;
    return true;
}

// In files mode every passing file goes to the files pool, empty or not. In the other modes, empty
// files are dropped without being counted.
void TPrepareGroupPoolFilter::Route(TFoundFile& found, uint8_t kind, const QString& path)
{
    if (m_criteria.IsKindEnabled(skFiles)) {
        AddToPool(skFiles, found);
        ++FilesFound;
        return;
    }
    if (found.Size == 0)
        return;
    // A media file of a kind switched off counts as found, but is not compared.
    if (!m_criteria.IsKindEnabled(kind)) {
        ++FilesFound;
        return;
    }
    // An unknown size skips the size thresholds, since it would be above every maximum.
    if (found.Size == kUnknownSize) {
        AddToPool(kind, found);
        ++FilesFound;
        return;
    }
    const int64_t size = int64_t(found.Size);
    int64_t threshold = 0;
    const char* rejection = nullptr;
    switch (kind) {
    case FT_AUDIO:
        // Example: with an audio minimum of 100000 bytes, a 50000-byte audio file is rejected and
        // logged with both numbers.
        threshold = ReadSetting(Settings.AudioFileSizeMin);
        if (size < threshold)
            rejection = "Rejected file: size too small!";
        break;
    case FT_VIDEO:
        threshold = ReadSetting(Settings.VideoFileSizeMin);
        if (size < threshold)
            rejection = "Rejected file: size too small!";
        break;
    case FT_IMAGE:
        threshold = ReadSetting(Settings.ImageFileSizeMin);
        if (size < threshold) {
            rejection = "Rejected file: file size too small!";
            break;
        }
        threshold = ReadSetting(Settings.ImageFileSizeMax);
        if (size > threshold)
            rejection = "Rejected file: size too big!";
        break;
    // A kind other than audio, video or image is dropped without being counted as found.
    default:
        return;
    }
    if (rejection != nullptr) {
        Reject(rejection, LOG_VERBOSE, path,
               QStringLiteral("  Filesize=%1 bytes.  Threshold=%2 bytes.").arg(size).arg(threshold));
        return;
    }
    AddToPool(kind, found);
    ++FilesFound;
}

// With Built set, the item is made and collected for the caller instead of being added to the
// pool. FilesKept counts only successes; an ExceptionEx is logged and the file is left out, while
// other exceptions go on to the caller.
void TPrepareGroupPoolFilter::AddToPool(int32_t poolIndex, TFoundFile& found)
{
    try {
        if (Built != nullptr)
            Built->push_back({poolIndex, m_scan.Pool(poolIndex).MakeFileItem(m_deviceIndex, found)});
        else
            m_scan.Pool(poolIndex).AddFileItem(m_deviceIndex, found, false);
        ++FilesKept;
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    }
}

void TPrepareGroupPoolFilter::ProcessArchiveEntries(const QString& folder, const QString& name)
{
    TArchiveLister* lister = gArchiveLister.load(std::memory_order_acquire);
    const QString archivePath = JoinWithSlash(folder, name);
    // The archive's path length must fit in the 16-bit archivePathLength that its entries carry.
    if (lister == nullptr || archivePath.size() > std::numeric_limits<uint16_t>::max())
        return;
    // Lets the lister stop its tool when the thread is told to end; it is also checked before each
    // entry.
    const auto terminated = [this] { return m_thread != nullptr && m_thread->Terminated(); };
    const std::vector<TArchiveEntry> entries = lister->List(archivePath, terminated);
    for (const TArchiveEntry& item : entries) {
        if (terminated())
            break;
        // Entries at or above the archive size limit are skipped; entries of unknown size are
        // kept.
        if (item.Size != kUnknownSize && item.Size >= m_params.ArchivesFileSizeMax)
            continue;
        TFileEntry entry;
        entry.Data.dwFileAttributes = platform::kAttrNormal;
        // The listing gives one time, so it fills all three dates and whichever date type the date
        // filter uses finds it.
        entry.Data.ftCreationTime = item.LastWriteTime;
        entry.Data.ftLastAccessTime = item.LastWriteTime;
        entry.Data.ftLastWriteTime = item.LastWriteTime;
        setSize(entry.Data, item.Size);
        entry.Data.cFileName = item.Name;
        const QString entryFolder = item.Folder.isEmpty() ? archivePath : archivePath + u'/' + item.Folder;
        NoteVisibleName(entryFolder, item.Name);
        // Entries go through ProcessFile like walked files; their non-zero archive length stops an
        // archive inside from being listed again.
        ProcessFile(entryFolder, entry, nullptr, uint16_t(archivePath.size()), false);
    }
}

// Collects names only when verbose logging was on at construction, and stops once kVisibleNamesMax
// is reached. Example: folder "x.zip/docs" and name "a.txt" add "…/docs/a.txt" and a line break.
void TPrepareGroupPoolFilter::NoteVisibleName(const QString& folder, const QString& name)
{
    if (!m_listNames || VisibleNames.size() >= kVisibleNamesMax)
        return;
    VisibleNames += QStringLiteral("\u2026/") + ExtractLastName(folder) + u'/' + name + QStringLiteral("\r\n");
}
