/*
 * Exercises the duplicate-group model. A TGroupItems links each added scan item back to itself
 * through the item's GroupState, sums the item sizes into Volume, and treats its first item as the
 * master. Statistics, visibility, selection, ordering and folder queries all walk that item order
 * and read each item's GroupState. The fixture builds groups on a FakePool and switches the global
 * gAutoHideEmptyGroups option, which several of these methods read. TGroupsUpdate batches travel
 * from a worker thread to a message window through PostGroupsUpdate, and TGroup_GroupItems owns
 * groups that many threads add under its lock.
 */
#include "ScanItemTestSupport.h"

#include "foundation/ExceptionEx.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupItemsUpdate.h"
#include "platform/Messages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using scanitemtest::ScanItemFixture;

// A pool whose groups the test hides at will.
class FakePool : public TGroupItemsPool {
public:
    // The overrides return these fields unchanged, so setting HidesGroups makes IsPoolHidden true
    // for every group built on this pool.
    int8_t Kind = 0;
    bool HidesGroups = false;

    int8_t PoolKind() const override { return Kind; }
    bool IsGroupHidden(const TGroupItems&) const override { return HidesGroups; }
};

class ScanGroupItemsTest : public ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // The option is a global that outlives a test, so it is forced off here and in TearDown to
        // keep a case that turns it on from leaking into the next test.
        gAutoHideEmptyGroups = false;
    }
    void TearDown() override
    {
        gAutoHideEmptyGroups = false;
        ScanItemFixture::TearDown();
    }

    // The fixture's vector owns every item, so the raw pointers given to groups stay valid after
    // the groups are destroyed, until the fixture itself ends.
    TScanItem* Item(const QString& name, uint64_t size, const QString& folder = QStringLiteral("/data"))
    {
        items.push_back(Make(folder, name, size));
        return items.back().get();
    }

    // A group of n files named f0, f1, ... with sizes 10, 20, 30, ...
    std::unique_ptr<TGroupItems> Group(int n)
    {
        // With null first and second items the group starts empty, so Group(0) is a valid empty
        // group. Group(3) holds sizes 10, 20 and 30, for a Volume of 60.
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (int i = 0; i < n; ++i)
            group->AddItem(Item(QStringLiteral("f%1.txt").arg(i), uint64_t(10 * (i + 1))));
        return group;
    }

    static TGroupItemState& State(const TGroupItems& group, int index)
    {
        // Dereferences GroupState without a check, so the index must be below the group's count.
        return *group.Items()[size_t(index)]->GroupState;
    }

    // The order of a group as the files' first letters and digits: "f2 f0 f1".
    static QString Order(const TGroupItems& group)
    {
        QStringList names;
        for (const TScanItem* item : group.Items())
            names << item->Name->left(2);
        return names.join(u' ');
    }

    FakePool pool;
    std::vector<std::unique_ptr<TScanItem>> items;
};

TEST_F(ScanGroupItemsTest, AGroupLinksItsItemsAndAsksForTheBigFileTestOnlyForFoundFiles)
{
    const uint64_t bigSize = 100'000'000; // above the default big-file threshold for a .jpg
    struct Case {
        int32_t type;
        bool big;
    };
    // Only kGroupFound runs the big-file test, so bBigFile stays false for ungrouped and folder
    // groups even when they hold the same 100 MB .jpg.
    for (const Case c : {Case{kGroupFound, true}, Case{kGroupUngrouped, false}, Case{kGroupFolders, false}}) {
        TScanItem* first = Item(QStringLiteral("a.jpg"), bigSize);
        TScanItem* second = Item(QStringLiteral("b.jpg"), 5);
        TGroupItems group(&pool, first, second, c.type);

        EXPECT_EQ(group.Items(), (std::vector<TScanItem*>{first, second}));
        // Volume is the sum of both sizes, 100'000'005 here, and GroupNo starts at -1.
        EXPECT_EQ(group.Volume, bigSize + 5);
        EXPECT_EQ(group.GroupType, c.type);
        EXPECT_EQ(group.GroupNo, -1);
        EXPECT_EQ(group.Pool, &pool);
        EXPECT_EQ(first->GroupState->Group, &group);
        EXPECT_EQ(second->GroupState->Group, &group);
        EXPECT_EQ(first->GroupState->bBigFile, c.big) << c.type;
    }

    TGroupItems single(&pool, Item(QStringLiteral("c.txt"), 7), nullptr, kGroupFound);
    // Adding a null item is ignored, so the count stays at one.
    single.AddItem(nullptr);
    EXPECT_EQ(single.Count(), 1);
    // The volume keeps what was added, whatever happens to the items later.
    State(single, 0).State = kItemDeleted;
    EXPECT_EQ(single.Volume, 7u);
}

TEST_F(ScanGroupItemsTest, StatisticsCountVisibleExistingAndSelectedItems)
{
    struct Case {
        const char* name;
        int n;
        bool autoHide;
        std::function<void(TGroupItems&)> change;
        TGroupStats expected;
    };
    // Expected values follow the order of the checks below. VolumeDuplicates leaves the master
    // out: in "three items" the total of 60 minus the master's 10 gives 50. In "selection", f0 is
    // the only existing visible item (volume 10). The deleted f1 still counts as selected and
    // visible while the option is off, and the hidden f2 counts as neither.
    const Case cases[] = {
        // An empty group has no master to leave out: zero statistics.
        {"empty", 0, false, [](TGroupItems&) {}, {}},
        {"one item", 1, false, [](TGroupItems&) {}, {1, 1, 0, 0, 1, 10, 0}},
        {"three items", 3, false, [](TGroupItems&) {}, {3, 3, 0, 0, 3, 60, 50}},
        {"hidden master", 3, false, [](TGroupItems& g) { State(g, 0).bHidden = true; }, {3, 2, 0, 0, 2, 50, 50}},
        {"deleted master, option off", 3, false, [](TGroupItems& g) { State(g, 0).State = kItemDeleted; },
         {3, 2, 0, 0, 3, 50, 50}},
        {"moved master, option on", 3, true, [](TGroupItems& g) { State(g, 0).State = kItemMoved; },
         {3, 2, 0, 0, 2, 50, 50}},
        {"selection", 3, false,
         [](TGroupItems& g) {
             State(g, 0).bSelected = true;
             State(g, 1).bSelected = true;
             State(g, 1).State = kItemDeleted;
             State(g, 2).bSelected = true;
             State(g, 2).bHidden = true; // hidden: not counted
         },
         {3, 1, 2, 1, 2, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The option is set before the group is built, so "moved master, option on" takes the
        // moved f0 out of sight and NumVisible drops from 3 to 2.
        gAutoHideEmptyGroups = c.autoHide;
        auto group = Group(c.n);
        c.change(*group);
        const TGroupStats s = group->GetStats();
        EXPECT_EQ(s.NumItems, c.expected.NumItems);
        EXPECT_EQ(s.NumExisting, c.expected.NumExisting);
        EXPECT_EQ(s.NumSelected, c.expected.NumSelected);
        EXPECT_EQ(s.NumSelectedExisting, c.expected.NumSelectedExisting);
        EXPECT_EQ(s.NumVisible, c.expected.NumVisible);
        EXPECT_EQ(s.VolumeExisting, c.expected.VolumeExisting);
        EXPECT_EQ(s.VolumeDuplicates, c.expected.VolumeDuplicates);
        // The counting helpers must agree with GetStats in every case.
        EXPECT_EQ(group->CountVisible(), c.expected.NumVisible);
        EXPECT_EQ(group->CountSelected(false), c.expected.NumSelected);
        EXPECT_EQ(group->CountSelected(true), c.expected.NumSelectedExisting);
    }
}

TEST_F(ScanGroupItemsTest, ADeletedMasterIsReplacedByTheFirstVisibleItemThatExists)
{
    // f0 deleted, f1 moved, f2 hidden by the user, f3 in place.
    auto group = Group(4);
    State(*group, 0).State = kItemDeleted;
    State(*group, 1).State = kItemMoved;
    State(*group, 2).bHidden = true;

    gAutoHideEmptyGroups = true; // the deleted master is out of sight
    EXPECT_FALSE(group->IsMasterDeleted());
    // With the option on, the deleted f0 is out of sight, so no replacement is reported and the
    // order stays unchanged.
    EXPECT_FALSE(group->ReplaceDeletedMaster());
    EXPECT_EQ(Order(*group), QStringLiteral("f0 f1 f2 f3"));

    gAutoHideEmptyGroups = false;
    EXPECT_TRUE(group->IsMasterDeleted());
    EXPECT_TRUE(group->ReplaceDeletedMaster());
    // f1 is moved and f2 is hidden, so f3 is the first visible item that exists. It swaps places
    // with f0 instead of moving to the front, giving "f3 f1 f2 f0".
    EXPECT_EQ(Order(*group), QStringLiteral("f3 f1 f2 f0"));
    EXPECT_FALSE(group->IsMasterDeleted());
    EXPECT_FALSE(group->ReplaceDeletedMaster());

    // Nothing left that exists: the master stays.
    auto gone = Group(2);
    State(*gone, 0).State = kItemDeleted;
    State(*gone, 1).State = kItemDeleted;
    // Both items are deleted, so no existing item can take over. In this case IsMasterDeleted
    // answers false as well.
    EXPECT_FALSE(gone->IsMasterDeleted());
    EXPECT_FALSE(gone->ReplaceDeletedMaster());
    EXPECT_EQ(Order(*gone), QStringLiteral("f0 f1"));

    // No visible item at all.
    auto hidden = Group(1);
    State(*hidden, 0).State = kItemDeleted;
    State(*hidden, 0).bHidden = true;
    EXPECT_FALSE(hidden->IsMasterDeleted());
    EXPECT_FALSE(hidden->ReplaceDeletedMaster());
}

TEST_F(ScanGroupItemsTest, AGroupIsHiddenByTheGridByItsPoolOrWhileTheOptionHidesEveryItem)
{
    struct Case {
        const char* name;
        bool groupHidden;
        bool poolHides;
        bool itemsGone; // every item hidden, deleted or moved
        bool autoHide;
        bool hidden;
    };
    const Case cases[] = {
        {"nothing", false, false, false, true, false},
        {"grid", true, false, false, false, true},
        {"pool", false, true, false, false, true},
        {"all items gone, option off", false, false, true, false, false},
        {"all items gone, option on", false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = Group(3);
        // Each case starts from a fresh group but reuses the fixture's pool, so the pool flag is
        // set on every pass.
        group->bHidden = c.groupHidden;
        pool.HidesGroups = c.poolHides;
        gAutoHideEmptyGroups = c.autoHide;
        if (c.itemsGone) {
            State(*group, 0).bHidden = true;
            State(*group, 1).State = kItemDeleted;
            State(*group, 2).State = kItemMoved;
        }
        // AreAllItemsHidden counts hidden, deleted and moved items alike, whatever the option
        // says. Only IsHidden depends on the option.
        EXPECT_EQ(group->AreAllItemsHidden(), c.itemsGone);
        EXPECT_EQ(group->IsPoolHidden(), c.poolHides);
        // IsHidden is true when the grid flag or the pool hides the group, or when every item is
        // gone and the option is on.
        EXPECT_EQ(group->IsHidden(), c.hidden);
    }
    // An empty group counts as having every item hidden.
    EXPECT_TRUE(Group(0)->AreAllItemsHidden());
}

TEST_F(ScanGroupItemsTest, SelectedItemsAreFoundHiddenOrNot)
{
    // Selected: f1 and f3 (hidden).
    auto group = Group(4);
    State(*group, 1).bSelected = true;
    State(*group, 3).bSelected = true;
    State(*group, 3).bHidden = true;
    const int32_t last = std::numeric_limits<int32_t>::max();

    struct Case {
        int32_t start;
        int32_t next;
        int32_t prev;
    };
    // Both searches include the start index, and the hidden f3 is still found. Only int32 max
    // means "search back from the last item": a start of 4, equal to the count, finds nothing in
    // either direction, and -1 finds nothing too.
    for (const Case c : {Case{-1, -1, -1}, Case{0, 1, -1}, Case{1, 1, 1}, Case{2, 3, 1}, Case{3, 3, 3},
                         Case{4, -1, -1}, Case{last, -1, 3}}) {
        EXPECT_EQ(group->FindNextSelected(c.start), c.next) << c.start;
        EXPECT_EQ(group->FindPrevSelected(c.start), c.prev) << c.start;
    }
    EXPECT_EQ(Group(0)->FindPrevSelected(last), -1);

    std::vector<TScanItem*> selected;
    group->GetSelectedItems(selected);
    EXPECT_EQ(selected, (std::vector<TScanItem*>{group->Items()[1], group->Items()[3]}));

    // Hiding the selection hides f1 only (f3 is hidden already); unhiding counts both.
    EXPECT_EQ(group->HideSelected(), 1);
    EXPECT_TRUE(State(*group, 1).bHidden);
    EXPECT_EQ(group->HideSelected(), 0);
    EXPECT_EQ(group->UnhideAll(), 2);
    EXPECT_EQ(group->CountVisible(), 4);
}

TEST_F(ScanGroupItemsTest, VisibleItemsAreWalkedInGroupOrder)
{
    // f0 hidden, f1 deleted, f2 visible, f3 hidden, f4 visible: visible are f1, f2, f4.
    auto group = Group(5);
    State(*group, 0).bHidden = true;
    State(*group, 1).State = kItemDeleted;
    State(*group, 3).bHidden = true;

    // GetVisibleItem(n) returns the nth visible item, or null when n is past the last one or
    // negative.
    EXPECT_EQ(group->GetVisibleItem(0), group->Items()[1]);
    EXPECT_EQ(group->GetVisibleItem(2), group->Items()[4]);
    EXPECT_EQ(group->GetVisibleItem(3), nullptr);
    EXPECT_EQ(group->GetVisibleItem(-1), nullptr);

    // A caller steps visible item by visible item from the last index found.
    std::vector<int32_t> walked;
    int32_t index = 0;
    // Each step resumes from the last index found and that index's visible number, n-1, so the
    // search only moves forward. The trace is (0,0,0)→1, (1,1,0)→2, (2,2,1)→4, and then (3,4,2)→-1
    // ends the loop.
    for (int32_t n = 0; (index = group->VisibleToIndex(n, index, n == 0 ? 0 : n - 1)) >= 0; ++n)
        walked.push_back(index);
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 4}));
    // A start index past the end (5) or a negative one gives -1.
    EXPECT_EQ(group->VisibleToIndex(0, 5, 0), -1);
    EXPECT_EQ(group->VisibleToIndex(0, -1, 0), -1);

    struct Case {
        int32_t n;
        bool existingOnly;
        int32_t index;
    };
    // These results read n as a position among the visible indexes [1, 2, 4]. Positions 0 and 1
    // give the next visible index, and the last position gives -1. Position 3, past the end, gives
    // the first visible item, or with existingOnly the first existing one, f2.
    for (const Case c : {Case{0, false, 2}, Case{0, true, 2}, Case{1, false, 4}, Case{2, false, -1},
                         Case{3, false, 1}, Case{3, true, 2}}) {
        EXPECT_EQ(group->FindNextVisible(c.n, c.existingOnly), c.index) << c.n << c.existingOnly;
    }
}

TEST_F(ScanGroupItemsTest, TheMasterChangesOnlyForItemsOfTheGroup)
{
    auto group = Group(3);
    TScanItem* first = group->Items()[0];
    TScanItem* third = group->Items()[2];
    // SetMaster swaps the new master with the old one, which it returns, so f0 ends up last.
    EXPECT_EQ(group->SetMaster(third), first);
    EXPECT_EQ(Order(*group), QStringLiteral("f2 f1 f0"));

    TScanItem* stranger = Item(QStringLiteral("x.txt"), 1);
    // An item from outside the group throws and leaves the order as it was.
    EXPECT_THROW(group->SetMaster(stranger), ExceptionEx);
    EXPECT_EQ(Order(*group), QStringLiteral("f2 f1 f0"));

    struct Case {
        int32_t from;
        int32_t to;
        int32_t result;
        const char* order;
    };
    // MoveItem returns 1 and changes nothing when from equals to or either index is out of range
    // (3 equals the count). Otherwise it removes the item, reinserts it at to, and returns 0. For
    // example, moving index 0 of "f2 f1 f0" to 2 gives "f1 f0 f2".
    for (const Case c : {Case{2, 2, 1, "f2 f1 f0"}, Case{0, 3, 1, "f2 f1 f0"}, Case{-1, 0, 1, "f2 f1 f0"},
                         Case{0, 2, 0, "f1 f0 f2"}, Case{2, 0, 0, "f2 f1 f0"}}) {
        EXPECT_EQ(group->MoveItem(c.from, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(Order(*group), QString::fromLatin1(c.order));
    }
}

TEST_F(ScanGroupItemsTest, FolderAndSearchListQueries)
{
    TGroupItems group(&pool, Item(QStringLiteral("a.txt"), 1, QStringLiteral("/data/photos/2020")),
                      Item(QStringLiteral("b.txt"), 1, QStringLiteral("/data/Music")), kGroupFound);
    struct Case {
        const char* folder;
        bool exact;
        bool found;
    };
    // An exact match ignores a trailing slash. A non-exact match also accepts a parent folder, but
    // only on a whole path component ("/data/phot" fails). Case matters ("music" does not match
    // "Music"), and a folder below the item's folder never matches.
    for (const Case c : {Case{"/data/photos/2020", true, true}, Case{"/data/photos/2020/", true, true},
                         Case{"/data/photos", true, false}, Case{"/data/photos", false, true},
                         Case{"/data/music", false, false}, Case{"/data/photos/2020/x", false, false},
                         Case{"/data/phot", false, false}}) {
        EXPECT_EQ(group.HasItemInFolder(QString::fromLatin1(c.folder), c.exact), c.found)
            << c.folder << " exact=" << c.exact;
    }

    // HasMixedPathFlag is true only while some, but not all, items come from the search list.
    EXPECT_FALSE(group.HasMixedPathFlag());
    group.Items()[1]->bFromSearchList = true;
    EXPECT_TRUE(group.HasMixedPathFlag());
    group.Items()[0]->bFromSearchList = true;
    EXPECT_FALSE(group.HasMixedPathFlag());
}

TEST_F(ScanGroupItemsTest, ABatchCarriesNewGroupsAndOnlyTheItemsTheyDoNotCarry)
{
    auto older = Group(2);
    TGroupsUpdate batch;
    // Init sets MediaKind and starts with empty lists.
    batch.Init(2);
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(batch.MediaKind, 2);

    auto fresh = Group(2);
    batch.AddNewGroup(fresh.get());
    TScanItem* joinsFresh = Item(QStringLiteral("j1.txt"), 1);
    TScanItem* joinsOlder = Item(QStringLiteral("j2.txt"), 1);
    fresh->AddItem(joinsFresh);
    older->AddItem(joinsOlder);
    // joinsFresh has already joined fresh, which the batch carries in NewGroups, so only
    // joinsOlder is kept in GroupedItems.
    batch.AddGroupedItem(joinsFresh);
    batch.AddGroupedItem(joinsOlder);

    EXPECT_FALSE(batch.IsEmpty());
    EXPECT_EQ(batch.NewGroups, (std::vector<TGroupItems*>{fresh.get()}));
    EXPECT_EQ(batch.GroupedItems, (std::vector<TScanItem*>{joinsOlder}));

    // Freed or started again, the batch drops its lists; groups and items stay.
    batch.Free();
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(fresh->Count(), 3);
    batch.AddGroupedItem(joinsOlder);
    // Init on a used batch drops the item added just before, as Free does.
    batch.Init(1);
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(batch.MediaKind, 1);
}

TEST_F(ScanGroupItemsTest, ABatchIsPostedUnderALockWithoutWaitingForTheMainThread)
{
    auto group = Group(2);
    std::vector<std::unique_ptr<TGroupsUpdate>> received;
    std::vector<uintptr_t> kinds;
    int otherPayloads = 0;
    platform::MessageTarget scanWindow(
        [&](uint32_t message, uintptr_t wParam, intptr_t, std::unique_ptr<platform::MessagePayload> payload) {
            // wParam carries the batch's media kind, or 0 for a post without a batch, as the
            // expected kinds {3, 0} show.
            ASSERT_EQ(message, WM_SCAN_GROUPS);
            kinds.push_back(wParam);
            // A post without a batch yields no TGroupsUpdate and is counted in otherPayloads
            // instead.
            if (auto batch = TakeGroupsUpdate(std::move(payload)))
                received.push_back(std::move(batch));
            else
                ++otherPayloads;
        });

    // The worker posts while holding a lock the main thread also takes. The
    // main thread waits for the worker with that lock free and its event loop
    // idle: a hand-over that waited for the main thread would never return.
    std::mutex scanLock;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        const std::lock_guard<std::mutex> guard(scanLock);
        auto batch = std::make_unique<TGroupsUpdate>();
        batch->Init(3);
        batch->AddNewGroup(group.get());
        posted = PostGroupsUpdate(scanWindow.handle(), std::move(batch));
        PostGroupsUpdate(scanWindow.handle(), nullptr); // only a refresh of the counters
    });
    worker.join();
    {
        const std::lock_guard<std::mutex> guard(scanLock);
    }
    EXPECT_TRUE(posted);
    // Nothing reaches the handler until this thread processes its posted events.
    EXPECT_TRUE(received.empty());

    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->NewGroups, (std::vector<TGroupItems*>{group.get()}));
    EXPECT_EQ(received[0]->MediaKind, 3);
    EXPECT_EQ(kinds, (std::vector<uintptr_t>{3, 0}));
    EXPECT_EQ(otherPayloads, 1);

    // A batch for a window that is gone is freed, the groups untouched.
    platform::WindowHandle goneWindow = 0;
    {
        platform::MessageTarget closed;
        goneWindow = closed.handle();
    }
    auto late = std::make_unique<TGroupsUpdate>();
    late->AddNewGroup(group.get());
    // Posting to a destroyed window returns false and frees the batch without touching the group,
    // which keeps its 2 items.
    EXPECT_FALSE(PostGroupsUpdate(goneWindow, std::move(late)));
    EXPECT_EQ(group->Count(), 2);
}

TEST_F(ScanGroupItemsTest, AGroupListOwnsItsGroupsAndTakesThemFromManyThreadsWithItsLock)
{
    TGroup_GroupItems list(&pool);
    EXPECT_FALSE(list.HasLock());
    // With the lock on, the eight threads below can call Add at the same time. Together they add 8
    // × 200 = 1600 one-item groups.
    list.SetLock(true);
    EXPECT_TRUE(list.HasLock());

    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<std::vector<TScanItem*>> itemsOf(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i)
            itemsOf[size_t(t)].push_back(Item(QStringLiteral("t%1-%2").arg(t).arg(i), 1));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (TScanItem* item : itemsOf[size_t(t)])
                list.Add(std::make_unique<TGroupItems>(&pool, item, nullptr, kGroupFound));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(list.Count(), kThreads * kPerThread);
    for (const auto& perThread : itemsOf) {
        for (const TScanItem* item : perThread)
            EXPECT_EQ(item->GroupState->Group->Items().front(), item);
    }

    // Folder groups join at the end, in their order.
    std::vector<std::unique_ptr<TGroupItems>> folders;
    folders.push_back(std::make_unique<TGroupItems>(&pool, Item(QStringLiteral("d1"), 0), nullptr, kGroupFolders));
    folders.push_back(std::make_unique<TGroupItems>(&pool, Item(QStringLiteral("d2"), 0), nullptr, kGroupFolders));
    const TGroupItems* firstFolders = folders[0].get();
    // AddGroups takes ownership and appends in vector order, at indexes 1600 and 1601.
    list.AddGroups(std::move(folders));
    ASSERT_EQ(list.Count(), kThreads * kPerThread + 2);
    EXPECT_EQ(list.At(kThreads * kPerThread), firstFolders);
    // At returns null for an index equal to the count or a negative one.
    EXPECT_EQ(list.At(list.Count()), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);

    list.SetLock(false);
    EXPECT_FALSE(list.HasLock());
    // Clear destroys the groups, while the items stay owned by the fixture.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The items outlive their groups.
    EXPECT_EQ(items.front()->Size, 1u);
}

} // namespace
