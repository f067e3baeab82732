// The page's wait panel is the grid's busy gate while it shows.

#include "ui/scantab/ScanTabTestSupport.h"

#include "engine/ScanEnd.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridMaker.h"

#include <QLabel>

namespace {

// Checks that while the scan page shows its wait panel, the results grid reports a running job and
// refuses a command that hides groups. The refusal raises exactly one warning through the message
// dialog hook. Once the panel is hidden, the same command works again. The fixture sets a results
// grid maker in the tab context for the tab to use. It also owns the items and groups, because the
// batch and the groups hold only raw pointers to them.
class ScanGridWaitPanelTest : public scantabtest::ScanTabFixture {
protected:
    void SetUp() override
    {
        ScanTabFixture::SetUp();
        // Set here, before any test calls CreateTab, so the tab built from this context finds the
        // maker.
        context.GridMaker = &maker;
    }

    TScanGridResultsMaker maker;
    std::vector<std::unique_ptr<TScanItem>> items;
    std::vector<std::unique_ptr<TGroupItems>> groups;
};

TEST_F(ScanGridWaitPanelTest, GridRefusesCommandsWhileTheWaitPanelShows)
{
    auto scan = MakePagedScan(scantabtest::ByContentCriteria(true));
    CreateTab(*scan, context);
    auto batch = std::make_unique<TGroupsUpdate>();
    batch->Init(0);
    // Builds two groups of two 1024-byte files, where group g pairs items 2g and 2g+1; for
    // example, g = 1 takes items 2 and 3.
    for (int g = 0; g < 2; ++g) {
        for (int i = 0; i < 2; ++i)
            items.push_back(Make(QStringLiteral("/d"), QStringLiteral("f%1%2").arg(g).arg(i), 1024));
        groups.push_back(std::make_unique<TGroupItems>(nullptr, items[2 * g].get(), items[2 * g + 1].get(),
                                                       kGroupFound));
        batch->AddNewGroup(groups.back().get());
    }
    scan->AddResultGroups(std::move(batch));
    scan->Results->SelectAll();
    QStringList warnings;
    // The hook stands in for the modal dialog: it records the message and answers Yes, so the test
    // never blocks on a dialog.
    SetMsgDlgExecHook([&warnings](TfMsgDlg& dialog) {
        warnings.append(dialog.Message()->text());
        return kModalResultYes;
    });
    TScanPage& page = static_cast<TScanPage&>(*scan->Page);
    TScanGridModel& model = qobject_cast<TScanDrawGrid*>(page.dgScan)->Model();

    // The flag is passed by address and must outlive the panel, which is why the panel is hidden
    // before the test returns.
    std::atomic<bool> cancel{false};
    // While the panel shows, the hide command must leave both groups in place and warn once.
    page.ShowWaitPanel(true, QStringLiteral("Collecting data"), &cancel);
    EXPECT_TRUE(scan->Grid->IsJobRunning());
    EXPECT_FALSE(model.HideGroupsWithSelection());
    EXPECT_EQ(model.Groups().size(), 2u);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("A task is already in progress.")));
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral("Please wait for it to complete before continuing.")));

    page.ShowWaitPanel(false, QString(), nullptr);
    EXPECT_FALSE(scan->Grid->IsJobRunning());
    EXPECT_TRUE(model.HideGroupsWithSelection());
    // Clearing the hook matters because its lambda holds a reference to the local warnings list,
    // which dies when the test ends.
    SetMsgDlgExecHook(nullptr);
}

} // namespace
