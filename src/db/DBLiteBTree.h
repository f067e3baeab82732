#pragma once

#include "db/DBLiteIndexBase.h"

#include <cstdint>
#include <memory_resource>

template <typename Key>
struct DBLiteBTreeNode;

// One 8-byte entry slot: a leaf's value or an inner node's child link.
template <typename Key>
union DBLiteBTreeEntry {
    uint64_t RowId;                // leaf of a tree of single rows
    DBLiteRowIdList* Rows;         // leaf of a tree of row lists
    DBLiteBTreeNode<Key>* Child;   // inner node
};

// A node of the B+ tree. Keys sit in slots 0 to Count - 1 in ascending
// order; an inner node's child i holds the keys from Keys[i - 1] (included)
// to Keys[i] (excluded). Slot 40 of the keys and 41 of the entries are filled
// only between an insertion that overfills the node and its split.
template <typename Key>
struct DBLiteBTreeNode {
    static constexpr int kMaxKeys = 40;
    static constexpr int kMinKeys = 20;

    DBLiteBTreeNode* Parent = nullptr;
    DBLiteBTreeNode* Next = nullptr; // the next leaf to the right; none in an inner node
    uint16_t Count = 0;
    bool Leaf = false;
    Key Keys[kMaxKeys + 1];
    DBLiteBTreeEntry<Key> Entries[kMaxKeys + 2];
};

// The B+ tree behind the "Index BTree" kinds: keys of one width mapped to a
// single row id ("Index BTree unique") or to the ascending list of the rows
// that carry the key ("Index BTree unique T2", "Index BTree non unique").
//
// Nodes hold 20 to 40 keys (the root 1 to 40) and every search inside a node
// is a bisection. A full leaf passes keys to a neighbour with room before it
// splits: split leaves start half empty, and keys of a scan's hashes, which
// come in no order, left leaves about two thirds full on average. Nodes and row lists come from the owning table's memory
// pool, which takes no lock: callers serialise changes (the table's exclusive
// lock), and finds, which neither allocate nor write, may run side by side.
//
// Every change that needs memory takes all of it before it touches a node or
// a list, so a refused allocation leaves the tree exactly as it was.
template <typename Key>
class DBLiteBTreeIndex final : public DBLiteIndex {
public:
    using Node = DBLiteBTreeNode<Key>;
    using Entry = DBLiteBTreeEntry<Key>;

    // `listsRows`: each key maps to the list of its rows, else to one row.
    DBLiteBTreeIndex(uint32_t kind, std::pmr::memory_resource* heap, bool listsRows);
    ~DBLiteBTreeIndex() override;

    int AddRow(const DBLiteKey128& key, uint64_t rowId) override;
    int RemoveRow(const DBLiteKey128& key, uint64_t rowId) override;
    DBLiteKeyFound Find(const DBLiteKey128& key) const override;
    // Builds the tree from the bottom up, leaves about three quarters full:
    // opening a table of many rows took a descent and a node search per key.
    void Load(const DBLiteKeyedRows& rows) override;

    // The tree's own operations, on keys of its width.
    int BTreeAddKey(const Key& key, uint64_t rowId);
    int BTreeRemoveKey(const Key& key, uint64_t rowId);
    // The leaf where `key` belongs, below `from`. `childPos`, when given,
    // receives the leaf's position in its parent (untouched when `from` is a
    // leaf); `slot`, when given, the key's slot in the leaf or -1.
    Node* BTreeFindLeaf(Node* from, const Key& key, int* childPos, int* slot) const;
    const Entry* FindEntry(const Key& key) const;

    bool ListsRows() const { return listsRows_; }
    Node* Root() const { return root_; }
    // The leftmost leaf, where the chain of leaves starts; none when empty.
    Node* FirstLeaf() const;

private:
    class SpareNodes;

    class LoadedNodes;

    Node* BTreeNewNode(bool leaf);
    void FreeNode(Node* node);
    Entry NewValue(uint64_t rowId);
    void FreeList(DBLiteRowIdList* list);
    // The list of rows[first] to rows[end - 1], ascending row ids.
    DBLiteRowIdList* LoadList(const DBLiteKeyedRows& rows, size_t first, size_t end);
    Node* BTreeInsertKey(Node* node, const Key& key, Entry value, Node* left, Node* right, SpareNodes& spare);
    // A full leaf's neighbour under the same parent with room for a few of
    // its keys, the left one first; none when both are about as full.
    static Node* RoomyNeighbour(const Node* leaf);
    // Into the overflow slot when the leaf is full: a split or a shift follows.
    static void InsertInLeaf(Node* leaf, const Key& key, Entry value);
    static void ShiftToNeighbour(Node* leaf, Node* neighbour);
    void RemoveFromLeaf(Node* leaf, int childPos, int slot, const Key& key);
    Node* BTreeFixInner(Node* node);
    void BTreeFreeSubtree(Node* node);
    static void ReplaceSeparator(Node* from, const Key& oldKey, const Key& newKey);
    static int ChildPosition(const Node* node, const Key& key);

    std::pmr::memory_resource* heap_;
    Node* root_ = nullptr;
    bool listsRows_;
};

extern template class DBLiteBTreeIndex<uint8_t>;
extern template class DBLiteBTreeIndex<uint16_t>;
extern template class DBLiteBTreeIndex<uint32_t>;
extern template class DBLiteBTreeIndex<uint64_t>;
extern template class DBLiteBTreeIndex<DBLiteKey128>;
