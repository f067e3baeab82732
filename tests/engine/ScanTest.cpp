#include "engine/Scan.h"

#include "ScanTestSupport.h"
#include "engine/Scan2ForceSimilarity.h"
#include "engine/ScanRemainingRing.h"
#include "support/LogCapture.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

class ScanObjectTest : public ScanFixture {};

struct PoolsCase {
    const char* Name;
    TScanCriteria Criteria;
    std::array<bool, 4> Exact;
    bool HasFinder;
};

} // namespace

// Which pools a scan gets depends on its mode: the identical-files pool and
// the three media pools, or four exact pools when media are compared as
// files; only an identical-files search has a duplicate-folders finder.
TEST_F(ScanObjectTest, BuildsFourPoolsInKindOrderByMode)
{
    TScanCriteria similarLevel6 = MediaCriteria(true, true, true);
    similarLevel6.Sensibility = 6;
    similarLevel6.Update();
    TScanCriteria notSimilar = MediaCriteria(true, false, false);
    notSimilar.Mode = smMediaNotSimilarContent;
    notSimilar.Update();
    const PoolsCase cases[] = {
        {"identical", IdenticalCriteria(), {true, false, false, false}, true},
        {"similar", MediaCriteria(true, true, true), {true, false, false, false}, false},
        {"similar level 6", similarLevel6, {true, true, true, true}, false},
        {"not similar", notSimilar, {true, true, true, true}, false},
    };
    for (const PoolsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScanParams params;
        params.DuplicateFoldersFastMode = true;
        // An empty path list changes nothing in what is built.
        auto scan = MakeScan(c.Criteria, params, {});
        ASSERT_EQ(scan->Pools.size(), 4u);
        for (int32_t kind = 0; kind < 4; ++kind) {
            EXPECT_EQ(scan->Pools[size_t(kind)]->Kind, kind);
            EXPECT_EQ(Pool(*scan, kind).Exact, c.Exact[size_t(kind)]) << kind;
        }
        ASSERT_EQ(scan->FoldersFinder != nullptr, c.HasFinder);
        if (c.HasFinder) {
            EXPECT_TRUE(static_cast<FakeFinder&>(*scan->FoldersFinder).FastMode);
        }
        EXPECT_EQ(scan->ScanStatus, ssWaitingRun);
        EXPECT_EQ(scan->GroupOrder, -5);
        EXPECT_EQ(scan->ItemOrder, 0);
        EXPECT_EQ(scan->CurrentPool, nullptr);
        EXPECT_NE(scan->Dispatcher(), 0u);
    }
}

TEST_F(ScanObjectTest, KeepsItsRecordsPathsAndCreationTime)
{
    zt::test::LogCapture log;
    now = 5000;
    ScanParams params;
    params.SearchId = 42;
    params.ItemDateType = 1;
    params.NumMaxThread = 3;
    auto scan = MakeScan(IdenticalCriteria(), params, {QStringLiteral("/a"), QStringLiteral("/b")});
    EXPECT_EQ(scan->Paths, QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_EQ(scan->CreateTick, 5000u);
    EXPECT_EQ(scan->ItemDateType(), 1u);
    EXPECT_EQ(scan->GetNumThreads(), 3);
    EXPECT_TRUE(scan->Criteria().bModeIdentical);
    EXPECT_EQ(scan->WpdShellPath(QStringLiteral("Phone"), QStringLiteral("/DCIM/a.jpg")),
              QStringLiteral("shell:/DCIM/a.jpg"));
    EXPECT_EQ(scan->WpdShellPath(QStringLiteral("Other"), QStringLiteral("/x")), QString());
    EXPECT_NE(scan->ForceSimilarity, nullptr);
    scan.reset();
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Create scan"), QStringLiteral("Search Id:42"))), 1);
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Delete scan"), QStringLiteral("Search Id:42"))), 1);
    EXPECT_EQ(log.records(QStringLiteral("Scan")).mid(0, 1), QStringList({QStringLiteral("TScan: Create scan")}));
}

TEST_F(ScanObjectTest, ThreadLimitZeroMeansTheProcessorCount)
{
    auto scan = MakeScan(IdenticalCriteria());
    EXPECT_EQ(scan->GetNumThreads(), GetLogicalProcessorCount());
    EXPECT_EQ(scan->NumMaxThread(), 0);
}

// The page goes before the tab button and the finder, the pools (in kind
// order) after the message window; the shared player is stopped first.
TEST_F(ScanObjectTest, DestroysItsPartsInOrder)
{
    auto scan = MakeScan(IdenticalCriteria());
    BuildPage(*scan);
    mainWindow.MediaPlaying = true;
    journal.Clear();
    scan.reset();
    EXPECT_EQ(journal.Lines(),
              QStringList({QStringLiteral("player.stop"), QStringLiteral("grid.delete"), QStringLiteral("page.delete"),
                           QStringLiteral("tab.delete"), QStringLiteral("finder.delete"), QStringLiteral("wpd.delete"),
                           QStringLiteral("pool0.delete"), QStringLiteral("pool1.delete"),
                           QStringLiteral("pool2.delete"), QStringLiteral("pool3.delete")}));
}

// A scan whose page was never built frees what it has: the tab button when
// there is one, never a page.
TEST_F(ScanObjectTest, DestroysAScanWithoutPage)
{
    auto scan = MakeScan(MediaCriteria(true, false, false));
    scan->ScanTab = std::make_unique<FakeTab>(journal);
    journal.Clear();
    scan.reset();
    EXPECT_EQ(journal.With(QStringLiteral("page")), QStringList());
    EXPECT_EQ(journal.With(QStringLiteral("tab")), QStringList({QStringLiteral("tab.delete")}));
    EXPECT_EQ(journal.With(QStringLiteral("finder")), QStringList());
}

// Building the page starts the comparison phase: the identification time
// leaves its pauses out, and the page counts every pool's items.
TEST_F(ScanObjectTest, PageBuildStartsTheComparisonPhase)
{
    makers.Scripts = {PoolScript{3}, PoolScript{4}, PoolScript{0}, PoolScript{2}};
    now = 1000;
    auto scan = MakeScan(IdenticalCriteria());
    scan->PausedTime = 300;
    now = 4000;
    BuildPage(*scan);
    EXPECT_EQ(scan->IdentificationDuration, 2700u);
    EXPECT_EQ(scan->CompareStartTick, 4000u);
    EXPECT_EQ(scan->PausedTime, 0u);
    EXPECT_EQ(scan->ItemsToCompare, 9);
    EXPECT_TRUE(scan->bPageBuilt);
    // The new buttons took the scan's status.
    EXPECT_FALSE(Page->IsButtonEnabled(eScanButton::Stop));
}

TEST_F(ScanObjectTest, CrashEventsGoToTheMainWindow)
{
    auto scan = MakeScan(IdenticalCriteria());
    scan->SendThreadCrashEvent(QStringLiteral("item 3"));
    EXPECT_EQ(journal.With(QStringLiteral("crash")), QStringList({QStringLiteral("crash item 3")}));
}
