#include "DBLiteRowTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using namespace zt::test;
using namespace std::chrono_literals;

namespace {

class DBLiteRowLocks : public DBLiteRowFixture {
protected:
    void SetUp() override
    {
        table_ = &open("TF", FilesTable::fields());
        for (uint64_t i = 1; i <= 3; ++i)
            rows_.push_back(insert(*table_, FilesTable::data(i, 5, uint16_t(i))));
    }

    DBLiteTable& table() { return *table_; }
    uint64_t rowId(int i) const { return rows_[size_t(i)]; }

    // Runs `work` on a thread of its own that registers with the table first
    // and ends without unregistering or giving anything back, as a worker
    // that dies does.
    template <typename Work>
    void onDyingThread(Work work)
    {
        std::thread([&] {
            RegisterThread(table());
            work();
        }).join();
    }

private:
    DBLiteTable* table_ = nullptr;
    std::vector<uint64_t> rows_;
};

TEST_F(DBLiteRowLocks, ARowIsHeldByOneThreadAndGivenBackByIt)
{
    DBLogCapture log;
    EXPECT_FALSE(LockRow(table(), 0, -1));
    EXPECT_FALSE(UnlockRow(table(), 0));
    ASSERT_TRUE(LockRow(table(), rowId(0), 0));
    EXPECT_EQ(lockWord(table(), rowId(0)), thisThread());

    // A second lock by the holder answers at once instead of waiting for itself.
    EXPECT_FALSE(LockRow(table(), rowId(0), 0));
    EXPECT_FALSE(LockRow(table(), rowId(0), -1));
    EXPECT_EQ(log.count(QStringLiteral("Row already locked by the calling thread")), 2);

    EXPECT_TRUE(UnlockRow(table(), rowId(0)));
    EXPECT_EQ(lockWord(table(), rowId(0)), 0u);
    EXPECT_FALSE(UnlockRow(table(), rowId(0)));
    EXPECT_EQ(table().Header().ReadWrite(), dblite::kTableReading);
}

TEST_F(DBLiteRowLocks, ARowHeldByAnotherThreadIsNotTakenNorUnlocked)
{
    DBLogCapture log;
    std::promise<void> locked, done;
    std::thread holder([&] {
        RegisterThread(table());
        LockRow(table(), rowId(1), 0);
        locked.set_value();
        done.get_future().wait();
        UnlockRow(table(), rowId(1));
        UnregisterThread(table());
    });
    locked.get_future().wait();
    const uint32_t word = lockWord(table(), rowId(1));
    EXPECT_NE(word, thisThread());
    EXPECT_FALSE(LockRow(table(), rowId(1), -1));
    EXPECT_FALSE(UnlockRow(table(), rowId(1)));
    EXPECT_EQ(lockWord(table(), rowId(1)), word);
    EXPECT_EQ(log.count(QStringLiteral("Row held by another thread not unlocked")), 1);
    {
        const DBLiteWriteSection section(table());
        EXPECT_EQ(DeleteRows(table(), FilesTable::kHash, 5), 3);
        EXPECT_EQ(table().Header().RowCount(), 1u);
    }
    done.set_value();
    holder.join();
    EXPECT_EQ(lockWord(table(), rowId(1)), 0u);

    // The force flag clears whoever holds the row.
    {
        const DBLiteWriteSection section(table());
        dblite::RowHeader(row(table(), rowId(1))).SetLockWord(word);
    }
    EXPECT_TRUE(UnlockRow(table(), rowId(1), true));
    EXPECT_EQ(lockWord(table(), rowId(1)), 0u);
}

TEST_F(DBLiteRowLocks, AWaitingThreadGetsTheRowWhenItIsGivenBack)
{
    ASSERT_TRUE(LockRow(table(), rowId(0), 0));
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        RegisterThread(table());
        got = LockRow(table(), rowId(0), 0);
        UnlockRow(table(), rowId(0));
        UnregisterThread(table());
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(got.load());
    EXPECT_EQ(lockWord(table(), rowId(0)), thisThread());
    ASSERT_TRUE(UnlockRow(table(), rowId(0)));
    waiter.join();
    EXPECT_TRUE(got.load());
}

// A worker that ends without giving its row back (an exception, a return)
// must not make every later worker wait for ever.
TEST_F(DBLiteRowLocks, ARowHeldByAThreadThatEndedIsTakenOver)
{
    DBLogCapture log;
    onDyingThread([&] { ASSERT_TRUE(LockRow(table(), rowId(0), 0)); });
    EXPECT_NE(lockWord(table(), rowId(0)), 0u);
    EXPECT_TRUE(LockRow(table(), rowId(0), -1));
    EXPECT_EQ(lockWord(table(), rowId(0)), thisThread());
    EXPECT_TRUE(UnlockRow(table(), rowId(0)));

    // The same while another thread is already waiting for the row.
    std::promise<void> locked, end;
    std::thread dying([&] {
        RegisterThread(table());
        LockRow(table(), rowId(1), 0);
        locked.set_value();
        end.get_future().wait();
    });
    locked.get_future().wait();
    auto waiting = std::async(std::launch::async, [&] {
        RegisterThread(table());
        const bool got = LockRow(table(), rowId(1), 0);
        const uint32_t word = lockWord(table(), rowId(1));
        UnlockRow(table(), rowId(1));
        UnregisterThread(table());
        return got && word == thisThread();
    });
    std::this_thread::sleep_for(50ms);
    end.set_value();
    dying.join();
    EXPECT_TRUE(waiting.get());

    // Rows of an ended thread are deleted like free ones.
    onDyingThread([&] { ASSERT_TRUE(LockRow(table(), rowId(2), 0)); });
    const DBLiteWriteSection section(table());
    EXPECT_EQ(DeleteRows(table(), FilesTable::kHash, 5), 3);
    EXPECT_EQ(table().Header().RowCount(), 0u);
    EXPECT_EQ(log.count(QStringLiteral("Row held by an ended thread taken over")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Row held by an ended thread deleted")), 1);
}

// A lock word that this process never set (a process that ended) holds
// nothing; nor does one left by an earlier thread with the caller's own id.
TEST_F(DBLiteRowLocks, ALockWordNoThreadOfTheProcessSetHoldsNothing)
{
    for (const uint32_t stale : {424242u, thisThread()}) {
        SCOPED_TRACE(stale);
        {
            const DBLiteWriteSection section(table());
            dblite::RowHeader(row(table(), rowId(0))).SetLockWord(stale);
        }
        EXPECT_TRUE(LockRow(table(), rowId(0), -1));
        EXPECT_EQ(lockWord(table(), rowId(0)), thisThread());
        EXPECT_TRUE(UnlockRow(table(), rowId(0)));
    }
}

TEST_F(DBLiteRowLocks, UnregisteringGivesTheThreadsRowsBack)
{
    DBLogCapture log;
    std::thread worker([&] {
        RegisterThread(table());
        LockRow(table(), rowId(0), 0);
        LockRow(table(), rowId(2), 0);
        EXPECT_EQ(UnregisterThread(table()), 0);
    });
    worker.join();
    EXPECT_EQ(lockWord(table(), rowId(0)), 0u);
    EXPECT_EQ(lockWord(table(), rowId(2)), 0u);
    EXPECT_EQ(log.count(QStringLiteral("Rows still locked when their thread unregistered")), 1);
    EXPECT_EQ(UnregisterThread(table(), 999999), 1);

    // Another thread may unregister a worker, its rows included.
    std::promise<uint32_t> locked;
    std::promise<void> end;
    std::thread held([&] {
        RegisterThread(table());
        LockRow(table(), rowId(1), 0);
        locked.set_value(thisThread());
        end.get_future().wait();
    });
    const uint32_t worker2 = locked.get_future().get();
    EXPECT_EQ(UnregisterThread(table(), worker2), 0);
    EXPECT_EQ(lockWord(table(), rowId(1)), 0u);
    end.set_value();
    held.join();
}

TEST_F(DBLiteRowLocks, AHeldRowIsGivenBackAtTheEndOfItsScope)
{
    EXPECT_THROW(
        {
            DBLiteHeldRow held(table(), rowId(0));
            ASSERT_TRUE(held.Held());
            EXPECT_EQ(lockWord(table(), rowId(0)), thisThread());
            throw std::runtime_error("the worker failed");
        },
        std::runtime_error);
    EXPECT_EQ(lockWord(table(), rowId(0)), 0u);
    DBLiteHeldRow held(table(), rowId(1));
    held.Unlock();
    EXPECT_EQ(lockWord(table(), rowId(1)), 0u);
    EXPECT_FALSE(DBLiteHeldRow(table(), 0).Held());
}

// A thread that never registered fails with the view registry's lookup error
// and leaves the table's lock free.
TEST_F(DBLiteRowLocks, AnUnregisteredThreadFailsAndHoldsNothing)
{
    std::thread stranger([&] {
        EXPECT_THROW(LockRow(table(), rowId(0), 0), std::out_of_range);
        EXPECT_THROW(UnlockRow(table(), rowId(0)), std::out_of_range);
        DBLiteView& view = RegisterThread(table());
        EXPECT_EQ(&RegisterThread(table()), &view);
        EXPECT_EQ(UnregisterThread(table()), 0);
        EXPECT_EQ(UnregisterThread(table()), 1);
    });
    stranger.join();
    EXPECT_TRUE(table().RwLock().try_lock());
    table().RwLock().unlock();
    EXPECT_EQ(table().Header().ReadWrite(), dblite::kTableReading);
}

} // namespace
