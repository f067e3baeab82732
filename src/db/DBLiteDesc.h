#pragma once

#include "db/DBLiteDescTables.h"
#include "db/DBLiteTable.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The cache database as the rest of the program sees it: the five cache
// tables, opened at start-up by one thread per table in two levels (level 1
// maps and checks the files, level 2 builds the indexes). After a clean
// level 1 the files are copied to the backup folder; when level 1 fails they
// are restored from that copy, or recreated empty when the copy is unusable.
//
// The restore is all or nothing: the backups are first copied beside the
// tables under staging names, a marker file then says that the staged set is
// complete, and only then are the staged files renamed over the tables. A
// start that finds the marker finishes those renames before it opens
// anything, so the five tables always come from one moment.
class DBLiteTableSet : public DBLiteDatabase {
public:
    enum OpenState : int32_t { kOpenReady = 0, kOpenRunning = 1, kOpenFailed = 2 };

    DBLiteTableSet(const QString& databaseFolder, int32_t versionNumber);
    ~DBLiteTableSet() override;

    // Starts the opening and answers 0 at once; its outcome comes through
    // GetOpenState and the log. With `noThreads` nothing is opened and the set
    // stays in the opening state.
    int32_t StartOpenDb(int32_t purgeDays, bool noThreads);
    // 0 every table open, 1 the opening runs, 2 anything else. Never waits
    // for the opening's work.
    int32_t GetOpenState() const;

    // `threadId` 0 is the calling thread.
    void RegisterThreadOnTables(uint32_t threadId = 0);
    void UnregisterThreadOnTables(uint32_t threadId = 0);

    // Empties the five tables. The cache database is never cleared while a
    // scan is open: refused (false, logged) while a thread other than the
    // caller is registered with a table or the set is not open.
    bool ClearOTHERS();
    // The pages of the tables' mappings stop counting as the process's
    // memory until they are touched again (DBLiteFileMap::ReleaseMappedPages):
    // for a phase that will touch few rows after one that read many. A table
    // that is being opened or closed is left as it is.
    void ReleaseMappedPages();

    DBLiteTable& Table(CacheTable table) const { return *tables_[int(table)]; }
    CacheTables Tables() const;
    int32_t VersionNumber() const { return versionNumber_; }

    // The table file's copy in the backup folder: "DB_BCK" beside the
    // database folder, same file name.
    QString BackupFilePath(const DBLiteTable& table) const;
    QString BackupFolder() const;

private:
    class OpeningThread;
    friend class OpeningThread;

    void StartThreadsOTHERS(int32_t level);
    void RunOpeningThread(DBLiteTable& table, int32_t level);
    void LevelStep(int32_t level);
    int32_t OpenOTHERS(int32_t level);
    bool MakeTableBackup();
    int32_t BackupRecovery();
    int32_t RecreateOTHERS();
    void OpenDbFinished(int32_t code);
    void RegisterOpenerOnTables();
    void CloseAll();
    bool AllTablesAt(DBLiteTable::TableState state) const;

    // The staged restore.
    QString StagedFilePath(const DBLiteTable& table) const;
    QString RestoreMarkerPath() const;
    void FinishInterruptedRestore();

    int32_t versionNumber_;
    std::mutex mutex_;                 // the counter, the level steps, the thread list
    std::condition_variable threadsDone_;
    std::atomic<bool> opening_{false};
    std::atomic<uint32_t> openerThreadId_{0};
    int32_t openingThreads_ = 0;       // threads of the current level yet to take their step
    std::atomic<int32_t> purgeDays_{0};
    std::vector<std::thread> threads_; // joined by the destructor
    DBLiteTable* tables_[kCacheTableCount] = {};
};

// The process's one table set, set by the start-up and cleared before the set
// goes; null while there is none (scans then keep nothing in the cache).
extern std::atomic<DBLiteTableSet*> gDBLiteTableSet;
