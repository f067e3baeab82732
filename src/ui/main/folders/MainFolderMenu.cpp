#include "ui/main/folders/MainFolderMenu.h"

#include "ui/look/TreeEx.h"

bool IsContainerKind(int32_t kind)
{
    switch (kind) {
    case tdThisPc:
    case tdNetwork:
    case tdServer:
    case tdExternalDevices:
    case tdQuickAccess:
    case tdPortableDevice:
    case tdSearchFiles:
    case tdCompareFiles:
        return true;
    default:
        return false;
    }
}

TFolderMenuNode FolderMenuNodeOf(const TTreeExNode* node, const std::function<bool(const QString&)>& isManualHost)
{
    TFolderMenuNode facts;
    if (!node)
        return facts;
    facts.Present = true;
    facts.Kind = node->Kind;
    facts.CheckState = node->Row.CheckState;
    for (const TTreeExNode* up = node->Parent; up; up = up->Parent)
        if (up->Kind == tdExternalDevices)
            facts.BelowExternalDevices = true;
    facts.ManualServer = node->Parent && node->Parent->Kind == tdNetwork && isManualHost && isManualHost(node->GetCaption());
    return facts;
}

TFolderMenuRules FolderMenuRules(const TFolderMenuNode& node, bool discoveryRunning)
{
    TFolderMenuRules rules;
    rules.UncheckAll.Visible = true;
    rules.ReLoadTreeEx.Visible = true;
    if (!node.Present)
        return rules;

    const bool container = IsContainerKind(node.Kind);
    const bool fileList = node.Kind == tdSearchFiles || node.Kind == tdCompareFiles;
    rules.Separator1.Visible = true;
    rules.CheckNodeWOSubFolders = {!container, node.CheckState != csThisFolder};
    rules.UncheckNode = {!container, node.CheckState == csChecked || node.CheckState == csThisFolder ||
                                         node.CheckState == csCheckedSome};
    rules.OpenExplorer.Visible = !container && !node.BelowExternalDevices;
    rules.CopyToClipboard.Visible = !container;
    rules.AddFiles2List.Visible = container && fileList;
    rules.ClearFiles2List.Visible = container && fileList;
    const bool network = container && node.Kind == tdNetwork;
    rules.NetworkScan = {network, !discoveryRunning};
    rules.AddHostName = {network, !discoveryRunning};
    rules.RemoveHostName = {node.ManualServer, !discoveryRunning};
    return rules;
}
