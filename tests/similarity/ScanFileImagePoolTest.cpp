/*
 * Drives the image scan pool from start to end, with decoding replaced by a hook that writes
 * made-up fingerprints. It checks the pool's life cycle: a normal end, an empty pool and a pool
 * stopped before it starts, pause and resume, stop, workers that throw, grouping that must not
 * depend on thread timing, and links kept apart from their targets. Each test builds a pool, calls
 * StartScan, then pumps until the pool has ended. A Gate holds workers inside their work, so a
 * test can pause or stop the pool at a known moment.
 */
#include "similarity/ScanFileImagePool.h"

#include "engine/ScanParams.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupTestSupport.h"
#include "similarity/Imagehash.h"
#include "similarity/MediaPoolTestSupport.h"
#include "similarity/ScanFilePairServices.h"
#include "similarity/ScanMediaTh.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QHash>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>
#include <stdexcept>

namespace {

// Two pictures far apart; an item's name starts with the one it shows.
uint64_t PictureHash(QChar picture, size_t index)
{
    // Names starting with 'a' take the first seed and every other name takes the second, so all
    // copies of one picture get the same hash list; slot k gets seed * (k + 1) XOR the seed
    // shifted right by k mod 7.
    const uint64_t seed = picture == u'a' ? 0x0123456789abcdefull : 0x6a6a6a6a6a6a6a6aull;
    return seed * (index + 1) ^ (seed >> (index % 7));
}

using mediapooltest::Ended;
using mediapooltest::ExpectEveryItemDone;
using mediapooltest::ExpectGroupedByOriginal;
using mediapooltest::Gate;
using mediapooltest::HoldAtGate;
using mediapooltest::PumpUntil;

class ImagePoolTest : public mediapooltest::MediaPoolFixture {
protected:
    void SetUp() override
    {
        MediaPoolFixture::SetUp();
        // Turns on images and content comparison, so the pool compares items by the fingerprints
        // the hook writes.
        scan.Crit.Images = true;
        scan.Crit.bCompareContent = true;
    }

    // A pool over `perDevice` items on each of two work lists, half of them
    // copies of picture a, half of picture b; its items' processing writes
    // their fingerprints.
    std::unique_ptr<TScanFileImage> MakePool(int32_t perDevice)
    {
        auto pool = std::make_unique<TScanFileImage>(scan, params, skImage);
        AddSourceFiles(*pool, QStringLiteral("/pictures"), QStringLiteral("jpg"), 1000, perDevice);
        // Read once and captured by value, so each item's buffer has one hash per variant of this
        // pool.
        const auto variants = size_t(pool->VariantCount());
        // This hook stands in for real decoding: each item gets a sub-hash and a buffer sized for
        // the variants, and each slot gets a PictureHash value keyed by the first letter of the
        // item's name.
        pool->Hooks.ProcessItem = [variants](TScanMediaTh&, TScanItem& item) {
            item.CreateSubHash();
            item.AllocSubHashBuffer(variants);
            auto hashes = item.SubHashBuffer()->Hashes();
            for (size_t k = 0; k < hashes.size(); ++k)
                hashes[k] = PictureHash(item.Name->at(0), k);
        };
        return pool;
    }
};

TEST_F(ImagePoolTest, RunsItsWorkersToTheEndAndGroupsEveryPicture)
{
    zt::test::LogCapture log;
    const auto pool = MakePool(10);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    ExpectEveryItemDone(*pool);
    // The log holds one start line and one line per worker, three in all, each beginning with the
    // tab and the 0x prefix; exactly one end line follows.
    EXPECT_NE(log.text().indexOf(QStringLiteral("3 thread(s) started:")), -1);
    EXPECT_EQ(log.count(QStringLiteral("\r\n\t - 0x")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Ending GP(1) Scan.")), 1);
    ExpectGroupedByOriginal(*pool);
}

TEST_F(ImagePoolTest, EndsAtOnceWithoutWorkOrWhenStoppedBeforeItsTurn)
{
    // A pool with no devices or items must still reach ssEnded through the normal pump.
    const auto empty = std::make_unique<TScanFileImage>(scan, params, skImage);
    empty->StartScan();
    EXPECT_TRUE(PumpUntil([&] { return Ended(*empty); }));
    EXPECT_EQ(empty->Status, ssEnded);

    const auto stopped = MakePool(4);
    // Stop comes before StartScan, and the status is checked without pumping, so StartScan itself
    // must leave the pool ssAboarted with no groups.
    stopped->Stop();
    stopped->StartScan();
    EXPECT_EQ(stopped->Status, ssAboarted);
    EXPECT_EQ(stopped->Groups->Count(), 0);
}

TEST_F(ImagePoolTest, PausesWithItsProgressResumesAndStops)
{
    // The same pause sequence runs twice: one round ends by Resume, the other by Stop while
    // paused.
    for (const bool stopWhilePaused : {false, true}) {
        SCOPED_TRACE(stopWhilePaused ? "stopped while paused" : "resumed");
        // Cleared at the start of each round, so the progress count below sees only this round's
        // messages.
        scan.PostedMessages.clear();
        const auto pool = MakePool(10);
        Gate gate;
        HoldAtGate(*pool, gate);
        pool->StartScan();
        // All three workers are held, so none can finish or park before the pause request is made.
        ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() >= 3; }));
        // The first Pause is accepted; a second one is refused while the first is still pending.
        EXPECT_TRUE(pool->Pause());
        EXPECT_FALSE(pool->Pause());
        EXPECT_FALSE(pool->Resume()); // Pausing is not Pause yet
        // Only once the gate opens can the workers see the request and park, which turns the
        // status to ssPause.
        gate.Open();
        ASSERT_TRUE(PumpUntil([&] { return pool->Status == ssPause; }));
        EXPECT_EQ(pool->PausedThreads, 3);
        // Delivers the queued messages; the count must be three progress messages, as many as the
        // paused workers.
        scan.Deliver();
        int32_t progress = 0;
        for (const auto& posted : scan.PostedMessages)
            progress += posted.Message == WM_SCAN_PROGRESS ? 1 : 0;
        EXPECT_EQ(progress, 3);
        if (stopWhilePaused) {
            pool->Stop();
            ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
            EXPECT_EQ(pool->Status, ssAboarted);
        } else {
            EXPECT_TRUE(pool->Resume());
            // Resume clears the paused count at once, before the workers have run any further.
            EXPECT_EQ(pool->PausedThreads, 0);
            ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
            EXPECT_EQ(pool->Status, ssEnded);
            ExpectGroupedByOriginal(*pool);
        }
    }
}

TEST_F(ImagePoolTest, StopFromRunEndsAboarted)
{
    const auto pool = MakePool(10);
    Gate gate;
    HoldAtGate(*pool, gate);
    pool->StartScan();
    // One held worker is enough; Stop is issued while it sits inside its item, and the pool must
    // still end ssAboarted once that worker is released.
    ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() >= 1; }));
    pool->Stop();
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssAboarted);
}

TEST_F(ImagePoolTest, AWorkerDyingOutsideAnItemIsReplacedAndLosesNoItem)
{
    mediapooltest::ExpectADeathOutsideAnItemLosesNothing<TScanFileImage>([this] { return MakePool(10); });
}

TEST_F(ImagePoolTest, WorkersDyingOnEveryBatchCannotKeepThePoolAlive)
{
    const auto pool = MakePool(6);
    // Every take throws, so each worker dies right after taking work; the pool must still end
    // ssEnded with every item done, instead of replacing workers forever.
    pool->Hooks.AfterTake = [](TScanMediaTh&) { throw std::runtime_error("injected"); };
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    ExpectEveryItemDone(*pool);
}

TEST_F(ImagePoolTest, WorkersDyingAfterAStopEndThePoolAboarted)
{
    zt::test::LogCapture log;
    const auto pool = MakePool(6);
    Gate gate;
    // Each worker blocks in AfterTake until the gate opens and then throws; the pool is stopped
    // while all three are waiting.
    pool->Hooks.AfterTake = [&gate](TScanMediaTh&) {
        gate.Wait();
        throw std::runtime_error("injected");
    };
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() >= 3; }));
    pool->Stop();
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssAboarted);
    // All three deaths are logged, but none of them is replaced, because the pool was stopped.
    EXPECT_EQ(log.count(QStringLiteral("Thread crash!")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Restarting new thread to replace thread crash")), 0);
}

// Four pictures, several copies of each on two work lists, in no order of
// picture. Each copy's fingerprint differs from its picture's by a few bits,
// so that which copy is placed first decides the master and, where a copy
// fits two groups, its group.
TEST_F(ImagePoolTest, GroupsAndMastersDoNotHangOnWhichWorkerFinishesFirst)
{
    // Lists each group's item names in group order, so two runs compare equal only if their
    // groups, the order of those groups and their members all match.
    const auto describe = [](const TScanFileImage& pool) {
        std::vector<std::vector<QString>> groups;
        for (int32_t g = 0; g < pool.Groups->Count(); ++g) {
            std::vector<QString> names;
            for (const TScanItem* item : pool.Groups->At(g)->Items())
                names.push_back(*item->Name);
            groups.push_back(names);
        }
        return groups;
    };
    // Builds and runs a fresh pool with the given worker count; when slowed is set, each item gets
    // a random delay, so the finish order varies.
    const auto run = [this, &describe](int32_t workers, bool slowed) {
        scan.MaxThreads = workers;
        auto pool = std::make_unique<TScanFileImage>(scan, params, skImage);
        // The twelve letters are cycled over 30 items per device: item i shows picture pictures[i
        // % 12], so i = 0 on device 0 is c0-0.jpg and i = 13 on device 1 is a1-13.jpg.
        const char pictures[] = "cadbbcadacdb";
        for (int32_t d = 0; d < 2; ++d) {
            pool->Devices.push_back(
                std::make_unique<TGroupPoolDevice>(QStringLiteral("d%1").arg(d), *pool, workers, false));
            for (int32_t i = 0; i < 30; ++i) {
                TFoundFile found = Found(QStringLiteral("/pictures"),
                                         QStringLiteral("%1%2-%3.jpg").arg(QChar(pictures[i % 12])).arg(d).arg(i), 1000);
                pool->AddItemToDevice(*pool->Devices.back(), found, false);
            }
        }
        const auto variants = size_t(pool->VariantCount());
        pool->Hooks.ProcessItem = [variants, slowed](TScanMediaTh&, TScanItem& item) {
            if (slowed) {
                // One generator per thread; sleeps of 0 to 3000 microseconds reorder which worker
                // finishes which item.
                thread_local std::mt19937 random{std::random_device{}()};
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
            }
            item.CreateSubHash();
            item.AllocSubHashBuffer(variants);
            auto hashes = item.SubHashBuffer()->Hashes();
            // A hash of the whole name picks the copy's variation, while the first letter alone
            // picks the picture.
            const uint32_t copy = uint32_t(qHash(*item.Name));
            // Slots 0 and 1 stay equal across copies; from slot 2 on, the copy's low three bits
            // are XORed in at bit 20 + 8 * (k % 4), which is bit 36 for k = 2, 44 for 3, 20 for 4
            // and 28 for 5.
            for (size_t k = 0; k < hashes.size(); ++k) {
                // Letter a gives multiplier 1, b gives 2 and so on, so every copy of one picture
                // starts from the same seed.
                const uint64_t seed = (item.Name->at(0).unicode() - u'a' + 1) * 0x9e3779b97f4a7c15ull;
                hashes[k] = seed * (k + 3) ^ (seed >> (k + 5));
                // Bits 20 and up differ from copy to copy; the keys' low
                // bits stay.
                if (k >= 2)
                    hashes[k] ^= uint64_t(copy & 0x7) << (20 + 8 * (k % 4));
            }
        };
        pool->StartScan();
        EXPECT_TRUE(PumpUntil([&] { return Ended(*pool); }));
        EXPECT_EQ(pool->Status, ssEnded);
        return describe(*pool);
    };

    // One worker without delays gives the reference grouping, which must hold at least four
    // groups, one per letter used.
    const auto alone = run(1, false);
    ASSERT_GE(alone.size(), 4u);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Four slowed workers, in each of three runs, must reproduce the single-worker result
        // exactly, masters and group order included.
        EXPECT_EQ(run(4, true), alone);
    }
}

TEST_F(ImagePoolTest, ALinkToAPictureIsNeverGroupedWithItsTarget)
{
    const auto pool = MakePool(6);
    // Links are added to the first three items; after the scan no link may share a group with its
    // target, while the originals still group by picture.
    const std::vector<TScanItem*> links = AddLinksToFirstItems(*pool, 3);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    mediapooltest::ExpectNoLinkBesideItsTarget(*pool, links);
    ExpectGroupedByOriginal(*pool);
}

} // namespace
