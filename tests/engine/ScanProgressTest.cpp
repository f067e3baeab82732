#include "engine/Scan.h"

#include "ScanTestSupport.h"
#include "engine/ScanRemainingRing.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

class ScanProgressTest : public ScanFixture {
protected:
    // An identical-files scan with a page, comparing `total` files.
    std::unique_ptr<TScan> PagedScan(int32_t total)
    {
        makers.Scripts[0].Items = total;
        auto scan = MakeScan(IdenticalCriteria());
        BuildPage(*scan);
        return scan;
    }

    const QString waiting = QStringLiteral("       \u23F3");
};

} // namespace

// While searching the percentage stops at 99.9 even when every file is
// done; only the end shows 100%, and a stopped scan shows where it stopped.
TEST_F(ScanProgressTest, PercentageIsCappedWhileSearching)
{
    struct Case {
        const char* Name;
        int32_t Status;
        int32_t Done;
        int32_t Total;
        bool Finished;
        QString Text;
        int32_t Fill; // of 200 pixels
        int32_t Tab;
    };
    const Case cases[] = {
        {"quarter", ssRun, 50, 200, false, QStringLiteral("25.0%"), 50, 25},
        {"all done, still running", ssRun, 200, 200, false, QStringLiteral("99.9%"), 199, 99},
        {"nothing to compare", ssRun, 0, 0, false, QStringLiteral("0.0%"), 0, 0},
        {"finished", ssEnded, 10, 200, true, QStringLiteral("100%"), 200, 100},
        {"aborted when all done", ssAboarted, 200, 200, false, QStringLiteral("100.0%"), 200, 100},
        {"aborted midway", ssAboarted, 37, 200, false, QStringLiteral("18.5%"), 37, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto scan = PagedScan(c.Total);
        Pool(*scan, 0).SetDone(c.Done);
        scan->SetScanStatus(c.Status);
        scan->RefreshProgress(c.Finished);
        EXPECT_EQ(Page->PercentText, c.Text);
        EXPECT_EQ(Page->FillWidth, c.Fill);
        EXPECT_FALSE(Page->FillScaled);
        EXPECT_EQ(Tab->Progress, c.Tab);
    }
}

// A media search counts its three media pools; the duplicate-folders phase
// counts the finder's progress; a scaled screen gets the scaled fill.
TEST_F(ScanProgressTest, CountsThePoolsOfTheRunningPhase)
{
    makers.Scripts = {PoolScript{100}, PoolScript{10}, PoolScript{20}, PoolScript{30}};
    look.Scale = 1.25f;
    auto media = MakeScan(MediaCriteria(true, true, true));
    BuildPage(*media);
    for (int32_t kind = 0; kind < 4; ++kind)
        Pool(*media, kind).SetDone(5);
    media->SetScanStatus(ssRun);
    media->RefreshProgress(false);
    EXPECT_EQ(Page->PercentText, QStringLiteral("25.0%"));
    EXPECT_TRUE(Page->FillScaled);

    auto identical = PagedScan(10);
    auto& finder = static_cast<FakeFinder&>(*identical->FoldersFinder);
    finder.Position = 3;
    finder.Maximum = 4;
    identical->Search4DuplicateFolders = true;
    identical->SetScanStatus(ssRun);
    identical->RefreshProgress(false);
    EXPECT_EQ(Page->PercentText, QStringLiteral("75.0%"));
}

// At a steady rate the remaining time shown is the true one from the fifth
// refresh on; before, and whenever nothing is done yet, the waiting text.
TEST_F(ScanProgressTest, RemainingTimeIsSteadyAtASteadyRate)
{
    auto scan = PagedScan(1000);
    scan->SetScanStatus(ssRun);
    const uint64_t start = now;
    scan->RefreshProgress(false);
    EXPECT_EQ(Page->TimeValue, waiting);
    EXPECT_EQ(scan->SpeedRing->Count, 0) << "a refresh at 0% adds no sample";
    for (int32_t second = 1; second <= 10; ++second) {
        now = start + uint64_t(second) * 1000;
        Pool(*scan, 0).SetDone(second * 10);
        scan->RefreshProgress(false);
        const int64_t remaining = 100000 - int64_t(second) * 1000;
        EXPECT_EQ(Page->TimeValue, second < 5 ? waiting : QStringLiteral("-%1ms").arg(remaining)) << second;
    }
    EXPECT_EQ(scan->SpeedRing->Count, 10);

    // The elapsed-time mode shows the time spent; the end switches to it.
    Page->TimeMode = 0;
    scan->RefreshProgress(false);
    EXPECT_EQ(Page->TimeValue, QStringLiteral("10000ms"));
    Page->TimeMode = 1;
    scan->SetScanStatus(ssEnded);
    scan->RefreshProgress(true);
    EXPECT_EQ(Page->TimeMode, 0);
    EXPECT_EQ(Page->TimeCaption, QStringLiteral("Search duration"));
}

// Forty days in at 0.5 % the estimate of the whole is far beyond 32 bits.
TEST_F(ScanProgressTest, RemainingTimeOfALongScanDoesNotOverflow)
{
    auto scan = PagedScan(200);
    scan->SetScanStatus(ssRun);
    now = now + 3456000000ull;
    Pool(*scan, 0).SetDone(1);
    scan->RefreshProgress(false);
    ASSERT_EQ(scan->SpeedRing->Count, 1);
    EXPECT_EQ(scan->SpeedRing->Samples[0], 691200000000 - 3456000000);
}

TEST_F(ScanProgressTest, RingAgesItsSamplesAndWeighsTheNewestMost)
{
    TRemainingRing ring;
    for (int64_t sample : {10, 20, 30, 40})
        ring.Add(sample, 100);
    EXPECT_FALSE(ring.Estimate());
    ring.Add(50, 100);
    EXPECT_EQ(ring.Estimate(), (50 * 5 + 40 * 4 + 30 * 3 + 20 * 2 + 10 * 1) / 15);
    // 25 ms later every held sample is 25 ms shorter, none below 0.
    ring.Add(1000, 125);
    EXPECT_EQ(ring.Samples[0], 0);
    EXPECT_EQ(ring.Samples[3], 15);
    // Past ten samples the oldest slots are overwritten.
    for (int i = 0; i < 6; ++i)
        ring.Add(7, 125);
    EXPECT_EQ(ring.Count, 10);
    EXPECT_EQ(ring.Next, 2);
    EXPECT_EQ(ring.Samples[0], 7);
    EXPECT_EQ(ring.Samples[1], 7);
    EXPECT_EQ(ring.Samples[2], 5);
}

// A paused scan keeps its figures; the developer label shows the current
// pool and its workers; the statistics chart follows when it is shown.
TEST_F(ScanProgressTest, PauseDeveloperLabelAndChart)
{
    auto scan = PagedScan(100);
    scan->Start(false);
    Deliver();
    Pool(*scan, 0).SetDone(40);
    scan->RefreshProgress(false);
    EXPECT_EQ(Page->PercentText, QStringLiteral("40.0%"));
    EXPECT_TRUE(Page->DebugLabel.isEmpty());
    EXPECT_TRUE(Page->ChartRows.empty());

    Settings.DbgCode = kDeveloperCode;
    Page->ChartShown = true;
    scan->SetScanStatus(ssPause);
    Pool(*scan, 0).SetDone(60);
    scan->RefreshProgress(false);
    EXPECT_EQ(Page->PercentText, QStringLiteral("40.0%"));
    EXPECT_EQ(Page->DebugLabel, QStringLiteral("GP0     # Threads: 0"));
    EXPECT_TRUE(Page->ChartRows.empty());

    scan->SetScanStatus(ssRun);
    scan->RefreshProgress(false);
    EXPECT_EQ(Page->PercentText, QStringLiteral("60.0%"));
    EXPECT_EQ(Page->ChartRows, std::vector<int32_t>({50}));
    Settings.DbgCode = 0;
}
