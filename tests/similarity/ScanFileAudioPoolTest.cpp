/*
 * Drives the audio pool end to end without decoding anything. MakePool fills two work lists with
 * items whose ProcessItem hook writes fixed fingerprint words chosen by the first letter of each
 * item's name. Each test starts the scan, pumps events until the pool ends, then checks its
 * status, the log and the groups. Gates and hooks that throw hold workers at chosen points, so
 * pausing, stopping and worker deaths can be tested at known moments.
 */
#include "similarity/ScanFileAudioPool.h"

#include "engine/ScanParams.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupTestSupport.h"
#include "similarity/AudioHashBuilder.h"
#include "similarity/MediaPoolTestSupport.h"
#include "similarity/ScanFilePairServices.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

using mediapooltest::Ended;
using mediapooltest::ExpectEveryItemDone;
using mediapooltest::ExpectGroupedByOriginal;
using mediapooltest::Gate;
using mediapooltest::HoldAtGate;
using mediapooltest::PumpUntil;

// Two sounds far apart; an item's name starts with the one it holds.
uint32_t SoundWord(QChar sound, size_t index)
{
    // Any first letter other than 'a' takes the second seed. Items sharing a first letter
    // therefore get identical words at every index.
    const uint32_t seed = sound == u'a' ? 0x01234567u : 0x6a5c3e1fu;
    return seed * uint32_t(index + 1) ^ (seed >> (index % 7));
}

class AudioPoolTest : public mediapooltest::MediaPoolFixture {
protected:
    void SetUp() override
    {
        MediaPoolFixture::SetUp();
        // Both criteria are set so the pool compares fingerprints and groups audio items.
        scan.Crit.Audios = true;
        scan.Crit.bCompareContent = true;
    }

    // A pool over `perDevice` items on each of two work lists, half of them
    // copies of sound a, half of sound b; its items' processing writes their
    // fingerprints.
    std::unique_ptr<TScanFileAudio> MakePool(int32_t perDevice)
    {
        auto pool = std::make_unique<TScanFileAudio>(scan, params, skAudio);
        AddSourceFiles(*pool, QStringLiteral("/music"), QStringLiteral("mp3"), 1000, perDevice);
        // The hook creates the subhash, gives it kAudioFingerprintWords words, and fills each word
        // from the name's first letter and the word's index.
        pool->Hooks.ProcessItem = [](TScanMediaTh&, TScanItem& item) {
            item.CreateSubHash();
            item.AllocSubHashBuffer(kAudioFingerprintWords);
            auto words = item.SubHashBuffer()->Words();
            for (size_t k = 0; k < words.size(); ++k)
                words[k] = SoundWord(item.Name->at(0), k);
        };
        return pool;
    }
};

TEST_F(AudioPoolTest, RunsItsWorkersToTheEndAndGroupsEverySound)
{
    zt::test::LogCapture log;
    const auto pool = MakePool(10);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    // Three workers are expected to start and to be named again when the scan ends.
    EXPECT_NE(log.text().indexOf(QStringLiteral("3 thread(s) started:")), -1);
    EXPECT_NE(log.text().indexOf(QStringLiteral("Ending GP(3) Scan.")), -1);
    ExpectGroupedByOriginal(*pool);
    ExpectEveryItemDone(*pool);
}

TEST_F(AudioPoolTest, EndsAtOnceWithoutWorkOrWhenStoppedBeforeItsTurn)
{
    const auto empty = std::make_unique<TScanFileAudio>(scan, params, skAudio);
    empty->StartScan();
    EXPECT_TRUE(PumpUntil([&] { return Ended(*empty); }));
    EXPECT_EQ(empty->Status, ssEnded);

    const auto stopped = MakePool(4);
    // A pool stopped before StartScan is already aborted when StartScan returns, with no pumping
    // needed, and it forms no groups.
    stopped->Stop();
    stopped->StartScan();
    EXPECT_EQ(stopped->Status, ssAboarted);
    EXPECT_EQ(stopped->Groups->Count(), 0);
}

TEST_F(AudioPoolTest, PausesResumesAndStops)
{
    for (const bool stopWhilePaused : {false, true}) {
        SCOPED_TRACE(stopWhilePaused ? "stopped while paused" : "resumed");
        const auto pool = MakePool(10);
        Gate gate;
        HoldAtGate(*pool, gate);
        pool->StartScan();
        // All three workers are held at the gate, so the pause request arrives while they are
        // busy.
        ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() >= 3; }));
        // The first Pause is accepted and a second is refused. Resume is refused while the pool is
        // still only pausing.
        EXPECT_TRUE(pool->Pause());
        EXPECT_FALSE(pool->Pause());
        EXPECT_FALSE(pool->Resume()); // Pausing is not Pause yet
        gate.Open();
        // Opening the gate lets the workers finish their items and reach the paused state.
        ASSERT_TRUE(PumpUntil([&] { return pool->Status == ssPause; }));
        if (stopWhilePaused) {
            pool->Stop();
            ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
            EXPECT_EQ(pool->Status, ssAboarted);
        } else {
            EXPECT_TRUE(pool->Resume());
            ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
            EXPECT_EQ(pool->Status, ssEnded);
            ExpectGroupedByOriginal(*pool);
        }
    }
}

// A worker that dies outside an item is replaced, and the batch it held is
// taken over: no file goes ungrouped and none becomes a crash file.
TEST_F(AudioPoolTest, AWorkerDyingOutsideAnItemIsReplacedAndLosesNoItem)
{
    mediapooltest::ExpectADeathOutsideAnItemLosesNothing<TScanFileAudio>([this] { return MakePool(10); });
}

TEST_F(AudioPoolTest, WorkersDyingAfterAStopEndThePoolAboarted)
{
    zt::test::LogCapture log;
    const auto pool = MakePool(6);
    Gate gate;
    // Every worker blocks after taking a batch, then dies once the gate opens. By then Stop has
    // already been called.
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
    // Deaths after a Stop must not start replacement workers, which is why no restart message is
    // logged.
    EXPECT_EQ(log.count(QStringLiteral("Restarting new thread to replace thread crash")), 0);
}

// An item whose processing throws is marked and the worker goes on.
TEST_F(AudioPoolTest, AnItemThatFailsIsMarkedAndTheRestGrouped)
{
    const auto pool = MakePool(6);
    // The original hook is wrapped so that every item except the named one is still processed
    // normally.
    auto process = pool->Hooks.ProcessItem;
    pool->Hooks.ProcessItem = [process](TScanMediaTh& worker, TScanItem& item) {
        if (*item.Name == QStringLiteral("a0-2.mp3"))
            throw std::runtime_error("injected");
        process(worker, item);
    };
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    // The failing item is expected at index 2 of the first work list. It gets no group, and the
    // rest are still grouped by their original.
    const TScanItem& failed = *pool->Devices[0]->Items[2];
    EXPECT_EQ(failed.ProcessState(), kProcessImpossible);
    EXPECT_EQ(failed.GroupState, nullptr);
    ExpectGroupedByOriginal(*pool);
}

TEST_F(AudioPoolTest, ALinkToASongIsNeverGroupedWithItsTarget)
{
    const auto pool = MakePool(6);
    // Links are added to the first three items, and none may end in a group beside its target.
    const std::vector<TScanItem*> links = AddLinksToFirstItems(*pool, 3);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    mediapooltest::ExpectNoLinkBesideItsTarget(*pool, links);
    ExpectGroupedByOriginal(*pool);
}

} // namespace
