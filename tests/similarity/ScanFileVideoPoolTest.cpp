/*
 * Runs whole TScanFileVideo pools over two work lists and pumps events until the pool ends, with a
 * processing hook standing in for decoding by writing a fingerprint chosen by the first letter of
 * the file name. The tests check the log lines that count files and threads, that videos group by
 * source, and that the grouping is released at the end. They also check that a dead worker is
 * replaced, that refused workers are left out, that missing libraries end the pool, that pause and
 * stop lead to an abort, and that links stay apart from their targets. RefusingVideoPool makes
 * MakeWorker throw for chosen thread indexes so that worker creation can fail on demand.
 */
#include "similarity/ScanFileVideoPool.h"

#include "decode/AVcodecTestSupport.h"
#include "engine/ScanParams.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupTestSupport.h"
#include "similarity/MediaPoolTestSupport.h"
#include "similarity/ScanFilePairServices.h"
#include "similarity/ScanMediaTh.h"
#include "similarity/VideoFingerprintTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

using mediapooltest::Ended;
using mediapooltest::ExpectEveryItemDone;
using mediapooltest::ExpectGroupedByOriginal;
using mediapooltest::Gate;
using mediapooltest::PumpUntil;

// A pool whose workers of the listed indexes cannot be made.
class RefusingVideoPool : public TScanFileVideo {
public:
    RefusingVideoPool(TGroupPoolScan& scan, const ScanParams& params, std::vector<int32_t> refused)
        : TScanFileVideo(scan, params, skVideo)
        , m_refused(std::move(refused))
    {
    }

protected:
    // Listed indexes throw before any worker is built; every other index gets the normal worker.
    std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) override
    {
        if (std::find(m_refused.begin(), m_refused.end(), threadIndex) != m_refused.end())
            throw std::runtime_error("no media reader");
        return TScanFileVideo::MakeWorker(threadIndex);
    }

private:
    std::vector<int32_t> m_refused;
};

class VideoPoolTest : public mediapooltest::MediaPoolFixture {
protected:
    void SetUp() override
    {
        MediaPoolFixture::SetUp();
        scan.Crit.Videos = true;
        // Each worker makes its media reader with itself.
        ASSERT_EQ(InstallAndLoadLib(), 0);
    }
    void TearDown() override
    {
        // Undoes InstallAndLoadLib, so each test starts from a fresh load.
        FreeRessources();
        MediaPoolFixture::TearDown();
    }
    // A pool over `perDevice` videos on each of two work lists, cut from
    // source a or source b (the first letter of the name); their processing
    // writes fingerprints as an analysis would.
    std::unique_ptr<TScanFileVideo> MakePool(int32_t perDevice, std::vector<int32_t> refused = {})
    {
        auto pool = std::make_unique<RefusingVideoPool>(scan, params, std::move(refused));
        AddSourceFiles(*pool, QStringLiteral("/videos"), QStringLiteral("mp4"), 5000000, perDevice);
        // Names beginning with 'a' get clip source 1 and all others source 2, so a correct
        // grouping splits the files into exactly two groups. Setting the duration in the row image
        // mirrors what an analysis would store.
        pool->Hooks.ProcessItem = [](TScanMediaTh&, TScanItem& item) {
            item.CreateSubHash();
            const videotest::Clip clip{item.Name->at(0) == u'a' ? 1u : 2u, 0, 60000};
            videotest::FillFingerprint(*item.VideoSubHash(), clip, false);
            item.RowImage.Set(kTfDurationMs, uint32_t(clip.DurationMs));
        };
        return pool;
    }
};

TEST_F(VideoPoolTest, RunsItsWorkersToTheEndAndGroupsEveryVideoBySource)
{
    zt::test::LogCapture log;
    const auto pool = MakePool(6);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    // 12 files is 6 per device on two lists. The three started threads give three "\r\n\t - 0x"
    // lines, and one "Ending" line is logged for the pool.
    EXPECT_NE(log.text().indexOf(QStringLiteral("12 files to scan. 3 thread(s) started:")), -1);
    EXPECT_EQ(log.count(QStringLiteral("\r\n\t - 0x")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Ending GP(2) Scan.")), 1);
    // The grouping's bucket map goes with the pool's end.
    EXPECT_EQ(pool->Grouping(), nullptr);
    ExpectGroupedByOriginal(*pool);
    ExpectEveryItemDone(*pool);
}

TEST_F(VideoPoolTest, EndsAtOnceWithoutWorkOrWhenStoppedBeforeItsTurn)
{
    const auto empty = std::make_unique<TScanFileVideo>(scan, params, skVideo);
    empty->StartScan();
    EXPECT_TRUE(PumpUntil([&] { return Ended(*empty); }));
    EXPECT_EQ(empty->Status, ssEnded);

    const auto stopped = MakePool(2);
    // A pool stopped before StartScan is aborted synchronously, without pumping, and makes no
    // groups.
    stopped->Stop();
    stopped->StartScan();
    EXPECT_EQ(stopped->Status, ssAboarted);
    EXPECT_EQ(stopped->Groups->Count(), 0);
}

TEST_F(VideoPoolTest, AWorkerDyingOutsideAVideoIsReplacedAndLosesNoVideo)
{
    mediapooltest::ExpectADeathOutsideAnItemLosesNothing<TScanFileVideo>([this] { return MakePool(6); });
}

TEST_F(VideoPoolTest, WorkersThatCannotBeMadeAreLeftOutAndNoneAtAllEndsThePool)
{
    struct Case {
        const char* Name;
        std::vector<int32_t> Refused;
        int32_t Groups;
    };
    // With index 1 refused, the other two workers still produce both source groups. In both cases
    // the refusal message is logged exactly once, even when all three refuse.
    const Case cases[] = {
        {"one of three refused: the others do the work", {1}, 2},
        {"all refused: the pool ends at once, the repeated failure logged once", {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        zt::test::LogCapture log;
        const auto pool = MakePool(4, c.Refused);
        pool->StartScan();
        ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
        EXPECT_EQ(pool->Status, ssEnded);
        EXPECT_EQ(log.count(QStringLiteral("no media reader")), 1);
        EXPECT_EQ(pool->Groups->Count(), c.Groups);
    }
}

TEST_F(VideoPoolTest, WithoutTheMediaLibrariesThePoolEndsAndSaysWhyOnce)
{
    // The start-up's check, with avcodec missing from the system.
    FreeRessources();
    avcodectest::ScriptedLoader loader;
    // Refusing the avcodec library makes the load report 2, which sets up the "AVcodec: Error with
    // Dlls!" path.
    loader.Refuse = platform::ffmpegSoname(platform::ffAvcodec);
    ASSERT_EQ(InstallAndLoadLib(loader), 2);
    ASSERT_FALSE(IsAVcodecLoaded());

    zt::test::LogCapture log;
    const auto pool = MakePool(4);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    EXPECT_EQ(log.count(QStringLiteral("AVcodec: Error with Dlls!")), 1);
    EXPECT_EQ(pool->Groups->Count(), 0);
    // The scan hears of the pool's end, as of any other.
    EXPECT_NE(std::find(scan.Reported.begin(), scan.Reported.end(), int32_t(ssEnded)), scan.Reported.end());
    EXPECT_EQ(pool->Grouping(), nullptr);
}

TEST_F(VideoPoolTest, PausesAndStopsWhilePausedEndingAboarted)
{
    const auto pool = MakePool(6);
    Gate gate;
    mediapooltest::HoldAtGate(*pool, gate);
    pool->StartScan();
    // Waits until all three workers are blocked at the gate, so the pause request arrives while
    // they are mid-item. Opening the gate lets them reach the pause, and Stop from there must end
    // with ssAboarted.
    ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() >= 3; }));
    EXPECT_TRUE(pool->Pause());
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return pool->Status == ssPause; }));
    pool->Stop();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssAboarted);
}

TEST_F(VideoPoolTest, ALinkToAVideoIsNeverGroupedWithItsTarget)
{
    const auto pool = MakePool(6);
    // Links to the first three items are added before the scan, so each target is processed in the
    // same run as its link.
    const std::vector<TScanItem*> links = AddLinksToFirstItems(*pool, 3);
    pool->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return Ended(*pool); }));
    EXPECT_EQ(pool->Status, ssEnded);
    mediapooltest::ExpectNoLinkBesideItsTarget(*pool, links);
    ExpectGroupedByOriginal(*pool);
}

} // namespace
