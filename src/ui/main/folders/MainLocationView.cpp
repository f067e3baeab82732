#include "ui/main/folders/MainLocationView.h"

#include "locations/DiskViewHostNames.h"
#include "locations/DiskViewLocalDisks.h"
#include "locations/DiskViewUserFolders.h"
#include "locations/LocationLog.h"
#include "locations/Wpd.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/ShareMounts.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "settings/SettingsNetServ.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoDiskList.h"
#include "ui/dialogs/AddServerName.h"
#include "ui/look/TreeEx.h"
#include "ui/main/lifecycle/MainWaitCursor.h"

namespace {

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

constexpr int32_t kServerUnreachableText = 61310;

// Drawn after Network's caption while the first discovery runs.
QString busyMark()
{
    return QStringLiteral(" (\u23F3)");
}

// After a server's caption: its shares could not be listed.
QString unreachableMark()
{
    return QStringLiteral(" (") + GetLangText(kServerUnreachableText) + u')';
}

bool isExistingFolder(const QString& path)
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts, true) == 0 && facts.isDirectory;
}

bool isBelow(const TTreeExNode* node, const TTreeExNode* ancestor)
{
    return ancestor && node->DistanceToAncestor(ancestor) > 0;
}

} // namespace

TDiskView::TDiskView(TTreeEx& tree, TShowRows showRows, int32_t dateFormatIndex, bool listLinkedFolders,
                     TLocationSources sources)
    : m_tree(tree)
    , m_showRows(std::move(showRows))
    , m_sources(std::move(sources))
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
    const auto step = [](const char* text) {
        LOCATION_LOG("DiskView", "CreateRootTeDirs", QString::fromLatin1(text), LOG_INIT, QString(), -1);
    };
    const TTreeExOptions root = options(true, false, true, false);
    const TTreeExOptions plain = options(true, false, false, false);
    // A rebuild is how devices connected since the last one appear.
    m_deviceSource = m_sources.MakeDevices ? m_sources.MakeDevices() : nullptr;
    step("Begin Step CreateRootTeDirs");
    m_top = m_tree.AddNode(nullptr, tdRoot, {}, {}, {}, &root);
    m_searchRoot = m_tree.AddNode(m_top, tdSearchFiles, {}, {}, {}, &plain);
    m_compareRoot = m_tree.AddNode(m_top, tdCompareFiles, {}, {}, {}, &plain);
    step("Begin Step tenLibraries");
    m_quickAccess = m_tree.AddNode(m_top, tdQuickAccess, {}, {}, {}, &root);
    Libraries();
    step("End Step tenLibraries");
    step("Begin Step tenDevicesPortable");
    m_devices = m_tree.AddNode(m_top, tdExternalDevices, {}, {}, {}, &root);
    DevicePortable();
    step("End Step tenDevicesPortable");
    step("Begin Step tenComputer");
    m_thisPc = m_tree.AddNode(m_top, tdThisPc, {}, {}, {}, &root);
    AddLocalDisks();
    step("End Step tenComputer");
    const TTreeExOptions network = options(true, false, true, false, false, true);
    m_network = m_tree.AddNode(m_top, tdNetwork, {}, QStringLiteral("//"), {}, &network);
    step("End Step CreateRootTeDirs");
}

void TDiskView::Libraries()
{
    LOCATION_LOG("DiskView", "Libraries", QStringLiteral("Begin Step"), LOG_INIT, QString(), -1);
    const TTreeExOptions folder = options(false, false, true, false, true);
    for (const TUserFolder& user : QuickAccessFolders()) {
        m_userFolders.push_back(m_tree.AddNode(m_quickAccess, user.Kind, {}, user.Path, {}, &folder));
        m_userFolderCaptions.push_back(user.CaptionId);
    }
    if (m_sources.Clouds) {
        const bool checkVolumeName = m_sources.CloudCheckVolumeName && m_sources.CloudCheckVolumeName();
        for (const TCloudFolderEntry& cloud : m_sources.Clouds->CloudFolders(checkVolumeName))
            m_tree.AddNode(m_quickAccess, cloud.Kind, cloud.Caption, cloud.Path, {}, &folder);
    }
    LOCATION_LOG("DiskView", "Libraries", QStringLiteral("End Step"), LOG_INIT, QString(), -1);
}

void TDiskView::DevicePortable()
{
    LOCATION_LOG("DiskView", "DevicePortable", QStringLiteral("Begin Step"), LOG_INIT, QString(), -1);
    // The devices of the former build go first: appended again, they would
    // stay twice, or with a number that now names another device.
    if (DiskList) {
        std::erase_if(*DiskList, [](const std::unique_ptr<TDevice>& device) {
            return device->Kind == DeviceKindPortableDevice;
        });
    }
    const TTreeExOptions device = options(false, true, true, false);
    const std::vector<TPortableDeviceEntry> devices =
        m_deviceSource ? m_deviceSource->Devices() : std::vector<TPortableDeviceEntry>{};
    for (size_t i = 0; i < devices.size(); ++i) {
        const QString root = u'#' + devices[i].DeviceName;
        m_tree.AddNode(m_devices, tdPortableDevice, devices[i].DeviceName, root, devices[i].DeviceId, &device);
        if (DiskList)
            AddPortableDeviceToDiskList(*DiskList, root, int32_t(i));
    }
    LOCATION_LOG("DiskView", "DevicePortable", QStringLiteral("End Step"), LOG_INIT, QString(), -1);
}

void TDiskView::AddLocalDisks()
{
    LOCATION_LOG("DiskView", "LocalDisks", QStringLiteral("Begin Step LocalDisks"), LOG_INIT, QString(), -1);
    const std::vector<TLocalDisk> disks = LocalDisks();
    QString names = QStringLiteral("# drives=%1 Drives=").arg(disks.size());
    for (const TLocalDisk& local : disks)
        names += platform::displayName(local.Name) + u' ';
    LOCATION_LOG("DiskView", "LocalDisks", QStringLiteral("Local drives"), LOG_INIT, names, -1);
    const TTreeExOptions disk = options(false, false, true, true);
    QString mounted;
    for (const TLocalDisk& local : disks) {
        m_tree.AddNode(m_thisPc, local.Kind, local.Caption, local.Name, {}, &disk);
        mounted += u'\t' + platform::displayName(local.Name) + QStringLiteral("Mounted");
        // Every volume shown is one the scan can plan a thread for; the list
        // keeps each once, however often the tree is built.
        if (DiskList)
            AddLocalVolumeToDiskList(*DiskList, SysInfo(local.Name));
    }
    LOCATION_LOG("DiskView", "LocalDisks", QStringLiteral("End Step LocalDisks"), LOG_INIT, mounted, -1);
}

void TDiskView::UpdateRootTeDirsCaptions()
{
    const std::pair<TTreeExNode*, int32_t> roots[] = {
        {m_top, 11030},        {m_thisPc, 11001},     {m_network, 11002},     {m_devices, 11005},
        {m_quickAccess, 11004}, {m_searchRoot, 11006}, {m_compareRoot, 11008},
    };
    for (const auto& [node, id] : roots) {
        if (node)
            node->SetCaption(GetLangText(id));
    }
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
    return ::ExecuteAddServerName(name);
}

TTreeExNode* TDiskView::FindServerNode(const QString& host) const
{
    if (!m_network)
        return nullptr;
    // Host names compare without case.
    for (TTreeExNode* server : m_network->Children)
        if (server->GetName().compare(host, Qt::CaseInsensitive) == 0)
            return server;
    return nullptr;
}

TTreeExNode* TDiskView::AddServerNode(const QString& hostName)
{
    const QString host = HostNameOfServerPath(hostName);
    if (!m_network || host.isEmpty())
        return nullptr;
    if (TTreeExNode* known = FindServerNode(host))
        return known;
    const TTreeExOptions server = options(m_network->Row.Expanded, true, true, true);
    return m_tree.AddNode(m_network, tdServer, host, host, {}, &server);
}

bool TDiskView::IsDiscoveryRunning() const
{
    // A discovery runs beside an earlier result too.
    const int32_t status = m_sources.Discovery ? m_sources.Discovery->GetStatus() : 0;
    return status == 1 || status == 3;
}

void TDiskView::ExpandNetworkNode()
{
    // Later expansions show the servers already there.
    if (!m_network || !m_network->Row.Expanded || m_network->ExpansionCounter != 1)
        return;
    switch (m_sources.Discovery ? m_sources.Discovery->GetStatus() : 0) {
    case 2:
    case 3:
        MergeServerNodes();
        break;
    case 1:
        m_network->SetCaptionSuffix(busyMark());
        break;
    default:
        NetworkDiscovery(true);
        break;
    }
}

void TDiskView::NetworkDiscovery(bool askedByUser)
{
    const bool started = m_sources.Discovery && m_sources.Discovery->Scan(ReadSetting(Settings.EnumNetEnabled) != 0,
                                                                           ReadSetting(Settings.EnumIpScanEnabled) != 0);
    if (started) {
        if (askedByUser && m_network)
            m_network->SetCaptionSuffix(busyMark());
        LOCATION_LOG("DiskView", "NetworkDiscovery", QStringLiteral("Network discovery started"), LOG_INFO,
                     askedByUser ? QStringLiteral("Discovery Asked By User") : QStringLiteral("Discovery Not Asked By User"),
                     -1);
    } else if (askedByUser) {
        MergeServerNodes();
    }
}

void TDiskView::RefreshNetworkNode()
{
    if (m_network)
        m_network->SetCaptionSuffix(QString());
    MergeServerNodes();
    m_tree.Refresh(true);
}

bool TDiskView::MergeServerNodes()
{
    if (!m_network)
        return false;
    QStringList servers;
    const auto take = [&servers](const QString& name) {
        if (IsAcceptableHostName(name) && !servers.contains(name, Qt::CaseInsensitive))
            servers.append(name);
    };
    if (m_sources.Discovery)
        for (const QString& found : m_sources.Discovery->GetServers())
            take(found);
    for (const QString& added : ManualHostServers())
        take(added);
    bool changed = false;
    for (int32_t i = 0; i < m_network->ChildCount();) {
        TTreeExNode* server = m_network->GetChild(i);
        if (servers.contains(server->GetName(), Qt::CaseInsensitive)) {
            ++i;
        } else {
            // The same place is looked at again: the next one has moved up.
            m_tree.DeleteNode(server);
            changed = true;
        }
    }
    for (const QString& name : servers) {
        if (!FindServerNode(name)) {
            AddServerNode(name);
            changed = true;
        }
    }
    return changed;
}

bool TDiskView::ShareEnum(TTreeExNode* server)
{
    const int32_t algorithm = ReadSetting(Settings.NetEnumAlgo);
    if (!server || !m_sources.Shares || (algorithm != 1 && algorithm != 2))
        return false;
    const QString host = server->GetName();
    std::vector<TShareEntry> shares;
    const int32_t error = m_sources.Shares->ListShares(host, shares);
    const bool showHidden = m_sources.ShowHiddenShares && m_sources.ShowHiddenShares();
    const TTreeExOptions share = options(true, false, true, false);
    for (const TShareEntry& entry : shares) {
        const QString path = QStringLiteral("//") + host + u'/' + entry.Name;
        const QString found = algorithm == 2
                                  ? QStringLiteral("WNetServerEnum found:") + entry.Name
                                  : QStringLiteral("NetShareEnum found:%1  Shi1Type:%2").arg(path).arg(entry.Type);
        LOCATION_LOG("DiskView", "ShareEnum", QStringLiteral("NetShareEnum"), LOG_VERBOSE, found, -1);
        // Printer queues, IPC and administrative shares are no disks; the
        // second way of listing never shows the "$" ones at all.
        if (entry.Type != 0 || (algorithm == 1 && entry.Name.endsWith(u'$')))
            continue;
        const bool hidden = entry.Name.endsWith(u'$') || !m_sources.Shares->ShareAnswers(host, entry.Name);
        if (hidden && !showHidden)
            continue;
        m_tree.AddNode(server, tdNetworkDrive, entry.Name, entry.Name, {}, &share);
        if (DiskList)
            AddShareToDiskList(*DiskList, QStringLiteral("//") + host);
    }
    // A server that does not answer says so on its node, until a listing
    // works again.
    server->SetCaptionSuffix(error == 0 || !shares.empty() ? QString() : unreachableMark());
    if (error == 0)
        return false;
    const QString why = QStringLiteral("Server=%1 error=%2. %3 | libsmbclient")
                            .arg(host)
                            .arg(error)
                            .arg(platform::errnoText(error));
    if (algorithm == 1) {
        LOCATION_LOG("DiskView", "ShareEnum", QStringLiteral("NetShareEnum error"), LOG_WARNING, why, error);
        return true;
    }
    LOCATION_LOG("DiskView", "WNetServerEnum", QStringLiteral("WNetServerEnum failed!"), LOG_ERROR, why, error);
    return false;
}

TTreeExNode* TDiskView::AddManualHostName(const QString& name)
{
    TTreeExNode* server = AddServerNode(name);
    if (!server)
        return nullptr;
    AddManualHost(QStringLiteral("//") + server->GetName());
    m_tree.Refresh(true);
    return server;
}

void TDiskView::LoadNodeContent(TTreeExNode* node, bool withFolders, bool withFiles)
{
    if (!node)
        return;
    const bool server = m_network && node->Parent == m_network;
    if (withFolders && node->Row.Expanded && (isBelow(node, m_thisPc) || (isBelow(node, m_network) && !server)))
        Watch(node, true);
    if (withFiles && !isBelow(node, m_devices) && !server && node != m_network && !node->GetName().isEmpty())
        Watch(node, false);
    if (node == m_searchRoot)
        ShowFilesList(m_searchFiles);
    else if (node == m_compareRoot)
        ShowFilesList(m_compareFiles);
    else if (node == m_network && !withFiles)
        ExpandNetworkNode();
    else if (server && !withFiles)
        ShareEnum(node);
    else if (server || node == m_network)
        return; // servers list shares, not folders
    else if (isBelow(node, m_devices))
        ListDeviceFolder(node, withFolders, withFiles);
    else if (isBelow(node, m_thisPc) || isBelow(node, m_network) || isBelow(node, m_quickAccess))
        ListFolder(node, withFolders, withFiles);
}

void TDiskView::ListDeviceFolder(TTreeExNode* node, bool withFolders, bool withFiles)
{
    if (!m_deviceSource)
        return;
    TWaitCursorScope busy;
    // A device's node keeps its device id; a folder's node its object id.
    const QString objectId = node->Kind == tdPortableDevice ? QStringLiteral("DEVICE") : node->SecondText;
    std::vector<TPortableFolderEntry> folders;
    std::vector<TFileRow> files;
    m_deviceSource->ListFolder(node->GetPath(), objectId, m_dateFormatIndex,
                               withFolders ? &folders : nullptr, withFiles ? &files : nullptr);
    if (withFiles)
        m_showRows(files);
    const TTreeExOptions folder = options(true, false, true, true);
    for (const TPortableFolderEntry& entry : folders)
        m_tree.AddNode(node, tdFolder, entry.Name, entry.Name, entry.ObjectId, &folder);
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
    if (!ListFolderContent(FolderPathOf(node), withFolders, withFiles, listOptions, listing))
        return;
    if (withFiles)
        m_showRows(listing.Files);
    const TTreeExOptions folder = options(true, false, true, true);
    for (const QString& name : listing.Folders)
        m_tree.AddNode(node, tdFolder, platform::displayName(name), name, {}, &folder);
}

QString TDiskView::FolderPathOf(const TTreeExNode* node) const
{
    const QString path = node->GetPath();
    return path.startsWith(u"//") ? platform::shareLocalPath(path) : path;
}

const TLocationNodeData* TDiskView::NodeData(const TTreeExNode* node) const
{
    const auto found = m_nodeData.find(node);
    return found == m_nodeData.end() ? nullptr : &found->second;
}

void TDiskView::Watch(TTreeExNode* node, bool folderWatch)
{
    if (!m_watchers) {
        m_watchers = std::make_unique<TDirWatchers>([this](void* changed, bool folders) {
            OnDirectoryChange(static_cast<TTreeExNode*>(changed), folders);
        });
    }
    // The grid shows one node's files: a selection that moves on without
    // being cleared first must not leave the former node's watch behind,
    // which would fill the grid with that node's files at its next change.
    if (!folderWatch) {
        for (auto& [other, data] : m_nodeData)
            if (other != node && data.FileWatch)
                m_watchers->ReleaseWatcher(std::exchange(data.FileWatch, nullptr));
    }
    TLocationNodeData& data = m_nodeData[node];
    TDirWatcher*& slot = folderWatch ? data.FolderWatch : data.FileWatch;
    // A node asked again (a folder without sub-folders expanded a second
    // time, a selection repeated) gives up its old watch first, so that
    // watches do not pile up to the limit.
    m_watchers->ReleaseWatcher(std::exchange(slot, nullptr));
    const QString path = FolderPathOf(node);
    if (!path.isEmpty())
        slot = m_watchers->CreateWatcher(path, folderWatch, node);
}

void TDiskView::ReleaseWatchers(TTreeExNode* node, int32_t which)
{
    const auto found = m_nodeData.find(node);
    if (found == m_nodeData.end() || !m_watchers)
        return;
    if (which & WatcherSubFolders)
        m_watchers->ReleaseWatcher(std::exchange(found->second.FolderWatch, nullptr));
    if (which & WatcherFiles)
        m_watchers->ReleaseWatcher(std::exchange(found->second.FileWatch, nullptr));
}

void TDiskView::ReleaseNodeWatchers(TTreeExNode* node)
{
    ReleaseWatchers(node, WatcherSubFolders | WatcherFiles);
    m_nodeData.erase(node);
}

void TDiskView::OnDirectoryChange(TTreeExNode* node, bool folderWatch)
{
    if (!node || !NodeData(node))
        return;
    if (!folderWatch) {
        ListFolder(node, false, true);
        return;
    }
    SyncSubFolders(node);
    m_tree.Refresh(true);
}

void TDiskView::SyncSubFolders(TTreeExNode* node)
{
    AddNewSubFolders(node);
    RemoveVanishedSubFolders(node);
    // Counted anew at each step: a child's own sync may not change this
    // node's children, but nothing here relies on it.
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        TTreeExNode* child = node->GetChild(i);
        if (child->Row.Expanded || (child->ExpansionCounter != 0 && child->ChildCount() > 0))
            SyncSubFolders(child);
    }
}

void TDiskView::AddNewSubFolders(TTreeExNode* node)
{
    if (!node)
        return;
    // A hidden folder comes in only with the next listing of its parent,
    // whatever the SkipHiddenDir setting says.
    TFolderListingOptions listOptions;
    listOptions.SkipHiddenFolders = true;
    listOptions.ListLinkedFolders = m_listLinkedFolders;
    TFolderListing listing;
    if (!ListFolderContent(FolderPathOf(node), true, false, listOptions, listing))
        return;
    TTreeExOptions folder = options(node->Row.Expanded, true, true, true);
    for (const QString& name : listing.Folders) {
        if (!node->FindChild(name))
            m_tree.AddNode(node, tdFolder, platform::displayName(name), name, {}, &folder);
    }
}

void TDiskView::RemoveVanishedSubFolders(TTreeExNode* node)
{
    if (!node)
        return;
    for (int32_t i = 0; i < node->ChildCount();) {
        TTreeExNode* child = node->GetChild(i);
        if (isExistingFolder(FolderPathOf(child)))
            ++i;
        else
            m_tree.DeleteNode(child); // its watches and its sub-tree's go through the tree's notices
    }
}
