#include "db/DBLiteBTree.h"

#include <algorithm>
#include <new>
#include <vector>

// The nodes an insertion will need, taken before the tree changes: one per
// full node on the way up from the leaf, and a new root when the root is full.
template <typename Key>
class DBLiteBTreeIndex<Key>::SpareNodes {
public:
    explicit SpareNodes(DBLiteBTreeIndex& tree) : tree_(tree) {}
    ~SpareNodes()
    {
        while (count_ > 0)
            tree_.FreeNode(nodes_[--count_]);
    }
    SpareNodes(const SpareNodes&) = delete;
    SpareNodes& operator=(const SpareNodes&) = delete;

    void ReserveFor(Node* leaf)
    {
        Node* node = leaf;
        int needed = 0;
        while (node && node->Count == Node::kMaxKeys) {
            ++needed;
            node = node->Parent;
        }
        if (!node)
            ++needed;
        while (count_ < needed)
            nodes_[count_++] = tree_.BTreeNewNode(false);
    }

    Node* Take(bool leaf)
    {
        Node* node = nodes_[--count_];
        node->Leaf = leaf;
        return node;
    }

private:
    // Deeper than any tree of 20 to 40 keys per node can grow.
    static constexpr int kMaxDepth = 24;
    DBLiteBTreeIndex& tree_;
    Node* nodes_[kMaxDepth];
    int count_ = 0;
};

template <typename Key>
DBLiteBTreeIndex<Key>::DBLiteBTreeIndex(uint32_t kind, std::pmr::memory_resource* heap, bool listsRows)
    : DBLiteIndex(kind, uint32_t(sizeof(Key))), heap_(heap), listsRows_(listsRows)
{
}

template <typename Key>
DBLiteBTreeIndex<Key>::~DBLiteBTreeIndex()
{
    if (root_)
        BTreeFreeSubtree(root_);
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Node* DBLiteBTreeIndex<Key>::BTreeNewNode(bool leaf)
{
    Node* node = new (heap_->allocate(sizeof(Node), alignof(Node))) Node;
    node->Leaf = leaf;
    return node;
}

template <typename Key>
void DBLiteBTreeIndex<Key>::FreeNode(Node* node)
{
    node->~Node();
    heap_->deallocate(node, sizeof(Node), alignof(Node));
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Entry DBLiteBTreeIndex<Key>::NewValue(uint64_t rowId)
{
    Entry value;
    if (!listsRows_) {
        value.RowId = rowId;
        return value;
    }
    // A single row id sits in the list: the first needs no memory but the list.
    value.Rows = new (heap_->allocate(sizeof(DBLiteRowIdList), alignof(DBLiteRowIdList))) DBLiteRowIdList;
    RowIdListInsert(*value.Rows, heap_, rowId);
    return value;
}

template <typename Key>
void DBLiteBTreeIndex<Key>::FreeList(DBLiteRowIdList* list)
{
    RowIdListFree(*list, heap_);
    heap_->deallocate(list, sizeof(DBLiteRowIdList), alignof(DBLiteRowIdList));
}

template <typename Key>
DBLiteRowIdList* DBLiteBTreeIndex<Key>::LoadList(const DBLiteKeyedRows& rows, size_t first, size_t end)
{
    auto* list = new (heap_->allocate(sizeof(DBLiteRowIdList), alignof(DBLiteRowIdList))) DBLiteRowIdList;
    try {
        if (!RowIdListReserve(*list, heap_, int64_t(end - first)))
            throw std::bad_alloc();
        // In ascending order each row id goes at the end: a short list
        // fills its storage, a long one its last block.
        for (size_t i = first; i < end; ++i)
            RowIdListInsert(*list, heap_, rows[i].RowId);
    } catch (...) {
        FreeList(list);
        throw;
    }
    return list;
}

template <typename Key>
int DBLiteBTreeIndex<Key>::ChildPosition(const Node* node, const Key& key)
{
    // The number of keys not above `key`: a key equal to a separator goes to
    // the separator's right-hand child.
    return int(std::upper_bound(node->Keys, node->Keys + node->Count, key) - node->Keys);
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Node* DBLiteBTreeIndex<Key>::BTreeFindLeaf(Node* from, const Key& key, int* childPos,
                                                                           int* slot) const
{
    Node* node = from;
    while (!node->Leaf) {
        const int position = ChildPosition(node, key);
        if (childPos)
            *childPos = position;
        node = node->Entries[position].Child;
    }
    if (slot) {
        const Key* found = std::lower_bound(node->Keys, node->Keys + node->Count, key);
        *slot = found != node->Keys + node->Count && !(key < *found) ? int(found - node->Keys) : -1;
    }
    return node;
}

template <typename Key>
const typename DBLiteBTreeIndex<Key>::Entry* DBLiteBTreeIndex<Key>::FindEntry(const Key& key) const
{
    if (!root_)
        return nullptr;
    int slot = -1;
    const Node* leaf = BTreeFindLeaf(root_, key, nullptr, &slot);
    return slot < 0 ? nullptr : &leaf->Entries[slot];
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Node* DBLiteBTreeIndex<Key>::FirstLeaf() const
{
    Node* node = root_;
    while (node && !node->Leaf)
        node = node->Entries[0].Child;
    return node;
}

template <typename Key>
int DBLiteBTreeIndex<Key>::BTreeAddKey(const Key& key, uint64_t rowId)
{
    if (!root_) {
        SpareNodes spare(*this);
        spare.ReserveFor(nullptr);
        const Entry value = NewValue(rowId);
        Node* leaf = spare.Take(true);
        leaf->Keys[0] = key;
        leaf->Entries[0] = value;
        leaf->Count = 1;
        root_ = leaf;
        return kAdded;
    }
    int slot = -1;
    Node* leaf = BTreeFindLeaf(root_, key, nullptr, &slot);
    if (slot >= 0) {
        if (!listsRows_)
            return kKeyPresent;
        return RowIdListInsert(*leaf->Entries[slot].Rows, heap_, rowId) ? kAdded : kRowListed;
    }
    if (leaf->Count == Node::kMaxKeys) {
        if (Node* neighbour = RoomyNeighbour(leaf)) {
            // No node is made: the value is all the memory the insertion needs.
            const Entry value = NewValue(rowId);
            InsertInLeaf(leaf, key, value);
            ShiftToNeighbour(leaf, neighbour);
            return kAdded;
        }
    }
    SpareNodes spare(*this);
    spare.ReserveFor(leaf);
    const Entry value = NewValue(rowId);
    if (Node* newRoot = BTreeInsertKey(leaf, key, value, nullptr, nullptr, spare))
        root_ = newRoot;
    return kAdded;
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Node* DBLiteBTreeIndex<Key>::RoomyNeighbour(const Node* leaf)
{
    const Node* parent = leaf->Parent;
    if (!parent)
        return nullptr;
    const int position = ChildPosition(parent, leaf->Keys[0]);
    // Moving fewer keys than this would leave both leaves full again within
    // a few insertions, each paying for a shift of the whole leaf.
    constexpr int kMostToTake = Node::kMaxKeys - 5;
    if (position > 0 && parent->Entries[position - 1].Child->Count <= kMostToTake)
        return parent->Entries[position - 1].Child;
    if (position < parent->Count && parent->Entries[position + 1].Child->Count <= kMostToTake)
        return parent->Entries[position + 1].Child;
    return nullptr;
}

template <typename Key>
void DBLiteBTreeIndex<Key>::InsertInLeaf(Node* leaf, const Key& key, Entry value)
{
    const int p = ChildPosition(leaf, key);
    const int count = leaf->Count;
    std::copy_backward(leaf->Keys + p, leaf->Keys + count, leaf->Keys + count + 1);
    std::copy_backward(leaf->Entries + p, leaf->Entries + count, leaf->Entries + count + 1);
    leaf->Keys[p] = key;
    leaf->Entries[p] = value;
    leaf->Count = uint16_t(count + 1);
}

template <typename Key>
void DBLiteBTreeIndex<Key>::ShiftToNeighbour(Node* leaf, Node* neighbour)
{
    // Half the difference moves, so that both leaves keep room. The two share
    // a parent, where the separator between them is the right one's first key.
    Node* parent = leaf->Parent;
    const int n = leaf->Count;
    const int had = neighbour->Count;
    const int m = (n - had) / 2;
    if (neighbour->Next == leaf) {
        std::copy(leaf->Keys, leaf->Keys + m, neighbour->Keys + had);
        std::copy(leaf->Entries, leaf->Entries + m, neighbour->Entries + had);
        std::copy(leaf->Keys + m, leaf->Keys + n, leaf->Keys);
        std::copy(leaf->Entries + m, leaf->Entries + n, leaf->Entries);
        parent->Keys[ChildPosition(parent, neighbour->Keys[0])] = leaf->Keys[0];
    } else {
        std::copy_backward(neighbour->Keys, neighbour->Keys + had, neighbour->Keys + had + m);
        std::copy_backward(neighbour->Entries, neighbour->Entries + had, neighbour->Entries + had + m);
        std::copy(leaf->Keys + n - m, leaf->Keys + n, neighbour->Keys);
        std::copy(leaf->Entries + n - m, leaf->Entries + n, neighbour->Entries);
        parent->Keys[ChildPosition(parent, leaf->Keys[0])] = neighbour->Keys[0];
    }
    leaf->Count = uint16_t(n - m);
    neighbour->Count = uint16_t(had + m);
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Node* DBLiteBTreeIndex<Key>::BTreeInsertKey(Node* node, const Key& key, Entry value,
                                                                            Node* left, Node* right,
                                                                            SpareNodes& spare)
{
    Key k = key;
    for (;;) {
        const int p = ChildPosition(node, k);
        const int count = node->Count;
        std::copy_backward(node->Keys + p, node->Keys + count, node->Keys + count + 1);
        node->Keys[p] = k;
        if (node->Leaf) {
            std::copy_backward(node->Entries + p, node->Entries + count, node->Entries + count + 1);
            node->Entries[p] = value;
        } else {
            std::copy_backward(node->Entries + p + 1, node->Entries + count + 1, node->Entries + count + 2);
            node->Entries[p + 1].Child = right;
            if (left)
                node->Entries[p].Child = left;
        }
        node->Count = uint16_t(count + 1);
        if (node->Count <= Node::kMaxKeys)
            return nullptr;

        // 41 keys: split. A leaf keeps 20 and gives 21, the separator being
        // the right leaf's first key, which stays there; an inner node keeps
        // 20, gives 20, and its middle key moves up.
        Node* split = spare.Take(node->Leaf);
        split->Parent = node->Parent;
        Key separator;
        if (node->Leaf) {
            split->Next = node->Next;
            node->Next = split;
            std::copy(node->Keys + 20, node->Keys + 41, split->Keys);
            std::copy(node->Entries + 20, node->Entries + 41, split->Entries);
            split->Count = 21;
            separator = split->Keys[0];
        } else {
            separator = node->Keys[20];
            std::copy(node->Keys + 21, node->Keys + 41, split->Keys);
            std::copy(node->Entries + 21, node->Entries + 42, split->Entries);
            split->Count = 20;
            for (int i = 0; i <= 20; ++i)
                split->Entries[i].Child->Parent = split;
        }
        node->Count = 20;

        if (!node->Parent) {
            Node* root = spare.Take(false);
            root->Keys[0] = separator;
            root->Entries[0].Child = node;
            root->Entries[1].Child = split;
            root->Count = 1;
            node->Parent = root;
            split->Parent = root;
            return root;
        }
        k = separator;
        left = nullptr;
        right = split;
        node = node->Parent;
    }
}

template <typename Key>
int DBLiteBTreeIndex<Key>::BTreeRemoveKey(const Key& key, uint64_t rowId)
{
    if (!root_)
        return 1;
    int childPos = 0;
    int slot = -1;
    Node* leaf = BTreeFindLeaf(root_, key, &childPos, &slot);
    if (slot < 0)
        return 1;
    if (listsRows_) {
        DBLiteRowIdList* list = leaf->Entries[slot].Rows;
        if (rowId != 0) {
            if (!RowIdListRemove(*list, heap_, rowId))
                return 1;
            if (list->Count > 0)
                return 0;
        }
        FreeList(list);
    } else if (rowId != 0 && leaf->Entries[slot].RowId != rowId) {
        // The key belongs to another row, which keeps it.
        return 1;
    }
    RemoveFromLeaf(leaf, childPos, slot, key);
    return 0;
}

template <typename Key>
void DBLiteBTreeIndex<Key>::ReplaceSeparator(Node* from, const Key& oldKey, const Key& newKey)
{
    for (Node* node = from; node; node = node->Parent) {
        Key* found = std::lower_bound(node->Keys, node->Keys + node->Count, oldKey);
        if (found != node->Keys + node->Count && !(oldKey < *found)) {
            *found = newKey;
            return;
        }
    }
}

template <typename Key>
void DBLiteBTreeIndex<Key>::RemoveFromLeaf(Node* leaf, int childPos, int slot, const Key& key)
{
    std::copy(leaf->Keys + slot + 1, leaf->Keys + leaf->Count, leaf->Keys + slot);
    std::copy(leaf->Entries + slot + 1, leaf->Entries + leaf->Count, leaf->Entries + slot);
    --leaf->Count;

    if (leaf == root_) {
        if (leaf->Count == 0) {
            FreeNode(leaf);
            root_ = nullptr;
        }
        return;
    }
    if (leaf->Count >= Node::kMinKeys) {
        // The leaf's smallest key changed: so does the separator naming it,
        // unless the leaf is the tree's leftmost.
        if (slot == 0)
            ReplaceSeparator(leaf->Parent, key, leaf->Keys[0]);
        return;
    }

    // 19 keys. The leftmost child of a parent works with its right
    // neighbour, every other with its left one.
    Node* parent = leaf->Parent;
    const Key separator = slot == 0 ? key : leaf->Keys[0];
    Node* survivor;
    if (childPos > 0) {
        Node* left = parent->Entries[childPos - 1].Child;
        const int n = left->Count;
        if (n > Node::kMinKeys) {
            const int m = (n - (Node::kMinKeys - 1)) / 2;
            std::copy_backward(leaf->Keys, leaf->Keys + leaf->Count, leaf->Keys + leaf->Count + m);
            std::copy_backward(leaf->Entries, leaf->Entries + leaf->Count, leaf->Entries + leaf->Count + m);
            std::copy(left->Keys + n - m, left->Keys + n, leaf->Keys);
            std::copy(left->Entries + n - m, left->Entries + n, leaf->Entries);
            left->Count = uint16_t(n - m);
            leaf->Count = uint16_t(leaf->Count + m);
            ReplaceSeparator(parent, separator, leaf->Keys[0]);
            return;
        }
        std::copy(leaf->Keys, leaf->Keys + leaf->Count, left->Keys + n);
        std::copy(leaf->Entries, leaf->Entries + leaf->Count, left->Entries + n);
        left->Count = uint16_t(n + leaf->Count);
        left->Next = leaf->Next;
        // The separator of the leaf and the link to it leave the parent.
        std::copy(parent->Keys + childPos, parent->Keys + parent->Count, parent->Keys + childPos - 1);
        std::copy(parent->Entries + childPos + 1, parent->Entries + parent->Count + 1, parent->Entries + childPos);
        --parent->Count;
        FreeNode(leaf);
        survivor = left;
    } else {
        Node* right = parent->Entries[1].Child;
        const int n = right->Count;
        if (n > Node::kMinKeys) {
            const int m = (n - (Node::kMinKeys - 1)) / 2;
            const Key rightFirst = right->Keys[0];
            std::copy(right->Keys, right->Keys + m, leaf->Keys + leaf->Count);
            std::copy(right->Entries, right->Entries + m, leaf->Entries + leaf->Count);
            std::copy(right->Keys + m, right->Keys + n, right->Keys);
            std::copy(right->Entries + m, right->Entries + n, right->Entries);
            right->Count = uint16_t(n - m);
            leaf->Count = uint16_t(leaf->Count + m);
            ReplaceSeparator(parent, rightFirst, right->Keys[0]);
            if (slot == 0)
                ReplaceSeparator(parent, key, leaf->Keys[0]);
            return;
        }
        std::copy(right->Keys, right->Keys + n, leaf->Keys + leaf->Count);
        std::copy(right->Entries, right->Entries + n, leaf->Entries + leaf->Count);
        leaf->Count = uint16_t(leaf->Count + n);
        leaf->Next = right->Next;
        std::copy(parent->Keys + 1, parent->Keys + parent->Count, parent->Keys);
        std::copy(parent->Entries + 2, parent->Entries + parent->Count + 1, parent->Entries + 1);
        --parent->Count;
        FreeNode(right);
        if (slot == 0)
            ReplaceSeparator(parent, key, leaf->Keys[0]);
        survivor = leaf;
    }

    if (parent == root_) {
        if (parent->Count == 0) {
            FreeNode(parent);
            survivor->Parent = nullptr;
            root_ = survivor;
        }
        return;
    }
    if (parent->Count < Node::kMinKeys) {
        if (Node* newRoot = BTreeFixInner(parent))
            root_ = newRoot;
    }
}

template <typename Key>
typename DBLiteBTreeIndex<Key>::Node* DBLiteBTreeIndex<Key>::BTreeFixInner(Node* node)
{
    for (;;) {
        Node* parent = node->Parent;
        const int c = ChildPosition(parent, node->Keys[0]);
        Node* merged;
        if (c > 0) {
            Node* left = parent->Entries[c - 1].Child;
            Key& separator = parent->Keys[c - 1];
            const int b = left->Count;
            if (b > Node::kMinKeys) {
                // One key rotates from the left neighbour through the parent.
                std::copy_backward(node->Keys, node->Keys + node->Count, node->Keys + node->Count + 1);
                std::copy_backward(node->Entries, node->Entries + node->Count + 1, node->Entries + node->Count + 2);
                node->Keys[0] = separator;
                node->Entries[0] = left->Entries[b];
                node->Entries[0].Child->Parent = node;
                separator = left->Keys[b - 1];
                left->Count = uint16_t(b - 1);
                ++node->Count;
                return nullptr;
            }
            left->Keys[b] = separator;
            std::copy(node->Keys, node->Keys + node->Count, left->Keys + b + 1);
            std::copy(node->Entries, node->Entries + node->Count + 1, left->Entries + b + 1);
            for (int i = b + 1; i <= b + 1 + node->Count; ++i)
                left->Entries[i].Child->Parent = left;
            left->Count = uint16_t(b + 1 + node->Count);
            std::copy(parent->Keys + c, parent->Keys + parent->Count, parent->Keys + c - 1);
            std::copy(parent->Entries + c + 1, parent->Entries + parent->Count + 1, parent->Entries + c);
            --parent->Count;
            FreeNode(node);
            merged = left;
        } else {
            Node* right = parent->Entries[1].Child;
            Key& separator = parent->Keys[0];
            const int g = right->Count;
            const int n = node->Count;
            if (g > Node::kMinKeys) {
                node->Keys[n] = separator;
                node->Entries[n + 1] = right->Entries[0];
                node->Entries[n + 1].Child->Parent = node;
                separator = right->Keys[0];
                std::copy(right->Keys + 1, right->Keys + g, right->Keys);
                std::copy(right->Entries + 1, right->Entries + g + 1, right->Entries);
                right->Count = uint16_t(g - 1);
                node->Count = uint16_t(n + 1);
                return nullptr;
            }
            node->Keys[n] = separator;
            std::copy(right->Keys, right->Keys + g, node->Keys + n + 1);
            std::copy(right->Entries, right->Entries + g + 1, node->Entries + n + 1);
            for (int i = n + 1; i <= n + 1 + g; ++i)
                node->Entries[i].Child->Parent = node;
            node->Count = uint16_t(n + 1 + g);
            std::copy(parent->Keys + 1, parent->Keys + parent->Count, parent->Keys);
            std::copy(parent->Entries + 2, parent->Entries + parent->Count + 1, parent->Entries + 1);
            --parent->Count;
            FreeNode(right);
            merged = node;
        }
        if (parent == root_) {
            if (parent->Count > 0)
                return nullptr;
            FreeNode(parent);
            merged->Parent = nullptr;
            return merged;
        }
        if (parent->Count >= Node::kMinKeys)
            return nullptr;
        node = parent;
    }
}

template <typename Key>
void DBLiteBTreeIndex<Key>::BTreeFreeSubtree(Node* node)
{
    if (!node->Leaf) {
        for (int i = 0; i <= node->Count; ++i)
            BTreeFreeSubtree(node->Entries[i].Child);
    } else if (listsRows_) {
        for (int i = 0; i < node->Count; ++i)
            FreeList(node->Entries[i].Rows);
    }
    FreeNode(node);
}

template <typename Key>
int DBLiteBTreeIndex<Key>::AddRow(const DBLiteKey128& key, uint64_t rowId)
{
    return BTreeAddKey(DBLiteKeyAs<Key>(key), rowId);
}

template <typename Key>
int DBLiteBTreeIndex<Key>::RemoveRow(const DBLiteKey128& key, uint64_t rowId)
{
    return BTreeRemoveKey(DBLiteKeyAs<Key>(key), rowId);
}

template <typename Key>
DBLiteKeyFound DBLiteBTreeIndex<Key>::Find(const DBLiteKey128& key) const
{
    const Entry* entry = FindEntry(DBLiteKeyAs<Key>(key));
    if (!entry)
        return {};
    if (listsRows_)
        return {RowIdListFirst(*entry->Rows), entry->Rows};
    return {entry->RowId, nullptr};
}

namespace {

// How many nodes share `count` entries so that each holds `least` to `most`
// of them, about `aim`: one when they fit in one.
size_t nodesFor(size_t count, size_t least, size_t most, size_t aim)
{
    if (count <= most)
        return 1;
    const size_t fewest = (count + most - 1) / most;
    const size_t largest = count / least;
    return std::clamp((count + aim / 2) / aim, fewest, largest);
}

// The first of `count` entries that node `node` of `nodes` takes: an even share.
size_t shareStart(size_t count, size_t nodes, size_t node)
{
    return count * node / nodes;
}

} // namespace

// The nodes a load has made so far, given back when it fails.
template <typename Key>
class DBLiteBTreeIndex<Key>::LoadedNodes {
public:
    explicit LoadedNodes(DBLiteBTreeIndex& tree) : tree_(tree) {}
    ~LoadedNodes()
    {
        for (Node* node : nodes_) {
            if (node->Leaf && tree_.listsRows_)
                for (int slot = 0; slot < node->Count; ++slot)
                    tree_.FreeList(node->Entries[slot].Rows);
            tree_.FreeNode(node);
        }
    }
    LoadedNodes(const LoadedNodes&) = delete;
    LoadedNodes& operator=(const LoadedNodes&) = delete;

    Node* Make(bool leaf)
    {
        nodes_.reserve(nodes_.size() + 1);
        Node* node = tree_.BTreeNewNode(leaf);
        nodes_.push_back(node);
        return node;
    }
    // The tree keeps them.
    void Keep() { nodes_.clear(); }

private:
    DBLiteBTreeIndex& tree_;
    std::vector<Node*> nodes_;
};

template <typename Key>
void DBLiteBTreeIndex<Key>::Load(const DBLiteKeyedRows& rows)
{
    if (root_ || rows.empty()) {
        DBLiteIndex::Load(rows);
        return;
    }
    const auto keyOf = [&rows](size_t i) { return DBLiteKeyAs<Key>(rows[i].Key); };
    size_t keyCount = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || keyOf(i) != keyOf(i - 1))
            ++keyCount;

    LoadedNodes made(*this);
    // Each level's nodes with the smallest key below each.
    std::vector<Node*> level;
    std::vector<Key> lowest;
    const size_t leaves = nodesFor(keyCount, Node::kMinKeys, Node::kMaxKeys, Node::kMinKeys * 3 / 2);
    Node* previous = nullptr;
    size_t end = 0; // past the rows of the keys placed so far
    for (size_t n = 0; n < leaves; ++n) {
        Node* leaf = made.Make(true);
        if (previous)
            previous->Next = leaf;
        previous = leaf;
        for (size_t k = shareStart(keyCount, leaves, n); k < shareStart(keyCount, leaves, n + 1); ++k) {
            const size_t first = end;
            while (end < rows.size() && keyOf(end) == keyOf(first))
                ++end;
            Entry value;
            if (listsRows_) {
                value.Rows = LoadList(rows, first, end);
            } else {
                value.RowId = rows[first].RowId;
            }
            leaf->Keys[leaf->Count] = keyOf(first);
            leaf->Entries[leaf->Count] = value;
            ++leaf->Count;
        }
        level.push_back(leaf);
        lowest.push_back(leaf->Keys[0]);
    }
    // Inner levels: a node's separators are the smallest keys of its
    // children after the first, as a split leaves them.
    while (level.size() > 1) {
        const size_t nodes =
            nodesFor(level.size(), Node::kMinKeys + 1, Node::kMaxKeys + 1, Node::kMinKeys * 3 / 2 + 1);
        std::vector<Node*> above;
        std::vector<Key> aboveLowest;
        for (size_t n = 0; n < nodes; ++n) {
            Node* node = made.Make(false);
            const size_t first = shareStart(level.size(), nodes, n);
            const size_t end = shareStart(level.size(), nodes, n + 1);
            for (size_t c = first; c < end; ++c) {
                if (c > first)
                    node->Keys[c - first - 1] = lowest[c];
                node->Entries[c - first].Child = level[c];
                level[c]->Parent = node;
            }
            node->Count = uint16_t(end - first - 1);
            above.push_back(node);
            aboveLowest.push_back(lowest[first]);
        }
        level = std::move(above);
        lowest = std::move(aboveLowest);
    }
    root_ = level.front();
    made.Keep();
}

template class DBLiteBTreeIndex<uint8_t>;
template class DBLiteBTreeIndex<uint16_t>;
template class DBLiteBTreeIndex<uint32_t>;
template class DBLiteBTreeIndex<uint64_t>;
template class DBLiteBTreeIndex<DBLiteKey128>;
