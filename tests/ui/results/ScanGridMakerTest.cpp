#include "ui/scantab/ScanTabTestSupport.h"

#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridMaker.h"

#include <gtest/gtest.h>

namespace {

class ScanGridMakerTest : public scantabtest::ScanTabFixture {
protected:
    void SetUp() override
    {
        ScanTabFixture::SetUp();
        context.GridMaker = &maker;
    }

    TScanItem* Item(uint64_t size)
    {
        itemStore.push_back(Make(QStringLiteral("/d"), QStringLiteral("f%1").arg(itemStore.size()), size));
        return itemStore.back().get();
    }

    TScanGridResultsMaker maker;
    std::vector<std::unique_ptr<TScanItem>> itemStore;
    std::vector<std::unique_ptr<TGroupItems>> groupStore;
};

TEST_F(ScanGridMakerTest, PageShowsTheResultsGridAndItsCounters)
{
    TScanCriteria criteria;
    criteria.Mode = smIdentical;
    criteria.CritAllFilesCRC = true;
    criteria.Update();
    auto scan = MakePagedScan(criteria);
    CreateTab(*scan, context);
    auto* grid = qobject_cast<TScanDrawGrid*>(PageOf(*scan).dgScan);
    ASSERT_NE(grid, nullptr);

    auto batch = std::make_unique<TGroupsUpdate>();
    batch->Init(0);
    for (int g = 0; g < 2; ++g) {
        groupStore.push_back(std::make_unique<TGroupItems>(nullptr, Item(1024), Item(1024), kGroupFound));
        batch->AddNewGroup(groupStore.back().get());
    }
    groupStore[1]->AddItem(Item(1024));
    scan->AddResultGroups(std::move(batch));
    EXPECT_EQ(scan->Grid->GroupsAdded(), 2u);
    EXPECT_EQ(scan->Grid->FilesInGroups(), 5u);
    EXPECT_EQ(scan->Grid->VolumeOfMasters(), 2048u);
    EXPECT_EQ(PageOf(*scan).lNumGroupsFilesValue->text(), QStringLiteral("2"));
    EXPECT_EQ(grid->Model().RowCount(), 3);
    EXPECT_EQ(grid->Model().ColCount(), 4);

    // The grid goes with the scan, its workers first.
    scan.reset();
}

} // namespace
