#pragma once

#include "ui/main/folders/MainFolderMenu.h"
#include "ui/main/folders/MainFolderSource.h"

#include <QString>

#include <cstdint>

class QMenu;
class QTableWidget;
class TTreeEx;
class TTreeExNode;

// The main window's folder panel around the folder tree: the folder menu,
// what it offers for the node it opened over and every command of it, and
// the files grid below the tree. Main thread only.
//
// The menu's node is the tree's context node, which the tree's view sets
// when the menu is asked for and the tree forgets when that node goes: a
// command on a node deleted meanwhile does nothing.
class TFolderPanel {
public:
    TFolderPanel(TTreeEx& tree, TFolderSource& source, TFolderShell& shell)
        : m_tree(tree)
        , m_source(source)
        , m_shell(shell)
    {
    }

    TTreeEx& Tree() const { return m_tree; }
    TFolderSource& Source() const { return m_source; }
    TTreeExNode* PopupNode() const;
    TFolderMenuRules MenuRules() const;
    // Captions, visibility and enabling of the menu's items for its node.
    void PreparePopup(QMenu& menu) const;

    void CheckThisFolderOnly();
    void UncheckNode();
    void UncheckAll();
    // Shows the folder in the file manager when it still exists.
    void OpenLocation();
    void CopyPath();
    void AddFilesToList();
    void ClearFilesList();
    void NetworkScan();
    void AddHostName();
    void RemoveHostName();
    // The tree made again from its roots; the checks are lost and the files
    // grid keeps only its header.
    void Reload(int32_t dateFormatIndex, QTableWidget* files);

    // The file of a grid row: the first column itself under a file-list
    // root, else the selected node's path joined with it; "" without a
    // selected node.
    QString FileOfRow(const QString& firstColumn) const;
    // Opens that file with its program; nothing without a selected node.
    void OpenFileOfRow(const QString& firstColumn);

private:
    QStringList* FilesListOf(const TTreeExNode* node) const;
    void ShowFilesListOf(const TTreeExNode* node);

    TTreeEx& m_tree;
    TFolderSource& m_source;
    TFolderShell& m_shell;
};

// The header row of the files grid stays fixed while data rows follow it;
// a grid of the header alone is left as it is. The grid's fixed-row count is
// its int property "FixedRows".
void FixFilesGridHeader(QTableWidget& files);
