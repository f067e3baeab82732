#include "ui/main/folders/MainFolderPanel.h"

#include "foundation/LibGenPathTexts.h"
#include "platform/FileFacts.h"
#include "settings/Lang.h"
#include "settings/SettingsNetServ.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/TreeEx.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

namespace {

void applyRule(QMenu& menu, const char* name, const TMenuItemRule& rule, const QString* caption = nullptr)
{
    auto* action = menu.findChild<QAction*>(QLatin1String(name));
    if (!action)
        return;
    if (caption)
        action->setText(*caption);
    action->setVisible(rule.Visible);
    action->setEnabled(rule.Enabled);
}

bool isFileList(const TTreeExNode* node)
{
    return node && (node->Kind == tdSearchFiles || node->Kind == tdCompareFiles);
}

} // namespace

TTreeExNode* TFolderPanel::PopupNode() const
{
    return m_tree.Context;
}

TFolderMenuRules TFolderPanel::MenuRules() const
{
    const auto manual = [](const QString& caption) { return ManualHostListed(QStringLiteral("//") + caption); };
    return FolderMenuRules(FolderMenuNodeOf(PopupNode(), manual), m_source.IsDiscoveryRunning());
}

void TFolderPanel::PreparePopup(QMenu& menu) const
{
    // The captions follow the language of the moment.
    const QString checkOnly = GetLangText(11255) + QStringLiteral(" (") + GetLangText(11257) + QStringLiteral(" )");
    const QString uncheck = GetLangText(11256);
    const QString open = GetLangText(11216);
    const QString copy = GetLangText(11207);
    const QString addFiles = GetLangText(11214) + QStringLiteral("…");
    const QString clearFiles = GetLangText(11212);
    const QString reload = GetLangText(11209) + QStringLiteral("  [F5]");
    const QString uncheckAll = GetLangText(11215);
    const QString addHost = GetLangText(13700) + QStringLiteral("…");
    const QString removeHost = GetLangText(13706);
    const QString discovery = GetLangText(13720);

    const TFolderMenuRules rules = MenuRules();
    applyRule(menu, "miDirsCheckNodeWOSubFolders", rules.CheckNodeWOSubFolders, &checkOnly);
    applyRule(menu, "miDirsUncheckNode", rules.UncheckNode, &uncheck);
    applyRule(menu, "miDirsUncheckAll", rules.UncheckAll, &uncheckAll);
    applyRule(menu, "miDirsSeparator1", rules.Separator1);
    applyRule(menu, "miDirsOpenExplorer", rules.OpenExplorer, &open);
    applyRule(menu, "miDirsCopyToClipboard", rules.CopyToClipboard, &copy);
    applyRule(menu, "miDirsAddFiles2List", rules.AddFiles2List, &addFiles);
    applyRule(menu, "miDirsClearFiles2List", rules.ClearFiles2List, &clearFiles);
    applyRule(menu, "miNetworkScan", rules.NetworkScan, &discovery);
    applyRule(menu, "miDirsAddHostName", rules.AddHostName, &addHost);
    applyRule(menu, "miRemoveHostName", rules.RemoveHostName, &removeHost);
    applyRule(menu, "miDirsReLoadTreeEx", rules.ReLoadTreeEx, &reload);
}

void TFolderPanel::CheckThisFolderOnly()
{
    if (TTreeExNode* node = PopupNode())
        node->CheckThisFolderOnly();
}

void TFolderPanel::UncheckNode()
{
    if (TTreeExNode* node = PopupNode())
        node->Uncheck();
}

void TFolderPanel::UncheckAll()
{
    m_tree.UncheckAll();
}

void TFolderPanel::OpenLocation()
{
    // Containers and what lies below External devices are no folders of
    // the file system, whatever their path looks like (Network is "//").
    const TTreeExNode* node = PopupNode();
    if (!node || !MenuRules().OpenExplorer.Visible)
        return;
    const QString path = node->GetPath();
    platform::FileFacts facts;
    if (path.isEmpty() || platform::readFileFacts(path, facts, true) != 0 || !facts.isDirectory)
        return;
    m_shell.OpenFolder(path);
}

void TFolderPanel::CopyPath()
{
    if (const TTreeExNode* node = PopupNode())
        m_shell.SetClipboardText(node->GetPath());
}

QStringList* TFolderPanel::FilesListOf(const TTreeExNode* node) const
{
    if (!node)
        return nullptr;
    if (node->Kind == tdSearchFiles)
        return &m_source.SearchFilesList();
    if (node->Kind == tdCompareFiles)
        return &m_source.CompareFilesList();
    return nullptr;
}

void TFolderPanel::ShowFilesListOf(const TTreeExNode* node)
{
    if (node->Kind == tdSearchFiles)
        m_source.ShowSearchFilesList();
    else
        m_source.ShowCompareFilesList();
}

void TFolderPanel::AddFilesToList()
{
    const TTreeExNode* node = PopupNode();
    QStringList* list = FilesListOf(node);
    if (!list)
        return;
    QStringList chosen;
    if (!m_shell.ChooseFiles(chosen))
        return;
    list->append(chosen);
    ShowFilesListOf(node);
}

void TFolderPanel::ClearFilesList()
{
    const TTreeExNode* node = PopupNode();
    QStringList* list = FilesListOf(node);
    if (!list)
        return;
    list->clear();
    ShowFilesListOf(node);
}

void TFolderPanel::NetworkScan()
{
    m_source.NetworkDiscovery();
    m_tree.Refresh(true);
}

void TFolderPanel::AddHostName()
{
    QString typed;
    if (m_source.ExecuteAddServerName(typed) != 1)
        return;
    // "nas" and "//nas" are one entry; a name that is no host name is not
    // kept at all, since it would become a node, a path and a URL.
    const QString entry = ManualHostEntry(typed);
    if (entry.isEmpty()) {
        ShowMsgDlg(GetLangText(61300), mkWarning);
        return;
    }
    if (ManualHostListed(entry))
        return;
    if (!m_source.AddServerNode(entry.mid(2)))
        return;
    AddManualHost(entry);
    m_tree.Refresh(true);
}

void TFolderPanel::RemoveHostName()
{
    TTreeExNode* node = PopupNode();
    if (!node || !node->Parent || node->Parent->Kind != tdNetwork)
        return;
    if (!RemoveManualHost(node->GetCaption()))
        return;
    // Deleting lays the tree out again and forgets the node wherever the tree
    // held it (menu node, selection, hover).
    m_tree.DeleteNode(node);
}

void TFolderPanel::Reload(int32_t dateFormatIndex, QTableWidget* files)
{
    m_tree.Clear();
    m_source.ClearRootTeDirs();
    m_source.SetListDisplayOptions(dateFormatIndex, true);
    m_source.CreateRootTeDirs();
    m_source.UpdateRootTeDirsCaptions();
    m_tree.Refresh(true);
    if (files)
        files->setRowCount(1);
}

QString TFolderPanel::FileOfRow(const QString& firstColumn) const
{
    const TTreeExNode* selected = m_tree.GetSelected();
    if (!selected || firstColumn.isEmpty())
        return {};
    if (isFileList(selected))
        return firstColumn;
    return JoinWithSlash(selected->GetPath(), firstColumn);
}

void TFolderPanel::OpenFileOfRow(const QString& firstColumn)
{
    const QString file = FileOfRow(firstColumn);
    if (!file.isEmpty())
        m_shell.OpenFile(file);
}

void FixFilesGridHeader(QTableWidget& files)
{
    if (files.rowCount() != 1)
        files.setProperty("FixedRows", 1);
}
