/*
 * Tests the scan page's click handlers, hint, page showing and report text against the fakes that
 * ScanFixture supplies. Each test builds a scan with MakeScan, attaches a page with BuildPage,
 * calls the handlers, then reads the page, tab and grid fakes. The handlers write three
 * display-mode settings, so the fixture saves those settings before each test and writes them back
 * afterwards. Identical builds the identical-files criteria, with or without the whole-file CRC
 * comparison that decides whether the files and volume values have a second view.
 */
#include "engine/Scan.h"

#include "ScanTestSupport.h"
#include "engine/ScanParams.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

class ScanPageHandlersTest : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        // Index 0 holds the time mode, 1 the files mode and 2 the volume mode, and TearDown
        // restores them in that order.
        saved = {Settings.ModeDFV.load(), Settings.ModeNFDV.load(), Settings.ModeVFDV.load()};
    }
    void TearDown() override
    {
        Settings.ModeDFV = saved[0];
        Settings.ModeNFDV = saved[1];
        Settings.ModeVFDV = saved[2];
        // The base teardown runs last, the reverse of SetUp, so the settings are back before the
        // fixture's own cleanup.
        ScanFixture::TearDown();
    }

    static TScanCriteria Identical(bool content)
    {
        TScanCriteria criteria;
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = content;
        // Update runs only after Mode and the CRC flag are set.
        criteria.Update();
        return criteria;
    }

    std::array<int32_t, 3> saved{};
};

} // namespace

// Each click switches its value between what is duplicated and everything
// (the time between elapsed and remaining), shows the matching caption and
// keeps the choice for the next scans.
TEST_F(ScanPageHandlersTest, ValuesSwitchWhatTheyShowAndRememberIt)
{
    auto scan = MakeScan(Identical(true));
    BuildPage(*scan);
    // Forcing 0 fixes the starting point, so the first click must give 1 and the second must give
    // 0 again.
    Page->TimeMode = 0;

    scan->OnTimeValueClick();
    EXPECT_EQ(Page->TimeMode, 1);
    EXPECT_EQ(Page->TimeCaption, QStringLiteral("Remaining time"));
    EXPECT_EQ(Settings.ModeDFV.load(), 1);
    scan->OnTimeValueClick();
    EXPECT_EQ(Page->TimeMode, 0);
    EXPECT_EQ(Page->TimeCaption, QStringLiteral("Search duration"));
    EXPECT_EQ(Settings.ModeDFV.load(), 0);

    // Each files or volume click also refreshes the counters once, so the count is compared with
    // this snapshot plus one.
    const int32_t counters = Page->CounterRefreshes;
    scan->OnFilesValueClick();
    EXPECT_EQ(Page->FilesMode, 1);
    EXPECT_EQ(Page->FilesCaption, QStringLiteral("Files"));
    EXPECT_EQ(Settings.ModeNFDV.load(), 1);
    EXPECT_EQ(Page->CounterRefreshes, counters + 1);
    scan->OnFilesValueClick();
    EXPECT_EQ(Page->FilesCaption, QStringLiteral("Duplicated files"));

    const int32_t volumes = Page->CounterRefreshes;
    scan->OnVolumeValueClick();
    EXPECT_EQ(Page->VolumeMode, 1);
    EXPECT_EQ(Page->VolumeCaption, QStringLiteral("Volume"));
    EXPECT_EQ(Settings.ModeVFDV.load(), 1);
    EXPECT_EQ(Page->CounterRefreshes, volumes + 1);
    scan->OnVolumeValueClick();
    EXPECT_EQ(Page->VolumeCaption, QStringLiteral("Duplicated Volume"));
}

TEST_F(ScanPageHandlersTest, ValuesThatHaveNothingElseToShowStayAsTheyAre)
{
    // Without content comparison there is no duplicated volume to tell apart.
    auto names = MakeScan(Identical(false));
    BuildPage(*names);
    names->OnFilesValueClick();
    names->OnVolumeValueClick();
    EXPECT_EQ(Page->FilesMode, 0);
    EXPECT_EQ(Page->VolumeMode, 0);
    EXPECT_TRUE(Page->FilesCaption.isEmpty());

    // An ended scan whose grid is idle has no remaining time; one whose grid
    // runs a file job still has.
    auto ended = MakeScan(Identical(true));
    BuildPage(*ended);
    Page->TimeMode = 0;
    // Once the status is ended, an idle grid leaves the time click without effect. Setting
    // JobRunning makes the same click switch to remaining time.
    ended->SetScanStatus(ssEnded);
    ended->OnTimeValueClick();
    EXPECT_EQ(Page->TimeMode, 0);
    Grid->JobRunning = true;
    ended->OnTimeValueClick();
    EXPECT_EQ(Page->TimeMode, 1);
}

TEST_F(ScanPageHandlersTest, HintSpansTheMainWindowAndIsCancelledOnLeaving)
{
    auto scan = MakeScan(Identical(true));
    BuildPage(*scan);
    // The hinted rectangle is the window narrowed by 15 on each side: left 100 + 15 = 115, right
    // 100 + 800 - 15 = 885, with top 50 and bottom 650 unchanged. Leaving adds a "cancel" entry.
    scan->OnHintSourceEnter();
    scan->OnHintSourceLeave();
    // The main window lies at (100, 50), 800 by 600.
    EXPECT_EQ(look.Hints, (QStringList{"How the search goes [115,50,885,650] -35 1000 20000 1", "cancel"}));
}

TEST_F(ScanPageHandlersTest, ShowPageShowsThisScanAlone)
{
    auto other = MakeScan(Identical(true));
    BuildPage(*other);
    other->Page->Show();
    // BuildPage for the second scan replaces Grid, so the first grid is kept here to check that it
    // stays untouched.
    FakeGrid* const otherGrid = Grid;

    auto scan = MakeScan(Identical(true));
    BuildPage(*scan);
    scan->ShowPage();
    // The grid's focus message is checked only after Deliver.
    Deliver();
    EXPECT_TRUE(Page->Visible);
    EXPECT_TRUE(Tab->Active);
    EXPECT_TRUE(Grid->SelectFormShown);
    EXPECT_EQ(Grid->Received, std::vector<uint32_t>{WM_GridSetFocus});
    // Showing this scan neither hides the other page nor sends its grid any message.
    EXPECT_TRUE(other->Page->IsVisible());
    EXPECT_TRUE(otherGrid->Received.empty());
}

TEST_F(ScanPageHandlersTest, ReportTextHoldsCriteriaThenParameters)
{
    ScanParams params;
    params.SearchId = 7;
    auto scan = MakeScan(Identical(true), params);
    // Both the brief and the full report are built from the same pieces: the criteria text and
    // then the parameter text, each under an underlined heading and separated by CRLF.
    for (const bool brief : {true, false}) {
        QString criteria;
        scan->Criteria().GetText(criteria, brief);
        EXPECT_EQ(scan->GetReportText(brief), QStringLiteral("sCriteria:\r\n=========\r\n") + criteria +
                                                   QStringLiteral("\r\nsScanParams:\r\n===========\r\n") +
                                                   ScanParams2Text(scan->Params, brief));
    }
}
