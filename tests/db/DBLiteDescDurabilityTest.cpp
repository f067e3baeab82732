#include "DBLiteDescTestSupport.h"

#include "db/DBLiteRowThreads.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// A writer process is killed with SIGKILL at random moments while it adds
// file records and their sub-hash runs; every reopen must find the cache
// whole: either every record it was told about, or, after a restore, exactly
// the records of the moment of the backup, and never a record or a run under
// the wrong key.

using namespace zt::test;

namespace {

constexpr int kReportFd = 3;
const char* const kRootVariable = "ZT_DURABILITY_ROOT";
const char* const kFirstIdVariable = "ZT_DURABILITY_FIRST_ID";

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

struct Seen {
    std::map<uint32_t, uint64_t> sizes;
    bool runsMatch = true;
    uint64_t rowCount = 0;
};

Seen look(DBLiteTableSet& set, uint32_t maxId)
{
    Seen seen;
    DBLiteTable& tf = set.Table(CacheTable::TF);
    std::map<uint32_t, uint32_t> numbers;
    {
        DBLiteReadSection read(tf);
        seen.rowCount = tf.Header().RowCount();
        for (uint32_t id = 1; id <= maxId; ++id) {
            const DBLiteFileRecord probe = testRecord(id, 0);
            if (uint8_t* row = FindRowByKey128(tf, kTfPathKey, probe.PathKey())) {
                seen.sizes[id] = GetFieldValue(tf, row, kTfFileSize);
                numbers[id] = uint32_t(GetFieldValue(tf, row, kTfFileNumber));
            }
        }
    }
    for (const auto& [id, number] : numbers) {
        const std::vector<int64_t> run = runOf(set, number);
        if (!run.empty() && run != std::vector<int64_t>{hashOf(id, 0), hashOf(id, 1), hashOf(id, 2)})
            seen.runsMatch = false;
    }
    return seen;
}

pid_t startWriter(const QString& root, uint32_t firstId, int reportPipe)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::dup2(reportPipe, kReportFd);
    ::setenv(kRootVariable, root.toLocal8Bit().constData(), 1);
    ::setenv(kFirstIdVariable, std::to_string(firstId).c_str(), 1);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=CacheDurabilityWriter.DISABLED_WritesUntilKilled";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter, disabled, nullptr};
    ::execv(self, argv);
    ::_exit(127);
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
        ids.push_back(uint32_t(std::stoul(text.substr(start, end - start))));
    return ids;
}

// The kernel may drop a killed process's last file references (and with
// them its file locks) a moment after the process is reaped, when something
// else still held its memory map: wait for that, as the next start of the
// program would find it.
void waitUntilUnlocked(const CacheFolders& folders)
{
    for (const char* name : {"TF", "TISH", "TVSH", "TASH", "TM"}) {
        const QByteArray path = (folders.db() + "/" + name + ".dbl").toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        for (int i = 0; i < 5000 && ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(fd);
    }
}

} // namespace

// Run only as the writer process of the test below.
TEST(CacheDurabilityWriter, DISABLED_WritesUntilKilled)
{
    const char* root = std::getenv(kRootVariable);
    ASSERT_NE(root, nullptr);
    uint32_t id = uint32_t(std::strtoul(std::getenv(kFirstIdVariable), nullptr, 10));
    CacheFolders folders{QString::fromLocal8Bit(root)};
    DBLiteTableSet set(folders.db(), 7);
    set.StartOpenDb(0, false);
    ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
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
        const std::string report = std::to_string(id) + "\n";
        (void)!::write(kReportFd, report.data(), report.size());
    }
}

TEST(CacheDurability, KilledWriterNeverLeavesAMixedOrWrongCache)
{
    QTemporaryDir root;
    CacheFolders folders{root.path()};
    std::mt19937 random(20261212);
    std::set<uint32_t> known;
    uint32_t nextId = 1;
    int restores = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t writer = startWriter(root.path(), nextId, report[1]);
        ::close(report[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 400)(random)));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        const std::vector<uint32_t> committed = readReports(report[0]);
        ::close(report[0]);
        const uint32_t maxId = nextId + uint32_t(committed.size()) + 2;

        waitUntilUnlocked(folders);
        LogCapture log;
        {
            DBLiteTableSet set(folders.db(), 7);
            set.StartOpenDb(0, false);
            ASSERT_EQ(waitForOpening(set), DBLiteTableSet::kOpenReady);
            const Seen seen = look(set, maxId);
            ASSERT_TRUE(seen.runsMatch);
            ASSERT_EQ(seen.rowCount, seen.sizes.size()) << "a record under a key no writer used";
            for (const auto& [id, size] : seen.sizes)
                ASSERT_EQ(size, sizeOf(id)) << id;
            const bool restored = log.count(QStringLiteral("DbLite: DB Backup Recovery succeed!")) == 1;
            if (!known.empty()) {
                ASSERT_EQ(log.count(QStringLiteral("will be recreated")), 0) << "the backup was always whole";
            }
            std::set<uint32_t> present;
            for (const auto& entry : seen.sizes)
                present.insert(entry.first);
            if (restored) {
                ++restores;
                ASSERT_EQ(present, known) << "a restore brings back the moment of the backup";
            } else {
                for (uint32_t id : known)
                    ASSERT_TRUE(present.count(id)) << id;
                for (uint32_t id : committed)
                    ASSERT_TRUE(present.count(id)) << id;
            }
            known = present;
        }
        nextId = maxId + 1;
    }
    RecordProperty("restores", restores);
}
