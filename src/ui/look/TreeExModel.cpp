/*
 * Holds the folder tree's nodes: adding, finding and freeing them, expanding them, and keeping
 * their check states consistent. A check change first sets a whole subtree, then recomputes every
 * ancestor from its children, bottom up, and reports the change to the tree. Expanding or
 * collapsing a node flips its children's visibility and marks the row layout stale (m_rowsCurrent
 * false). It also asks for the children to be loaded when needed. AddNode allocates each node and
 * its parent's Children holds it. FreeNode clears a node's contents recursively before deleting
 * it.
 */
#include "ui/look/TreeEx.h"

#include "platform/PathPolicy.h"

#include <algorithm>
#include <chrono>

namespace {

int64_t TickMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TTreeExNode* TTreeExNode::GetChild(int32_t index) const
{
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return Children[size_t(index)];
}

// On duplicate names, the first child in order wins.
TTreeExNode* TTreeExNode::FindChild(const QString& name) const
{
    for (TTreeExNode* child : Children)
        if (platform::pathEquals(child->Name, name))
            return child;
    return nullptr;
}

// Counting starts at 1 for the parent, so a grandparent gives 2. The result is 0 when ancestor is
// not above this node, including when it is this node.
int32_t TTreeExNode::DistanceToAncestor(const TTreeExNode* ancestor) const
{
    int32_t distance = 1;
    for (const TTreeExNode* p = Parent; p; p = p->Parent, ++distance)
        if (p == ancestor)
            return distance;
    return 0;
}

// True only when other is exactly `levels` steps up. Below 1 a node is never reported as its own
// ancestor.
bool TTreeExNode::IsAncestorAt(const TTreeExNode* other, int32_t levels) const
{
    if (levels < 1)
        return false;
    const TTreeExNode* p = this;
    for (int32_t i = 0; i < levels && p; ++i)
        p = p->Parent;
    return p && p == other;
}

TTreeExNode* TTreeExNode::AncestorAtLevel(int32_t level)
{
    // This relies on each Level being its parent's plus one, as AddNode sets it. A level equal to
    // our own returns this.
    if (level < 0 || level > Level)
        return nullptr;
    TTreeExNode* p = this;
    while (p && p->Level != level)
        p = p->Parent;
    return p;
}

// Examples: an unchecked parent with any non-unchecked child becomes csPartly. A checked or
// checked-some parent stays csChecked only if every child is csChecked, which also holds with no
// children. A csPartly node with no children becomes csUnchecked. csThisFolder ignores its
// children.
int32_t TTreeExNode::ComputeState() const
{
    const auto count = [this](auto pred) { return std::count_if(Children.begin(), Children.end(), pred); };
    const auto n = ptrdiff_t(Children.size());
    switch (Row.CheckState) {
    case csUnchecked:
        return count([](const TTreeExNode* c) { return c->Row.CheckState != csUnchecked; }) > 0 ? csPartly
                                                                                                  : csUnchecked;
    case csChecked:
    case csCheckedSome:
        return count([](const TTreeExNode* c) { return c->Row.CheckState == csChecked; }) == n ? csChecked
                                                                                                : csCheckedSome;
    case csPartly:
        return count([](const TTreeExNode* c) { return c->Row.CheckState == csUnchecked; }) == n ? csUnchecked
                                                                                                  : csPartly;
    case csThisFolder:
        return csThisFolder;
    default:
        return csUnchecked;
    }
}

void TTreeExNode::RecomputeAncestors()
{
    // Bottom up: each parent reads the states just updated beneath it.
    for (TTreeExNode* p = Parent; p; p = p->Parent)
        p->Row.CheckState = p->ComputeState();
}

void TTreeExNode::SetSubtreeState(int32_t state)
{
    // An explicit stack instead of recursion, so deep trees do not grow the call stack. Visiting
    // order does not matter because every node gets the same state.
    std::vector<TTreeExNode*> stack{this};
    while (!stack.empty()) {
        TTreeExNode* node = stack.back();
        stack.pop_back();
        node->Row.CheckState = state;
        stack.insert(stack.end(), node->Children.begin(), node->Children.end());
    }
}

void TTreeExNode::CheckWithSubFolders()
{
    // The subtree must be set before the ancestors, because they read the children's new states.
    SetSubtreeState(csChecked);
    RecomputeAncestors();
    Tree->Report(this, teChecked);
}

void TTreeExNode::ToggleCheck()
{
    // Unchecked and partly become fully checked. Every other state (checked, checked-some, this
    // folder) unchecks the whole subtree.
    if (Row.CheckState == csUnchecked || Row.CheckState == csPartly) {
        CheckWithSubFolders();
        return;
    }
    SetSubtreeState(csUnchecked);
    RecomputeAncestors();
    Tree->Report(this, teUnchecked);
}

void TTreeExNode::Uncheck()
{
    if (Row.CheckState != csChecked && Row.CheckState != csThisFolder && Row.CheckState != csCheckedSome)
        return;
    // Only this node changes. It becomes csPartly while any child is still checked, so the mark
    // below it stays visible.
    const bool anyChecked = std::any_of(Children.begin(), Children.end(),
                                        [](const TTreeExNode* c) { return c->Row.CheckState != csUnchecked; });
    Row.CheckState = anyChecked ? csPartly : csUnchecked;
    RecomputeAncestors();
    Tree->Report(this, teUnchecked);
}

void TTreeExNode::CheckThisFolderOnly()
{
    // The early return avoids a second report for the same state.
    if (Row.CheckState == csThisFolder)
        return;
    Row.CheckState = csThisFolder;
    RecomputeAncestors();
    Tree->Report(this, teThisFolderOnly);
}

void TTreeExNode::ToggleExpansion()
{
    // Child visibility changes below, so the stored row order is no longer valid.
    Tree->m_rowsCurrent = false;
    Row.Expanded = !Row.Expanded;
    if (Row.Expanded) {
        ++ExpansionCounter;
        LastExpansionTime = TickMilliseconds();
    } else {
        LastCollapseTime = TickMilliseconds();
        // This runs before the visibility loop, so released children are already gone from
        // Children when it runs.
        if (ReleaseOnCollapse)
            ReleaseChildren();
    }
    for (TTreeExNode* child : Children)
        child->Visible = Row.Expanded;
    // Loading is asked for when expanding a node with no children yet, or one flagged to reload on
    // every expansion. Otherwise the report is teChanged.
    const bool load = Row.Expanded && (Children.empty() || LoadOnEveryExpansion);
    Tree->Report(this, load ? teLoadChildren : teChanged);
}

void TTreeExNode::ReleaseChildren()
{
    // Only leaves that nobody looks at are dropped: the next expansion
    // lists the folder again.
    const bool keep = std::any_of(Children.begin(), Children.end(),
                                  [this](const TTreeExNode* c) {
                                      return c == Tree->Selected || !c->Children.empty();
                                  }) ||
                      (!Children.empty() && ComputeState() != csUnchecked);
    if (keep)
        return;
    // Reported before freeing, so the receiver can still read the children.
    Tree->Report(this, teReleasingChildren);
    // The list is moved out and each child's Parent is cleared first. This stops the child's
    // DestroyContents from editing the list being iterated or recomputing states up the chain.
    std::vector<TTreeExNode*> children;
    children.swap(Children);
    for (TTreeExNode* child : children) {
        child->Parent = nullptr;
        Tree->FreeNode(child);
    }
    ExpansionCounter = 0;
}

void TTreeExNode::DestroyContents()
{
    TTreeEx* tree = Tree;
    tree->m_rowsCurrent = false;
    tree->Report(this, teDestroying);
    // The tree's pointers to this node are cleared so they do not point at a freed node.
    if (tree->Selected == this)
        tree->Selected = nullptr;
    if (tree->Hovered == this)
        tree->Hovered = nullptr;
    if (tree->Context == this)
        tree->Context = nullptr;
    if (Parent) {
        auto& siblings = Parent->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // The ancestors are recomputed after the removal, so their states count only the remaining
        // children.
        for (TTreeExNode* p = Parent; p; p = p->Parent)
            p->Row.CheckState = p->ComputeState();
        Parent = nullptr;
    }
    std::vector<TTreeExNode*> children;
    children.swap(Children);
    for (TTreeExNode* child : children) {
        child->Parent = nullptr;
        tree->FreeNode(child);
    }
    ExpansionCounter = 0;
    // This node is not deleted here; FreeNode does that after this returns.
    Row = TTreeExRow{};
}

bool TTreeExNode::IsShown() const
{
    // A node is shown only if it and every ancestor, the root included, are Visible.
    for (const TTreeExNode* n = this; n; n = n->Parent)
        if (!n->Visible)
            return false;
    return true;
}

void TTreeExNode::SetCheckBoxes(bool active, const std::vector<const TTreeExNode*>* exceptions)
{
    std::vector<TTreeExNode*> stack{this};
    while (!stack.empty()) {
        TTreeExNode* node = stack.back();
        stack.pop_back();
        // Exceptions are matched by pointer. An excepted node keeps its flag, but its children are
        // still visited and changed.
        if (!exceptions || std::find(exceptions->begin(), exceptions->end(), node) == exceptions->end())
            node->Row.CheckBoxActive = active;
        stack.insert(stack.end(), node->Children.begin(), node->Children.end());
    }
}

void TTreeEx::Init(TTreeExOwner* owner)
{
    // The old nodes are freed before the owner is replaced.
    Clear();
    Owner = owner;
    Selected = Hovered = Context = nullptr;
    ContentWidth = ContentHeight = RowCounter = 0;
}

TTreeExNode* TTreeEx::AddNode(TTreeExNode* parent, int32_t kind, const QString& caption, const QString& name,
                              const QString& secondText, const TTreeExOptions* options)
{
    const TTreeExOptions o = options ? *options : TTreeExOptions{};
    m_rowsCurrent = false;
    if (!Root)
        parent = nullptr;
    auto* node = new TTreeExNode;
    node->Tree = this;
    node->Parent = parent;
    node->Caption = caption;
    node->Name = name;
    node->SecondText = secondText;
    node->Kind = kind;
    node->Level = parent ? parent->Level + 1 : 0;
    node->Visible = o.Visible;
    node->HasArrow = o.HasArrow;
    node->Option3 = o.Option3;
    node->ReleaseOnCollapse = o.ReleaseOnCollapse;
    node->AbsolutePath = o.AbsolutePath;
    node->LoadOnEveryExpansion = o.LoadOnEveryExpansion;
    node->Row.Kind = kind;
    node->Row.HasArrow = o.HasArrow;
    // A child born under a fully checked folder is checked too, so the
    // parent's state stays right without recomputing it.
    node->Row.CheckBoxActive = parent ? parent->Row.CheckBoxActive : true;
    node->Row.CheckState = parent && parent->Row.CheckState == csChecked ? csChecked : csUnchecked;
    // A node created with no parent becomes Root and gets no siblings.
    if (!parent) {
        Root = node;
        return node;
    }
    auto& siblings = parent->Children;
    auto at = siblings.end();
    // The node goes before the first sibling whose lowercased caption is greater, so equal
    // captions keep the order they were added in. Example: with "a" and "C", adding "b" lands
    // between them.
    if (o.Sorted) {
        const QString key = caption.toLower();
        at = std::find_if(siblings.begin(), siblings.end(), [&key](const TTreeExNode* sibling) {
            return QString::compare(sibling->Caption.toLower(), key, Qt::CaseSensitive) > 0;
        });
    }
    siblings.insert(at, node);
    return node;
}

void TTreeEx::FreeNode(TTreeExNode* node)
{
    node->DestroyContents();
    delete node;
}

void TTreeEx::DeleteNode(TTreeExNode* node)
{
    if (!node)
        return;
    // The root goes through Clear, so Root is reset to null and not left pointing at freed memory.
    if (node == Root) {
        Clear();
    } else {
        FreeNode(node);
    }
    Refresh(true);
}

void TTreeEx::Clear()
{
    if (!Root)
        return;
    TTreeExNode* root = Root;
    FreeNode(root);
    Root = nullptr;
}

void TTreeEx::SelectNode(TTreeExNode* node)
{
    // A null node or the same selection sends no report.
    if (!node || node == Selected)
        return;
    Selected = node;
    Report(node, teSelected);
}

void TTreeEx::ClearSelection()
{
    if (!Selected)
        return;
    TTreeExNode* former = Selected;
    // Cleared before reporting, so the receiver sees no selection.
    Selected = nullptr;
    Report(former, teUnselected);
}

void TTreeEx::UncheckAll()
{
    if (!Root)
        return;
    // The states are set directly with no per-node report, then one relayout follows.
    Root->SetSubtreeState(csUnchecked);
    Refresh(true);
}

void TTreeEx::SetCheckBoxes(bool active, const std::vector<const TTreeExNode*>* exceptions)
{
    if (!Root)
        return;
    Root->SetCheckBoxes(active, exceptions);
    Refresh(true);
}

void TTreeEx::OnExclusiveNodeChecked(TTreeExNode* node, bool checked)
{
    // Only a Compare files node directly under Root counts. Checking it disables every other check
    // box and unchecking re-enables them, while the node itself keeps its own flag.
    if (!node || node->Kind != tdCompareFiles || !node->Parent || node->Parent != Root)
        return;
    const std::vector<const TTreeExNode*> except{node};
    SetCheckBoxes(!checked, &except);
}

void TTreeEx::Refresh(bool relayout)
{
    if (Surface)
        Surface->RefreshTree(relayout);
}
