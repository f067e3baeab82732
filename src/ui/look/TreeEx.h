#pragma once

#include "engine/PrepareGroupPoolThread.h"
#include "ui/look/TreeExKinds.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The tri-state folder tree in which the user ticks what to scan. This is
// its model, free of any window system: nodes, check states, expansion,
// paths, the checked-folder list and the events to the owner, plus the row
// geometry and the click and hover logic that work on it. TTreeExView
// (TreeExView.h) shows it and feeds it the mouse.
//
// Paths use "/" and are joined without doubling a separator after a root.
// The location tree that fills the tree names its nodes so that the paths
// come out whole: This PC and External devices have empty names (they add
// nothing), a mount point under This PC is named by its absolute path
// ("/", "/home"), Network is named "//", a server by its host name, a share
// by its share name, and a portable device "#" + its name.

class TTreeEx;
class TTreeExNode;

enum eTreeExCheckState : int32_t {
    csUnchecked = 0,
    csChecked = 1,     // with all subfolders
    csPartly = 2,      // the folder itself no, something below it yes
    csThisFolder = 3,  // without its subfolders
    csCheckedSome = 4, // checked, but not all subfolders are
};

enum eTreeExEvent : int32_t {
    teChanged = 1,
    teLoadChildren = 2,
    teSelected = 4,
    teUnselected = 5,
    teChecked = 6,
    teThisFolderOnly = 7,
    teUnchecked = 8,
    teDestroying = 9,
    teReleasingChildren = 10,
};

enum eTreeExPart : int32_t {
    tpNone = -1, // outside the row
    tpArrow = 0,
    tpIcon = 1,
    tpCheckBox = 2,
    tpCaption = 3,
    tpOther = 4, // inside the row's bounds, on none of the four
};

enum class TTreeExButton : uint8_t { Left, Right, Middle };

// Creation options of a node; the defaults are the ones without a record.
struct TTreeExOptions {
    bool Visible = true;
    bool Sorted = false; // inserted in caption order among its siblings
    bool HasArrow = true;
    bool Option3 = true; // kept for the owner
    bool ReleaseOnCollapse = false;
    bool AbsolutePath = false;        // the name is the whole path
    bool LoadOnEveryExpansion = false; // event 2 on every expansion
};

// A rectangle in content pixels, half-open: Right and Bottom lie outside.
struct TTreeExRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TTreeExRect&) const = default;
};

// What is drawn of a node and where.
struct TTreeExRow {
    int32_t RowIndex = 0;
    int32_t Depth = -1; // -1 until laid out; 0 for the root's children
    int32_t Kind = 0;
    bool HasArrow = true;
    TTreeExRect Arrow;
    TTreeExRect Icon;
    TTreeExRect CheckBox;
    TTreeExRect Caption;
    TTreeExRect Bounds;
    int32_t HoveredPart = tpNone;
    bool Expanded = false;
    int32_t CheckState = csUnchecked;
    bool CheckBoxActive = true; // inactive: drawn greyed, not clickable, not collected

    eTreeExPart HitTest(int32_t x, int32_t y) const;
};

class TTreeExNode {
public:
    TTreeExNode* Parent = nullptr;
    QString Name; // the node's path component
    QString SecondText;
    int32_t Kind = 0;
    bool HasArrow = true;
    bool Option3 = true;
    bool ReleaseOnCollapse = false;
    bool AbsolutePath = false;
    bool LoadOnEveryExpansion = false;
    std::vector<TTreeExNode*> Children;
    int32_t Level = 0;
    QString CaptionPrefix;
    QString CaptionSuffix;
    QString Caption;
    bool Visible = true;
    int64_t LastExpansionTime = 0; // milliseconds of the steady clock, 0 before
    int64_t LastCollapseTime = 0;
    int32_t ExpansionCounter = 0;
    TTreeExRow Row;
    TTreeEx* Tree = nullptr;
    void* UserData = nullptr; // the owner's; the tree never touches it

    const QString& GetName() const { return Name; }
    const QString& GetCaption() const { return Caption; }
    void SetCaption(const QString& text) { Caption = text; }
    void SetCaptionSuffix(const QString& text) { CaptionSuffix = text; }
    int32_t ChildCount() const { return int32_t(Children.size()); }
    TTreeExNode* GetChild(int32_t index) const;
    // The first child of that name; names compare as paths do, with case.
    TTreeExNode* FindChild(const QString& name) const;
    QString GetPath() const;
    // 1 for the parent, n for n levels up, 0 when not an ancestor.
    int32_t DistanceToAncestor(const TTreeExNode* ancestor) const;
    bool IsAncestorAt(const TTreeExNode* other, int32_t levels) const;
    // The node itself or its ancestor at that level; none past either end.
    TTreeExNode* AncestorAtLevel(int32_t level);
    // It and all its ancestors are visible: it has a row on screen.
    bool IsShown() const;

    void ToggleExpansion();
    // The check-box click: 0 and 2 check with the subfolders, 1, 3 and 4
    // uncheck with them.
    void ToggleCheck();
    // The folder itself loses its check; its subfolders keep theirs.
    void Uncheck();
    void CheckThisFolderOnly();
    // The state the node should have given its own and its children's.
    int32_t ComputeState() const;
    // Reports event 9, forgets the node wherever the tree refers to it,
    // takes it out of its parent and frees everything below it. The caller
    // frees the node itself.
    void DestroyContents();
    void SetCheckBoxes(bool active, const std::vector<const TTreeExNode*>* exceptions);

private:
    friend class TTreeEx;
    void SetSubtreeState(int32_t state);
    void CheckWithSubFolders();
    void RecomputeAncestors();
    void ReleaseChildren();
};

// Whoever fills the tree and reacts to it (the location tree). Events come
// synchronously, from inside the operation that raises them: on event 2 the
// owner adds the node's children; on events 9 and 10 it releases what it
// keeps in the nodes' user data. It never frees the node an event is about.
class TTreeExOwner {
public:
    virtual ~TTreeExOwner() = default;
    virtual void TreeExEvent(TTreeExNode* node, int32_t event) = 0;
};

// The surface the tree is shown on: lays out and repaints all of it, or
// repaints one row.
class TTreeExSurface {
public:
    virtual ~TTreeExSurface() = default;
    virtual void RefreshTree(bool relayout) = 0;
    virtual void RedrawRow(const TTreeExNode* node) = 0;
};

// Row geometry inputs: the screen scale, the picture sizes of the three
// lists and the extent of a caption in the tree's font.
struct TTreeExMetrics {
    float Scale = 1.0f;
    int32_t ArrowWidth = 15, ArrowHeight = 15;
    int32_t IconWidth = 16, IconHeight = 16;
    int32_t CheckBoxWidth = 15, CheckBoxHeight = 15;
    int32_t TextHeight = 16;
    std::function<int32_t(const QString&)> TextWidth;
};

class TTreeEx {
public:
    TTreeEx() = default;
    // Frees what is left without events: the owner may be gone already. An
    // owner that keeps data in the nodes calls Done first.
    ~TTreeEx()
    {
        Owner = nullptr;
        Done();
    }
    TTreeEx(const TTreeEx&) = delete;
    TTreeEx& operator=(const TTreeEx&) = delete;

    TTreeExNode* Root = nullptr;
    TTreeExOwner* Owner = nullptr;
    TTreeExSurface* Surface = nullptr;
    TTreeExNode* Selected = nullptr;
    TTreeExNode* Hovered = nullptr;
    TTreeExNode* Context = nullptr; // set by the owner when its menu opens
    int32_t ContentWidth = 0;
    int32_t ContentHeight = 0;
    int32_t RowCounter = 0;

    void Init(TTreeExOwner* owner);
    // Frees every node, reporting event 9 for each.
    void Done() { Clear(); }

    // With no root yet the parent is ignored and the node becomes the root.
    TTreeExNode* AddNode(TTreeExNode* parent, int32_t kind, const QString& caption, const QString& name,
                         const QString& secondText, const TTreeExOptions* options = nullptr);
    // Deleting the root empties the tree.
    void DeleteNode(TTreeExNode* node);
    void Clear();

    TTreeExNode* GetSelected() const { return Selected; }
    void SelectNode(TTreeExNode* node);
    void ClearSelection();

    TTreeExNode* FindNodeByPath(const QString& path, TTreeExNode* start) const;
    // The root's child that holds such a path: External devices for "#…",
    // Network for "//…", This PC for any other absolute path.
    TTreeExNode* FindTopNode(const QString& path) const;
    // Finds the node of a path, expanding on the way so that the owner
    // loads the folders, and checks it.
    TTreeExNode* CheckPath(const QString& path, bool withSubFolders);
    int32_t CheckPaths(const std::vector<TPathToScan>& paths);
    void GetCheckedPaths(std::vector<TPathToScan>& list) const;
    void UncheckAll();
    void SetCheckBoxes(bool active, const std::vector<const TTreeExNode*>* exceptions);
    // While Compare files is checked, every other check box is inactive.
    void OnExclusiveNodeChecked(TTreeExNode* node, bool checked);

    // Lays out the visible rows (with `relayout`) and has the surface paint;
    // an empty tree keeps its size and only repaints.
    void Refresh(bool relayout);
    // Lays every visible row out with these metrics.
    void Layout(const TTreeExMetrics& metrics);
    // False once nodes or expansions changed after the last layout.
    bool LayoutCurrent() const { return m_rowsCurrent; }
    // Visits the visible nodes below the root in display order with their
    // depth (0 for the root's children) until `visit` returns false.
    template <typename Visit> void ForEachVisible(Visit&& visit) const;
    // Visits, in display order, the visible rows that reach into the band
    // from `top` to `bottom` (content pixels, bottom excluded).
    void ForEachRowIn(int32_t top, int32_t bottom, const std::function<void(TTreeExNode*)>& visit) const;
    TTreeExNode* NodeAt(int32_t x, int32_t y) const;
    void MouseUp(TTreeExButton button, int32_t x, int32_t y);
    void MouseMove(int32_t x, int32_t y);
    void MouseLeave();
    void DblClick(int32_t x, int32_t y);

    void Report(TTreeExNode* node, int32_t event) const
    {
        if (Owner)
            Owner->TreeExEvent(node, event);
    }

private:
    friend class TTreeExNode;
    void FreeNode(TTreeExNode* node);
    // The visible nodes in row order as the last layout placed them, for
    // finding the row under the pointer without walking the tree; any
    // change of the nodes or their expansion makes it stale.
    std::vector<TTreeExNode*> m_rows;
    bool m_rowsCurrent = false;
    void Redraw(const TTreeExNode* node) const
    {
        if (Surface)
            Surface->RedrawRow(node);
    }
};

// Drops every entry covered by another one with its subfolders, and the
// later of two equal entries unless only it has them.
void RemoveCoveredPaths(std::vector<TPathToScan>& list);

template <typename Visit> void TTreeEx::ForEachVisible(Visit&& visit) const
{
    if (!Root)
        return;
    // Depth first without recursion: deep trees must not exhaust the stack.
    std::vector<std::pair<TTreeExNode*, int32_t>> stack;
    for (auto it = Root->Children.rbegin(); it != Root->Children.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->Visible)
            continue;
        if (!visit(node, depth))
            return;
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
}
