#pragma once

// What the similar-media pools' tests share: their fixture, a gate that
// holds workers, the main thread's event pump, and the end and progress checks.

#include "engine/ScanParams.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupTestSupport.h"
#include "model/ScanItem.h"
#include "model/ScanItemTestSupport.h"
#include "similarity/ScanFilePairServices.h"
#include "similarity/ScanMediaPool.h"
#include "similarity/ScanMediaTh.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace mediapooltest {

// A similar-media scan at level 3 on three workers; each test names its kind.
class MediaPoolFixture : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        gScanItemPairServices.store(ScanFilePairServices());
        scan.Crit.Mode = smMediaSimilarContent;
        scan.Crit.Sensibility = 3;
        scan.MaxThreads = 3;
        params.SimilarContentDefaultMode = true;
    }
    void TearDown() override
    {
        gScanItemPairServices.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // `perDevice` files of `size` bytes on each of two work lists, copies of
    // source a or source b (the first letter of the name).
    void AddSourceFiles(TGroupPool& pool, const QString& folder, const QString& extension, uint64_t size,
                        int32_t perDevice)
    {
        for (int32_t d = 0; d < 2; ++d) {
            pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("d%1").arg(d), pool, 2, false));
            for (int32_t i = 0; i < perDevice; ++i) {
                TFoundFile found = Found(
                    folder, QStringLiteral("%1%2-%3.").arg(QChar(i % 2 ? u'b' : u'a')).arg(d).arg(i) + extension, size);
                pool.AddItemToDevice(*pool.Devices.back(), found, false);
            }
        }
    }

    // Gives every item of the pool a file of its own, then adds to each work
    // list a symbolic link to each of its first `links` items, named after
    // the same source (the first letter) so that its content matches its
    // target's. The items added.
    std::vector<TScanItem*> AddLinksToFirstItems(TGroupPool& pool, int32_t links)
    {
        uint64_t inode = 100;
        for (const auto& device : pool.Devices)
            for (const auto& item : device->Items)
                item->SetIdentity({7, ++inode, 1});
        std::vector<TScanItem*> added;
        for (const auto& device : pool.Devices) {
            const auto count = int32_t(device->Items.size());
            for (int32_t i = 0; i < std::min(links, count); ++i) {
                const TScanItem& target = *device->Items[size_t(i)];
                TFoundFile found = Found(*target.Folder, target.Name->at(0) + QStringLiteral("-link-") + *target.Name,
                                         target.Size);
                findData.dwFileAttributes |= kAttributeReparsePoint;
                found.LinkTarget = *target.Folder + u'/' + *target.Name;
                found.Identity = target.Identity();
                added.push_back(pool.AddItemToDevice(*device, found, false));
            }
        }
        return added;
    }

    scangrouptest::RecordingScan scan;
    scangrouptest::ScopedDiskList disks;
    ScanParams params;
};

// Lets workers through once the test opens it.
class Gate {
public:
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int32_t Waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int32_t m_waiting = 0;
    bool m_open = false;
};

// Runs the main thread's events until `done` holds; false after a minute,
// so that a fault shows as a failure and not as a hang.
inline bool PumpUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline bool Ended(const TGroupPool& pool)
{
    return pool.Status == ssEnded || pool.Status == ssAboarted;
}

// The progress of a pool that ran to its end reaches its end, batches of
// dead workers included.
inline void ExpectEveryItemDone(TGroupPool& pool)
{
    int32_t done = 0;
    int32_t total = 0;
    pool.AddProgress(done, total);
    EXPECT_EQ(done, total);
}

// Each item's processing waits at the gate first.
inline void HoldAtGate(TScanMediaPool& pool, Gate& gate)
{
    auto process = pool.Hooks.ProcessItem;
    pool.Hooks.ProcessItem = [&gate, process](TScanMediaTh& worker, TScanItem& item) {
        gate.Wait();
        process(worker, item);
    };
}

// The tests' items show one of two originals, named by the first letter of
// the item's name: every comparable item is in a group of copies of its
// own original, and there are two groups.
inline void ExpectGroupedByOriginal(const TGroupPool& pool)
{
    int32_t comparable = 0;
    for (const auto& device : pool.Devices)
        for (const auto& item : device->Items)
            if (item->IsComparable()) {
                ++comparable;
                ASSERT_TRUE(item->GroupState != nullptr && item->GroupState->Group != nullptr)
                    << item->Name->toStdString();
                for (const TScanItem* other : item->GroupState->Group->Items())
                    EXPECT_EQ(other->Name->at(0), item->Name->at(0));
            }
    EXPECT_GT(comparable, 0);
    EXPECT_EQ(pool.Groups->Count(), 2);
}

// A link and its target are one file: no group holds both, and the link
// stands in no group at all, since its target is in the scan.
inline void ExpectNoLinkBesideItsTarget(const TGroupPool& pool, const std::vector<TScanItem*>& links)
{
    ASSERT_FALSE(links.empty());
    for (const TScanItem* link : links) {
        ASSERT_NE(link->Link(), nullptr);
        EXPECT_TRUE(link->GroupState == nullptr || link->GroupState->Group == nullptr) << link->Name->toStdString();
    }
    for (int32_t g = 0; g < pool.Groups->Count(); ++g) {
        const std::vector<TScanItem*>& items = pool.Groups->At(g)->Items();
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t k = i + 1; k < items.size(); ++k)
                EXPECT_FALSE(items[i]->Identity().Inode == items[k]->Identity().Inode)
                    << items[i]->Name->toStdString() << " " << items[k]->Name->toStdString();
    }
}

// A worker that dies once outside an item, after taking a batch or in the
// grouping, is replaced and loses no item: `make` gives a fresh pool whose
// items end each in the group of its own original.
template <class Pool>
void ExpectADeathOutsideAnItemLosesNothing(const std::function<std::unique_ptr<Pool>()>& make)
{
    struct Injection {
        const char* Name;
        bool InGrouping;
    };
    for (const Injection& injection : {Injection{"taking a batch", false}, Injection{"grouping", true}}) {
        SCOPED_TRACE(injection.Name);
        zt::test::LogCapture log;
        const std::unique_ptr<Pool> pool = make();
        std::atomic<int32_t> failures{1};
        auto failOnce = [&failures](TScanMediaTh&) {
            if (failures.fetch_sub(1) > 0)
                throw std::runtime_error("injected");
        };
        if (injection.InGrouping)
            pool->Hooks.BeforeGrouping = failOnce;
        else
            pool->Hooks.AfterTake = failOnce;
        pool->StartScan();
        ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
        EXPECT_EQ(pool->Status, ssEnded);
        EXPECT_EQ(log.count(QStringLiteral("Thread crash!")), 1);
        EXPECT_EQ(log.count(QStringLiteral("Restarting new thread to replace thread crash")), 1);
        ExpectGroupedByOriginal(*pool);
        ExpectEveryItemDone(*pool);
    }
}

} // namespace mediapooltest
