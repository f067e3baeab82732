#include "DBLiteDescTestSupport.h"

#include "db/DBLiteRowThreads.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A writer process is killed with SIGKILL at random moments while it adds
// file records and their sub-hash runs. Wherever the kill lands, every reopen
// must find the cache whole: every record the writer reported (no restore),
// or exactly the records of the moment of the backup (a restore), or, only
// while no clean start has made a backup yet, nothing (a recreation); never a
// record or a run under the wrong key.

using namespace zt::test;

namespace {

const char* const kOpening = "opening\n";
const char* const kOpen = "open\n";

uint64_t sizeOf(uint32_t id)
{
    return uint64_t(id) * 7 + 3;
}

int64_t hashOf(uint32_t id, int index)
{
    return int64_t(id) * 1000 + index;
}

// The ids of the TISH run under the record's file number, read back as the
// ids they were made for; empty when the record has no run.
std::vector<int64_t> runOf(DBLiteTableSet& set, uint32_t fileNumber)
{
    DBLiteTable& tish = set.Table(CacheTable::TISH);
    DBLiteReadSection read(tish);
    std::vector<int64_t> hashes;
    for (uint8_t* row = FindNextRowT2(tish, kSubHashFileNumber, fileNumber, nullptr); row;
         row = FindNextRowT2(tish, kSubHashFileNumber, fileNumber, row))
        hashes.push_back(int64_t(GetFieldValue(tish, row, kTishHash)));
    return hashes;
}

void insertRun(DBLiteTableSet& set, uint32_t fileNumber, uint32_t id)
{
    DBLiteTable& tish = set.Table(CacheTable::TISH);
    DBLiteWriteSection write(tish);
    for (int i = 0; i < 3; ++i) {
        uint8_t data[16] = {};
        std::memcpy(data, &fileNumber, 4);
        const int64_t hash = hashOf(id, i);
        std::memcpy(data + 8, &hash, 8);
        InsertRow(tish, data, 0, false);
    }
}

// One file record as the reopened cache holds it.
struct Record {
    uint64_t size = 0;
    uint32_t number = 0;
    std::vector<int64_t> run;
    bool operator==(const Record&) const = default;
};

using Snapshot = std::map<uint32_t, Record>;

// The first record in which two snapshots differ, for a readable failure.
std::string firstDifference(const Snapshot& seen, const Snapshot& expected)
{
    auto describe = [](const Snapshot& snapshot, uint32_t id) {
        const auto found = snapshot.find(id);
        if (found == snapshot.end())
            return std::string("absent");
        return "size " + std::to_string(found->second.size) + ", number " + std::to_string(found->second.number) +
               ", run of " + std::to_string(found->second.run.size());
    };
    std::set<uint32_t> ids;
    for (const Snapshot* snapshot : {&seen, &expected})
        for (const auto& entry : *snapshot)
            ids.insert(entry.first);
    for (uint32_t id : ids)
        if (seen.count(id) != expected.count(id) || (seen.count(id) && !(seen.at(id) == expected.at(id))))
            return "record " + std::to_string(id) + ": " + describe(seen, id) + ", expected " + describe(expected, id) +
                   " (" + std::to_string(seen.size()) + " records, expected " + std::to_string(expected.size()) + ")";
    return {};
}

struct Seen {
    Snapshot records;
    uint64_t recordRows = 0;
    uint64_t runRows = 0;
};

Seen look(DBLiteTableSet& set, uint32_t maxId)
{
    Seen seen;
    DBLiteTable& tf = set.Table(CacheTable::TF);
    {
        DBLiteReadSection read(tf);
        seen.recordRows = tf.Header().RowCount();
        for (uint32_t id = 1; id <= maxId; ++id) {
            const DBLiteFileRecord probe = testRecord(id, 0);
            if (uint8_t* row = FindRowByKey128(tf, kTfPathKey, probe.PathKey()))
                seen.records[id] = {GetFieldValue(tf, row, kTfFileSize),
                                    uint32_t(GetFieldValue(tf, row, kTfFileNumber)), {}};
        }
    }
    for (auto& [id, record] : seen.records)
        record.run = runOf(set, record.number);
    DBLiteTable& tish = set.Table(CacheTable::TISH);
    DBLiteReadSection read(tish);
    seen.runRows = tish.Header().RowCount();
    return seen;
}

// What holds of every reopened cache, restored or not: each record under its
// own key with its own size and its own run (or none yet, but never none once
// its writer reported it), and no row that belongs to no record.
void expectWhole(const Seen& seen, const std::set<uint32_t>& reported)
{
    ASSERT_EQ(seen.recordRows, seen.records.size()) << "a record under a key no writer used";
    uint64_t runRows = 0;
    for (const auto& [id, record] : seen.records) {
        ASSERT_EQ(record.size, sizeOf(id)) << "record " << id << " holds another key's size";
        const std::vector<int64_t> own = id % 2 == 0 ? std::vector<int64_t>{hashOf(id, 0), hashOf(id, 1), hashOf(id, 2)}
                                                     : std::vector<int64_t>{};
        if (reported.count(id))
            ASSERT_EQ(record.run, own) << "record " << id;
        else
            ASSERT_TRUE(record.run.empty() || record.run == own) << "record " << id;
        runRows += record.run.size();
    }
    ASSERT_EQ(seen.runRows, runRows) << "a sub-hash run under no record";
}

bool backupExists(const CacheFolders& folders)
{
    for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"})
        if (!QFile::exists(folders.backup() + "/" + name + ".dbl"))
            return false;
    return true;
}

void report(int fd, const std::string& line)
{
    (void)!::write(fd, line.data(), line.size());
}

// The writer: opens the cache, then adds records (a run of three sub-hashes
// with every second one), reporting each once it is written, until it is
// killed. The opening and its end are reported too: the test counts its
// kill delay from one of them.
[[noreturn]] void writeUntilKilled(const QString& root, uint32_t id, int reportFd)
{
    CacheFolders folders{root};
    report(reportFd, kOpening);
    DBLiteTableSet set(folders.db(), 7);
    set.StartOpenDb(0, false);
    if (waitForOpening(set) != DBLiteTableSet::kOpenReady)
        ::_exit(1);
    report(reportFd, kOpen);
    for (;; ++id) {
        insertFileRecord(set, id, sizeOf(id));
        uint32_t number = 0;
        {
            DBLiteTable& tf = set.Table(CacheTable::TF);
            DBLiteReadSection read(tf);
            const DBLiteFileRecord probe = testRecord(id, 0);
            number = uint32_t(GetFieldValue(tf, FindRowByKey128(tf, kTfPathKey, probe.PathKey()), kTfFileNumber));
        }
        if (id % 2 == 0)
            insertRun(set, number, id);
        report(reportFd, std::to_string(id) + "\n");
    }
}

// The writer runs in a fresh start of this test program (a fork of the test
// would keep no thread but the forking one, with whatever locks the others
// held), handed the cache's folder and its first id.
const char* const kWriter = "CacheDurability.DISABLED_Writer";

// Starts the writer, and kills and reaps it however the round ends, so that
// a failed assertion leaves no writer behind.
class WriterProcess {
public:
    WriterProcess(const QString& root, uint32_t firstId)
        : child_(startHelper(kWriter, QFile::encodeName(root).toStdString() + '\n' + std::to_string(firstId)))
    {
    }
    ~WriterProcess()
    {
        kill();
        cleanUpAfter(child_);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // What the writer reported, to its end once it is killed.
    int reports() const { return child_.Report; }

    void kill()
    {
        if (child_.Pid <= 0)
            return;
        ::kill(child_.Pid, SIGKILL);
        ::waitpid(child_.Pid, nullptr, 0);
        child_.Pid = 0;
    }

private:
    StartedChild child_;
};

// The next line the writer reports; empty once it ended.
std::string readLine(int fd)
{
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return {};
        line += c;
        if (c == '\n')
            return line;
    }
}

std::vector<uint32_t> readReports(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    std::vector<uint32_t> ids;
    size_t start = 0;
    // A report cut by the kill has no newline: not counted.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text.compare(start, end + 1 - start, kOpen) != 0)
            ids.push_back(uint32_t(std::stoul(text.substr(start, end - start))));
    return ids;
}

// The kernel may drop a killed process's last file references (and with
// them its file locks) a moment after the process is reaped, when something
// else still held its memory map: wait for that, as the next start of the
// program would find it. The wait blocks in the kernel, however long it takes.
void waitUntilUnlocked(const CacheFolders& folders)
{
    for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"}) {
        const QByteArray path = (folders.db() + "/" + name + ".dbl").toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        ::close(fd);
    }
}

} // namespace

TEST(CacheDurability, KilledWriterNeverLeavesAMixedOrWrongCache)
{
    QTemporaryDir root;
    CacheFolders folders{root.path()};
    // A user's cache after the first clean start: the first start creates the
    // tables, the next one finds them clean and copies them to the backup.
    startAndStop(folders);
    startAndStop(folders);
    ASSERT_TRUE(backupExists(folders));

    std::mt19937 random(20261212);
    Snapshot known;
    std::set<uint32_t> reported;
    uint32_t nextId = 1;
    int restores = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        WriterProcess writer(root.path(), nextId);
        // One round in four kills the writer while it opens the cache (its
        // checks, its backup copy, its index builds), the others while it
        // writes.
        const bool whileOpening = std::uniform_int_distribution<int>(0, 3)(random) == 0;
        const int delayMs = std::uniform_int_distribution<int>(whileOpening ? 0 : 1, whileOpening ? 150 : 100)(random);
        ASSERT_EQ(readLine(writer.reports()), kOpening) << "the writer ended before it opened the cache";
        if (!whileOpening) {
            ASSERT_EQ(readLine(writer.reports()), kOpen) << "the writer could not open the cache";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        writer.kill();
        const std::vector<uint32_t> committed = readReports(writer.reports());
        reported.insert(committed.begin(), committed.end());
        // The one record the kill may have caught after it was written but
        // before it was reported.
        const uint32_t inFlight = nextId + uint32_t(committed.size());
        const uint32_t maxId = inFlight + 2;

        waitUntilUnlocked(folders);
        const bool hadBackup = backupExists(folders);
        LogCapture log;
        // A failed round keeps the cache and tells how the start went.
        struct KeepOnFailure {
            QTemporaryDir& root;
            const LogCapture& log;
            ~KeepOnFailure()
            {
                if (!::testing::Test::HasFailure())
                    return;
                root.setAutoRemove(false);
                std::fprintf(stderr, "The cache is kept in %s. Its start:\n%s\n", qPrintable(root.path()),
                             qPrintable(log.text()));
            }
        } keep{root, log};
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
            const Seen seen = look(set, maxId);
            ASSERT_NO_FATAL_FAILURE(expectWhole(seen, reported));
            const bool recreated = log.count(QStringLiteral("will be recreated")) > 0;
            const bool restored = log.count(QStringLiteral("DbLite: DB Backup Recovery succeed!")) == 1;
            if (recreated) {
                ASSERT_FALSE(hadBackup) << "recreated although a clean start had made a backup";
                ASSERT_TRUE(seen.records.empty()) << "a recreated cache is empty";
            } else if (restored) {
                ++restores;
                ASSERT_TRUE(seen.records == known)
                    << "a restore brings back the moment of the backup, whole: " << firstDifference(seen.records, known);
            } else {
                for (const auto& [id, record] : known) {
                    ASSERT_TRUE(seen.records.count(id)) << "record " << id << " of an earlier round is gone";
                    ASSERT_EQ(seen.records.at(id), record) << "record " << id << " of an earlier round changed";
                }
                for (uint32_t id : committed)
                    ASSERT_TRUE(seen.records.count(id)) << "reported record " << id << " is gone";
                for (const auto& entry : seen.records)
                    ASSERT_TRUE(known.count(entry.first) || (entry.first >= nextId && entry.first <= inFlight))
                        << "record " << entry.first << " was never written";
            }
            known = seen.records;
        }
        nextId = maxId + 1;
    }
    RecordProperty("restores", restores);
}

TEST(CacheDurability, DISABLED_Writer)
{
    const int reportFd = helperReport();
    if (reportFd < 0)
        GTEST_SKIP() << "the writer of KilledWriterNeverLeavesAMixedOrWrongCache, started by it";
    const std::string handed = handedToHelper();
    const size_t split = handed.find('\n');
    writeUntilKilled(QFile::decodeName(QByteArray::fromStdString(handed.substr(0, split))),
                     uint32_t(std::stoul(handed.substr(split + 1))), reportFd);
}
