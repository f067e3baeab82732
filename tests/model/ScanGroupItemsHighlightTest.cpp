/*
 * Tests the highlight pass of TGroupItems, which gives items whose chosen key matches a shared
 * number, and the ordering built on those numbers. The fixture builds a group from Spec rows and
 * installs a fake pair service in the global gScanItemPairServices for the content comparisons.
 * TearDown removes that service again. Each test applies highlight codes and reads the numbers
 * back in group order through Numbers. The content tests run Highlight on a separate thread with
 * cancel and progress hooks, then check which pairs and threads the fake saw.
 */
#include "ScanItemTestSupport.h"

#include "model/ScanGroupItems.h"
#include "model/ScanItemPairServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using scanitemtest::ScanItemFixture;

// Group needs a pool; the fixture sets Kind before building each group so kind-dependent codes can
// be exercised, and no group is ever reported hidden.
class FakePool : public TGroupItemsPool {
public:
    int8_t Kind = 0;
    int8_t PoolKind() const override { return Kind; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }
};

// Content by a number per item; records the pairs compared and the threads
// that compared them, and can raise the caller's cancel flag at its first match.
class ContentByNumber : public TScanItemPairServices {
public:
    // Looked up with at(), so every item passed to SameContent must be entered here first or the
    // call throws std::out_of_range.
    std::map<const TScanItem*, int> Content;
    // Each pair in the argument order it was passed; the size test checks that no pair of
    // different sizes appears.
    std::set<std::pair<const TScanItem*, const TScanItem*>> Compared;
    // Ids of every thread that called SameContent, compared against the worker's id.
    std::set<std::thread::id> Threads;
    // When set, the first matching pair raises this flag, so a cancel arrives in the middle of a
    // content pass.
    TCancelFlag* CancelAtFirstMatch = nullptr;

    bool CompareImageHash(const TScanItem&, const TScanItem&, const TImageCompareLimits&) override { return false; }
    bool SameContent(TScanItem& a, TScanItem& b, bool, const TCancelFlag*) override
    {
        Compared.insert({&a, &b});
        Threads.insert(std::this_thread::get_id());
        const bool same = Content.at(&a) == Content.at(&b);
        if (same && CancelAtFirstMatch)
            CancelAtFirstMatch->store(true);
        return same;
    }
};

// Defaults give a visible, unselected 10-byte file in /data with no dimensions; the case tables
// fill it positionally, so field order matters.
struct Spec {
    const char* Name;
    uint64_t Size = 10;
    bool Hidden = false;
    bool Selected = false;
    const char* Folder = "/data";
    uint16_t Width = 0;
    uint16_t Height = 0;
};

constexpr int None = -1;

class HighlightTest : public ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        gAutoHideEmptyGroups = false;
        // Points the global at the member content; TearDown clears it before the fixture is
        // destroyed, so no later test sees a dangling pointer.
        gScanItemPairServices.store(&content);
    }
    void TearDown() override
    {
        gScanItemPairServices.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // The items are owned by the fixture's vector and the group holds raw pointers, so the items
    // outlive every group built in a test.
    std::unique_ptr<TGroupItems> Group(int8_t kind, const std::vector<Spec>& specs)
    {
        pool.Kind = kind;
        device.Kind = kind;
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (const Spec& spec : specs) {
            items.push_back(Make(QString::fromUtf8(spec.Folder), QString::fromUtf8(spec.Name), spec.Size));
            TScanItem* item = items.back().get();
            item->RowImage.Set(kTfWidth, spec.Width);
            item->RowImage.Set(kTfHeight, spec.Height);
            group->AddItem(item);
            item->GroupState->bHidden = spec.Hidden;
            item->GroupState->bSelected = spec.Selected;
        }
        return group;
    }

    // The numbers in group order, None for no number.
    static std::vector<int> Numbers(const TGroupItems& group)
    {
        std::vector<int> numbers;
        for (const TScanItem* item : group.Items()) {
            const int32_t n = item->GroupState->HighlightNo;
            numbers.push_back(n == kNoHighlight ? None : n);
        }
        return numbers;
    }

    FakePool pool;
    ContentByNumber content;
    std::vector<std::unique_ptr<TScanItem>> items;
};

TEST_F(HighlightTest, CodesGiveNumbersByTheirKeys)
{
    // A worked case, "sizes, larger first": sizes 5,7,9,5,7 give runs {b,e} at 7 and {a,d} at 5,
    // while c at 9 has no partner. The larger size takes 0, the smaller 1, and c gets None, so the
    // next number is 2.
    const struct {
        const char* Name;
        int8_t Kind;
        std::vector<Spec> Items;
        std::vector<int32_t> Codes; // applied in turn, the last one checked
        std::vector<int> Numbers;
        int32_t Next;
    } cases[] = {
        {"sizes, larger first",
         skFiles,
         {{"a", 5}, {"b", 7}, {"c", 9}, {"d", 5}, {"e", 7}},
         {hcSize},
         {1, 0, None, 1, 0},
         2},
        {"a hidden item gets no number", skFiles, {{"a", 5}, {"b", 5, true}}, {hcSize}, {0, None}, 1},
        {"whole names, case ignored",
         skFiles,
         {{"a.JPG"}, {"A.jpg"}, {"a.png"}, {"b.jpg"}},
         {hcNameAndExtension},
         {0, 0, None, None},
         1},
        {"names without extension", skFiles, {{"a.jpg"}, {"a.png"}, {"b.jpg"}}, {hcFileName}, {0, 0, None}, 1},
        {"extensions", skFiles, {{"a.jpg"}, {"b.JPG"}, {"c.png"}, {"noext"}}, {hcExtension}, {0, 0, None, None}, 1},
        {"folders keep their case",
         skFiles,
         {{"a", 10, false, false, "/data"}, {"b", 10, false, false, "/Data"}, {"c", 10, false, false, "/data"}},
         {hcPath},
         {0, None, 0},
         1},
        {"dimensions of audio: cleared, nothing given",
         skAudio,
         {{"a.mp3", 5}, {"b.mp3", 5}},
         {hcSize, hcDimensions},
         {None, None},
         0},
        {"dimensions of images, larger first",
         skImage,
         {{"a.jpg", 1, false, false, "/d", 10, 20}, {"b.jpg", 2, false, false, "/d", 20, 10},
          {"c.jpg", 3, true, false, "/d", 10, 20}, {"d.jpg", 4, false, false, "/d", 30, 30},
          {"e.jpg", 5, false, false, "/d", 30, 30}},
         {hcDimensions},
         {1, None, 1, 0, 0},
         2},
        {"colours stay from one selection to the next",
         skFiles,
         {{"a", 1, false, true}, {"b", 2, false, false}, {"c", 3, true, true}},
         {hcSelection},
         {3, None, None},
         0},
        {"a selection clears the size numbers", skFiles, {{"a", 1}, {"b", 1}}, {hcSize, hcSelection}, {None, None}, 0},
        {"cancel clears everything", skFiles, {{"a", 1}, {"b", 1}}, {hcSize, hcCancel}, {None, None}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto group = Group(c.Kind, c.Items);
        for (int32_t code : c.Codes)
            group->Highlight(code, 3);
        EXPECT_EQ(Numbers(*group), c.Numbers);
        EXPECT_EQ(group->NextHighlightNo, c.Next);
        // HighlightCode holds the last code applied, hcCancel included.
        EXPECT_EQ(group->HighlightCode, c.Codes.back());
    }

    // A second colour on other selected items keeps the first one.
    auto group = Group(skFiles, {{"a", 1, false, true}, {"b", 2}, {"c", 3}});
    group->Highlight(hcSelection, 3);
    // Selection is changed directly through GroupState between the two calls.
    group->Items()[0]->GroupState->bSelected = false;
    group->Items()[1]->GroupState->bSelected = true;
    group->Highlight(hcSelection, 5);
    EXPECT_EQ(Numbers(*group), (std::vector<int>{3, 5, None}));
}

// Many items of one area in two shapes, the first and the last item of one
// shape, the others of the other: the shape met first in the group's order
// takes the first number, however the run was sorted, so the colours are the
// same from run to run.
TEST_F(HighlightTest, WithinARunOfEqualKeysTheGroupsOrderGivesTheNumbers)
{
    for (const bool wideFirst : {true, false}) {
        SCOPED_TRACE(wideFirst ? "wide first" : "tall first");
        std::vector<Spec> specs;
        // Spec keeps only a const char*, so the names live in their own vector that outlives the
        // Group call.
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i)
            names.push_back("p" + std::to_string(i) + ".jpg");
        for (int i = 0; i < 40; ++i) {
            // Both shapes have area 200, so only width and height tell them apart. With wideFirst,
            // items 0 and 39 are 20x10 and the rest 10x20; otherwise the reverse.
            const bool wide = (i == 0 || i == 39) == wideFirst;
            specs.push_back({names[size_t(i)].c_str(), uint64_t(i + 1), false, false, "/d", uint16_t(wide ? 20 : 10),
                             uint16_t(wide ? 10 : 20)});
        }
        auto group = Group(skImage, specs);
        group->Highlight(hcDimensions, 0);
        std::vector<int> expected;
        for (int i = 0; i < 40; ++i)
            expected.push_back(i == 0 || i == 39 ? 0 : 1);
        EXPECT_EQ(Numbers(*group), expected);
    }
}

TEST_F(HighlightTest, SameContentRunsOnAWorkerWithinRunsOfEqualSize)
{
    auto group = Group(skFiles, {{"A", 100}, {"B", 100}, {"C", 100}, {"D", 100}, {"E", 50}, {"F", 50, true}});
    const auto& it = group->Items();
    // A and C match, as do B and D, inside the size-100 run. E and the hidden F match inside the
    // size-50 run.
    content.Content = {{it[0], 1}, {it[1], 2}, {it[2], 1}, {it[3], 2}, {it[4], 3}, {it[5], 3}};

    std::vector<int32_t> progress;
    TCancelFlag cancel{false};
    THighlightHooks hooks;
    hooks.Cancel = &cancel;
    hooks.Progress = [&progress](int32_t entries) { progress.push_back(entries); };
    std::thread worker([&] { group->Highlight(hcContent, 0, hooks); });
    // Read before join, since a joined std::thread reports a default id.
    const std::thread::id workerId = worker.get_id();
    worker.join();

    const std::vector<int> numbers = Numbers(*group);
    EXPECT_EQ(numbers[0], numbers[2]);
    EXPECT_EQ(numbers[1], numbers[3]);
    EXPECT_NE(numbers[0], numbers[1]);
    // Which of the two pairs takes 0 is left open.
    EXPECT_EQ(std::set<int>({numbers[0], numbers[1]}), std::set<int>({0, 1}));
    // The hidden F is compared with the visible E and shares its number.
    EXPECT_EQ(numbers[4], 2);
    EXPECT_EQ(numbers[5], 2);
    EXPECT_EQ(group->NextHighlightNo, 3);
    // One value per run of equal size: its item count, 4 then 2.
    EXPECT_EQ(progress, (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(content.Threads, std::set<std::thread::id>{workerId});
    for (const auto& [a, b] : content.Compared)
        EXPECT_EQ(a->Size, b->Size) << "files of different sizes are never read";
}

TEST_F(HighlightTest, ACancelledContentPassKeepsItsNumbersAndCode)
{
    auto group = Group(skFiles, {{"A", 100}, {"B", 100}, {"C", 100}, {"D", 100}, {"E", 50}, {"F", 50}});
    const auto& it = group->Items();
    content.Content = {{it[0], 1}, {it[1], 2}, {it[2], 1}, {it[3], 2}, {it[4], 3}, {it[5], 3}};
    TCancelFlag cancel{false};
    // F is visible here, unlike the previous test. The first match raises the cancel flag, so only
    // one pair gets a number, and which pair depends on comparison order.
    content.CancelAtFirstMatch = &cancel;
    std::vector<int32_t> progress;
    THighlightHooks hooks;
    hooks.Cancel = &cancel;
    hooks.Progress = [&progress](int32_t entries) { progress.push_back(entries); };
    std::thread worker([&] { group->Highlight(hcContent, 0, hooks); });
    worker.join();

    const std::vector<int> numbers = Numbers(*group);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 0), 2);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), None), 4);
    EXPECT_TRUE((numbers[0] == 0 && numbers[2] == 0) || (numbers[1] == 0 && numbers[3] == 0));
    EXPECT_EQ(group->HighlightCode, hcContent);
    EXPECT_EQ(group->NextHighlightNo, 1);
    EXPECT_EQ(progress, std::vector<int32_t>{4}) << "the cut run is counted, the next one never starts";
}

TEST_F(HighlightTest, SortByHighlightPutsNumbersFirstAndNoneLast)
{
    auto group = Group(skFiles, {{"one"}, {"none"}, {"zero"}});
    const std::vector<TScanItem*> before = group->Items();
    before[0]->GroupState->HighlightNo = 1;
    before[2]->GroupState->HighlightNo = 0;
    group->SortByHighlight();
    // No code is in force, so the hand-set numbers don't reorder anything.
    EXPECT_EQ(group->Items(), before) << "no code in force";

    // Set directly, so the hand-set numbers stand without a pass.
    group->HighlightCode = hcSize;
    group->SortByHighlight();
    EXPECT_EQ(group->Items(), (std::vector<TScanItem*>{before[2], before[0], before[1]}));
    EXPECT_LT(CompareHighlightNumbers(before[2], before[1]), 0);
    EXPECT_EQ(CompareHighlightNumbers(before[1], before[1]), 0);
    // Equal numbers go by the paths, which every run gives alike.
    before[2]->GroupState->HighlightNo = 1;
    // Both now have 1; "/data/one" sorts before "/data/zero".
    EXPECT_LT(CompareHighlightNumbers(before[0], before[2]), 0);
    EXPECT_GT(CompareHighlightNumbers(before[2], before[0]), 0);
}

} // namespace
