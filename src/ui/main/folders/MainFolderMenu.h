#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TTreeExNode;

// What the folder menu offers for the node it opened over. Kept apart from
// the menu so that the whole table is checked without a display.

// This PC, Network, a server, External devices, Quick access, a portable
// device and the two file lists hold locations; every other kind (drives,
// folders, library folders, shares, clouds) is a folder itself.
bool IsContainerKind(int32_t kind);

// The facts of the node under the mouse that the menu depends on.
struct TFolderMenuNode {
    bool Present = false;
    int32_t Kind = 0;
    int32_t CheckState = 0;
    bool BelowExternalDevices = false;
    // A server the user added by hand: its parent is Network and its name
    // is in the manual host list.
    bool ManualServer = false;
};

// The node's facts; `isManualHost` answers for a server's caption.
TFolderMenuNode FolderMenuNodeOf(const TTreeExNode* node, const std::function<bool(const QString&)>& isManualHost);

struct TMenuItemRule {
    bool Visible = false;
    bool Enabled = true;
};

struct TFolderMenuRules {
    TMenuItemRule CheckNodeWOSubFolders;
    TMenuItemRule UncheckNode;
    TMenuItemRule UncheckAll;
    TMenuItemRule Separator1;
    TMenuItemRule OpenExplorer;
    TMenuItemRule CopyToClipboard;
    TMenuItemRule AddFiles2List;
    TMenuItemRule ClearFiles2List;
    TMenuItemRule NetworkScan;
    TMenuItemRule AddHostName;
    TMenuItemRule RemoveHostName;
    TMenuItemRule ReLoadTreeEx;
};

// The three network commands are greyed while a discovery runs.
TFolderMenuRules FolderMenuRules(const TFolderMenuNode& node, bool discoveryRunning);
