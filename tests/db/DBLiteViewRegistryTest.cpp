#include "DBLiteRowTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace zt::test;

namespace {

constexpr int kChurners = 8;
constexpr int kReaders = 8;
constexpr int kRounds = 300;
constexpr uint64_t kRows = 64;

uint64_t sizeOf(uint64_t path)
{
    return path * 3 + 1;
}

class DBLiteViewRegistry : public DBLiteRowFixture {};

} // namespace

// Threads start and end (register, read, unregister) while others read rows
// through their own views, some peeking at a row without the table's lock as
// a waiting locker does. No reader may walk the registry while it is
// reshaped (ThreadSanitizer reports it), nor read through another's view.
TEST_F(DBLiteViewRegistry, ThreadsComingAndGoingNeverDisturbTheReadersViews)
{
    DBLiteTable& table = open(QStringLiteral("TV"), FilesTable::fields());
    std::vector<uint64_t> ids;
    for (uint64_t path = 1; path <= kRows; ++path)
        ids.push_back(insert(table, FilesTable::data(path, path % 4, uint16_t(path), sizeOf(path))));
    ASSERT_EQ(ids.size(), kRows);

    std::atomic<int> churning{kChurners};
    std::atomic<int> wrongReads{0};
    std::atomic<int> readerRounds{0};
    std::atomic<int> readersReady{0};
    auto check = [&](uint64_t path, uint64_t size) {
        if (size != sizeOf(path))
            wrongReads.fetch_add(1);
    };

    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            RegisterThread(table);
            readersReady.fetch_add(1);
            // At least one pass over the rows, then as long as threads come and go.
            do {
                for (uint64_t index = 0; index < kRows; ++index) {
                    const uint64_t id = ids[(index + uint64_t(r) * 7) % kRows];
                    const uint64_t path = (index + uint64_t(r) * 7) % kRows + 1;
                    if (r % 2 == 0) {
                        const DBLiteReadSection section(table);
                        check(path, value(table, id, FilesTable::kSize));
                    } else {
                        check(path, value(table, id, FilesTable::kSize));
                    }
                }
                readerRounds.fetch_add(1);
            } while (churning.load() > 0);
            UnregisterThread(table);
        });
    while (readersReady.load() != kReaders)
        std::this_thread::yield();
    // Each churner registers itself, and also a few records under ids that
    // no thread has (as a thread registers another by id): the registry is
    // reshaped at every round, its root included, while the readers walk it.
    for (int c = 0; c < kChurners; ++c)
        threads.emplace_back([&, c] {
            constexpr uint32_t kOthers = 4;
            const uint32_t firstOther = 0x7F000000u + uint32_t(c) * kOthers;
            for (int round = 0; round < kRounds; ++round) {
                RegisterThread(table);
                for (uint32_t other = 0; other < kOthers; ++other)
                    RegisterThread(table, firstOther + other);
                const uint64_t path = 1 + (uint64_t(c) * kRounds + uint64_t(round)) % kRows;
                {
                    const DBLiteReadSection section(table);
                    const auto key = FilesTable::key(path);
                    uint8_t* found = FindRowByKey128(table, FilesTable::kPath, key.data());
                    check(path, found ? GetFieldValue(table, found, FilesTable::kSize) : 0);
                }
                for (uint32_t other = 0; other < kOthers; ++other)
                    UnregisterThread(table, firstOther + other);
                UnregisterThread(table);
            }
            churning.fetch_sub(1);
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(wrongReads.load(), 0);
    EXPECT_GE(readerRounds.load(), kReaders);
    // Only the test's own thread is left.
    EXPECT_EQ(table.FileMap().RegisteredThreads(), 1u);
}

// A thread unregistered by another (its end cleaned up for it) is no longer
// found, even by itself through what it found before.
TEST_F(DBLiteViewRegistry, AThreadUnregisteredByAnotherIsNoLongerFound)
{
    DBLiteTable& table = open(QStringLiteral("TW"), FilesTable::fields());
    const uint64_t id = insert(table, FilesTable::data(1, 1, 1, sizeOf(1)));
    std::atomic<uint32_t> worker{0};
    std::atomic<int> step{0};
    std::atomic<bool> thrown{false};
    std::thread thread([&] {
        RegisterThread(table);
        EXPECT_EQ(value(table, id, FilesTable::kSize), sizeOf(1));
        worker = thisThread();
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
        try {
            table.FileMap().CurrentView();
        } catch (const std::out_of_range&) {
            thrown = true;
        }
    });
    while (step.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(UnregisterThread(table, worker.load()), 0);
    EXPECT_EQ(table.FileMap().FindView(worker.load()), nullptr);
    step = 2;
    thread.join();
    EXPECT_TRUE(thrown.load());
}
