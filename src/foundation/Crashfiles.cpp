/*
 * Keeps the crash bookkeeping under the Crash registry key. The constructor decides whether the
 * previous run died in a scan from the one-byte mark file, or from ScanRunning when the mark is
 * unknown, and then clears both marks. List writes go through the Registry holders in m_lists
 * under m_listMutex. The exclusion set and both reports live in an in-memory Loaded snapshot under
 * m_loadedMutex, and loadListsLocked rebuilds that snapshot as a whole. Adding an entry updates
 * the registry and the exclusion set but not the reports. Scan start and end calls are counted
 * under m_scanMutex.
 */
#include "foundation/Crashfiles.h"

#include "foundation/LibGenFileInfo.h"
#include "foundation/LibclassDates.h"
#include "platform/LocalTime.h"
#include "platform/RegistryError.h"

#include <QDateTime>

namespace {

// The position in these arrays is the list index used by listKey, writeEntry and ClearLists' bit 1
// << index; kBlackListIndex must match BlackList's position.
const QString kListNames[3] = {QStringLiteral("CrashFiles"), QStringLiteral("ProcessingFiles"),
                               QStringLiteral("BlackList")};
const QString kFullHeaders[3] = {QStringLiteral("CrashFiles:\r\n==========\r\n"),
                                 QStringLiteral("\r\nProcessingFiles:\r\n===============\r\n"),
                                 QStringLiteral("\r\nBlackList:\r\n==========\r\n")};
const QString kShortHeaders[3] = {QStringLiteral("CrashFiles:\r\n"), QStringLiteral("\r\nProcessingFiles:\r\n"),
                                  QStringLiteral("\r\nBlackList:\r\n")};
constexpr int kBlackListIndex = 2;
constexpr char16_t kEntryArrow = 0x21D2;
constexpr int kDateOrderYearFirst = 1;

const QString kCrashModeUntil = QStringLiteral("CrashModeUntil");
const QString kScanRunning = QStringLiteral("ScanRunning");
const QString kLastScanParams = QStringLiteral("LastScanParams");

// A value that is missing or of another type (a hand-edited settings file)
// reads as the fallback, as every other setting does: one damaged value must
// not stop every start.
int32_t readNumberOr(const Registry& registry, const QString& name, int32_t fallback)
{
    try {
        // The existence test gives the fallback for a missing value without relying on the read to
        // throw.
        return registry.valueExists(name) ? registry.readInt32(name) : fallback;
    } catch (const RegistryError&) {
        return fallback;
    }
}

QString readTextOr(const Registry& registry, const QString& name)
{
    try {
        return registry.valueExists(name) ? registry.readString(name) : QString();
    } catch (const RegistryError&) {
        return QString();
    }
}

QString scanMarkPath(const platform::RegistryStore& store)
{
    const QString& settings = store.filePath();
    // With no slash, lastIndexOf gives -1 and left(0) is empty, so only the mark name is returned;
    // "/home/u/app.ini" gives "/home/u/ScanRunning.mark".
    return settings.left(settings.lastIndexOf(u'/') + 1) + QLatin1String(TCrashFiles::kScanMarkName);
}

uint32_t registrySeconds(int64_t seconds)
{
    // A clock before 1970 clamps to 0 instead of wrapping to a large unsigned value.
    return seconds < 0 ? 0 : uint32_t(uint64_t(seconds));
}

// Where the path ends in a value name. A black-list name ends in a tab and
// the size, so its path is what comes before the last tab; the other lists
// hold the path alone. Linux names may hold tabs, so the first tab of a name
// cannot be taken for the end of its path.
qsizetype pathLength(int listIndex, const QString& name)
{
    if (listIndex != kBlackListIndex)
        return name.size();
    const qsizetype tab = name.lastIndexOf(u'\t');
    // A name without a tab counts as a path only. "a\tb.txt\tsize=12" gives the path "a\tb.txt".
    return tab < 0 ? name.size() : tab;
}

// The file name of the path, then whatever followed the path in the name.
QString shortForm(const QString& name, qsizetype pathEnd)
{
    const qsizetype slash = name.left(pathEnd).lastIndexOf(u'/');
    // For "/x/y.mp4\tsize=5" with pathEnd 8, slash is 2, so mid(3, 5) is "y.mp4" and "\tsize=5"
    // follows. With no slash, slash is -1 and the path is taken from its start.
    return name.mid(slash + 1, pathEnd - slash - 1) + name.mid(pathEnd);
}

} // namespace

TCrashFiles::TCrashFiles(const QString& programKey, platform::RegistryStore& store, UtcClock clock)
    : m_crashKey(programKey + QStringLiteral("\\Crash")), m_store(store), m_clock(std::move(clock))
{
    // This is set before the first write, so EnsureKeys and the scan marks below already reach the
    // disk.
    m_store.markWriteThrough(m_crashKey);
    // This makes EntryTime valid before the first scan starts.
    m_entryTime = localNow();
    EnsureKeys();
    LoadLists();

    // Taken once, so the start of crash mode and the comparison with CrashModeUntil use the same
    // instant.
    const uint32_t now = utcNow();
    Registry registry(Registry::Access::All, m_store);
    bool registryMarked = false;
    try {
        // Any failure while reading counts as unmarked; this value decides only when the mark file
        // is Unknown.
        registryMarked = registry.openKey(m_crashKey, false) && readNumberOr(registry, kScanRunning, 0) != 0;
    } catch (...) {
        registryMarked = false;
    }
    const platform::InPlaceMark::State marked = m_scanMark.open(scanMarkPath(m_store));
    m_scanWasRunning = marked == platform::InPlaceMark::State::Unknown ? registryMarked
                                                                        : marked == platform::InPlaceMark::State::Set;
    registry.openKey(m_crashKey, true);
    if (m_scanWasRunning) {
        m_crashedScanParams = readTextOr(registry, kLastScanParams);
        m_crashMode = true;
        // The DWORD is written through int32_t and read back below through uint32_t, so the bit
        // pattern round-trips. With now 1000000000, crash mode lasts until 1000007200.
        registry.writeInt32(kCrashModeUntil, int32_t(now + kCrashModeSeconds));
    }
    // A ScanRunning that a full disk kept after the scan's end is cleared
    // now, when the disk may take it.
    if (marked != platform::InPlaceMark::State::Clear)
        m_scanMark.write(false);
    // ScanRunning is cleared even when it alone was set, for example a mark of Clear with
    // ScanRunning 1 left by a full disk; m_scanWasRunning stays false then.
    if (registryMarked || m_scanWasRunning)
        writeRegistryScanStopped();
    // An older or hand-edited key may lack the value: no crash mode then.
    const uint32_t until = uint32_t(readNumberOr(registry, kCrashModeUntil, 0));
    // A crash found by an earlier start whose two hours have not passed keeps crash mode on, even
    // when this start found no scan running.
    if (now < until)
        m_crashMode = true;
    registry.closeKey();

    // openListsLocked expects m_listMutex to be held.
    std::lock_guard lock(m_listMutex);
    openListsLocked();
}

TCrashFiles::~TCrashFiles() = default;

QString TCrashFiles::listKey(int index) const
{
    // For example "<programKey>\Crash\BlackList".
    return m_crashKey + u'\\' + kListNames[index];
}

uint32_t TCrashFiles::utcNow() const
{
    // The injected clock lets the times be fixed; without it the system clock is used.
    return registrySeconds(m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch());
}

uint32_t TCrashFiles::localNow() const
{
    const int64_t utc = m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
    // The local offset is added before clamping, so the stored value is local wall-clock seconds.
    return registrySeconds(utc + platform::localOffsetAt(utc));
}

void TCrashFiles::openListsLocked()
{
    for (int i = 0; i < 3; ++i) {
        auto list = std::make_unique<Registry>(Registry::Access::All, m_store);
        // A list key that cannot be opened throws, rather than leaving an empty holder for
        // writeEntry to use.
        if (!list->openKey(listKey(i), true))
            throw RegistryError(QStringLiteral("Failed to open key '%1'").arg(listKey(i)));
        m_lists[size_t(i)] = std::move(list);
    }
}

void TCrashFiles::EnsureKeys()
{
    Registry registry(Registry::Access::All, m_store);
    // The three values are created only with a new key. An existing key that lacks one is covered
    // by the fallbacks of readNumberOr and readTextOr.
    if (!registry.keyExists(m_crashKey)) {
        registry.openKey(m_crashKey, true);
        registry.writeInt32(kCrashModeUntil, 0);
        registry.writeInt32(kScanRunning, 0);
        registry.writeString(kLastScanParams, QString());
    }
    for (int i = 0; i < 3; ++i) {
        if (!registry.keyExists(listKey(i)))
            registry.openKey(listKey(i), true);
    }
    registry.closeKey();
}

void TCrashFiles::MarkScanRunning(const QString& scanParams)
{
    std::lock_guard lock(m_scanMutex);
    // Counting lets scans overlap: only the last ClearScanRunning writes the stop.
    ++m_runningScans;
    m_entryTime = localNow();
    // The mark file is set before the registry, so the mark is there even if the settings write
    // later fails.
    m_scanMark.write(true);
    Registry registry(Registry::Access::All, m_store);
    registry.openKey(m_crashKey, true);
    registry.writeInt32(kScanRunning, 1);
    registry.writeString(kLastScanParams, scanParams);
    registry.closeKey();
}

void TCrashFiles::ClearScanRunning()
{
    std::lock_guard lock(m_scanMutex);
    // A clear without a matching mark keeps the count at 0 and writes the stop again.
    if (m_runningScans > 0)
        --m_runningScans;
    if (m_runningScans == 0)
        writeScanStopped();
}

void TCrashFiles::writeScanStopped()
{
    // The mark first: it takes no space, and once it is clear a settings
    // file the disk refuses no longer counts.
    m_scanMark.write(false);
    writeRegistryScanStopped();
}

void TCrashFiles::writeRegistryScanStopped()
{
    Registry registry(Registry::Access::All, m_store);
    registry.openKey(m_crashKey, true);
    registry.writeInt32(kScanRunning, 0);
    registry.writeString(kLastScanParams, QString());
    registry.closeKey();
}

QString TCrashFiles::GetLastScanParams() const
{
    Registry registry(Registry::Access::Read, m_store);
    if (!registry.openKey(m_crashKey, false))
        return QString();
    return readTextOr(registry, kLastScanParams);
}

void TCrashFiles::SetCrashMode(bool on)
{
    m_crashMode = on;
    // Switching it on only sets the flag in memory; CrashModeUntil is not written, so a later
    // start does not inherit it.
    if (on)
        return;
    Registry registry(Registry::Access::All, m_store);
    registry.openKey(m_crashKey, true);
    registry.writeInt32(kCrashModeUntil, 0);
    registry.closeKey();
}

void TCrashFiles::writeEntry(int index, const QString& name)
{
    std::lock_guard lock(m_listMutex);
    // The entry time is stored as a DWORD through int32_t, as CrashModeUntil is.
    m_lists[size_t(index)]->writeInt32(name, int32_t(EntryTime()));
}

void TCrashFiles::addExcluded(const QString& path)
{
    std::unique_lock lock(m_loadedMutex);
    m_loaded.excluded.insert(path);
}

void TCrashFiles::AddCrashFile(const QString& path)
{
    writeEntry(0, path);
    addExcluded(path);
}

void TCrashFiles::AddToBlackList(const QString& path)
{
    // A negative size means the size could not be read, and nothing is recorded.
    const int64_t size = GetFileInfo(path);
    if (size < 0)
        return;
    // The value name looks like "/a/b.iso\tsize=4096", which pathLength splits again at load.
    writeEntry(kBlackListIndex, path + QStringLiteral("\tsize=") + QString::number(size));
    // The plain path is excluded, matching what loadListsLocked takes from the name.
    addExcluded(path);
}

void TCrashFiles::AddProcessingFile(const QString& path, bool force)
{
    // The processing list does not feed the exclusion set here; a left-behind entry excludes its
    // file only after the next load.
    if (force || CrashMode())
        writeEntry(1, path);
}

void TCrashFiles::RemoveProcessingFile(const QString& path, bool force)
{
    if (!force && !CrashMode())
        return;
    std::lock_guard lock(m_listMutex);
    m_lists[1]->deleteValue(path);
}

bool TCrashFiles::IsExcluded(const QString& path) const
{
    std::shared_lock lock(m_loadedMutex);
    return m_loaded.excluded.contains(path);
}

QString TCrashFiles::GetReport(bool reload, bool shortForm)
{
    if (reload)
        LoadLists();
    std::shared_lock lock(m_loadedMutex);
    // The report is returned as a copy taken under the shared lock.
    return shortForm ? m_loaded.reportShort : m_loaded.reportFull;
}

bool TCrashFiles::HasExcludedFiles() const
{
    std::shared_lock lock(m_loadedMutex);
    return !m_loaded.excluded.isEmpty();
}

void TCrashFiles::LoadLists()
{
    std::lock_guard lock(m_listMutex);
    loadListsLocked();
}

void TCrashFiles::loadListsLocked()
{
    // The snapshot is built locally and moved in at the end, so readers never see a half-built one
    // and m_loadedMutex is held only for the move.
    Loaded loaded;
    for (int i = 0; i < 3; ++i) {
        loaded.reportFull += kFullHeaders[i];
        loaded.reportShort += kShortHeaders[i];
        Registry registry(Registry::Access::Read, m_store);
        // A list whose key cannot be opened still contributes its header to both reports.
        if (!registry.openKey(listKey(i), false))
            continue;
        for (const QString& name : registry.getValueNames()) {
            const qsizetype pathEnd = pathLength(i, name);
            loaded.excluded.insert(name.left(pathEnd));
            // A value that cannot be read shows the date of time 0.
            const uint32_t recorded = uint32_t(readNumberOr(registry, name, 0));
            const QString date = UnixTimeText(&recorded, kDateOrderYearFirst, true);
            loaded.reportFull += QChar(kEntryArrow) + name + u'\t' + date + QStringLiteral("\r\n");
            loaded.reportShort += shortForm(name, pathEnd) + u'\t' + date + QStringLiteral("\r\n");
        }
    }
    std::unique_lock lock(m_loadedMutex);
    m_loaded = std::move(loaded);
}

void TCrashFiles::ClearLists(int flags)
{
    std::lock_guard lock(m_listMutex);
    {
        std::unique_lock loadedLock(m_loadedMutex);
        // Until the reload at the end, IsExcluded answers false for every path.
        m_loaded = Loaded();
    }
    Registry registry(Registry::Access::All, m_store);
    bool cleared = false;
    for (int i = 0; i < 3; ++i) {
        // Bit i selects list index i; flags 5 clears CrashFiles and BlackList.
        if (!(flags & (1 << i)))
            continue;
        // The held handle is closed before its key is deleted.
        if (m_lists[size_t(i)])
            m_lists[size_t(i)]->closeKey();
        registry.deleteKey(listKey(i));
        cleared = true;
    }
    if (cleared) {
        // This recreates the deleted keys and reopens all three holders, including the lists that
        // were not flagged.
        EnsureKeys();
        openListsLocked();
    }
    // The lists are reloaded even when no flag was set, so flags 0 only rebuilds the snapshot.
    loadListsLocked();
}
