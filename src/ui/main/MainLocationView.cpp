/*
 * Builds a location tree whose constructor adds fixed roots: Search files, Compare files, Quick
 * access with the user folders, External devices, This PC with the local disks, and Network.
 * Opening a node calls LoadNodeContent. For the two file roots it shows a stored file list;
 * elsewhere it lists a folder under a wait cursor, adding subfolders as child nodes and passing
 * file rows to the m_showRows callback.
 */
#include "ui/main/MainLocationView.h"

#include "locations/DiskViewHostNames.h"
#include "locations/DiskViewLocalDisks.h"
#include "locations/DiskViewUserFolders.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "ui/look/TreeEx.h"
#include "ui/main/MainWaitCursor.h"

namespace {

// The flags follow the order of TTreeExOptions' fields. The last two default to false, so most
// callers pass only four.
TTreeExOptions options(bool visible, bool sorted, bool arrow, bool releaseOnCollapse, bool absolutePath = false,
                       bool loadOnEveryExpansion = false)
{
    TTreeExOptions o;
    o.Visible = visible;
    o.Sorted = sorted;
    o.HasArrow = arrow;
    o.ReleaseOnCollapse = releaseOnCollapse;
    o.AbsolutePath = absolutePath;
    o.LoadOnEveryExpansion = loadOnEveryExpansion;
    return o;
}

// Counts strict descendants only: a null ancestor, or the node itself at distance 0, gives false.
bool isBelow(const TTreeExNode* node, const TTreeExNode* ancestor)
{
    return ancestor && node->DistanceToAncestor(ancestor) > 0;
}

} // namespace

// The tree is held by reference and must outlive the view. Every row shown goes through showRows.
TDiskView::TDiskView(TTreeEx& tree, TShowRows showRows, int32_t dateFormatIndex, bool listLinkedFolders)
    : m_tree(tree)
    , m_showRows(std::move(showRows))
    , m_dateFormatIndex(dateFormatIndex)
    , m_listLinkedFolders(listLinkedFolders)
{
    CreateRootTeDirs();
}

void TDiskView::ClearRootTeDirs()
{
    m_top = m_searchRoot = m_compareRoot = m_quickAccess = m_devices = m_thisPc = m_network = nullptr;
    m_userFolders.clear();
    m_userFolderCaptions.clear();
}

void TDiskView::SetListDisplayOptions(int32_t dateFormatIndex, bool listLinkedFolders)
{
    m_dateFormatIndex = dateFormatIndex;
    m_listLinkedFolders = listLinkedFolders;
}

void TDiskView::CreateRootTeDirs()
{
    const TTreeExOptions root = options(true, false, true, false);
    const TTreeExOptions plain = options(true, false, false, false);
    m_top = m_tree.AddNode(nullptr, tdRoot, {}, {}, {}, &root);
    m_searchRoot = m_tree.AddNode(m_top, tdSearchFiles, {}, {}, {}, &plain);
    m_compareRoot = m_tree.AddNode(m_top, tdCompareFiles, {}, {}, {}, &plain);
    m_quickAccess = m_tree.AddNode(m_top, tdQuickAccess, {}, {}, {}, &root);
    AddUserFolders();
    // Portable devices are not read yet: External devices stays empty.
    m_devices = m_tree.AddNode(m_top, tdExternalDevices, {}, {}, {}, &root);
    m_thisPc = m_tree.AddNode(m_top, tdThisPc, {}, {}, {}, &root);
    AddLocalDisks();
    // Network reloads its children on every expansion and carries // as its path.
    const TTreeExOptions network = options(true, false, true, false, false, true);
    m_network = m_tree.AddNode(m_top, tdNetwork, {}, QStringLiteral("//"), {}, &network);
}

void TDiskView::AddUserFolders()
{
    // User folders are added hidden, with an arrow and absolute paths, since each node carries a
    // full folder path.
    const TTreeExOptions folder = options(false, false, true, false, true);
    for (const TUserFolder& user : UserFolders()) {
        m_userFolders.push_back(m_tree.AddNode(m_quickAccess, user.Kind, {}, user.Path, {}, &folder));
        m_userFolderCaptions.push_back(user.CaptionId);
    }
}

void TDiskView::AddLocalDisks()
{
    const TTreeExOptions disk = options(false, false, true, true);
    for (const TLocalDisk& local : LocalDisks())
        m_tree.AddNode(m_thisPc, local.Kind, local.Caption, local.Name, {}, &disk);
}

void TDiskView::UpdateRootTeDirsCaptions()
{
    const std::pair<TTreeExNode*, int32_t> roots[] = {
        {m_top, 11030},        {m_thisPc, 11001},     {m_network, 11002},     {m_devices, 11005},
        {m_quickAccess, 11004}, {m_searchRoot, 11006}, {m_compareRoot, 11008},
    };
    // Null roots, as after ClearRootTeDirs, are skipped. Every other root gets the language text
    // of its paired id.
    for (const auto& [node, id] : roots) {
        if (node)
            node->SetCaption(GetLangText(id));
    }
    // Relies on m_userFolderCaptions[i] belonging to m_userFolders[i]. This holds because
    // AddUserFolders and ClearRootTeDirs always change both vectors together.
    for (size_t i = 0; i < m_userFolders.size(); ++i)
        m_userFolders[i]->SetCaption(GetLangText(m_userFolderCaptions[i]));
}

void TDiskView::ShowSearchFilesList()
{
    if (m_searchRoot && m_tree.GetSelected() == m_searchRoot)
        ShowFilesList(m_searchFiles);
}

void TDiskView::ShowCompareFilesList()
{
    if (m_compareRoot && m_tree.GetSelected() == m_compareRoot)
        ShowFilesList(m_compareFiles);
}

void TDiskView::ShowFilesList(QStringList& list)
{
    // The main window appends to the lists as files are picked or dropped.
    NormalizeFileList(list);
    // The list is normalized in place, so the stored list itself changes before its rows are built
    // with the current date format.
    m_showRows(FileListRows(list, m_dateFormatIndex));
}

void TDiskView::RefreshTree()
{
    m_tree.Refresh(true);
}

void TDiskView::ClearFileList()
{
    m_showRows({});
}

void TDiskView::OnExclusiveNodeChecked(TTreeExNode* node, bool checked)
{
    if (node && node == m_compareRoot)
        m_tree.OnExclusiveNodeChecked(node, checked);
}

int32_t TDiskView::ExecuteAddServerName(QString& name)
{
    name.clear();
    return 0;
}

TTreeExNode* TDiskView::AddServerNode(const QString& hostName)
{
    // A path that yields no host, or a view with no Network node, adds nothing and returns null.
    const QString host = HostNameOfServerPath(hostName);
    if (!m_network || host.isEmpty())
        return nullptr;
    // A known host returns its existing node, so adding the same server twice keeps one node.
    if (TTreeExNode* known = m_network->FindChild(host))
        return known;
    const TTreeExOptions server = options(true, true, true, true);
    return m_tree.AddNode(m_network, tdServer, host, host, {}, &server);
}

void TDiskView::LoadNodeContent(TTreeExNode* node, bool withFolders, bool withFiles)
{
    if (!node)
        return;
    // Checked in order: the two file-list roots first, then Network and its direct children, which
    // are not listed, then anything below This PC, Network or Quick access. For a share below a
    // server, its parent is the server rather than Network, so it falls through to ListFolder. The
    // top root and External devices match no branch.
    if (node == m_searchRoot)
        ShowFilesList(m_searchFiles);
    else if (node == m_compareRoot)
        ShowFilesList(m_compareFiles);
    else if (node->Parent == m_network || node == m_network)
        return; // servers list shares, not folders
    else if (isBelow(node, m_thisPc) || isBelow(node, m_network) || isBelow(node, m_quickAccess))
        ListFolder(node, withFolders, withFiles);
}

void TDiskView::ListFolder(TTreeExNode* node, bool withFolders, bool withFiles)
{
    // A slow share or a large folder can take a while.
    TWaitCursorScope busy;
    TFolderListingOptions listOptions;
    listOptions.SkipHiddenFolders = ReadSetting(Settings.SkipHiddenDir) != 0;
    listOptions.ListLinkedFolders = m_listLinkedFolders;
    listOptions.DateFormatIndex = m_dateFormatIndex;
    TFolderListing listing;
    // A failed listing leaves the tree and the shown rows as they were.
    if (!ListFolderContent(node->GetPath(), withFolders, withFiles, listOptions, listing))
        return;
    if (withFiles)
        m_showRows(listing.Files);
    const TTreeExOptions folder = options(true, false, true, true);
    for (const QString& name : listing.Folders)
        m_tree.AddNode(node, tdFolder, platform::displayName(name), name, {}, &folder);
}
