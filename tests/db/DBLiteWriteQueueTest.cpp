#include "DBLiteRowTestSupport.h"

#include "db/DBLiteWriteQueue.h"
#include "foundation/ExceptionEx.h"

#include <thread>

using namespace zt::test;

namespace {

class DBLiteWriteQueues : public DBLiteRowFixture {};

// Eight threads queue inserts at once; every third write throws instead.
// Whichever thread applies a write, it runs under the table's exclusive lock
// with the file marked as being written, its result lands in the memory of
// the thread that asked, and its exception is thrown in that thread only.
TEST_F(DBLiteWriteQueues, EachWriteRunsOnceUnderTheLockAndAnswersItsOwnThread)
{
    DBLiteTable& table = open(QStringLiteral("QW"), FilesTable::fields());
    constexpr int kThreads = 8;
    constexpr int kWrites = 150;
    struct Outcome {
        std::vector<uint64_t> rows;
        int thrown = 0;
        int unlocked = 0;
    };
    std::vector<Outcome> outcomes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            RegisterThread(table);
            Outcome& outcome = outcomes[size_t(t)];
            for (int i = 0; i < kWrites; ++i) {
                const uint64_t path = uint64_t(t) * 1000 + uint64_t(i) + 1;
                const bool fails = i % 3 == 2;
                auto write = [&](DBLiteTable& held) {
                    if (held.RwLock().try_lock_shared()) {
                        held.RwLock().unlock_shared();
                        ++outcome.unlocked;
                    }
                    if (held.Header().ReadWrite() != dblite::kTableWriting)
                        ++outcome.unlocked;
                    if (fails)
                        throw ExceptionEx(QStringLiteral("Test"), __LINE__, QStringLiteral("write"),
                                          QStringLiteral("refused"), LOG_ERROR, QString::number(path), 1);
                    const std::vector<uint8_t> data = FilesTable::data(path, path % 7, uint16_t(path));
                    uint8_t* row = InsertRow(held, data.data(), 0, false);
                    outcome.rows.push_back(row ? held.FileMap().RowId(row) : 0);
                };
                try {
                    DBLiteRunQueued(table, write);
                    EXPECT_FALSE(fails) << path;
                } catch (const ExceptionEx& e) {
                    EXPECT_TRUE(fails) << path;
                    EXPECT_EQ(e.Dump, QString::number(path));
                    ++outcome.thrown;
                }
            }
            UnregisterThread(table);
        });
    for (std::thread& thread : threads)
        thread.join();

    const DBLiteReadSection section(table);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        const Outcome& outcome = outcomes[size_t(t)];
        EXPECT_EQ(outcome.unlocked, 0) << "applied outside the exclusive section";
        EXPECT_EQ(outcome.thrown, kWrites / 3);
        ASSERT_EQ(outcome.rows.size(), size_t(kWrites - kWrites / 3));
        size_t at = 0;
        for (int i = 0; i < kWrites; ++i) {
            if (i % 3 == 2)
                continue;
            const uint64_t path = uint64_t(t) * 1000 + uint64_t(i) + 1;
            const uint64_t rowId = outcome.rows[at++];
            EXPECT_NE(rowId, 0u) << path;
            EXPECT_EQ(FindKey128(table, FilesTable::kPath, FilesTable::key(path).data()).RowId, rowId) << path;
        }
    }
    EXPECT_EQ(table.Header().RowCount(), uint64_t(kThreads * (kWrites - kWrites / 3)));
    EXPECT_EQ(table.Header().ReadWrite(), dblite::kTableReading);
}

} // namespace
