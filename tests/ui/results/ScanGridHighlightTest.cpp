#include "ScanGridTestSupport.h"

#include "model/ScanItemGroupState.h"
#include "model/ScanItemPairServices.h"
#include "ui/results/ScanGridContentPass.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

class ScanGridHighlightTest : public GridFixture {
protected:
    static int32_t No(TScanItem* item) { return item->GroupState->HighlightNo; }
};

TEST_F(ScanGridHighlightTest, SelectionColoursToggleAndSelectByColour)
{
    TGroupItems* g = Group(images, {1, 2, 3, 4});
    Add({g});
    const std::vector<TScanItem*> f = g->Items();

    // Nothing selected: nothing at all happens.
    EXPECT_FALSE(model->Highlight(hcSelection, 4, false));
    EXPECT_EQ(g->HighlightCode, 0);

    model->SelectItem(f[0]);
    model->SelectItem(f[2]);
    EXPECT_TRUE(model->Highlight(hcSelection, 4, false));
    EXPECT_EQ(No(f[0]), 4);
    EXPECT_EQ(No(f[2]), 4);
    EXPECT_EQ(No(f[1]), kNoHighlight);

    // The only selected file given its own colour again loses its mark.
    model->UnselectAll();
    model->SelectItem(f[2]);
    EXPECT_TRUE(model->Highlight(hcSelection, 4, true));
    EXPECT_EQ(No(f[2]), kNoHighlight);
    EXPECT_EQ(No(f[0]), 4);
    model->SelectItem(f[1]);
    EXPECT_TRUE(model->Highlight(hcSelection, 7, true));
    EXPECT_EQ(No(f[1]), 7);
    EXPECT_EQ(No(f[2]), 7);

    // Selecting by colour adds to the selection and skips removed files.
    model->UnselectAll();
    State(f[0]).State = kItemDeleted;
    model->SelectHighlighted(7);
    EXPECT_EQ(model->SelectedItems(), (std::vector<TScanItem*>{f[1], f[2]}));
    model->UnselectAll();
    model->SelectHighlighted(-1);
    EXPECT_EQ(model->SelectedCount(), 2);
    EXPECT_FALSE(State(f[0]).bSelected);

    EXPECT_TRUE(model->Highlight(hcCancel, 0, false));
    for (TScanItem* item : f)
        EXPECT_EQ(No(item), kNoHighlight);
}

TEST_F(ScanGridHighlightTest, GroupingIsStableAndFollowsTheMasters)
{
    TGroupItems* sized = Group(images, {5, 9, 5, 9, 7});
    TGroupItems* never = Group(images, {3, 1, 2});
    TGroupItems* folders = Group(images, {1, 1});
    Add({sized, never, folders});
    const std::vector<TScanItem*> before = sized->Items();
    const std::vector<TScanItem*> untouched = never->Items();
    // Same path: the two files of `folders` share their folder; make them
    // differ so that nothing is marked there.
    static const QString other = QStringLiteral("/other");
    folders->Items()[1]->Folder = &other;

    for (TGroupItems* g : {sized, folders})
        g->Highlight(hcSize, 0);
    folders->Highlight(hcPath, 0);
    EXPECT_EQ(No(folders->Items()[0]), kNoHighlight);
    EXPECT_EQ(No(folders->Items()[1]), kNoHighlight);

    const uint64_t volume = model->MasterVolume();
    // Number the nines first so that the master changes.
    State(before[1]).HighlightNo = State(before[3]).HighlightNo = 0;
    State(before[0]).HighlightNo = State(before[2]).HighlightNo = 1;
    model->GroupHighlighted();
    EXPECT_EQ(sized->Items(), (std::vector<TScanItem*>{before[1], before[3], before[0], before[2], before[4]}));
    EXPECT_EQ(model->MasterVolume(), volume + 4);
    EXPECT_EQ(never->Items(), untouched);
}

// Content by the file's name: "a" and "b" files hold the same bytes.
class ContentByName : public TScanItemPairServices {
public:
    bool CompareImageHash(const TScanItem&, const TScanItem&, const TImageCompareLimits&) override { return false; }
    bool SameContent(TScanItem& a, TScanItem& b, bool, const TCancelFlag*) override
    {
        const auto same = [](const TScanItem& item) { return !item.Name->startsWith(u'c'); };
        return same(a) && same(b);
    }
};

// The same-content pass runs on a worker and stops at its cancel flag; the
// groups already done stay marked, the others as they were.
TEST_F(ScanGridHighlightTest, SameContentPassCancelsBetweenGroups)
{
    ContentByName content;
    gScanItemPairServices.store(&content);
    std::vector<TGroupItems*> list;
    for (int g = 0; g < 3; ++g) {
        for (const char* name : {"a", "b", "c"})
            items.push_back(Make(QStringLiteral("/d"), QString::fromLatin1(name) + QString::number(g), 4));
        const size_t n = items.size();
        auto group = std::make_unique<TGroupItems>(&exact, items[n - 3].get(), items[n - 2].get(), kGroupFound);
        group->AddItem(items[n - 1].get());
        list.push_back(group.get());
        groups.push_back(std::move(group));
    }
    Add(list);

    std::atomic<bool> cancel{false};
    int32_t reports = 0;
    bool finished = true;
    std::thread worker([&] {
        finished = model->HighlightContent(cancel, [&](int32_t) {
            if (++reports == 1)
                cancel = true;
        });
    });
    worker.join();
    EXPECT_FALSE(finished);
    EXPECT_NE(No(list[0]->Items()[0]), kNoHighlight);
    EXPECT_EQ(No(list[0]->Items()[0]), No(list[0]->Items()[1]));
    EXPECT_EQ(No(list[0]->Items()[2]), kNoHighlight);
    EXPECT_EQ(list[2]->HighlightCode, 0);
    EXPECT_EQ(No(list[2]->Items()[0]), kNoHighlight);

    cancel = false;
    EXPECT_TRUE(model->HighlightContent(cancel, {}));
    EXPECT_NE(No(list[2]->Items()[1]), kNoHighlight);
    gScanItemPairServices.store(nullptr);
}

// The grid's pass: refused while busy, busy itself while it runs, and its
// end heard on the main thread.
TEST_F(ScanGridHighlightTest, ContentPassRunsBehindTheBusyGate)
{
    ContentByName content;
    gScanItemPairServices.store(&content);
    TGroupItems* g = Group(exact, {4, 4, 4});
    Add({g});
    int32_t ends = 0;
    bool finished = false;
    TScanGridContentPass pass(*model, [&](bool end) {
        ++ends;
        finished = end;
    });

    host.WaitPanel = true;
    EXPECT_FALSE(pass.Start());
    EXPECT_EQ(host.BusyWarnings, 1);
    host.WaitPanel = false;

    ASSERT_TRUE(pass.Start());
    EXPECT_TRUE(model->IsBusy());
    EXPECT_FALSE(pass.Start());
    while (ends == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(model->IsBusy());
    EXPECT_EQ(pass.FilesDone(), 3);
    // Names f0, f1, f2: the same content for all three.
    EXPECT_EQ(No(g->Items()[0]), No(g->Items()[2]));
    EXPECT_NE(No(g->Items()[0]), kNoHighlight);
    gScanItemPairServices.store(nullptr);
}

} // namespace
