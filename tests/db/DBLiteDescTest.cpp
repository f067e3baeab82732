/*
 * Tests how DBLiteTableSet opens its five cache tables in these cases: a first start, a clean
 * restart, recovery from the backup folder, recreation when the backup is unusable, a table locked
 * by another process, and restores that were cut short. Each test builds a fresh CacheFolders and
 * reads what the opening did from a LogCapture taken before the set is made. The set's scope is
 * closed before the log is checked. Two tests share process-wide state: the rename hook installed
 * through platform::setRenameOverCall, and the staged name it refuses.
 */
#include "DBLiteDescTestSupport.h"

#include "db/DBLiteLifecycle.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowWrite.h"
#include "platform/OwnFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zt::test;

namespace {

// Keeps only the records logged under the DBLiteDesc category, so a fragment cannot match text
// written by other sources.
QStringList descRecords(const LogCapture& log)
{
    return log.records(QStringLiteral("DBLiteDesc"));
}

// Returns true at the first record that contains the fragment; an empty list gives false.
bool anyRecordHas(const QStringList& records, const QString& fragment)
{
    for (const QString& record : records)
        if (record.contains(fragment))
            return true;
    return false;
}

} // namespace

TEST(DBLiteTableSet, FirstStartCreatesAllFiveAndReachesReady)
{
    CacheFolders folders;
    LogCapture log;
    {
        DBLiteTableSet set(folders.db(), 7);
        // A set that has not been started already reports kOpenFailed, so only StartOpenDb moves
        // it towards kOpenReady.
        EXPECT_EQ(set.GetOpenState(), DBLiteTableSet::kOpenFailed);
        EXPECT_EQ(set.StartOpenDb(0, false), 0);
        EXPECT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
        for (int i = 0; i < kCacheTableCount; ++i)
            EXPECT_EQ(set.Table(CacheTable(i)).State(), DBLiteTable::kOpen);
    }
    const QStringList records = descRecords(log);
    EXPECT_TRUE(anyRecordHas(records, QStringLiteral("BackupRecovery: DbLite: DB Backup Recovery failed!")));
    // The missing backup path is logged before recreation, which shows the backup folder is tried
    // even on a first start.
    EXPECT_TRUE(log.text().contains(QStringLiteral("Missing file ") + folders.backup() + QStringLiteral("/TF.dbl")));
    EXPECT_TRUE(anyRecordHas(records, QStringLiteral("will be recreated")));
    EXPECT_TRUE(anyRecordHas(records, QStringLiteral("have been opened on the second try")));
    EXPECT_EQ(log.count(QStringLiteral("DbLite Failed!")), 0) << "a missing file is not a failure of its thread";
    for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"})
        EXPECT_TRUE(QFile::exists(folders.db() + "/" + name + ".dbl")) << name;
}

// After a clean first start, the second start copies all five tables to the backup and logs each
// table's info once. It reaches open level 2 once and needs no recovery.
TEST(DBLiteTableSet, CleanStartBacksUpAndBuildsIndexesOnLevelTwo)
{
    CacheFolders folders;
    startAndStop(folders);
    LogCapture log;
    {
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
        EXPECT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
    }
    for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"}) {
        EXPECT_TRUE(QFile::exists(folders.backup() + "/" + name + ".dbl")) << name;
        EXPECT_EQ(log.count(QStringLiteral("DB ") + name + QStringLiteral(" info")), 1) << name;
    }
    EXPECT_EQ(log.count(QStringLiteral("DbLite: Open Level 2")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Recovery")), 0);
}

TEST(DBLiteTableSet, DamagedTableBringsAllFiveBackFromOneBackup)
{
    CacheFolders folders;
    startAndStop(folders);
    startAndStop(folders); // the backup now holds the empty tables
    {
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
        ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
        // The record goes in only after the backup was taken, so it exists in the live TF but not
        // in the backup.
        insertFileRecord(set, 1, 100);
    }
    damageFile(folders.db() + "/TISH.dbl");
    LogCapture log;
    {
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
        ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
        // Only TISH is damaged, yet the record in the undamaged TF is gone too, so the restore
        // replaced the whole set.
        EXPECT_EQ(fileRecordSizes(set).size(), 0u) << "TF came back from the same moment as TISH";
    }
    EXPECT_EQ(log.count(QStringLiteral("DbLite: DB Backup Recovery succeed!")), 1);
    // A recovered start skips level 2 and skips a new backup, so the restored files are not copied
    // straight back.
    EXPECT_EQ(log.count(QStringLiteral("DbLite: Open Level 2")), 0);
    EXPECT_EQ(log.count(QStringLiteral("DbLite: Start DB backup")), 0);
    EXPECT_FALSE(QFile::exists(folders.db() + "/restore.marker"));
}

TEST(DBLiteTableSet, UnusableBackupMeansRecreation)
{
    struct Case {
        const char* name;
        std::function<void(const CacheFolders&)> spoil;
        const char* detail;
    };
    // Each case spoils the backup in a different way; the detail text is the log fragment expected
    // once for that spoil.
    const Case cases[] = {
        {"missing", [](const CacheFolders& f) { QFile::remove(f.backup() + "/TM.dbl"); }, "Missing file "},
        {"damaged", [](const CacheFolders& f) { damageFile(f.backup() + "/TVSH.dbl"); }, "OjectError="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFolders folders;
        startAndStop(folders);
        startAndStop(folders);
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
            insertFileRecord(set, 1, 100);
        }
        // TF is damaged so a restore is needed, and then the backup is spoiled so that the restore
        // cannot succeed.
        damageFile(folders.db() + "/TF.dbl");
        c.spoil(folders);
        LogCapture log;
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
            // No records means the tables were recreated empty rather than opened from the damaged
            // files.
            EXPECT_EQ(fileRecordSizes(set).size(), 0u);
        }
        EXPECT_EQ(log.count(QString::fromLatin1(c.detail)), 1);
        EXPECT_EQ(log.count(QStringLiteral("will be recreated")), 1);
    }
}

TEST(DBLiteTableSet, TableHeldByAnotherProcessIsLeftAlone)
{
    CacheFolders folders;
    startAndStop(folders);
    const QString path = folders.db() + "/TASH.dbl";
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    // The path bytes are made before fork so the child needs no Qt call to open the file.
    const QByteArray bytes = path.toLocal8Bit();
    // The pipe is a handshake: the parent's read blocks until the child holds the exclusive lock,
    // so the opening never races the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Safe in a threaded process: the child makes only raw system calls.
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(bytes.constData(), O_RDWR);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    LogCapture log;
    {
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
        EXPECT_EQ(waitForOpening(set), DBLiteTableSet::kOpenFailed);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(log.count(QStringLiteral("eObjectError=2")), 1);
    // The object's record contains "eObjectError=2", which also matches "Error=2". The count of
    // two therefore means exactly one more record carries that error.
    EXPECT_EQ(log.count(QStringLiteral("Error=2")), 2) << "and the opening's end";
    EXPECT_EQ(log.count(QStringLiteral("Recovery")), 0);
    EXPECT_EQ(log.count(QStringLiteral("recreated")), 0);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The locked table's bytes are unchanged, so neither recovery nor recreation wrote to it.
    EXPECT_EQ(original.readAll(), before);
}

TEST(DBLiteTableSet, NoThreadsStaysOpeningAndDestructionNeverHangs)
{
    CacheFolders folders;
    {
        DBLiteTableSet set(folders.db(), 7);
        // With true as the second argument the call still returns 0, yet after 50 ms the state is
        // still kOpenRunning. The set is then destroyed in that state.
        EXPECT_EQ(set.StartOpenDb(0, true), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(set.GetOpenState(), DBLiteTableSet::kOpenRunning);
    }
    // Destroyed at once, while its threads open, create or recover tables
    // (or, on a machine that ran them first, once they are done).
    for (int round = 0; round < 5; ++round) {
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
    }
}

TEST(DBLiteTableSet, ClearingIsRefusedWhileAnotherThreadIsRegistered)
{
    CacheFolders folders;
    DBLiteTableSet set(folders.db(), 7);
    set.StartOpenDb(0, false);
    ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
    insertFileRecord(set, 1, 100);

    std::atomic<bool> registered{false}, release{false};
    // The worker thread registers, signals through the atomic, and stays registered until it is
    // released.
    std::thread scan([&] {
        set.RegisterThreadOnTables();
        registered = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        set.UnregisterThreadOnTables();
    });
    // The main thread waits for the registration so that ClearOTHERS is certain to see the other
    // thread.
    while (!registered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The refusal leaves the data untouched: the one record is still there.
    EXPECT_FALSE(set.ClearOTHERS());
    EXPECT_EQ(fileRecordSizes(set).size(), 1u);
    release = true;
    scan.join();

    // Once the worker has unregistered, clearing succeeds, empties TF and keeps the set in
    // kOpenReady.
    EXPECT_TRUE(set.ClearOTHERS());
    EXPECT_EQ(fileRecordSizes(set).size(), 0u);
    EXPECT_EQ(set.GetOpenState(), DBLiteTableSet::kOpenReady);
}

TEST(DBLiteTableSet, InterruptedRestoreIsFinishedOnlyWhenMarked)
{
    // With the marker, the start finishes the restore, so the backup's empty TF replaces the
    // record. Without it, the staged copies are dropped and the record stays. In both cases the
    // marker and the staged files are removed.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        CacheFolders folders;
        startAndStop(folders);
        startAndStop(folders); // backup: empty tables
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
            insertFileRecord(set, 1, 100);
        }
        // A restore that was cut short: staged copies of the backup, two of
        // them already renamed into place (so the tables are mixed now).
        for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"})
            QFile::copy(folders.backup() + "/" + name + ".dbl", folders.db() + "/" + name + ".dbl.restore");
        if (marked) {
            QFile marker(folders.db() + "/restore.marker");
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            marker.close();
            for (const char* name : {"TISH", "TVSH"}) {
                QFile::remove(folders.db() + "/" + name + ".dbl");
                QFile::rename(folders.db() + "/" + name + ".dbl.restore", folders.db() + "/" + name + ".dbl");
            }
        }
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
        ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
        EXPECT_EQ(fileRecordSizes(set).size(), marked ? 0u : 1u);
        EXPECT_FALSE(QFile::exists(folders.db() + "/restore.marker"));
        EXPECT_FALSE(QFile::exists(folders.db() + "/TF.dbl.restore"));
    }
}

namespace {

// The staged file whose rename the test refuses, by its file name.
QByteArray gRefusedStagedName;

// Fails with EIO only when the source path ends with a slash followed by the refused name, so the
// whole file name must match. Any other rename goes to ::rename and returns 0 or its errno.
int refuseOneStagedRename(const char* from, const char* to)
{
    if (QByteArray(from).endsWith("/" + gRefusedStagedName))
        return EIO;
    return ::rename(from, to) == 0 ? 0 : errno;
}

} // namespace

// A restore whose renames fail part-way ends in new empty tables; its marker
// and the staged files left go with the old tables, so the next start keeps
// the new ones instead of renaming the rest of the backup over them.
TEST(DBLiteTableSet, ARecreationAfterAFailedRestoreDropsTheStagedSet)
{
    // Each pass refuses one different staged file, so the restore fails at a different rename.
    for (const char* refused : {"TISH.dbl.restore", "TM.dbl.restore"}) {
        SCOPED_TRACE(refused);
        CacheFolders folders;
        startAndStop(folders);
        startAndStop(folders); // backup: empty tables
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
            insertFileRecord(set, 1, 100);
        }
        damageFile(folders.db() + "/TF.dbl");
        LogCapture log;
        gRefusedStagedName = refused;
        platform::setRenameOverCall(&refuseOneStagedRename);
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            const int32_t state = waitForOpening(set);
            // The hook is removed before the ASSERT, so a failed check cannot leave it installed
            // for later tests.
            platform::setRenameOverCall(nullptr);
            ASSERT_EQ(state, DBLiteTableSet::kOpenReady);
            EXPECT_EQ(fileRecordSizes(set).size(), 0u);
            // A record written after the recreation lets the next start prove the recreated tables
            // were kept.
            insertFileRecord(set, 2, 200);
        }
        EXPECT_EQ(log.count(QStringLiteral("will be recreated")), 1);
        EXPECT_FALSE(QFile::exists(folders.db() + "/restore.marker"));
        for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"})
            EXPECT_FALSE(QFile::exists(folders.db() + "/" + name + ".dbl.restore")) << name;

        // The next start opens what the recreation made, as it was left.
        DBLiteTableSet set(folders.db(), 7);
        set.StartOpenDb(0, false);
        ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
        // Only record 2 exists: neither the earlier record 1 nor any leftover staged file came
        // back.
        EXPECT_EQ(fileRecordSizes(set), (std::map<int64_t, uint64_t>{{2, 200}}));
    }
}

TEST(DBLiteTableSet, BackupLiesBesideTheDatabaseFolder)
{
    // The backup is always a DB_BCK folder beside the database folder. A trailing slash is
    // ignored, so "/DB/x/DB/" gives "/DB/x/DB_BCK". The folder's own name does not matter, so
    // "/data/cache" gives "/data/DB_BCK".
    const struct {
        const char* folder;
        const char* backup;
    } cases[] = {
        {"/home/u/.cache/Zentrovo/DB", "/home/u/.cache/Zentrovo/DB_BCK/TF.dbl"},
        {"/DB/x/DB/", "/DB/x/DB_BCK/TF.dbl"},
        {"/data/cache", "/data/DB_BCK/TF.dbl"},
    };
    for (const auto& c : cases) {
        DBLiteTableSet set(QString::fromLatin1(c.folder), 7);
        EXPECT_EQ(set.BackupFilePath(set.Table(CacheTable::TF)), QString::fromLatin1(c.backup)) << c.folder;
    }
}
