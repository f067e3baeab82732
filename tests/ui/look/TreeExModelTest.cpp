/*
 * Tests the folder tree's model without a window. It covers check states and how a change spreads
 * down a subtree and up through the ancestors, and the events each change sends to the owner. It
 * also covers sorted insertion, path joining and lookup, CheckPath and the list of checked paths,
 * collapsing and deletion, and finally the row layout and hit tests. SmallTree is a bare owner
 * that only records events as caption:event. TTreeExTestOwner builds location roots over a
 * temporary folder and loads folders from disk when asked. Take and TakeEvents empty the record,
 * so each test drains it before the step it checks.
 */
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExLayout.h"
#include "ui/look/TreeExTestOwner.h"

#include <gtest/gtest.h>

namespace {

// Writes a list as its paths joined by spaces, with + after those that include subfolders, so a
// whole list compares as one string.
QString paths(const std::vector<TPathToScan>& list)
{
    QStringList out;
    for (const TPathToScan& r : list)
        out << r.Path + (r.bWithSubFolders ? QStringLiteral("+") : QString());
    return out.join(u' ');
}

// A bare tree: a hidden root with a parent "p" and three children.
struct SmallTree : TTreeExOwner {
    // The children's paths are given relative to the parent, so they come out as /p/a, /p/b and
    // /p/c.
    SmallTree()
    {
        tree.Init(this);
        root = tree.AddNode(nullptr, tdRoot, QString(), QString(), QString());
        parent = tree.AddNode(root, tdFolder, QStringLiteral("p"), QStringLiteral("/p"), QString());
        for (const char* name : {"a", "b", "c"})
            kids.push_back(tree.AddNode(parent, tdFolder, QLatin1String(name), QLatin1String(name), QString()));
    }
    // Done runs in the destructor body, before tree and the event list are destroyed.
    ~SmallTree() override { tree.Done(); }
    void TreeExEvent(TTreeExNode* node, int32_t event) override
    {
        events << node->Caption + u':' + QString::number(event);
    }
    // Swapping leaves events empty, so the next Take returns only what came after this one.
    QStringList Take()
    {
        QStringList e;
        e.swap(events);
        return e;
    }
    TTreeEx tree;
    TTreeExNode* root = nullptr;
    TTreeExNode* parent = nullptr;
    std::vector<TTreeExNode*> kids;
    QStringList events;
};

// Each case sets the parent's own state and its children's states directly, without events, and
// checks what ComputeState derives. For example, own 0 with children 0 and 3 gives 2, and own 1
// with children 1 and 0 gives 4.
TEST(TreeExModel, RecomputationFollowsOwnStateAndChildren)
{
    const struct {
        int own;
        std::vector<int> children;
        int expected;
    } cases[] = {
        {0, {0, 0}, 0}, {0, {0, 3}, 2}, {0, {4, 0}, 2}, {0, {}, 0},
        {1, {1, 1}, 1}, {1, {1, 0}, 4}, {1, {}, 1},     {4, {1, 1}, 1}, {4, {}, 1}, {4, {1, 2}, 4},
        {2, {0, 0}, 0}, {2, {0, 1}, 2}, {2, {}, 0},     {3, {0, 0}, 3}, {3, {1, 1}, 3}, {3, {}, 3},
        {7, {1}, 0},
    };
    for (const auto& c : cases) {
        SmallTree t;
        // Children past the case's count are deleted, so the empty lists check a parent with no
        // children at all.
        for (size_t i = c.children.size(); i < t.kids.size(); ++i)
            t.tree.DeleteNode(t.kids[i]);
        t.parent->Row.CheckState = c.own;
        for (size_t i = 0; i < c.children.size(); ++i)
            t.kids[i]->Row.CheckState = c.children[i];
        EXPECT_EQ(t.parent->ComputeState(), c.expected) << "own " << c.own << " children " << c.children.size();
    }
}

TEST(TreeExModel, CheckBoxClickSetsTheSubtreeAndRecomputesAncestors)
{
    const struct {
        int from, to, event;
    } clicks[] = {{0, 1, teChecked}, {1, 0, teUnchecked}, {2, 1, teChecked}, {3, 0, teUnchecked}, {4, 0, teUnchecked}};
    for (const auto& c : clicks) {
        SmallTree t;
        // The grandchild shows that the new state reaches the whole subtree, not just b.
        TTreeExNode* grandchild = t.tree.AddNode(t.kids[1], tdFolder, "g", "g", "");
        t.kids[1]->Row.CheckState = c.from;
        grandchild->Row.CheckState = c.from == 0 ? 0 : 1;
        // The events of building are drained, so only the click's events are compared.
        t.Take();
        t.kids[1]->ToggleCheck();
        EXPECT_EQ(t.kids[1]->Row.CheckState, c.to) << c.from;
        EXPECT_EQ(grandchild->Row.CheckState, c.to) << c.from;
        // With a and c unchecked, the parent is csPartly when b ends checked and csUnchecked when
        // it ends unchecked.
        EXPECT_EQ(t.parent->Row.CheckState, c.to == 1 ? csPartly : csUnchecked) << c.from;
        // There is one event, for b only; neither the grandchild nor any ancestor sends one.
        EXPECT_EQ(t.Take(), QStringList{QStringLiteral("b:") + QString::number(c.event)});
    }

    // Unchecking one child of a checked folder leaves it checked with some
    // subfolders; checking the child again makes it whole.
    SmallTree t;
    // Checking p checks all three children, and unchecking a then leaves p csCheckedSome rather
    // than csPartly.
    t.parent->ToggleCheck();
    t.kids[0]->ToggleCheck();
    EXPECT_EQ(t.parent->Row.CheckState, csCheckedSome);
    EXPECT_EQ(t.root->Row.CheckState, csPartly);
    // Checking a again restores csChecked on p, and the root stays csPartly in both cases.
    t.kids[0]->ToggleCheck();
    EXPECT_EQ(t.parent->Row.CheckState, csChecked);
    EXPECT_EQ(t.root->Row.CheckState, csPartly);
}

TEST(TreeExModel, UncheckAndThisFolderOnlyLeaveTheSubfolders)
{
    SmallTree t;
    t.parent->ToggleCheck();
    t.Take();
    // Uncheck on a checked folder clears only that folder: it becomes csPartly, its children stay
    // checked, and the owner gets one event for p.
    t.parent->Uncheck();
    EXPECT_EQ(t.parent->Row.CheckState, csPartly);
    for (TTreeExNode* kid : t.kids)
        EXPECT_EQ(kid->Row.CheckState, csChecked);
    EXPECT_EQ(t.Take(), QStringList{QStringLiteral("p:8")});
    std::vector<TPathToScan> list;
    t.tree.GetCheckedPaths(list);
    // The children are then collected one by one, each with its subfolders.
    EXPECT_EQ(paths(list), QStringLiteral("/p/a+ /p/b+ /p/c+"));

    // Partly and unchecked nodes are left alone, without an event.
    t.parent->Uncheck();
    // Toggling a from checked leaves it unchecked, which is the case the next Uncheck must ignore.
    t.kids[0]->ToggleCheck();
    t.Take();
    t.kids[0]->Uncheck();
    EXPECT_TRUE(t.Take().isEmpty());

    // Once all three children are unchecked, the parent and the root fall back to csUnchecked.
    t.kids[1]->Uncheck();
    t.kids[2]->Uncheck();
    EXPECT_EQ(t.parent->Row.CheckState, csUnchecked);
    EXPECT_EQ(t.root->Row.CheckState, csUnchecked);
    t.Take();

    t.kids[2]->CheckThisFolderOnly();
    EXPECT_EQ(t.kids[2]->Row.CheckState, csThisFolder);
    EXPECT_EQ(t.parent->Row.CheckState, csPartly);
    // A second CheckThisFolderOnly on a folder already in that state sends nothing, so one c:7 is
    // recorded for both calls.
    t.kids[2]->CheckThisFolderOnly();
    EXPECT_EQ(t.Take(), QStringList{QStringLiteral("c:7")});
    list.clear();
    t.tree.GetCheckedPaths(list);
    // A this-folder-only record is listed without +.
    EXPECT_EQ(paths(list), QStringLiteral("/p/c"));
    // Uncheck on csThisFolder goes straight to csUnchecked, unlike the checked folder above, which
    // became csPartly.
    t.kids[2]->Uncheck();
    EXPECT_EQ(t.kids[2]->Row.CheckState, csUnchecked);
}

TEST(TreeExModel, ChildrenAreBornWithTheParentsCheckAndInSortedPlace)
{
    SmallTree t;
    t.parent->ToggleCheck();
    // The inactive box of a is passed on to the child added under it, together with a's checked
    // state.
    t.kids[0]->Row.CheckBoxActive = false;
    EXPECT_EQ(t.tree.AddNode(t.kids[0], tdFolder, "x", "x", "")->Row.CheckState, csChecked);
    EXPECT_FALSE(t.kids[0]->Children[0]->Row.CheckBoxActive);
    t.kids[1]->CheckThisFolderOnly();
    // Under a folder checked for itself only, a new child starts unchecked.
    EXPECT_EQ(t.tree.AddNode(t.kids[1], tdFolder, "x", "x", "")->Row.CheckState, csUnchecked);
    // Levels count from the hidden root at 0: p is 1, a is 2 and x is 3.
    EXPECT_EQ(t.kids[0]->Children[0]->Level, 3);

    TTreeExOptions sorted;
    sorted.Sorted = true;
    TTreeExNode* folder = t.kids[2];
    // Sorted insertion ignores case and puts a new caption after any equal ones already there, so
    // b, A, c, a, B gives A, a, b, B, c.
    for (const char* caption : {"b", "A", "c", "a", "B"})
        t.tree.AddNode(folder, tdFolder, QLatin1String(caption), QLatin1String(caption), "", &sorted);
    // Unsorted nodes are appended wherever they would sort.
    t.tree.AddNode(folder, tdFolder, "0", "0", "");
    QStringList order;
    for (TTreeExNode* child : folder->Children)
        order << child->Caption;
    EXPECT_EQ(order.join(u','), QStringLiteral("A,a,b,B,c,0"));
    // GetChild returns nullptr for a negative index and for an index equal to the child count.
    EXPECT_EQ(folder->GetChild(-1), nullptr);
    EXPECT_EQ(folder->GetChild(6), nullptr);
    EXPECT_EQ(folder->GetChild(5)->Caption, QStringLiteral("0"));
}

TEST(TreeExModel, PathsJoinOnceAndNamesCompareWithCase)
{
    TTreeExTestOwner o;
    TTreeEx& tree = o.tree;
    TTreeExNode* rootMount = tree.AddNode(o.thisPc, tdSystemDrive, "/", "/", "");
    TTreeExNode* etc = tree.AddNode(rootMount, tdFolder, "etc", "etc", "");
    TTreeExNode* home = tree.AddNode(o.thisPc, tdFixedDrive, "/home", "/home", "");
    TTreeExNode* users = tree.AddNode(home, tdFolder, "Users", "Users", "");
    TTreeExNode* server = tree.AddNode(o.network, tdServer, "nas", "nas", "");
    TTreeExNode* share = tree.AddNode(server, tdNetworkDrive, "media", "media", "");
    TTreeExNode* phone = tree.AddNode(o.devices, tdPortableDevice, "Phone", "#Phone", "");
    TTreeExNode* dcim = tree.AddNode(phone, tdFolder, "DCIM", "DCIM", "");
    TTreeExOptions absolute;
    absolute.AbsolutePath = true;
    TTreeExNode* whole = tree.AddNode(users, tdFolder, "w", "/srv/w", "", &absolute);
    TTreeExNode* unnamed = tree.AddNode(users, tdFolder, "u", "", "");
    tree.AddNode(rootMount, tdFolder, "home", "home", ""); // under "/home"

    // A child path is joined to its parent's with one separator: / and etc give /etc, and // and
    // nas give //nas. This PC has an empty path, so its mounts keep their own paths. The absolute
    // node uses its path as it is, and a node with an empty path gives an empty result.
    const std::pair<TTreeExNode*, const char*> cases[] = {
        {o.thisPc, ""},         {rootMount, "/"},         {etc, "/etc"},           {home, "/home"},
        {users, "/home/Users"}, {o.network, "//"},        {server, "//nas"},        {share, "//nas/media"},
        {phone, "#Phone"},      {dcim, "#Phone/DCIM"},    {whole, "/srv/w"},       {unnamed, ""},
    };
    for (const auto& [node, path] : cases)
        EXPECT_EQ(node->GetPath(), QLatin1String(path)) << node->Caption.toStdString();

    // Names compare with case: Users is found and users is not, in FindChild and in FindNodeByPath
    // alike.
    EXPECT_EQ(home->FindChild("Users"), users);
    EXPECT_EQ(home->FindChild("users"), nullptr);
    // A trailing separator is ignored, an empty path returns the start node, and a null start
    // gives nullptr.
    EXPECT_EQ(tree.FindNodeByPath("Users/", home), users);
    EXPECT_EQ(tree.FindNodeByPath("", home), home);
    EXPECT_EQ(tree.FindNodeByPath("users", home), nullptr);
    EXPECT_EQ(tree.FindNodeByPath("Users", nullptr), nullptr);

    // dcim sits two steps below devices, and a node that is not its ancestor gives 0.
    EXPECT_EQ(dcim->DistanceToAncestor(o.devices), 2);
    EXPECT_EQ(dcim->DistanceToAncestor(o.network), 0);
    EXPECT_TRUE(dcim->IsAncestorAt(phone, 1));
    EXPECT_FALSE(dcim->IsAncestorAt(phone, 0));
    EXPECT_FALSE(dcim->IsAncestorAt(o.top, 9));
    // The levels here are top 0, devices 1, phone 2 and dcim 3. The node's own level returns the
    // node itself, and deeper or negative levels give nullptr.
    EXPECT_EQ(dcim->AncestorAtLevel(1), o.devices);
    EXPECT_EQ(dcim->AncestorAtLevel(3), dcim);
    EXPECT_EQ(dcim->AncestorAtLevel(4), nullptr);
    EXPECT_EQ(dcim->AncestorAtLevel(-1), nullptr);

    const std::pair<const char*, TTreeExNode*> tops[] = {
        {"#Phone/DCIM", o.devices}, {"//nas/media", o.network}, {"/home/x", o.thisPc}, {"/", o.thisPc},
        {"home", nullptr},          {"", nullptr},
    };
    // The top node follows the start of the path: # gives devices, // gives network and a single /
    // gives This PC. Relative and empty paths have no top node.
    for (const auto& [path, top] : tops)
        EXPECT_EQ(tree.FindTopNode(QLatin1String(path)), top) << path;

    // The longest mount point that holds the path at a separator.
    EXPECT_EQ(tree.CheckPath("/home/Users", false), users);
    // /home/Users resolved through the /home mount rather than through the home folder under /,
    // while /etc has only the / mount to use.
    EXPECT_EQ(tree.CheckPath("/etc", false), etc);
    // /homework shares the /home prefix but not at a separator, and the / mount has no homework
    // child, so nothing is found.
    EXPECT_EQ(tree.CheckPath("/homework/Users", false), nullptr);
    EXPECT_EQ(tree.CheckPath("/home", false), home);
}

TEST(TreeExModel, CheckPathExpandsOnTheWayAndChecksTheFolder)
{
    TTreeExTestOwner o;
    const QString m = o.Mount();
    // CheckPath without subfolders walks down from the mount and loads each folder's children on
    // the way.
    TTreeExNode* x = o.tree.CheckPath(m + "/Users/X", false);
    ASSERT_NE(x, nullptr);
    // Each folder on the way had no children yet and asked its owner for them.
    EXPECT_EQ(o.TakeEvents(), (QStringList{"This PC:2", "Disk:2", "Users:2", "X:7"}));
    // The target is checked for itself only and left collapsed, and every ancestor up to the top
    // becomes csPartly.
    EXPECT_FALSE(x->Row.Expanded);
    EXPECT_EQ(x->Row.CheckState, csThisFolder);
    for (TTreeExNode* n = x->Parent; n; n = n->Parent)
        EXPECT_EQ(n->Row.CheckState, csPartly) << n->Caption.toStdString();
    EXPECT_EQ(x->GetPath(), m + "/Users/X");

    // A missing part gives none and keeps the expansions made so far.
    EXPECT_EQ(o.tree.CheckPath(m + "/data/none/x", true), nullptr);
    EXPECT_EQ(o.TakeEvents(), QStringList{"data:2"});
    EXPECT_TRUE(o.tree.FindNodeByPath("data", x->Parent->Parent)->Row.Expanded);
    // users fails on case although the disk has Users, and a relative path matches no top node.
    EXPECT_EQ(o.tree.CheckPath(m + "/users", true), nullptr);
    EXPECT_EQ(o.tree.CheckPath("relative/path", true), nullptr);

    // With subfolders: from "this folder only" too, the folder ends checked.
    EXPECT_EQ(o.tree.CheckPath(m + "/Users/X/", true), x);
    EXPECT_EQ(x->Row.CheckState, csChecked);
    EXPECT_EQ(o.TakeEvents(), QStringList{"X:6"});
    EXPECT_EQ(o.tree.CheckPath(m + "/Users/X", true), x);
    EXPECT_TRUE(o.TakeEvents().isEmpty());

    // The share is reached through Network, whose children the owner loads when asked.
    TTreeExNode* share = o.tree.CheckPath("//nas/media", true);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->GetPath(), QStringLiteral("//nas/media"));

    // The mount itself, and the count of paths found, not of states changed.
    const std::vector<TPathToScan> records{SetPathToScan(m, false), SetPathToScan(m + "/Users/X", true),
                                           SetPathToScan(m + "/gone", true)};
    // Of the three records, gone does not exist on disk, so two are found.
    EXPECT_EQ(o.tree.CheckPaths(records), 2);
    std::vector<TPathToScan> list;
    o.tree.GetCheckedPaths(list);
    // The mount is listed for itself only, and the collected order follows the tree, so This PC
    // comes before Network.
    EXPECT_EQ(paths(list), m + " " + m + "/Users/X+ //nas/media+");
}

TEST(TreeExModel, CheckedPathsLeaveContainersAndCoveredFoldersOut)
{
    const struct {
        std::vector<TPathToScan> in;
        const char* out;
    } pairs[] = {
        {{{"/a", true}, {"/a/b", false}}, "/a+"},
        {{{"/a/b", true}, {"/a", true}}, "/a+"},
        {{{"/a", false}, {"/a/b", true}}, "/a /a/b+"},
        {{{"/a", true}, {"/a", false}}, "/a+ /a"},
        {{{"/a", false}, {"/a", true}}, "/a+"},
        {{{"/ab", true}, {"/a", true}}, "/ab+ /a+"},
        {{{"/A", true}, {"/a", true}}, "/A+ /a+"},
        {{{"/a/", true}, {"/a", false}, {"/a/b", true}}, "/a/+ /a"},
        {{{"/a/b", false}, {"/a", true}, {"/a/b/c", true}}, "/a+"},
        // A share is no folder of the file-system root.
        {{{"/", true}, {"/etc", true}, {"//nas/x", true}}, "/+ //nas/x+"},
        {{{"//nas", true}, {"//nas/x", true}, {"//nasa/x", true}}, "//nas+ //nasa/x+"},
    };
    // Each list is reduced in place. A path covers only at a separator and with case. For equal
    // paths, a plain /a before /a+ is dropped, while a plain /a after /a+ is kept.
    for (const auto& p : pairs) {
        std::vector<TPathToScan> list = p.in;
        RemoveCoveredPaths(list);
        EXPECT_EQ(paths(list), QLatin1String(p.out)) << p.out;
    }

    TTreeExTestOwner o;
    // Expanding Network and This PC makes the owner load nas, media and Disk, so Network's check
    // reaches media.
    o.network->ToggleExpansion();
    o.thisPc->ToggleExpansion();
    o.network->ToggleCheck();
    TTreeExNode* disk = o.thisPc->Children[0];
    disk->ToggleExpansion();
    disk->FindChild("data")->CheckThisFolderOnly();
    // Compare files is checked as well, yet it adds no path to either list below.
    o.compareFiles->ToggleCheck();
    std::vector<TPathToScan> list{SetPathToScan("//nas", true)};
    o.tree.GetCheckedPaths(list);
    // The checked network container would give its shares; a record already
    // in the list covers them.
    EXPECT_EQ(paths(list), "//nas+ " + o.Mount() + "/data");
    // Starting from an empty list, media is collected with its subfolders after the disk's data,
    // in tree order.
    list.clear();
    o.tree.GetCheckedPaths(list);
    EXPECT_EQ(paths(list), o.Mount() + "/data //nas/media+");

    // While Compare files is checked, every other box is inactive and its
    // folders are not collected; unchecking it gives them back.
    o.tree.OnExclusiveNodeChecked(o.compareFiles, true);
    EXPECT_TRUE(o.compareFiles->Row.CheckBoxActive);
    EXPECT_FALSE(disk->FindChild("data")->Row.CheckBoxActive);
    EXPECT_FALSE(o.network->Children[0]->Children[0]->Row.CheckBoxActive);
    list.clear();
    o.tree.GetCheckedPaths(list);
    EXPECT_TRUE(list.empty());
    // UncheckAll clears the states but leaves the boxes inactive; only unchecking the exclusive
    // node turns them back on.
    o.tree.UncheckAll();
    EXPECT_FALSE(disk->Row.CheckBoxActive);
    EXPECT_EQ(o.network->Children[0]->Row.CheckState, csUnchecked);
    o.tree.OnExclusiveNodeChecked(o.compareFiles, false);
    EXPECT_TRUE(disk->FindChild("data")->Row.CheckBoxActive);
    // Any other node is not the exclusive one.
    o.tree.OnExclusiveNodeChecked(disk, true);
    EXPECT_TRUE(disk->Row.CheckBoxActive);
}

TEST(TreeExModel, CollapseReleasesUncheckedLeavesOnly)
{
    TTreeExTestOwner o;
    // This PC, Disk and Users are expanded in turn, which loads X and Y under Users from disk.
    o.thisPc->ToggleExpansion();
    TTreeExNode* disk = o.thisPc->Children[0];
    disk->ToggleExpansion();
    TTreeExNode* users = disk->FindChild("Users");
    users->ToggleExpansion();
    ASSERT_EQ(users->ChildCount(), 2);
    EXPECT_EQ(users->ExpansionCounter, 1);
    o.TakeEvents();

    // Collapsing Users with unchecked, unselected leaf children releases them. The owner hears
    // about Users, then each released child, then Users again. The counter goes back to 0 and the
    // collapse time is stamped.
    users->ToggleExpansion();
    EXPECT_EQ(o.TakeEvents(), (QStringList{"Users:10", "X:9", "Y:9", "Users:1"}));
    EXPECT_EQ(users->ChildCount(), 0);
    EXPECT_EQ(users->ExpansionCounter, 0);
    EXPECT_GT(users->LastCollapseTime, 0);
    users->ToggleExpansion();
    // Expanding again finds no children and loads them anew.
    EXPECT_EQ(o.TakeEvents(), QStringList{"Users:2"});
    ASSERT_EQ(users->ChildCount(), 2);
    EXPECT_TRUE(users->Children[0]->Visible);

    // Kept: a folder checked for itself, a selected child, a child with
    // children; the children are only hidden.
    const auto collapseKeeps = [&](const char* what) {
        users->ToggleExpansion();
        EXPECT_EQ(users->ChildCount(), 2) << what;
        EXPECT_FALSE(users->Children[1]->Visible) << what;
        EXPECT_EQ(o.TakeEvents(), QStringList{"Users:1"}) << what;
        users->ToggleExpansion();
        EXPECT_EQ(o.TakeEvents(), QStringList{"Users:1"}) << what;
    };
    // Users checked for itself keeps its children.
    users->CheckThisFolderOnly();
    o.TakeEvents();
    collapseKeeps("this folder only");
    users->Uncheck();
    // With Users unchecked again, a selected child keeps them.
    o.tree.SelectNode(users->Children[1]);
    o.TakeEvents();
    collapseKeeps("selected");
    o.tree.ClearSelection();
    // Expanding X loads deep, and a child that has children of its own keeps them.
    users->Children[0]->ToggleExpansion();
    o.TakeEvents();
    collapseKeeps("grandchildren");

    // A folder without children resets its counter too.
    TTreeExNode* y = users->FindChild("Y");
    // Y has no folders, so its collapse sends the release event for Y itself before the counter is
    // reset.
    y->ToggleExpansion();
    y->ToggleExpansion();
    EXPECT_EQ(o.TakeEvents(), (QStringList{"Y:2", "Y:10", "Y:1"}));
    EXPECT_EQ(y->ExpansionCounter, 0);
}

TEST(TreeExModel, DeletedNodesAreForgottenAndTheRootClearsTheTree)
{
    SmallTree t;
    // a is checked, selected, hovered and the context node, so its deletion must clear all three
    // pointers.
    t.kids[0]->ToggleCheck();
    t.tree.SelectNode(t.kids[0]);
    t.tree.Hovered = t.kids[0];
    t.tree.Context = t.kids[0];
    t.Take();
    t.tree.DeleteNode(t.kids[0]);
    // Only a's event is recorded; the parent sends none while it falls back to csUnchecked.
    EXPECT_EQ(t.Take(), QStringList{"a:9"});
    EXPECT_EQ(t.tree.Selected, nullptr);
    EXPECT_EQ(t.tree.Hovered, nullptr);
    EXPECT_EQ(t.tree.Context, nullptr);
    // The parent no longer counts the deleted child.
    EXPECT_EQ(t.parent->Row.CheckState, csUnchecked);
    EXPECT_EQ(t.parent->ChildCount(), 2);
    // Mouse handling runs after the deletion with nothing hovered or selected.
    t.tree.MouseMove(10, 10);
    t.tree.MouseUp(TTreeExButton::Left, 10, 10);
    t.tree.MouseLeave();

    t.tree.SelectNode(t.kids[2]);
    t.Take();
    // Deleting the root sends events parent first, then the children in order, starting with the
    // root's empty caption.
    t.tree.DeleteNode(t.root);
    EXPECT_EQ(t.Take(), (QStringList{":9", "p:9", "b:9", "c:9"}));
    EXPECT_EQ(t.tree.Root, nullptr);
    EXPECT_EQ(t.tree.Selected, nullptr);

    // On an empty tree everything does nothing.
    std::vector<TPathToScan> list;
    t.tree.GetCheckedPaths(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(t.tree.CheckPath("/a", true), nullptr);
    EXPECT_EQ(t.tree.FindTopNode("/a"), nullptr);
    t.tree.UncheckAll();
    t.tree.SetCheckBoxes(false, nullptr);
    t.tree.ClearSelection();
    t.tree.Clear();
    t.tree.DeleteNode(nullptr);
    EXPECT_TRUE(t.Take().isEmpty());
    // The next node is the new root, whatever parent it is given.
    SmallTree other;
    // other.parent belongs to another tree, yet the new root gets no parent and level 0.
    TTreeExNode* root = t.tree.AddNode(other.parent, tdRoot, "", "", "");
    EXPECT_EQ(t.tree.Root, root);
    EXPECT_EQ(root->Parent, nullptr);
    EXPECT_EQ(root->Level, 0);
}

// Captions ten pixels per character, 16 high.
TTreeExMetrics metricsAt(float scale)
{
    TTreeExMetrics m;
    m.Scale = scale;
    // Captions measure ten pixels per character, which makes the caption widths in the layout test
    // exact.
    m.TextWidth = [](const QString& text) { return int32_t(text.size() * 10); };
    return m;
}

TEST(TreeExLayout, RowsGrowLessThanPicturesWithTheScale)
{
    const struct {
        float scale;
        int row0, row1, arrow, icon, box, iconGap, boxGap, captionGap;
    } cases[] = {
        {1.0f, 6, 28, 15, 16, 15, 3, 7, 3},
        {1.1f, 6, 28, 16, 17, 16, 4, 8, 4},
        {1.5f, 8, 37, 22, 24, 22, 5, 11, 5},
    };
    for (const auto& c : cases) {
        SmallTree t;
        // p and b are expanded so that d is visible in the fourth row.
        t.parent->ToggleExpansion();
        TTreeExNode* deep = t.tree.AddNode(t.kids[1], tdFolder, "d", "d", "");
        t.kids[1]->ToggleExpansion();
        ASSERT_TRUE(deep->Visible);
        // Rows step 22 at scale 1 and at 1.1, because TreeExRowFactor(1.1) is 1.0. At 1.5 the
        // factor is 0.9 x 1.5 and rows step 29, while the pictures scale fully.
        t.tree.Layout(metricsAt(c.scale));
        const TTreeExRow& r0 = t.parent->Row;
        const TTreeExRow& r1 = t.kids[0]->Row;
        const TTreeExRow& r = deep->Row;
        EXPECT_EQ(r0.Arrow.Top, c.row0) << c.scale;
        EXPECT_EQ(r1.Arrow.Top, c.row1) << c.scale;
        EXPECT_EQ(r0.Depth, 0);
        EXPECT_EQ(r.Depth, 2);
        // Row indices count only visible rows: p is 0, a is 1, b is 2 and d is 3.
        EXPECT_EQ(r.RowIndex, 3);
        // The indent is not scaled.
        EXPECT_EQ(r.Arrow.Left, 35) << c.scale;
        EXPECT_EQ(r.Arrow.Right - r.Arrow.Left, c.arrow) << c.scale;
        EXPECT_EQ(r.Icon.Right - r.Icon.Left, c.icon) << c.scale;
        EXPECT_EQ(r.CheckBox.Right - r.CheckBox.Left, c.box) << c.scale;
        // The box starts one pixel below the arrow's top and ends box pixels below it.
        EXPECT_EQ(r.CheckBox.Top, r.Arrow.Top + 1);
        EXPECT_EQ(r.CheckBox.Bottom, r.Arrow.Top + c.box);
        EXPECT_EQ(r.Icon.Left - r.Arrow.Right, c.iconGap) << c.scale;
        EXPECT_EQ(r.CheckBox.Left - r.Icon.Right, c.boxGap) << c.scale;
        EXPECT_EQ(r.Caption.Left - r.CheckBox.Right, c.captionGap) << c.scale;
        EXPECT_EQ(r.Caption.Right - r.Caption.Left, 30); // " d "
        // The content ends 6 pixels below the bottom of the last row, c.
        EXPECT_EQ(t.tree.ContentHeight, t.kids[2]->Row.Bounds.Bottom + 6) << c.scale;
        EXPECT_EQ(t.tree.ContentWidth, r.Caption.Right) << c.scale;
    }
    EXPECT_DOUBLE_EQ(TreeExRowFactor(1.5f), 0.9 * double(1.5f));
    EXPECT_EQ(TreeExRowFactor(1.1f), 1.0);
    // Row 10 at scale 1 starts at 6 + 10 x 22 = 226.
    EXPECT_EQ(TreeExRowTop(10, 1.0f), 226);
}

TEST(TreeExLayout, HitTestsAreHalfOpenAndSkipHiddenRows)
{
    SmallTree t;
    // Rectangles include their left and top edges and exclude their right and bottom edges, so
    // Right - 1 is inside and Right is outside.
    t.tree.Layout(metricsAt(1.0f));
    const TTreeExRow& r = t.parent->Row;
    const struct {
        int x, y, part;
    } points[] = {
        {r.Arrow.Left, r.Arrow.Top, tpArrow},
        {r.Arrow.Right - 1, r.Arrow.Bottom - 1, tpArrow},
        {r.Arrow.Right, r.Arrow.Top, tpOther}, // the gap before the icon
        {r.Icon.Left, r.Icon.Top, tpIcon},
        {r.CheckBox.Left, r.CheckBox.Top, tpCheckBox},
        {r.CheckBox.Left, r.CheckBox.Top - 1, tpOther},
        {r.Caption.Left, r.Caption.Top, tpCaption},
        {r.Caption.Right - 1, r.Caption.Bottom - 1, tpCaption},
        {r.Caption.Right, r.Caption.Top, tpNone},
        {r.Caption.Left, r.Bounds.Bottom, tpNone},
        {r.Arrow.Left - 1, r.Arrow.Top, tpNone},
    };
    // A point inside a row but between its parts gives tpOther, and a point outside the row's
    // parts gives tpNone.
    for (const auto& p : points)
        EXPECT_EQ(r.HitTest(p.x, p.y), p.part) << p.x << "," << p.y;
    EXPECT_EQ(t.tree.NodeAt(r.Icon.Left, r.Icon.Top), t.parent);
    // The top-left corner lies in no row.
    EXPECT_EQ(t.tree.NodeAt(0, 0), nullptr);
    // A collapsed folder hides its children: their old rectangles are not hit.
    const TTreeExRow& c = t.kids[2]->Row;
    EXPECT_EQ(t.tree.NodeAt(c.Caption.Left, c.Caption.Top), t.kids[2]);
    // After a collapse and an expansion with no new Layout, the old rectangle of c hits nothing.
    t.parent->ToggleExpansion();
    t.parent->ToggleExpansion();
    EXPECT_EQ(t.tree.NodeAt(c.Caption.Left, c.Caption.Top), nullptr);
}

} // namespace
