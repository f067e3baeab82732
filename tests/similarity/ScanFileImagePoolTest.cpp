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

#include <atomic>
#include <stdexcept>

namespace {

// Two pictures far apart; an item's name starts with the one it shows.
uint64_t PictureHash(QChar picture, size_t index)
{
    const uint64_t seed = picture == u'a' ? 0x0123456789abcdefull : 0x6a6a6a6a6a6a6a6aull;
    return seed * (index + 1) ^ (seed >> (index % 7));
}

using mediapooltest::Ended;
using mediapooltest::ExpectEveryItemDone;
using mediapooltest::ExpectGroupedByOriginal;
using mediapooltest::Gate;
using mediapooltest::HoldAtGate;
using mediapooltest::PumpUntil;

class ImagePoolTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        gScanItemPairServices.store(ScanFilePairServices());
        scan.Crit.Mode = smMediaSimilarContent;
        scan.Crit.Images = true;
        scan.Crit.bCompareContent = true;
        scan.Crit.Sensibility = 3;
        scan.MaxThreads = 3;
        params.SimilarContentDefaultMode = true;
    }
    void TearDown() override
    {
        gScanItemPairServices.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // A pool over `perDevice` items on each of two work lists, half of them
    // copies of picture a, half of picture b; its items' processing writes
    // their fingerprints.
    std::unique_ptr<TScanFileImage> MakePool(int32_t perDevice)
    {
        auto pool = std::make_unique<TScanFileImage>(scan, params, skImage);
        for (int32_t d = 0; d < 2; ++d) {
            pool->Devices.push_back(
                std::make_unique<TGroupPoolDevice>(QStringLiteral("d%1").arg(d), *pool, 2, false));
            for (int32_t i = 0; i < perDevice; ++i) {
                TFoundFile found = Found(QStringLiteral("/pictures"),
                                         QStringLiteral("%1%2-%3.jpg").arg(QChar(i % 2 ? u'b' : u'a')).arg(d).arg(i), 1000);
                pool->AddItemToDevice(*pool->Devices.back(), found, false);
            }
        }
        const auto variants = size_t(pool->VariantCount());
        pool->Hooks.ProcessItem = [variants](TScanMediaTh&, TScanItem& item) {
            item.CreateSubHash();
            item.AllocSubHashBuffer(variants);
            auto hashes = item.SubHashBuffer()->Hashes();
            for (size_t k = 0; k < hashes.size(); ++k)
                hashes[k] = PictureHash(item.Name->at(0), k);
        };
        return pool;
    }

    scangrouptest::RecordingScan scan;
    scangrouptest::ScopedDiskList disks;
    ScanParams params;
};

TEST_F(ImagePoolTest, RunsItsWorkersToTheEndAndGroupsEveryPicture)
{
    zt::test::LogCapture log;
    const auto pool = MakePool(10);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    ExpectEveryItemDone(*pool);
    EXPECT_NE(log.text().indexOf(QStringLiteral("3 thread(s) started:")), -1);
    EXPECT_EQ(log.count(QStringLiteral("\r\n\t - 0x")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Ending GP(1) Scan.")), 1);
    ExpectGroupedByOriginal(*pool);
}

TEST_F(ImagePoolTest, EndsAtOnceWithoutWorkOrWhenStoppedBeforeItsTurn)
{
    const auto empty = std::make_unique<TScanFileImage>(scan, params, skImage);
    empty->StartScan();
    EXPECT_TRUE(PumpUntil([&] { return Ended(*empty); }));
    EXPECT_EQ(empty->Status, ssEnded);

    const auto stopped = MakePool(4);
    stopped->Stop();
    stopped->StartScan();
    EXPECT_EQ(stopped->Status, ssAboarted);
    EXPECT_EQ(stopped->Groups->Count(), 0);
}

TEST_F(ImagePoolTest, PausesWithItsProgressResumesAndStops)
{
    for (const bool stopWhilePaused : {false, true}) {
        SCOPED_TRACE(stopWhilePaused ? "stopped while paused" : "resumed");
        scan.PostedMessages.clear();
        const auto pool = MakePool(10);
        Gate gate;
        HoldAtGate(*pool, gate);
        pool->StartScan();
        ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() >= 3; }));
        EXPECT_TRUE(pool->Pause());
        EXPECT_FALSE(pool->Pause());
        EXPECT_FALSE(pool->Resume()); // Pausing is not Pause yet
        gate.Open();
        ASSERT_TRUE(PumpUntil([&] { return pool->Status == ssPause; }));
        EXPECT_EQ(pool->PausedThreads, 3);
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
    EXPECT_EQ(log.count(QStringLiteral("Thread crash!")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Restarting new thread to replace thread crash")), 0);
}

} // namespace
