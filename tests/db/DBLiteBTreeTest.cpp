#include "DBLiteIndexTestSupport.h"

#include "db/DBLiteBTree.h"
#include "db/DBLiteFieldDesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace zt::test;

namespace {

template <typename Key>
using Tree = DBLiteBTreeIndex<Key>;
template <typename Key>
using Node = DBLiteBTreeNode<Key>;
template <typename Key>
using Contents = std::vector<std::pair<Key, std::vector<uint64_t>>>;

template <typename Key>
std::string keyText(const Key& key)
{
    char text[40];
    if constexpr (std::is_same_v<Key, DBLiteKey128>)
        std::snprintf(text, sizeof text, "%016llx:%016llx", (unsigned long long)key.Lo, (unsigned long long)key.Hi);
    else
        std::snprintf(text, sizeof text, "%llu", (unsigned long long)key);
    return text;
}

// The rules of the B+ tree: parent links, 20 to 40 keys a node (the root 1
// to 40), ascending keys inside the bounds their ancestors set, every
// separator the smallest key of its right subtree, leaves at one depth and
// chained from left to right, and row lists ascending, never empty, with
// the storage of their capacity step.
template <typename Key>
class TreeChecker {
public:
    TreeChecker(const Tree<Key>& tree, bool exactCapacity) : tree_(tree), exactCapacity_(exactCapacity) {}

    ::testing::AssertionResult run()
    {
        const Node<Key>* root = tree_.Root();
        if (!root)
            return tree_.FirstLeaf() ? failure("an empty tree has a first leaf") : ::testing::AssertionSuccess();
        Key smallest{};
        if (!visit(root, nullptr, 0, nullptr, nullptr, smallest))
            return ::testing::AssertionFailure() << error_;
        if (tree_.FirstLeaf() != leaves_.front())
            return failure("the first leaf is not the leftmost one");
        for (size_t i = 0; i < leaves_.size(); ++i) {
            const Node<Key>* expected = i + 1 < leaves_.size() ? leaves_[i + 1] : nullptr;
            if (leaves_[i]->Next != expected)
                return failure("leaf " + std::to_string(i) + " is not linked to the next leaf");
        }
        return ::testing::AssertionSuccess();
    }

    int height() const { return leafDepth_ + 1; }

private:
    ::testing::AssertionResult failure(const std::string& what) { return ::testing::AssertionFailure() << what; }

    bool fail(const std::string& what)
    {
        error_ = what;
        return false;
    }

    bool visit(const Node<Key>* node, const Node<Key>* parent, int depth, const Key* low, const Key* high,
               Key& smallest)
    {
        if (node->Parent != parent)
            return fail("wrong parent link at depth " + std::to_string(depth));
        const int count = node->Count;
        if (count < (parent ? 20 : 1) || count > 40)
            return fail("a node at depth " + std::to_string(depth) + " holds " + std::to_string(count) + " keys");
        for (int i = 1; i < count; ++i)
            if (!(node->Keys[i - 1] < node->Keys[i]))
                return fail("keys out of order after " + keyText(node->Keys[i - 1]));
        if ((low && node->Keys[0] < *low) || (high && !(node->Keys[count - 1] < *high)))
            return fail("a key outside its separators: " + keyText(node->Keys[0]));
        if (node->Leaf) {
            if (leafDepth_ < 0)
                leafDepth_ = depth;
            else if (depth != leafDepth_)
                return fail("leaves at depths " + std::to_string(leafDepth_) + " and " + std::to_string(depth));
            leaves_.push_back(node);
            if (tree_.ListsRows())
                for (int i = 0; i < count; ++i)
                    if (!checkList(*node->Entries[i].Rows))
                        return fail("bad row list under " + keyText(node->Keys[i]) + ": " + error_);
            smallest = node->Keys[0];
            return true;
        }
        if (node->Next)
            return fail("an inner node with a next link");
        for (int i = 0; i <= count; ++i) {
            Key childSmallest{};
            if (!visit(node->Entries[i].Child, node, depth + 1, i == 0 ? low : &node->Keys[i - 1],
                       i == count ? high : &node->Keys[i], childSmallest))
                return false;
            if (i == 0)
                smallest = childSmallest;
            else if (!(childSmallest == node->Keys[i - 1]))
                return fail("separator " + keyText(node->Keys[i - 1]) + " is not the smallest key on its right (" +
                            keyText(childSmallest) + ")");
        }
        return true;
    }

    bool checkList(const DBLiteRowIdList& list)
    {
        if (list.Count < 1 || (!list.IsChunked() && list.Capacity < list.Count))
            return fail("count " + std::to_string(list.Count) + " capacity " + std::to_string(list.Capacity));
        if (exactCapacity_ && !list.IsChunked() && list.Capacity != stepFor(list.Count))
            return fail("capacity " + std::to_string(list.Capacity) + " for " + std::to_string(list.Count));
        if (!std::is_sorted(list.begin(), list.end(), std::less_equal<uint64_t>()) ||
            std::distance(list.begin(), list.end()) != list.Count)
            return fail("row ids out of order or miscounted");
        return true;
    }

    // The capacity steps of small counts, looked up once: the check runs
    // after every step of the model tests.
    static int32_t stepFor(int32_t count)
    {
        static const std::vector<int32_t> steps = [] {
            std::vector<int32_t> table(1024);
            for (int32_t i = 0; i < 1024; ++i)
                table[i] = RowIdListStepFor(i);
            return table;
        }();
        return count < 1024 ? steps[count] : RowIdListStepFor(count);
    }

    const Tree<Key>& tree_;
    bool exactCapacity_;
    std::vector<const Node<Key>*> leaves_;
    int leafDepth_ = -1;
    std::string error_;
};

template <typename Key>
::testing::AssertionResult wellFormed(const Tree<Key>& tree, bool exactCapacity = true)
{
    return TreeChecker<Key>(tree, exactCapacity).run();
}

template <typename Key>
int heightOf(const Tree<Key>& tree)
{
    TreeChecker<Key> checker(tree, false);
    return checker.run() ? checker.height() : -1;
}

// Keys and their rows along the leaf chain.
template <typename Key>
Contents<Key> contentsOf(const Tree<Key>& tree)
{
    Contents<Key> contents;
    for (const Node<Key>* leaf = tree.FirstLeaf(); leaf; leaf = leaf->Next)
        for (int i = 0; i < leaf->Count; ++i) {
            if (tree.ListsRows())
                contents.emplace_back(leaf->Keys[i], std::vector<uint64_t>(leaf->Entries[i].Rows->begin(),
                                                                           leaf->Entries[i].Rows->end()));
            else
                contents.emplace_back(leaf->Keys[i], std::vector<uint64_t>{leaf->Entries[i].RowId});
        }
    return contents;
}

// A fingerprint of the keys and rows along the leaf chain.
template <typename Key>
uint64_t digestOf(const Tree<Key>& tree)
{
    uint64_t digest = 1469598103934665603ull;
    auto mix = [&digest](uint64_t value) { digest = (digest ^ value) * 1099511628211ull; };
    for (const Node<Key>* leaf = tree.FirstLeaf(); leaf; leaf = leaf->Next)
        for (int i = 0; i < leaf->Count; ++i) {
            if constexpr (std::is_same_v<Key, DBLiteKey128>) {
                mix(leaf->Keys[i].Lo);
                mix(leaf->Keys[i].Hi);
            } else {
                mix(leaf->Keys[i]);
            }
            const DBLiteRowIdList& rows = *leaf->Entries[i].Rows;
            mix(uint64_t(rows.Count));
            for (uint64_t row : rows)
                mix(row);
        }
    return digest;
}

template <typename Key>
Contents<Key> contentsOf(const std::map<Key, uint64_t>& model)
{
    Contents<Key> contents;
    for (const auto& [key, row] : model)
        contents.emplace_back(key, std::vector<uint64_t>{row});
    return contents;
}

template <typename Key>
Contents<Key> contentsOf(const std::multimap<Key, uint64_t>& model)
{
    std::map<Key, std::vector<uint64_t>> grouped;
    for (const auto& [key, row] : model)
        grouped[key].push_back(row);
    Contents<Key> contents;
    for (auto& [key, rows] : grouped) {
        std::sort(rows.begin(), rows.end());
        contents.emplace_back(key, rows);
    }
    return contents;
}

// Key number i of a universe, spread over the whole width so that the order
// of the keys is not the order of their numbers. Of the 16-byte keys, five at
// a time share their first 8 bytes and differ in the last 8 only.
template <typename Key>
Key keyNumber(uint32_t i)
{
    if constexpr (std::is_same_v<Key, DBLiteKey128>)
        return DBLiteKey128{(i / 5) * 0x9E3779B97F4A7C15ull, (i % 5) * 0xC2B2AE3D27D4EB4Full};
    else if constexpr (sizeof(Key) == 1)
        return Key(i);
    else
        return Key(uint64_t(i) * 0x9E3779B97F4A7C15ull >> (64 - 8 * sizeof(Key)));
}

template <typename Key>
uint32_t universeOf()
{
    return sizeof(Key) == 1 ? 256 : 3000;
}

template <typename Key>
class DBLiteBTreeModel : public ::testing::Test {};

using KeyWidths = ::testing::Types<uint8_t, uint16_t, uint32_t, uint64_t, DBLiteKey128>;
TYPED_TEST_SUITE(DBLiteBTreeModel, KeyWidths);

// Random adds, removals and finds against std::map, in phases that grow the
// tree to three levels and shrink it back to nothing, with the structure
// checked after every step. A unique tree keeps a key that names another row.
TYPED_TEST(DBLiteBTreeModel, UniqueTreeFollowsAMap)
{
    using Key = TypeParam;
    Tree<Key> tree(kIndexBTreeUnique, std::pmr::new_delete_resource(), false);
    std::map<Key, uint64_t> model;
    std::mt19937 rng(7 + sizeof(Key));
    int tallest = 0;
    for (int step = 0; step < 12000; ++step) {
        const bool growing = (step / 3000) % 2 == 0;
        const Key key = keyNumber<Key>(rng() % universeOf<Key>());
        const uint64_t row = 608 + 24 * (rng() % 3);
        const auto found = model.find(key);
        const uint32_t op = rng() % 100;
        if (op < (growing ? 75u : 20u)) {
            const int result = tree.BTreeAddKey(key, row);
            ASSERT_EQ(result, found == model.end() ? 0 : 1) << step;
            model.try_emplace(key, row);
        } else {
            const uint64_t named = op % 2 ? row : 0;
            const bool goes = found != model.end() && (named == 0 || found->second == named);
            ASSERT_EQ(tree.BTreeRemoveKey(key, named), goes ? 0 : 1) << step;
            if (goes)
                model.erase(found);
        }
        TreeChecker<Key> checker(tree, true);
        ASSERT_TRUE(checker.run()) << "step " << step;
        tallest = std::max(tallest, checker.height());
        const auto* entry = tree.FindEntry(key);
        const auto now = model.find(key);
        ASSERT_EQ(entry != nullptr, now != model.end()) << step;
        if (entry) {
            ASSERT_EQ(entry->RowId, now->second);
        }
        if (step % 500 == 0) {
            ASSERT_EQ(contentsOf(tree), contentsOf(model)) << step;
        }
    }
    EXPECT_EQ(contentsOf(tree), contentsOf(model));
    EXPECT_GE(tallest, sizeof(Key) == 1 ? 2 : 3);
    for (const auto& [key, row] : model)
        ASSERT_EQ(tree.BTreeRemoveKey(key, 0), 0);
    EXPECT_EQ(tree.Root(), nullptr);
}

// The same against std::multimap for a tree of row lists, with one key that
// gathers up to 300 rows so that its list climbs and falls through the
// capacity steps.
TYPED_TEST(DBLiteBTreeModel, ListTreeFollowsAMultimap)
{
    using Key = TypeParam;
    Tree<Key> tree(kIndexBTreeNonUnique, std::pmr::new_delete_resource(), true);
    std::multimap<Key, uint64_t> model;
    auto listed = [&](const Key& key, uint64_t row) {
        const auto [first, last] = model.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second == row)
                return it;
        return model.end();
    };
    std::mt19937 rng(11 + sizeof(Key));
    int tallest = 0;
    for (int step = 0; step < 12000; ++step) {
        const bool growing = (step / 3000) % 2 == 0;
        const bool hot = rng() % 8 == 0;
        const Key key = keyNumber<Key>(hot ? 1 : rng() % universeOf<Key>());
        const uint64_t row = 608 + 24 * (rng() % (hot ? 300 : 6));
        const uint32_t op = rng() % 100;
        if (op < (growing ? 70u : 25u)) {
            const bool already = listed(key, row) != model.end();
            ASSERT_EQ(tree.BTreeAddKey(key, row), already ? 2 : 0) << step;
            if (!already)
                model.emplace(key, row);
        } else if (op < 97) {
            const auto it = listed(key, row);
            ASSERT_EQ(tree.BTreeRemoveKey(key, row), it == model.end() ? 1 : 0) << step;
            if (it != model.end())
                model.erase(it);
        } else {
            ASSERT_EQ(tree.BTreeRemoveKey(key, 0), model.count(key) ? 0 : 1) << step;
            model.erase(key);
        }
        TreeChecker<Key> checker(tree, true);
        ASSERT_TRUE(checker.run()) << "step " << step;
        tallest = std::max(tallest, checker.height());
        const auto* entry = tree.FindEntry(key);
        ASSERT_EQ(entry != nullptr, model.count(key) != 0) << step;
        if (entry) {
            ASSERT_EQ(entry->Rows->Count, int32_t(model.count(key))) << step;
        }
        if (step % 500 == 0) {
            ASSERT_EQ(contentsOf(tree), contentsOf(model)) << step;
        }
    }
    EXPECT_EQ(contentsOf(tree), contentsOf(model));
    EXPECT_GE(tallest, sizeof(Key) == 1 ? 2 : 3);
}

// Every allocation an add needs (nodes for a cascade of splits up to a new
// root, a new list, a list's next capacity step) is refused in turn: the add
// then throws and the tree is as it was, with nothing leaked. A refused
// shrink of a list keeps the larger storage and the removal still happens.
TYPED_TEST(DBLiteBTreeModel, RefusedMemoryChangesNothing)
{
    using Key = TypeParam;
    FailingHeap heap;
    {
        Tree<Key> tree(kIndexBTreeNonUnique, &heap, true);
        std::multimap<Key, uint64_t> model;
        std::mt19937 rng(3 + sizeof(Key));
        int refusals = 0;
        for (int step = 0; step < 3000; ++step) {
            const bool hot = rng() % 10 == 0;
            const Key key = keyNumber<Key>(hot ? 1 : rng() % universeOf<Key>());
            const uint64_t row = 608 + 24 * (rng() % (hot ? 200 : 3));
            bool already = false;
            for (auto [it, last] = model.equal_range(key); it != last; ++it)
                already = already || it->second == row;
            if (rng() % 100 < 85) {
                const uint64_t before = digestOf(tree);
                const long blocks = heap.liveBlocks();
                for (long n = 0;; ++n) {
                    heap.failIn(n);
                    try {
                        ASSERT_EQ(tree.BTreeAddKey(key, row), already ? 2 : 0) << step;
                        break;
                    } catch (const std::bad_alloc&) {
                        ++refusals;
                        ASSERT_EQ(digestOf(tree), before) << step;
                        ASSERT_EQ(heap.liveBlocks(), blocks) << step;
                        ASSERT_TRUE(wellFormed(tree, false)) << step;
                    }
                }
                heap.failIn(-1);
                if (!already)
                    model.emplace(key, row);
            } else {
                heap.failIn(0);
                ASSERT_EQ(tree.BTreeRemoveKey(key, row), already ? 0 : 1) << step;
                heap.failIn(-1);
                for (auto [it, last] = model.equal_range(key); it != last; ++it)
                    if (it->second == row) {
                        model.erase(it);
                        break;
                    }
            }
            ASSERT_TRUE(wellFormed(tree, false)) << step;
        }
        EXPECT_EQ(contentsOf(tree), contentsOf(model));
        EXPECT_GE(heightOf(tree), sizeof(Key) == 1 ? 2 : 3);
        EXPECT_GT(refusals, 500);
    }
    EXPECT_EQ(heap.liveBlocks(), 0);
}

// A tree loaded from sorted rows holds what adding them one by one makes,
// keeps the rules at the counts where a level is added or a node's share
// changes, and takes adds and removals afterwards. A refused allocation at
// any point leaves the tree empty with nothing leaked.
TYPED_TEST(DBLiteBTreeModel, LoadingSortedRowsMakesAWellFormedTreeOfTheSameContents)
{
    using Key = TypeParam;
    const uint32_t universe = universeOf<Key>();
    for (const uint32_t count : {1u, 19u, 40u, 41u, 59u, 61u, 820u, 1244u, 1245u, universe}) {
        if (count > universe)
            continue;
        for (const bool lists : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (lists ? " listed" : " unique"));
            std::multimap<Key, uint64_t> model;
            for (uint32_t i = 0; i < count; ++i) {
                if (model.count(keyNumber<Key>(i)) != 0)
                    continue; // narrow keys of two numbers may be one
                model.emplace(keyNumber<Key>(i), 608 + 24 * uint64_t(i));
                if (lists && i % 3 == 0)
                    model.emplace(keyNumber<Key>(i), 608 + 24 * uint64_t(count + i));
            }
            DBLiteKeyedRows rows;
            for (const auto& [key, row] : model) {
                DBLiteKeyedRow keyed;
                if constexpr (std::is_same_v<Key, DBLiteKey128>)
                    keyed.Key = key;
                else
                    keyed.Key = DBLiteKey128{uint64_t(key), 0};
                keyed.RowId = row;
                rows.push_back(keyed);
            }
            std::stable_sort(rows.begin(), rows.end(), [](const DBLiteKeyedRow& a, const DBLiteKeyedRow& b) {
                return a.Key < b.Key || (a.Key == b.Key && a.RowId < b.RowId);
            });
            const uint32_t kind = lists ? kIndexBTreeNonUnique : kIndexBTreeUnique;

            FailingHeap heap;
            {
                Tree<Key> loaded(kind, &heap, lists);
                Tree<Key> added(kind, std::pmr::new_delete_resource(), lists);
                for (const DBLiteKeyedRow& row : rows)
                    ASSERT_EQ(added.AddRow(row.Key, row.RowId), 0);
                loaded.Load(rows);
                ASSERT_TRUE(wellFormed(loaded));
                const long blocks = heap.liveBlocks();
                for (const long n : {0L, blocks / 3, blocks / 2, blocks - 1}) {
                    Tree<Key> refused(kind, &heap, lists);
                    heap.failIn(n);
                    EXPECT_THROW(refused.Load(rows), std::bad_alloc) << n;
                    heap.failIn(-1);
                    EXPECT_EQ(refused.Root(), nullptr) << n;
                    EXPECT_EQ(heap.liveBlocks(), blocks) << n;
                }
                EXPECT_EQ(contentsOf(loaded), contentsOf(added));
                // Leaves hold about 30 keys: two levels take up to 41 of them.
                const size_t keys = contentsOf(added).size();
                EXPECT_EQ(heightOf(loaded), keys <= 40 ? 1 : keys < 1245 ? 2 : 3);

                for (size_t i = 0; i < rows.size(); i += 2)
                    ASSERT_EQ(loaded.RemoveRow(rows[i].Key, rows[i].RowId), 0) << i;
                ASSERT_EQ(loaded.AddRow(rows[0].Key, rows[0].RowId), 0);
                ASSERT_TRUE(wellFormed(loaded));
            }
            EXPECT_EQ(heap.liveBlocks(), 0);
        }
    }
}

// A tree of four levels emptied in random order: repairs of inner nodes run
// up through two levels before the root gives way.
TEST(DBLiteBTreeDeep, FourLevelsShrinkToNothingInRandomOrder)
{
    Tree<uint64_t> tree(kIndexBTreeNonUnique, std::pmr::new_delete_resource(), true);
    std::vector<uint64_t> keys;
    for (uint64_t i = 0; i < 60000; ++i) {
        keys.push_back(i * 3);
        ASSERT_EQ(tree.BTreeAddKey(i * 3, 608 + i), 0);
    }
    ASSERT_EQ(heightOf(tree), 4);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(tree.BTreeRemoveKey(keys[i], 608 + keys[i] / 3), 0) << i;
        if (i % 1000 == 0) {
            ASSERT_TRUE(wellFormed(tree)) << i;
        }
    }
    EXPECT_EQ(tree.Root(), nullptr);
}

// --- the shapes the tree takes, on 4-byte keys 0, 10, 20, ... ---

using Tree32 = Tree<uint32_t>;
using Node32 = Node<uint32_t>;

Tree32 uniqueTree()
{
    return Tree32(kIndexBTreeUnique, std::pmr::new_delete_resource(), false);
}

// Adds the keys from*10 to to*10, ends included.
void addRange(Tree32& tree, uint32_t from, uint32_t to)
{
    for (uint32_t i = from; i <= to; ++i)
        ASSERT_EQ(tree.BTreeAddKey(i * 10, 608 + i), 0) << i;
}

const Node32* childOf(const Tree32& tree, int i)
{
    return tree.Root()->Entries[i].Child;
}

std::vector<uint32_t> keysOf(const Tree32& tree)
{
    std::vector<uint32_t> keys;
    for (const auto& entry : contentsOf(tree))
        keys.push_back(entry.first);
    return keys;
}

::testing::AssertionResult everyKeyFound(const Tree32& tree)
{
    for (uint32_t key : keysOf(tree))
        if (!tree.FindEntry(key))
            return ::testing::AssertionFailure() << key << " is not found";
    return ::testing::AssertionSuccess();
}

// Loads the empty tree with the keys 0 to (count - 1) * 10: leaves of about 30.
void loadKeys(Tree32& tree, uint32_t count)
{
    DBLiteKeyedRows rows;
    for (uint32_t i = 0; i < count; ++i)
        rows.push_back({DBLiteKey128{i * 10, 0}, 608 + i});
    tree.Load(rows);
}

TEST(DBLiteBTreeShape, FirstKeyMakesARootLeafAndItsRemovalEmptiesTheIndex)
{
    Tree32 tree = uniqueTree();
    ASSERT_EQ(tree.BTreeAddKey(5, 608), 0);
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_TRUE(tree.Root()->Leaf);
    EXPECT_EQ(tree.Root()->Count, 1);
    EXPECT_EQ(tree.BTreeRemoveKey(5, 608), 0);
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_EQ(tree.BTreeRemoveKey(5, 608), 1);
    EXPECT_EQ(tree.FindEntry(5), nullptr);
    ASSERT_EQ(tree.BTreeAddKey(6, 700), 0); // a new root leaf
    EXPECT_EQ(tree.FindEntry(6)->RowId, 700u);
}

TEST(DBLiteBTreeShape, LeafSplitsAtItsFortyFirstKeyIntoTwentyAndTwentyOne)
{
    Tree32 tree = uniqueTree();
    addRange(tree, 0, 39);
    EXPECT_TRUE(tree.Root()->Leaf);
    EXPECT_EQ(tree.Root()->Count, 40);
    addRange(tree, 40, 40);
    const Node32* root = tree.Root();
    ASSERT_FALSE(root->Leaf);
    EXPECT_EQ(root->Count, 1);
    EXPECT_EQ(childOf(tree, 0)->Count, 20);
    EXPECT_EQ(childOf(tree, 1)->Count, 21);
    EXPECT_EQ(root->Keys[0], 200u);
    EXPECT_EQ(childOf(tree, 1)->Keys[0], 200u); // the separator stays in the right leaf
    EXPECT_EQ(childOf(tree, 0)->Next, childOf(tree, 1));
    // A find of the separator goes right and finds it in the leaf's first slot.
    int position = -1, slot = -2;
    const Node32* leaf = tree.BTreeFindLeaf(tree.Root(), 200, &position, &slot);
    EXPECT_EQ(leaf, childOf(tree, 1));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(slot, 0);
    tree.BTreeFindLeaf(tree.Root(), 205, nullptr, &slot);
    EXPECT_EQ(slot, -1);
}

TEST(DBLiteBTreeShape, AscendingKeysFillEveryLeafButTheLastTwoToThirtyEight)
{
    // The last leaf, full, passes 10, then 5, then 3 keys to its left
    // neighbour; at 38 keys the neighbour takes no more and the leaf splits.
    Tree32 tree = uniqueTree();
    addRange(tree, 0, 999);
    ASSERT_TRUE(wellFormed(tree));
    std::vector<int> counts;
    for (const Node32* leaf = tree.FirstLeaf(); leaf; leaf = leaf->Next)
        counts.push_back(leaf->Count);
    ASSERT_GT(counts.size(), 3u);
    for (size_t i = 0; i + 2 < counts.size(); ++i)
        EXPECT_EQ(counts[i], 38) << i;
}

// A full leaf passes half the difference to a neighbour under its parent
// that has room, the left one first, and the separator between them
// follows; with both neighbours past 35 keys it splits.
TEST(DBLiteBTreeShape, AFullLeafPassesKeysToANeighbourWithRoomBeforeItSplits)
{
    struct Case {
        int leftAdded;  // keys added to the left leaf, then to the right one, both of 30
        int rightAdded;
        std::vector<int> after; // leaf counts once the middle leaf, full, takes one more key
    };
    for (const Case& c : {Case{0, 0, {35, 36, 30}}, Case{6, 0, {36, 36, 35}}, Case{6, 6, {36, 20, 21, 36}}}) {
        SCOPED_TRACE(std::to_string(c.leftAdded) + " " + std::to_string(c.rightAdded));
        Tree32 tree = uniqueTree();
        loadKeys(tree, 90); // [0..290] [300..590] [600..890]
        const auto addOdd = [&tree](uint32_t from, int count) {
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(tree.BTreeAddKey(from + 2 * uint32_t(i), 1), 0);
        };
        addOdd(1, c.leftAdded);
        addOdd(601, c.rightAdded);
        addOdd(301, 10);
        ASSERT_EQ(childOf(tree, 1)->Count, 40);
        addOdd(321, 1);
        std::vector<int> counts;
        for (const Node32* leaf = tree.FirstLeaf(); leaf; leaf = leaf->Next)
            counts.push_back(leaf->Count);
        EXPECT_EQ(counts, c.after);
        EXPECT_TRUE(wellFormed(tree));
        EXPECT_TRUE(everyKeyFound(tree));
    }
}

TEST(DBLiteBTreeShape, InnerNodeSplitsIntoTwentyAndTwentyAndItsMiddleKeyGoesUp)
{
    // Ascending keys: the root gains a key per leaf; at 41 keys it splits.
    Tree32 tree = uniqueTree();
    uint32_t next = 0;
    while (tree.Root() == nullptr || tree.Root()->Leaf || childOf(tree, 0)->Leaf)
        ASSERT_EQ(tree.BTreeAddKey(10 * next++, 608), 0);
    ASSERT_TRUE(wellFormed(tree));
    ASSERT_EQ(tree.Root()->Count, 1);
    EXPECT_EQ(childOf(tree, 0)->Count, 20);
    EXPECT_EQ(childOf(tree, 1)->Count, 20);
    const uint32_t middle = tree.Root()->Keys[0];
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < childOf(tree, side)->Count; ++i)
            EXPECT_NE(childOf(tree, side)->Keys[i], middle);
    EXPECT_EQ(childOf(tree, 1)->Entries[0].Child->Keys[0], middle);
}

TEST(DBLiteBTreeShape, RemovingALeafsFirstKeyRenamesItsSeparatorButNotForTheLeftmostLeaf)
{
    Tree32 tree = uniqueTree();
    addRange(tree, 0, 40);                // [0..190] [200..400]
    addRange(tree, 100, 100);             // the right leaf: 22 keys
    ASSERT_EQ(tree.BTreeAddKey(5, 1), 0); // the left leaf: 21 keys
    ASSERT_EQ(tree.BTreeRemoveKey(200, 0), 0);
    EXPECT_EQ(tree.Root()->Keys[0], 210u);
    ASSERT_EQ(tree.BTreeRemoveKey(0, 0), 0);
    EXPECT_EQ(tree.Root()->Keys[0], 210u);
    EXPECT_EQ(childOf(tree, 0)->Keys[0], 5u);
    ASSERT_TRUE(wellFormed(tree));
    EXPECT_TRUE(everyKeyFound(tree));
    EXPECT_EQ(keysOf(tree).size(), 41u);
}

TEST(DBLiteBTreeShape, LeftmostLeafBorrowsHalfTheSurplusOfItsRightNeighbour)
{
    struct Case {
        uint32_t lastKey; // keys 0..lastKey (times 10): the right leaf holds lastKey - 19
        int leftAfter;
        int rightAfter;
    };
    for (const Case c : {Case{40, 20, 20}, Case{59, 29, 30}}) {
        SCOPED_TRACE(c.lastKey);
        Tree32 tree = uniqueTree();
        addRange(tree, 0, c.lastKey);
        ASSERT_EQ(childOf(tree, 1)->Count, int(c.lastKey - 19));
        ASSERT_EQ(tree.BTreeRemoveKey(50, 0), 0);
        EXPECT_EQ(childOf(tree, 0)->Count, c.leftAfter);
        EXPECT_EQ(childOf(tree, 1)->Count, c.rightAfter);
        ASSERT_TRUE(wellFormed(tree));
        EXPECT_TRUE(everyKeyFound(tree));
    }
}

TEST(DBLiteBTreeShape, OtherLeavesWorkWithTheirLeftNeighbourEvenWhenTheRightCouldLend)
{
    // Leaves of 20, 20 and 30 keys: loaded ones of 30, thinned.
    const auto loadThinned = [](Tree32& tree) {
        loadKeys(tree, 90);
        for (uint32_t key = 10; key <= 100; key += 10)
            EXPECT_EQ(tree.BTreeRemoveKey(key, 0), 0);
        for (uint32_t key = 310; key <= 400; key += 10)
            EXPECT_EQ(tree.BTreeRemoveKey(key, 0), 0);
    };
    Tree32 tree = uniqueTree();
    loadThinned(tree);
    ASSERT_EQ(tree.Root()->Count, 2);
    ASSERT_EQ(childOf(tree, 0)->Count, 20);
    ASSERT_EQ(childOf(tree, 1)->Count, 20);
    ASSERT_EQ(childOf(tree, 2)->Count, 30);
    // The middle leaf merges with the left one (39 keys); the right keeps 30.
    ASSERT_EQ(tree.BTreeRemoveKey(450, 0), 0);
    ASSERT_EQ(tree.Root()->Count, 1);
    EXPECT_EQ(childOf(tree, 0)->Count, 39);
    EXPECT_EQ(childOf(tree, 1)->Count, 30);
    ASSERT_TRUE(wellFormed(tree));
    // With 39 keys in the middle leaf, the right leaf that falls to 19
    // borrows 10 from the middle one.
    Tree32 lending = uniqueTree();
    loadThinned(lending);
    for (uint32_t key = 451; key <= 487; key += 2)
        ASSERT_EQ(lending.BTreeAddKey(key, 1), 0);
    for (uint32_t key = 700; key <= 800; key += 10)
        ASSERT_EQ(lending.BTreeRemoveKey(key, 0), 0);
    ASSERT_EQ(lending.Root()->Count, 2);
    EXPECT_EQ(childOf(lending, 0)->Count, 20);
    EXPECT_EQ(childOf(lending, 1)->Count, 29);
    EXPECT_EQ(childOf(lending, 2)->Count, 29);
    ASSERT_TRUE(wellFormed(lending));
    EXPECT_TRUE(everyKeyFound(lending));
}

TEST(DBLiteBTreeShape, AMergeThatTakesTheRootsLastKeyMakesTheMergedNodeTheRoot)
{
    for (int levels : {2, 3}) {
        SCOPED_TRACE(levels);
        Tree32 tree = uniqueTree();
        uint32_t next = 0;
        while (heightOf(tree) < levels)
            ASSERT_EQ(tree.BTreeAddKey(10 * next++, 608), 0);
        // Remove from the right end until the tree loses a level.
        while (heightOf(tree) == levels) {
            const std::vector<uint32_t> keys = keysOf(tree);
            ASSERT_EQ(tree.BTreeRemoveKey(keys.back(), 0), 0);
            ASSERT_TRUE(wellFormed(tree));
        }
        EXPECT_EQ(heightOf(tree), levels - 1);
        EXPECT_EQ(tree.Root()->Parent, nullptr);
        EXPECT_EQ(tree.Root()->Count, levels == 2 ? 39 : 40);
        EXPECT_TRUE(everyKeyFound(tree));
    }
}

TEST(DBLiteBTreeRemoval, UniqueTreeKeepsAKeyThatNamesAnotherRow)
{
    Tree32 tree = uniqueTree();
    ASSERT_EQ(tree.BTreeAddKey(7, 608), 0);
    EXPECT_EQ(tree.BTreeAddKey(7, 700), 1);
    EXPECT_EQ(tree.FindEntry(7)->RowId, 608u);
    EXPECT_EQ(tree.BTreeRemoveKey(7, 700), 1);
    EXPECT_EQ(tree.FindEntry(7)->RowId, 608u);
    EXPECT_EQ(tree.BTreeRemoveKey(7, 608), 0);
    EXPECT_EQ(tree.FindEntry(7), nullptr);
    ASSERT_EQ(tree.BTreeAddKey(7, 700), 0);
    EXPECT_EQ(tree.BTreeRemoveKey(7, 0), 0); // whatever row it names
    EXPECT_EQ(tree.FindEntry(7), nullptr);
}

TEST(DBLiteBTreeRemoval, ListTreeRemovesRowsOneByOneOrAllWithRowIdZero)
{
    Tree32 tree(kIndexBTreeNonUnique, std::pmr::new_delete_resource(), true);
    for (uint64_t row : {900, 608, 750})
        ASSERT_EQ(tree.BTreeAddKey(3, row), 0);
    EXPECT_EQ(tree.BTreeAddKey(3, 750), 2);
    const DBLiteRowIdList* rows = tree.FindEntry(3)->Rows;
    EXPECT_EQ(std::vector<uint64_t>(rows->begin(), rows->end()), (std::vector<uint64_t>{608, 750, 900}));
    EXPECT_EQ(tree.BTreeRemoveKey(3, 800), 1);
    EXPECT_EQ(rows->Count, 3);
    EXPECT_EQ(tree.BTreeRemoveKey(3, 750), 0);
    EXPECT_EQ(tree.BTreeRemoveKey(3, 608), 0);
    EXPECT_EQ(tree.BTreeRemoveKey(3, 900), 0); // its last row: the key goes
    EXPECT_EQ(tree.FindEntry(3), nullptr);
    for (uint64_t row : {608, 750})
        ASSERT_EQ(tree.BTreeAddKey(4, row), 0);
    EXPECT_EQ(tree.BTreeRemoveKey(4, 0), 0);
    EXPECT_EQ(tree.FindEntry(4), nullptr);
    EXPECT_EQ(tree.Root(), nullptr);
}

// A key under which a first scan lists thousands of rows (the hash 0 of
// files not yet hashed): loaded, it holds what adding the rows one by one
// makes, a refused allocation anywhere in the load leaves the tree empty,
// and rows leave it one by one down to a short list and the key's removal.
TEST(DBLiteBTreeRemoval, AKeyOfThousandsOfRowsLoadsAddsAndEmptiesAsAShortOne)
{
    constexpr uint64_t kRows = 5000;
    DBLiteKeyedRows rows;
    for (uint32_t key : {0u, 7u})
        for (uint64_t row = 1; row <= (key == 0 ? kRows : 3); ++row)
            rows.push_back({DBLiteKey128{key, 0}, 608 + 24 * row});
    FailingHeap heap;
    {
        Tree32 added(kIndexBTreeNonUnique, &heap, true);
        for (const DBLiteKeyedRow& row : rows)
            ASSERT_EQ(added.AddRow(row.Key, row.RowId), 0);
        const long blocks = heap.liveBlocks();
        for (const long n : {0L, 1L, 4L, 9L, blocks - 1}) {
            Tree32 refused(kIndexBTreeNonUnique, &heap, true);
            heap.failIn(n);
            EXPECT_THROW(refused.Load(rows), std::bad_alloc) << n;
            heap.failIn(-1);
            EXPECT_EQ(refused.Root(), nullptr) << n;
            EXPECT_EQ(heap.liveBlocks(), blocks) << n;
        }
        Tree32 loaded(kIndexBTreeNonUnique, &heap, true);
        loaded.Load(rows);
        ASSERT_TRUE(wellFormed(loaded));
        EXPECT_EQ(contentsOf(loaded), contentsOf(added));
        EXPECT_TRUE(loaded.FindEntry(0)->Rows->IsChunked());

        // Every other row out, then the rest from the top down.
        std::vector<uint64_t> order;
        for (uint64_t row = 1; row <= kRows; row += 2)
            order.push_back(608 + 24 * row);
        for (uint64_t row = kRows; row >= 2; row -= 2)
            order.push_back(608 + 24 * row);
        for (size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(loaded.BTreeRemoveKey(0, order[i]), 0) << i;
            ASSERT_EQ(loaded.BTreeRemoveKey(0, order[i]), 1) << i;
            if (i % 500 == 0) {
                ASSERT_TRUE(wellFormed(loaded, false)) << i;
            }
            if (const auto* entry = loaded.FindEntry(0)) {
                ASSERT_EQ(entry->Rows->Count, int32_t(order.size() - i - 1));
            }
        }
        EXPECT_EQ(loaded.FindEntry(0), nullptr);
        EXPECT_EQ(contentsOf(loaded).size(), 1u);
    }
    EXPECT_EQ(heap.liveBlocks(), 0);
}

// Keys compare as unsigned numbers of their width, little-endian as stored:
// a signed -1 after 127, a negative float after the positive ones, and a
// 16-byte key by its first 8 bytes, then its last 8.
TEST(DBLiteBTreeOrder, KeysSortAsUnsignedNumbersOfTheirWidth)
{
    Tree<uint8_t> bytes(kIndexBTreeUnique, std::pmr::new_delete_resource(), false);
    for (int value : {-1, 127, 0})
        ASSERT_EQ(bytes.BTreeAddKey(uint8_t(int8_t(value)), 608), 0);
    std::vector<uint8_t> byteOrder;
    for (const auto& entry : contentsOf(bytes))
        byteOrder.push_back(entry.first);
    EXPECT_EQ(byteOrder, (std::vector<uint8_t>{0, 127, 0xFF}));

    Tree<uint32_t> floats(kIndexBTreeUnique, std::pmr::new_delete_resource(), false);
    for (float value : {-0.5f, 2.0f, -3.0f, 1.5f})
        ASSERT_EQ(floats.BTreeAddKey(std::bit_cast<uint32_t>(value), 608), 0);
    std::vector<float> floatOrder;
    for (const auto& entry : contentsOf(floats))
        floatOrder.push_back(std::bit_cast<float>(entry.first));
    EXPECT_EQ(floatOrder, (std::vector<float>{1.5f, 2.0f, -0.5f, -3.0f}));

    auto keyWithByte = [](int index, uint8_t value) {
        uint8_t bytes16[16] = {};
        bytes16[index] = value;
        return DBLiteKey128FromBytes(bytes16);
    };
    Tree<DBLiteKey128> wide(kIndexBTreeUnique, std::pmr::new_delete_resource(), false);
    const DBLiteKey128 byte7 = keyWithByte(7, 1), byte0 = keyWithByte(0, 0xFF), byte8 = keyWithByte(8, 1);
    for (const DBLiteKey128& key : {byte7, byte0, byte8})
        ASSERT_EQ(wide.BTreeAddKey(key, 608), 0);
    std::vector<DBLiteKey128> wideOrder;
    for (const auto& entry : contentsOf(wide))
        wideOrder.push_back(entry.first);
    EXPECT_EQ(wideOrder, (std::vector<DBLiteKey128>{byte8, byte0, byte7}));
}

} // namespace
