// The per-file transaction of a scan on the file-records table: find the
// record by its 16-byte path key, lock it, write six fields (three content
// hashes and their flags, one short exclusive section each), unlock it.
// Prints transactions per second for 1, 4 and 8 threads over 200,000 records,
// with the files taken in the order their records were made (a later scan of
// the same folders) and in random order; then the same work on SQLite: one
// transaction per file on a WITHOUT ROWID table keyed by a 16-byte blob, with
// an index on the whole-file hash, in WAL mode with synchronous=NORMAL (the
// table engine does not write to disk per transaction either). The records
// start without hashes, as file identification makes them, so the first
// whole-file hash of each record takes it out of the hash index's list of 0.

#include "db/DBLiteField.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteRowFind.h"
#include "db/DBLiteRowLock.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowThreads.h"
#include "db/DBLiteRowWrite.h"
#include "db/DBLiteTable.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kRecords = 200000;
// Each figure is measured over this long; the records of a thread come round
// again when it gets through them.
constexpr std::chrono::milliseconds kRun{2000};

using Clock = std::chrono::steady_clock;

DBLiteFieldDesc field(uint16_t type, uint32_t size, uint32_t index = kIndexNone, uint32_t autoNumber = 0)
{
    DBLiteFieldDesc desc{};
    desc.FieldClass = 1;
    desc.TypeCode = type;
    desc.StoredSize = size;
    desc.IndexKind = index;
    desc.AutoNumberWidth = autoNumber;
    return desc;
}

// The 25 fields of the file records, 96 bytes of data.
std::vector<DBLiteFieldDesc> fileRecordFields()
{
    std::vector<DBLiteFieldDesc> fields = {field(kTypeKey128, 16, kIndexBTreeUnique)};
    for (int i = 1; i <= 5; ++i)
        fields.push_back(field(kTypeInteger64, 8, i == 4 ? kIndexBTreeNonUnique : kIndexNone));
    for (int i = 6; i <= 13; ++i)
        fields.push_back(field(kTypeInteger8, 1));
    fields.push_back(field(kTypeUnsigned16, 2));
    fields.push_back(field(kTypeInteger8, 1));
    fields.push_back(field(kTypeInteger8, 1));
    fields.push_back(field(kTypeUnsigned16, 2));
    fields.push_back(field(kTypeUnsigned16, 2));
    fields.push_back(field(kTypeUnsigned32, 4));
    fields.push_back(field(kTypeUnsigned32, 4));
    for (int i = 21; i <= 23; ++i)
        fields.push_back(field(kTypeInteger32, 4));
    fields.push_back(field(kTypeInteger32, 4, kIndexNone, 4));
    return fields;
}

enum : uint32_t { kCRC1 = 3, kCRC2 = 4, kCRC3 = 5, kFlag1 = 8, kFlag2 = 9, kFlag3 = 10 };

struct PathKey {
    uint8_t bytes[16];
};

std::vector<PathKey> makeKeys()
{
    std::vector<PathKey> keys(kRecords);
    uint64_t state = 1;
    for (PathKey& key : keys)
        for (int half = 0; half < 2; ++half) {
            uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            std::memcpy(key.bytes + 8 * half, &z, 8);
        }
    return keys;
}

// Per thread, the records it processes: a slice of its own in the order
// made, or anywhere at random.
std::vector<std::vector<uint32_t>> workOrders(int threads, bool random)
{
    std::vector<std::vector<uint32_t>> orders{size_t(threads)};
    std::mt19937 rng(7);
    const uint32_t each = kRecords / uint32_t(threads);
    for (int t = 0; t < threads; ++t)
        for (uint32_t i = 0; i < each; ++i)
            orders[size_t(t)].push_back(random ? rng() % kRecords : uint32_t(t) * each + i);
    return orders;
}

// Runs `work(order, stop)` on one thread per order until the time is up;
// `work` answers how many transactions it made. Transactions per second.
template <typename Work>
double perSecond(const std::vector<std::vector<uint32_t>>& orders, Work work)
{
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    std::vector<std::thread> pool;
    const auto start = Clock::now();
    for (size_t t = 0; t < orders.size(); ++t)
        pool.emplace_back([&, t] { done += work(orders[t], stop); });
    std::this_thread::sleep_for(kRun);
    stop = true;
    for (std::thread& thread : pool)
        thread.join();
    return double(done.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

// --- the table engine ---

void engineTransaction(DBLiteTable& table, const PathKey& key, uint64_t value, std::atomic<int>& failures)
{
    uint64_t rowId = 0;
    {
        const DBLiteReadSection section(table);
        if (uint8_t* row = FindRowByKey128(table, 0, key.bytes))
            rowId = table.FileMap().RowId(row);
    }
    if (rowId == 0 || !LockRow(table, rowId, 0)) {
        ++failures;
        return;
    }
    const uint32_t fields[] = {kCRC1, kFlag1, kCRC2, kFlag2, kCRC3, kFlag3};
    for (const uint32_t f : fields) {
        const DBLiteWriteSection section(table);
        SetFieldValue(table, table.FileMap().RowAddress(rowId), f, f >= kFlag1 ? 1 : value);
    }
    if (!UnlockRow(table, rowId))
        ++failures;
}

void benchEngine(const std::vector<PathKey>& keys, const QString& folder)
{
    const std::vector<DBLiteFieldDesc> fields = fileRecordFields();
    DBLiteTable table(folder, QStringLiteral("TF"), fields.data(), uint32_t(fields.size()), 9, false);
    table.FileMap().CreateTableMap(table.NextFileSize());
    table.WriteInitialHeader();
    table.FileMap().CloseTableMap(-1);
    table.FileMap().OpenTableMap(0);
    BuildIndexes(table);
    table.SetState(DBLiteTable::kOpen);
    {
        uint8_t data[96] = {};
        for (uint32_t i = 0; i < kRecords; ++i) {
            const DBLiteWriteSection section(table);
            std::memcpy(data, keys[i].bytes, 16);
            InsertRow(table, data, 0, false);
        }
    }
    std::printf("Table engine, %u records of 96 bytes, file of %lld bytes\n", kRecords,
                static_cast<long long>(table.FileMap().MappingSize()));
    std::printf("%-10s %16s %16s\n", "threads", "in order /s", "at random /s");
    for (const int threads : {1, 4, 8}) {
        double figures[2];
        std::atomic<int> failures{0};
        for (const bool random : {false, true})
            figures[random] = perSecond(workOrders(threads, random),
                                        [&](const std::vector<uint32_t>& order, const std::atomic<bool>& stop) {
                                            RegisterThread(table);
                                            uint64_t done = 0;
                                            for (size_t at = 0; !stop; at = (at + 1) % order.size(), ++done)
                                                engineTransaction(table, keys[order[at]], done % 1024, failures);
                                            UnregisterThread(table);
                                            return done;
                                        });
        std::printf("%-10d %16.0f %16.0f%s\n", threads, figures[0], figures[1],
                    failures.load() != 0 ? "  FAILURES" : "");
    }
    table.FileMap().CloseTableMap(int64_t(table.DataEndOffset()));
}

// --- SQLite ---

void check(int result, sqlite3* db, const char* what)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
        std::fprintf(stderr, "SQLite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3* openSqlite(const QByteArray& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          db, "open");
    sqlite3_busy_timeout(db, 60000);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr), db,
          "pragma");
    return db;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) { check(sqlite3_prepare_v2(db, sql, -1, &s_, nullptr), db, sql); }
    ~Statement() { sqlite3_finalize(s_); }
    int run()
    {
        const int result = sqlite3_step(s_);
        check(result, db_, sqlite3_sql(s_));
        sqlite3_reset(s_);
        return result;
    }
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// One thread's files on its own connection: find, six writes, one
// transaction each. Answers the transactions made.
uint64_t sqliteWorker(const QByteArray& path, const std::vector<PathKey>& keys, const std::vector<uint32_t>& order,
                      const std::atomic<bool>& stop)
{
    uint64_t done = 0;
    sqlite3* db = openSqlite(path);
    {
        Statement begin(db, "BEGIN IMMEDIATE");
        Statement commit(db, "COMMIT");
        Statement find(db, "SELECT fk FROM tf WHERE path = ?");
        std::vector<std::unique_ptr<Statement>> writes;
        for (const char* column : {"crc1", "b1", "crc2", "b2", "crc3", "b3"})
            writes.push_back(
                std::make_unique<Statement>(db, (std::string("UPDATE tf SET ") + column + " = ? WHERE path = ?").c_str()));
        for (size_t at = 0; !stop; at = (at + 1) % order.size(), ++done) {
            const PathKey& key = keys[order[at]];
            begin.run();
            sqlite3_bind_blob(find.get(), 1, key.bytes, 16, SQLITE_STATIC);
            find.run();
            for (size_t w = 0; w < writes.size(); ++w) {
                sqlite3_bind_int64(writes[w]->get(), 1, w % 2 ? 1 : int64_t(done % 1024));
                sqlite3_bind_blob(writes[w]->get(), 2, key.bytes, 16, SQLITE_STATIC);
                writes[w]->run();
            }
            commit.run();
        }
    }
    sqlite3_close(db);
    return done;
}

void benchSqlite(const std::vector<PathKey>& keys, const QString& folder)
{
    const QByteArray path = (folder + QStringLiteral("/tf.sqlite")).toUtf8();
    {
        sqlite3* db = openSqlite(path);
        check(sqlite3_exec(db,
                           "CREATE TABLE tf(path BLOB PRIMARY KEY, size INTEGER, written INTEGER, crc1 INTEGER, "
                           "crc2 INTEGER, crc3 INTEGER, state INTEGER, b1 INTEGER, b2 INTEGER, b3 INTEGER, "
                           "fk INTEGER) WITHOUT ROWID; CREATE INDEX tf_crc2 ON tf(crc2); BEGIN;",
                           nullptr, nullptr, nullptr),
              db, "create");
        {
            Statement insert(db, "INSERT INTO tf VALUES(?, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?)");
            for (uint32_t i = 0; i < kRecords; ++i) {
                sqlite3_bind_blob(insert.get(), 1, keys[i].bytes, 16, SQLITE_STATIC);
                sqlite3_bind_int(insert.get(), 2, int(i + 1));
                insert.run();
            }
        }
        check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);
    }
    std::printf("\nSQLite %s, same records, one transaction per file\n", sqlite3_libversion());
    std::printf("%-10s %16s %16s\n", "threads", "in order /s", "at random /s");
    for (const int threads : {1, 4, 8}) {
        double figures[2];
        for (const bool random : {false, true})
            figures[random] = perSecond(workOrders(threads, random),
                                        [&](const std::vector<uint32_t>& order, const std::atomic<bool>& stop) {
                                            return sqliteWorker(path, keys, order, stop);
                                        });
        std::printf("%-10d %16.0f %16.0f\n", threads, figures[0], figures[1]);
    }
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const std::vector<PathKey> keys = makeKeys();
    benchEngine(keys, folder.path());
    benchSqlite(keys, folder.path());
    return 0;
}
