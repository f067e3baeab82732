/*
 * Maps between text paths and tree nodes. A node's path is built from its Name and its parents'
 * paths. A path is found or checked by choosing a top node from its first characters, then walking
 * its components down through FindChild. CheckPath expands each node on the way before looking up
 * the next component. GetCheckedPaths turns the check states back into a list of paths to scan,
 * and RemoveCoveredPaths drops the entries it marks.
 */
#include "ui/look/TreeEx.h"

#include "foundation/LibGenPathTexts.h"
#include "platform/PathPolicy.h"

#include <QStringList>

namespace {

// Split as a list of lines is: a trailing separator adds no empty part,
// doubled ones do ("//nas/share" gives "", "", "nas", "share").
QStringList PathComponents(const QString& path)
{
    // An empty path has no components, so FindNodeByPath then returns start itself.
    if (path.isEmpty())
        return {};
    QStringList parts = path.split(platform::kPathSeparator);
    // Example: "/home/x/" gives "", "home", "x".
    if (parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The mount point under This PC that holds the path, the longest one when
// mounts nest ("/" and "/home" both hold "/home/x").
TTreeExNode* MountNodeOf(const TTreeExNode* container, const QString& path)
{
    TTreeExNode* best = nullptr;
    // Children with empty names are skipped; on equal length the first one is kept.
    for (TTreeExNode* child : container->Children)
        if (!child->Name.isEmpty() && platform::pathIsInFolder(path, child->Name) &&
            (!best || child->Name.size() > best->Name.size()))
            best = child;
    return best;
}

bool CollectsOwnPath(const TTreeExNode* node)
{
    // Network, server and External devices nodes only group others, so when checked their children
    // are collected instead.
    return !node->Name.isEmpty() && node->Kind != tdNetwork && node->Kind != tdServer &&
           node->Kind != tdExternalDevices;
}

} // namespace

QString TTreeExNode::GetPath() const
{
    if (Name.isEmpty())
        return QString();
    // A node with AbsolutePath, or with no parent, returns its Name as the whole path. A parent
    // with no path leaves just Name.
    if (AbsolutePath || !Parent)
        return Name;
    const QString parentPath = Parent->GetPath();
    return parentPath.isEmpty() ? Name : JoinWithSlash(parentPath, Name);
}

TTreeExNode* TTreeEx::FindNodeByPath(const QString& path, TTreeExNode* start) const
{
    if (!Root || !start)
        return nullptr;
    TTreeExNode* node = start;
    for (const QString& part : PathComponents(path)) {
        node = node->FindChild(part);
        if (!node)
            return nullptr;
    }
    return node;
}

TTreeExNode* TTreeEx::FindTopNode(const QString& path) const
{
    if (!Root)
        return nullptr;
    int32_t kind = -1;
    // "//" is tested before the single separator because it also begins with one. Any other path
    // keeps kind -1, which no child matches.
    if (path.startsWith(u'#'))
        kind = tdExternalDevices;
    else if (path.startsWith(QStringLiteral("//")))
        kind = tdNetwork;
    else if (path.startsWith(platform::kPathSeparator))
        kind = tdThisPc;
    for (TTreeExNode* child : Root->Children)
        if (child->Kind == kind)
            return child;
    return nullptr;
}

TTreeExNode* TTreeEx::CheckPath(const QString& path, bool withSubFolders)
{
    TTreeExNode* node = FindTopNode(path);
    if (!node)
        return nullptr;
    if (!node->Row.Expanded)
        node->ToggleExpansion();
    QStringList parts;
    if (node->Kind == tdThisPc) {
        node = MountNodeOf(node, path);
        if (!node)
            return nullptr;
        // Example: mount "/home" and path "/home/x/y" give "/x/y", then "x/y", so the parts are
        // "x" and "y".
        QString rest = path.mid(node->Name.size());
        if (rest.startsWith(platform::kPathSeparator))
            rest.remove(0, 1);
        parts = PathComponents(rest);
        // The mount is expanded only when there are components below it to find.
        if (!parts.isEmpty() && !node->Row.Expanded)
            node->ToggleExpansion();
    } else {
        parts = PathComponents(path);
        // The two empty parts before the server's name.
        if (node->Kind == tdNetwork)
            parts.remove(0, std::min<qsizetype>(2, parts.size()));
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        node = node->FindChild(parts[i]);
        if (!node)
            return nullptr;
        // Only the nodes on the way are expanded, not the last one.
        if (i + 1 < parts.size() && !node->Row.Expanded)
            node->ToggleExpansion();
    }
    if (withSubFolders) {
        // An already fully checked node is left alone. CheckThisFolderOnly has its own early
        // return.
        if (node->Row.CheckState != csChecked)
            node->CheckWithSubFolders();
    } else {
        node->CheckThisFolderOnly();
    }
    return node;
}

int32_t TTreeEx::CheckPaths(const std::vector<TPathToScan>& paths)
{
    int32_t found = 0;
    for (const TPathToScan& record : paths)
        if (CheckPath(record.Path, record.bWithSubFolders))
            ++found;
    return found;
}

void TTreeEx::GetCheckedPaths(std::vector<TPathToScan>& list) const
{
    // The list is appended to, not cleared, so entries already in it are thinned together with the
    // new ones.
    if (!Root) {
        RemoveCoveredPaths(list);
        return;
    }
    // Display order, depth first; a folder checked with all its subfolders
    // stands for them.
    std::vector<const TTreeExNode*> stack{Root};
    while (!stack.empty()) {
        const TTreeExNode* node = stack.back();
        stack.pop_back();
        // An inactive check box skips the node and its whole subtree.
        if (!node->Row.CheckBoxActive)
            continue;
        const int32_t state = node->Row.CheckState;
        bool visitChildren = false;
        // csChecked takes its own path with subfolders and stops. csThisFolder and csCheckedSome
        // take it without subfolders and go on down. csPartly only goes down. csUnchecked is
        // skipped.
        if (state == csChecked) {
            if (CollectsOwnPath(node))
                list.push_back(SetPathToScan(node->GetPath(), true));
            else
                visitChildren = true;
        } else if (state == csThisFolder || state == csCheckedSome) {
            if (CollectsOwnPath(node))
                list.push_back(SetPathToScan(node->GetPath(), false));
            visitChildren = true;
        } else if (state == csPartly) {
            visitChildren = true;
        }
        if (visitChildren)
            stack.insert(stack.end(), node->Children.rbegin(), node->Children.rend());
    }
    RemoveCoveredPaths(list);
}

void RemoveCoveredPaths(std::vector<TPathToScan>& list)
{
    // Each pair is compared once. Entries are cleared rather than erased inside the loop so
    // indexes stay valid, and a cleared entry i ends its inner loop. Empty paths given in the
    // input are dropped too.
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size() && !list[i].Path.isEmpty(); ++j) {
            if (list[j].Path.isEmpty())
                continue;
            // Paths under different roots never nest, though "/" is a
            // textual prefix of "//nas/share".
            const int nesting = PathRoot(list[i].Path) == PathRoot(list[j].Path)
                                    ? ComparePathNesting(list[i].Path, list[j].Path)
                                    : 0;
            if ((nesting == 1 || nesting == 3) && list[j].bWithSubFolders)
                list[i].Path.clear();
            else if (nesting == -1 && list[i].bWithSubFolders)
                list[j].Path.clear();
        }
    }
    // Every cleared entry is erased here in one pass.
    std::erase_if(list, [](const TPathToScan& record) { return record.Path.isEmpty(); });
}
