#pragma once

#include "platform/InPlaceMark.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

// Remembers across runs the files that brought the program or one of its
// workers down, so that later scans skip them, and notices that the previous
// run died during a scan. Everything lives in the registry key
// "<program key>\Crash":
//
//   CrashModeUntil   DWORD  end of crash mode, seconds since 1970 UTC; 0 none
//   ScanRunning      DWORD  1 while a scan runs, 0 after its normal end
//   LastScanParams   SZ     the parameter text of the last scan started
//   CrashFiles       key    files whose processing killed a worker
//   ProcessingFiles  key    files in work (always for videos, else only in
//                           crash mode); an entry left behind is a file that
//                           was in work when the program died
//   BlackList        key    files the user excluded by hand
//
// A list entry's name is the file's exact path (a black-list entry adds a
// tab, "size=" and the size); its DWORD data is the local wall-clock time of
// recording as seconds since 1970. The key is written through to the disk at
// every change: the marks must survive the very crash they record.
//
// Clearing ScanRunning rewrites the whole settings file, which a disk that
// filled during the scan refuses; the run still ends through its closing
// steps, and that is no crash. So the scan's mark is also kept in a file of
// one byte beside the settings file (kScanMarkName), rewritten in place, and
// when that file holds a mark it decides; ScanRunning decides only without
// it.
//
// One object per run, made by the main window. The exclusion test and the
// processing marks are called from worker threads, everything else from the
// main thread; every operation is safe from any thread.
class TCrashFiles {
public:
    // The three lists, as the flag bits of ClearLists.
    enum List : int {
        ListCrashFiles = 1,
        ListProcessingFiles = 2,
        ListBlackList = 4,
        AllLists = 7,
    };

    // The file of the scan's mark, in the settings file's folder.
    static constexpr const char* kScanMarkName = "ScanRunning.mark";

    // Crash mode lasts this long after a start that found a scan running.
    static constexpr uint32_t kCrashModeSeconds = 7200;

    // The current time, seconds since 1970 UTC.
    using UtcClock = std::function<int64_t()>;

    // `programKey` is the program's key below the user's registry root
    // ("Software\Zentrovo"). Creates what is missing of the key, loads the
    // lists, and when the previous run died during a scan clears the marker
    // and starts crash mode for two hours. Throws RegistryError when the key
    // cannot be read or written. Without a clock the system's is used.
    explicit TCrashFiles(const QString& programKey,
                         platform::RegistryStore& store = platform::RegistryStore::global(), UtcClock clock = {});
    ~TCrashFiles();
    TCrashFiles(const TCrashFiles&) = delete;
    TCrashFiles& operator=(const TCrashFiles&) = delete;

    // At each scan start and end. Scans may overlap: the marker stays set
    // until the last running scan has ended.
    void MarkScanRunning(const QString& scanParams);
    void ClearScanRunning();
    // "" when the value is missing.
    QString GetLastScanParams() const;
    // The parameters of the scan the previous run died in, "" without one.
    // Kept from construction: clearing the marker there empties the stored
    // value before anyone could report it.
    QString CrashedScanParams() const { return m_crashedScanParams; }

    // The previous run died during a scan (found at construction).
    bool ScanWasRunning() const { return m_scanWasRunning; }
    bool CrashMode() const { return m_crashMode.load(std::memory_order_relaxed); }
    // Switching it off also ends the two-hour period after a crash.
    void SetCrashMode(bool on);
    // The time written with every entry: local now, taken at construction and
    // at each scan start.
    uint32_t EntryTime() const { return m_entryTime.load(std::memory_order_relaxed); }

    // Records a file that killed a worker; it is excluded from now on.
    void AddCrashFile(const QString& path);
    // Records a file the user excludes, with its size; a file whose size
    // cannot be read is not recorded.
    void AddToBlackList(const QString& path);
    // Mark and unmark the file in work; without `force` only in crash mode.
    void AddProcessingFile(const QString& path, bool force);
    void RemoveProcessingFile(const QString& path, bool force);

    // Whether the exact path is in one of the three lists.
    bool IsExcluded(const QString& path) const;

    // The report of the three lists, full or short; with `reload` the lists
    // are read again first. Entries added since the last load are not in it.
    QString GetReport(bool reload, bool shortForm);
    // Whether the lists loaded last hold any file.
    bool HasExcludedFiles() const;
    // Reads the three lists again: the exclusions and both reports.
    void LoadLists();
    // Empties the flagged lists (List bits) and reloads.
    void ClearLists(int flags);
    // Creates the Crash key with its values, and each missing list key.
    void EnsureKeys();

private:
    struct Loaded {
        QSet<QString> excluded;
        QString reportFull;
        QString reportShort;
    };

    QString listKey(int index) const;
    void loadListsLocked();
    void openListsLocked();
    void writeScanStopped();
    void writeRegistryScanStopped();
    uint32_t utcNow() const;
    uint32_t localNow() const;
    void addExcluded(const QString& path);
    void writeEntry(int index, const QString& name);

    const QString m_crashKey;
    platform::RegistryStore& m_store;
    const UtcClock m_clock;

    std::atomic<uint32_t> m_entryTime{0};
    std::atomic<bool> m_crashMode{false};
    bool m_scanWasRunning = false;
    QString m_crashedScanParams;

    // Scans started and not yet ended; the marker is cleared at zero.
    std::mutex m_scanMutex;
    int m_runningScans = 0;
    platform::InPlaceMark m_scanMark;

    // Held around every change of the list keys, so that a list being
    // cleared and reopened is never written half-way.
    std::mutex m_listMutex;
    std::array<std::unique_ptr<Registry>, 3> m_lists;

    // The identification threads test exclusions while the main thread and
    // dying workers add to them.
    mutable std::shared_mutex m_loadedMutex;
    Loaded m_loaded;
};
