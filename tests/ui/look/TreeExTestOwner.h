#pragma once

#include "support/FileTree.h"
#include "ui/look/TreeEx.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// An owner of the folder tree that builds the location tree's roots over a
// temporary folder: Compare files, This PC with the temporary folder as its
// one mount point, Network with the server "nas" and its share "media", and
// External devices. Folders are listed from the disk on event 2, as the
// location tree does, and every event is recorded.
class TTreeExTestOwner : public TTreeExOwner {
public:
    TTreeExTestOwner()
    {
        for (const char* folder : {"Users/X/deep", "Users/Y", "data", "Data"})
            zt::test::makeFolder(Mount() + u'/' + QLatin1String(folder));
        tree.Init(this);
        top = tree.AddNode(nullptr, tdRoot, QString(), QString(), QString());
        compareFiles = tree.AddNode(top, tdCompareFiles, QStringLiteral("Compare files"), QString(), QString());
        thisPc = tree.AddNode(top, tdThisPc, QStringLiteral("This PC"), QString(), QString());
        network = tree.AddNode(top, tdNetwork, QStringLiteral("Network"), QStringLiteral("//"), QString());
        devices = tree.AddNode(top, tdExternalDevices, QStringLiteral("External devices"), QString(), QString());
    }
    ~TTreeExTestOwner() override { tree.Done(); }

    QString Mount() const { return dir.path(); }

    void TreeExEvent(TTreeExNode* node, int32_t event) override
    {
        events.emplace_back(node->Caption, event);
        if (event == teLoadChildren)
            LoadChildren(node);
        // The view follows every change but destruction, as the main window has it.
        if (event != teDestroying && event != teReleasingChildren)
            tree.Refresh(true);
    }

    void LoadChildren(TTreeExNode* node)
    {
        const TTreeExOptions folder{node->Row.Expanded, true, true, true, true, false, false};
        if (node == thisPc) {
            tree.AddNode(node, tdFixedDrive, QStringLiteral("Disk"), Mount(), QString(), &folder);
        } else if (node == network) {
            TTreeExNode* server = tree.AddNode(node, tdServer, QStringLiteral("nas"), QStringLiteral("nas"), QString());
            tree.AddNode(server, tdNetworkDrive, QStringLiteral("media"), QStringLiteral("media"), QString());
        } else if (node->Kind == tdFixedDrive || node->Kind == tdFolder) {
            const QStringList names = QDir(node->GetPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& name : names)
                tree.AddNode(node, tdFolder, name, name, QString(), &folder);
        }
    }

    // The events recorded since the last call, as "caption:event".
    QStringList TakeEvents()
    {
        QStringList list;
        for (const auto& [caption, event] : events)
            list << caption + u':' + QString::number(event);
        events.clear();
        return list;
    }

    QTemporaryDir dir;
    TTreeEx tree;
    TTreeExNode* top = nullptr;
    TTreeExNode* compareFiles = nullptr;
    TTreeExNode* thisPc = nullptr;
    TTreeExNode* network = nullptr;
    TTreeExNode* devices = nullptr;
    std::vector<std::pair<QString, int32_t>> events;
};
