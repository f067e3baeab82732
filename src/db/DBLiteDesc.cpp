#include "db/DBLiteDesc.h"

#include "db/DBLiteLifecycle.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowThreads.h"
#include "db/DBLiteStats.h"
#include "foundation/Logs.h"
#include "platform/FileOps.h"
#include "platform/FileReplace.h"
#include "platform/OwnFiles.h"
#include "platform/ThreadPriority.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <mutex>
#include <shared_mutex>

namespace {

const QString kSource = QStringLiteral("DBLiteDesc");

#define DESC_LOG(function, message, level, dump) ZT_LOG_AT(kSource, QString::fromLatin1(function), message, level, dump)

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentFolderOf(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

// The level step of an opening thread runs however the thread's work ends.
class LevelStepGuard {
public:
    LevelStepGuard(std::function<void()> step) : step_(std::move(step)) {}
    ~LevelStepGuard() { step_(); }

private:
    std::function<void()> step_;
};

} // namespace

std::atomic<DBLiteTableSet*> gDBLiteTableSet{nullptr};

DBLiteTableSet::DBLiteTableSet(const QString& databaseFolder, int32_t versionNumber)
    : DBLiteDatabase(databaseFolder), versionNumber_(versionNumber)
{
    for (int i = 0; i < kCacheTableCount; ++i) {
        const CacheTableDefinition& def = CacheTableDef(CacheTable(i));
        tables_[i] = AddTable(databaseFolder, QString::fromLatin1(def.ShortName), def.Descriptors, def.FieldCount,
                              def.LayoutNumber, def.ReuseFreeSpace);
    }
}

DBLiteTableSet::~DBLiteTableSet()
{
    for (DBLiteTable* table : tables_)
        table->SetClosingFlag();
    // Level-1 threads may still start level-2 threads: join until none is left.
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex_);
            running.swap(threads_);
        }
        if (running.empty())
            break;
        for (std::thread& thread : running)
            thread.join();
    }
    // The database's destruction closes every table.
}

CacheTables DBLiteTableSet::Tables() const
{
    CacheTables tables;
    for (int i = 0; i < kCacheTableCount; ++i)
        tables.Table[size_t(i)] = tables_[i];
    return tables;
}

QString DBLiteTableSet::BackupFolder() const
{
    return parentFolderOf(Folder()) + QStringLiteral("/DB_BCK");
}

QString DBLiteTableSet::BackupFilePath(const DBLiteTable& table) const
{
    return BackupFolder() + QLatin1Char('/') + fileNameOf(table.TableFilePath());
}

QString DBLiteTableSet::StagedFilePath(const DBLiteTable& table) const
{
    return table.TableFilePath() + QStringLiteral(".restore");
}

QString DBLiteTableSet::RestoreMarkerPath() const
{
    return Folder() + QStringLiteral("/restore.marker");
}

int32_t DBLiteTableSet::StartOpenDb(int32_t purgeDays, bool noThreads)
{
    purgeDays_.store(purgeDays);
    opening_.store(true);
    openerThreadId_.store(uint32_t(platform::currentThreadId()));
    if (!noThreads) {
        FinishInterruptedRestore();
        StartThreadsOTHERS(1);
    }
    return 0;
}

int32_t DBLiteTableSet::GetOpenState() const
{
    if (opening_.load())
        return kOpenRunning;
    return AllTablesAt(DBLiteTable::kOpen) ? kOpenReady : kOpenFailed;
}

bool DBLiteTableSet::AllTablesAt(DBLiteTable::TableState state) const
{
    for (const DBLiteTable* table : tables_)
        if (table->State() != state)
            return false;
    return true;
}

void DBLiteTableSet::RegisterThreadOnTables(uint32_t threadId)
{
    for (DBLiteTable* table : tables_)
        RegisterThread(*table, threadId);
}

void DBLiteTableSet::UnregisterThreadOnTables(uint32_t threadId)
{
    for (DBLiteTable* table : tables_)
        UnregisterThread(*table, threadId);
}

bool DBLiteTableSet::ClearOTHERS()
{
    const uint32_t self = uint32_t(platform::currentThreadId());
    for (DBLiteTable* table : tables_) {
        if (table->State() != DBLiteTable::kOpen) {
            DESC_LOG("ClearOTHERS", QStringLiteral("DbLite: cache not cleared, a table is not open"), LOG_WARNING,
                     QStringLiteral("Table=") + table->ShortName());
            return false;
        }
        DBLiteReadSection read(*table);
        const size_t registered = table->FileMap().RegisteredThreads();
        const bool selfRegistered = table->FileMap().FindView(self) != nullptr;
        if (registered > (selfRegistered ? 1u : 0u)) {
            DESC_LOG("ClearOTHERS", QStringLiteral("DbLite: cache not cleared while a scan is open"), LOG_WARNING,
                     QStringLiteral("Table=") + table->ShortName());
            return false;
        }
    }
    // The dependent tables first: a file record never outlives its rows.
    for (CacheTable which : {CacheTable::TISH, CacheTable::TVSH, CacheTable::TASH, CacheTable::TM, CacheTable::TF}) {
        DBLiteTable& table = Table(which);
        // The table's mutex before its lock, as opening takes them: the other
        // order can deadlock with a thread that opens the table.
        const std::lock_guard mutex(table.TableMutex());
        DBLiteWriteSection write(table);
        ClearTable(table);
    }
    return true;
}

void DBLiteTableSet::ReleaseMappedPages()
{
    for (DBLiteTable* table : tables_) {
        // The mutex first, as opening takes them; never waited for, the
        // release being only advice.
        const std::unique_lock mutex(table->TableMutex(), std::try_to_lock);
        if (!mutex.owns_lock() || table->State() != DBLiteTable::kOpen)
            continue;
        const std::shared_lock read(table->RwLock());
        table->FileMap().ReleaseMappedPages();
    }
}

void DBLiteTableSet::StartThreadsOTHERS(int32_t level)
{
    DESC_LOG("StartThreadsOTHERS", QStringLiteral("DbLite: Open Level ") + QString::number(level), LOG_INIT,
             QString());
    // Every thread of the level is counted before any of them can take its
    // step. Level 2 is started from inside a level step, which holds the lock.
    std::unique_lock lock(mutex_, std::defer_lock);
    if (level == 1)
        lock.lock();
    openingThreads_ += kCacheTableCount;
    for (DBLiteTable* table : tables_)
        threads_.emplace_back([this, table, level] { RunOpeningThread(*table, level); });
}

void DBLiteTableSet::RunOpeningThread(DBLiteTable& table, int32_t level)
{
    int32_t result = kTableFailed;
    {
        LevelStepGuard step([this, level] { LevelStep(level); });
        try {
            DESC_LOG("Execute", QStringLiteral("Begin thread open DbLite"), LOG_INIT,
                     QStringLiteral("Table=") + table.ShortName() + QStringLiteral(" Level ") + QString::number(level));
            result = OpenTable(table, level, 0);
            if (result != kTableOk && result != kTableMissing)
                DESC_LOG("Execute", QStringLiteral("DbLite Failed!"), LOG_ERROR,
                         QStringLiteral("Table=") + table.ShortName() + QStringLiteral(" eObjectError=") +
                             QString::number(result));
            if (result == kTableOk && level == 2) {
                QStringList stats;
                DumpTableStats(table, stats, true);
                DESC_LOG("Execute", QStringLiteral("DB ") + table.ShortName() + QStringLiteral(" info"), LOG_INIT,
                         stats.join(QLatin1Char('\n')));
            }
        } catch (const std::exception& e) {
            // Counted as any other failure; the level step still runs.
            table.SetLastResult(kTableFailed);
            result = kTableFailed;
            DESC_LOG("Execute", QStringLiteral("DbLite Failed!"), LOG_ERROR,
                     QStringLiteral("Table=") + table.ShortName() + QStringLiteral(" eObjectError=9 ") +
                         QString::fromLocal8Bit(e.what()));
        } catch (...) {
            table.SetLastResult(kTableFailed);
            result = kTableFailed;
            DESC_LOG("Execute", QStringLiteral("DbLite Failed!"), LOG_ERROR,
                     QStringLiteral("Table=") + table.ShortName() + QStringLiteral(" eObjectError=9"));
        }
        // The thread leaves its table before its level step, so that none of
        // this level is still leaving when the last one takes the step.
        // Leaving takes the table's exclusive lock, which marks the file's
        // header "Write" for a moment and changes the table's views: a
        // backup copy taken meanwhile failed its check when it was needed,
        // and the next level's index build read the views as they changed.
        try {
            if (result == kTableOk)
                UnregisterThread(table, 0);
        } catch (...) {
        }
    }
    DESC_LOG("Execute", QStringLiteral("End thread open DbLite"), LOG_INIT,
             QStringLiteral("Table=") + table.ShortName());
}

void DBLiteTableSet::LevelStep(int32_t level)
{
    std::lock_guard lock(mutex_);
    if (--openingThreads_ != 0)
        return;
    try {
        if (level == 1) {
            if (AllTablesAt(DBLiteTable::kMapped)) {
                MakeTableBackup();
                StartThreadsOTHERS(2);
                return;
            }
            for (const DBLiteTable* table : tables_) {
                if (table->LastResult() == kTableFileInUse) {
                    OpenDbFinished(kTableFileInUse);
                    return;
                }
            }
            CloseAll();
            int32_t code = BackupRecovery();
            if (code == kTableOk)
                code = OpenOTHERS(2);
            if (code != kTableOk)
                code = RecreateOTHERS();
            if (code == kTableOk) {
                // The opens above registered this thread, which ends now: a
                // registration left behind would block clearing the cache.
                for (DBLiteTable* table : tables_)
                    UnregisterThread(*table, 0);
                RegisterOpenerOnTables();
            }
            OpenDbFinished(code);
            return;
        }
        if (AllTablesAt(DBLiteTable::kOpen)) {
            RegisterOpenerOnTables();
            OpenDbFinished(kTableOk);
        } else {
            OpenDbFinished(kTableFailed);
        }
    } catch (const std::exception& e) {
        DESC_LOG("LevelStep", QStringLiteral("DBLite failed! Cannot open table!"), LOG_ERROR,
                 QString::fromLocal8Bit(e.what()));
        OpenDbFinished(kTableFailed);
    }
}

void DBLiteTableSet::RegisterOpenerOnTables()
{
    RegisterThreadOnTables(openerThreadId_.load());
}

void DBLiteTableSet::CloseAll()
{
    for (DBLiteTable* table : tables_) {
        try {
            CloseTable(*table);
        } catch (const std::exception& e) {
            DESC_LOG("CloseAll", QStringLiteral("DbLite: table not closed"), LOG_ERROR,
                     QStringLiteral("Table=") + table->ShortName() + QLatin1Char(' ') +
                         QString::fromLocal8Bit(e.what()));
        }
    }
}

int32_t DBLiteTableSet::OpenOTHERS(int32_t level)
{
    for (DBLiteTable* table : tables_) {
        const int32_t result = OpenTable(*table, level, 0);
        if (result != kTableOk) {
            DESC_LOG("OpenOTHERS", QStringLiteral("DBLite failed! Cannot open table!"), LOG_ERROR,
                     QStringLiteral("Table=") + table->ShortName());
            CloseAll();
            return result;
        }
    }
    return kTableOk;
}

bool DBLiteTableSet::MakeTableBackup()
{
    DESC_LOG("MakeTableBackup", QStringLiteral("DbLite: Start DB backup"), LOG_INIT, QStringLiteral("DB->DB_BCK"));
    bool failed = false;
    platform::createFolders(BackupFolder(), 0700);
    for (const DBLiteTable* table : tables_) {
        const uint32_t error = platform::copyOwnFileOver(table->TableFilePath(), BackupFilePath(*table));
        if (error != 0) {
            failed = true;
            DESC_LOG("MakeTableBackup", QStringLiteral("DbLite: DB backup failed!"), LOG_ERROR,
                     BackupFilePath(*table) + QStringLiteral(" Error=") + QString::number(error));
        }
    }
    DESC_LOG("MakeTableBackup", QStringLiteral("DbLite: End DB backup"), LOG_INIT, QString());
    return failed;
}

int32_t DBLiteTableSet::BackupRecovery()
{
    DESC_LOG("BackupRecovery", QStringLiteral("DbLite: Start DB Backup Recovery"), LOG_INIT,
             QStringLiteral("DB_BCK->DB"));
    const QString failed = QStringLiteral("DbLite: DB Backup Recovery failed!");
    // Every backup is checked before any table is touched.
    for (const DBLiteTable* table : tables_) {
        const QString backup = BackupFilePath(*table);
        if (!platform::fileExists(backup)) {
            DESC_LOG("BackupRecovery", failed, LOG_INIT, QStringLiteral("Missing file ") + backup);
            return kTableMissing;
        }
        int32_t result = kTableFailed;
        {
            DBLiteTable copy(BackupFolder(), table->ShortName(), table->Descriptors(), table->FieldCount(),
                             table->LayoutNumber(), false);
            result = OpenTable(copy, 1, 0);
            CloseTable(copy);
        }
        if (result != kTableOk) {
            DESC_LOG("BackupRecovery", failed, LOG_INIT,
                     QStringLiteral("OjectError=") + QString::number(result) + QLatin1Char(' ') + backup);
            return result;
        }
    }
    // Stage all five, mark the set complete, then put it in place.
    for (const DBLiteTable* table : tables_) {
        if (platform::copyOwnFileOver(BackupFilePath(*table), StagedFilePath(*table)) != 0) {
            DESC_LOG("BackupRecovery", failed, LOG_INIT, QStringLiteral("File copy failed:") + BackupFilePath(*table));
            for (const DBLiteTable* staged : tables_)
                platform::deleteEntry(StagedFilePath(*staged));
            return kTableFailed;
        }
    }
    const QByteArray marker("restore\n");
    if (platform::replaceFileContents(RestoreMarkerPath(), marker.constData(), size_t(marker.size())) != 0) {
        DESC_LOG("BackupRecovery", failed, LOG_INIT, QStringLiteral("File copy failed:") + RestoreMarkerPath());
        for (const DBLiteTable* staged : tables_)
            platform::deleteEntry(StagedFilePath(*staged));
        return kTableFailed;
    }
    FinishInterruptedRestore();
    if (platform::fileExists(RestoreMarkerPath())) {
        DESC_LOG("BackupRecovery", failed, LOG_INIT, QStringLiteral("File copy failed:") + Folder());
        return kTableFailed;
    }
    DESC_LOG("BackupRecovery", QStringLiteral("DbLite: DB Backup Recovery succeed!"), LOG_INIT, QString());
    return kTableOk;
}

void DBLiteTableSet::FinishInterruptedRestore()
{
    if (!platform::fileExists(RestoreMarkerPath())) {
        // Staged files without the marker are an unfinished set: never used.
        for (const DBLiteTable* table : tables_)
            if (platform::fileExists(StagedFilePath(*table)))
                platform::deleteEntry(StagedFilePath(*table));
        return;
    }
    // A staged file that is gone was already renamed into place.
    for (const DBLiteTable* table : tables_) {
        if (!platform::fileExists(StagedFilePath(*table)))
            continue;
        const uint32_t error = platform::renameOwnFileOver(StagedFilePath(*table), table->TableFilePath());
        if (error != 0) {
            DESC_LOG("BackupRecovery", QStringLiteral("DbLite: DB Backup Recovery failed!"), LOG_ERROR,
                     QStringLiteral("File copy failed:") + StagedFilePath(*table) + QStringLiteral(" Error=") +
                         QString::number(error));
            return;
        }
    }
    platform::deleteEntry(RestoreMarkerPath());
}

int32_t DBLiteTableSet::RecreateOTHERS()
{
    DESC_LOG("RecreateOTHERS", QStringLiteral("DBLite. TFILES TISH TVSH TASH TMETA will be recreated."), LOG_WARNING,
             QString());
    CloseAll();
    // A restore that failed part-way leaves its marker and staged files: the
    // next start would rename them over the new tables. The marker goes
    // first, since staged files without it are never used.
    platform::deleteEntry(RestoreMarkerPath());
    for (const DBLiteTable* table : tables_)
        if (platform::fileExists(StagedFilePath(*table)))
            platform::deleteEntry(StagedFilePath(*table));
    for (DBLiteTable* table : tables_)
        table->DeleteObject();
    for (DBLiteTable* table : tables_)
        CreateTable(*table, false);
    const int32_t result = OpenOTHERS(2);
    if (result != kTableOk) {
        DESC_LOG("RecreateOTHERS",
                 QStringLiteral("DBLite failed!. TFILES TISH TVSH TASH TMETA have NOT been opened on the second try."),
                 LOG_ERROR, QString());
        return result;
    }
    DESC_LOG("RecreateOTHERS",
             QStringLiteral("DBLite. TFILES TISH TVSH TASH TMETA have been opened on the second try."), LOG_INFO,
             QString());
    return kTableOk;
}

void DBLiteTableSet::OpenDbFinished(int32_t code)
{
    DESC_LOG("OpenDbFinished", QStringLiteral("DBLite:DBLite starting procedure finished"), LOG_INIT,
             QStringLiteral("Error=") + QString::number(code));
    opening_.store(false);
}
