/*
 * Reads what dropped names are through a replaceable TDropFacts, which is the file system unless a
 * test sets its own, and applies a desktop drop to the folder panel's tree. A drag is accepted
 * only when it carries URLs. dropEvent turns the URLs into names with DroppedNames and passes
 * them, with the drop point, to OnDropFiles. OnDropFiles does one of two things. On the
 * search-files or compare-files node it extends that file list. Elsewhere it makes unknown servers
 * of dropped network folders known to the tree. Names starting with "//" are read at their share's
 * local mount.
 */
#include "foundation/LibGenFolders.h"
#include "foundation/LibGenFileOps.h"
#include "platform/FileFacts.h"
#include "platform/ShareMounts.h"
#include "settings/SettingsNetServ.h"
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "ui/main/scans/MainMessages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>

// Files and folders dropped from the desktop on the folder panel.

namespace {

// Only the pointer is kept: facts set by SetDropFacts must outlive every drop that reads them.
const TDropFacts* gDropFacts = nullptr;

// A share's path is read where the share is mounted; an unmounted share
// has nothing to read.
QString localName(const QString& name)
{
    return name.startsWith(QStringLiteral("//")) ? platform::shareLocalPath(name) : name;
}

// True only when the name has a local path and readFileFacts answers 0, so for an unmounted share
// both IsFile and IsFolder answer false.
bool facts(const QString& name, platform::FileFacts& read)
{
    const QString local = localName(name);
    return !local.isEmpty() && platform::readFileFacts(local, read, true) == 0;
}

} // namespace

bool TDropFacts::IsFile(const QString& name) const
{
    platform::FileFacts read;
    return facts(name, read) && !read.isDirectory;
}

bool TDropFacts::IsFolder(const QString& name) const
{
    platform::FileFacts read;
    return facts(name, read) && read.isDirectory;
}

// An unmounted share, whose local path is empty, gives an empty list instead of listing anything.
QStringList TDropFacts::FilesBelow(const QString& folder) const
{
    QStringList files;
    const QString local = localName(folder);
    if (!local.isEmpty())
        ListFolder(local, &files, nullptr, -1, QStringLiteral("*.*"));
    return files;
}

void SetDropFacts(const TDropFacts* facts)
{
    gDropFacts = facts;
}

// The file system's facts are one static object, made on first use and shared by every caller.
const TDropFacts& DropFacts()
{
    static const TDropFacts fileSystem;
    return gDropFacts ? *gDropFacts : fileSystem;
}

void TfMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance Qt delivers no drop, so dropEvent only ever sees drags that carry URLs.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfMain::dropEvent(QDropEvent* event)
{
    // URLs that name nothing are left out before OnDropFiles; the action is accepted whether or
    // not anything was added.
    OnDropFiles(event->position().toPoint(), DroppedNames(event->mimeData()->urls()));
    event->acceptProposedAction();
}

void TfMain::OnDropFiles(const QPoint& at, const QStringList& names)
{
    if (!FolderPanel)
        return;
    TTreeEx& tree = FolderPanel->Tree();
    TFolderSource& source = FolderPanel->Source();
    // The tree's view stands in the scroll box's place once it is attached.
    auto* view = dynamic_cast<TTreeExView*>(tree.Surface);
    QWidget* area = view ? static_cast<QWidget*>(view) : findChild<QScrollArea*>(QStringLiteral("sbDirs"));
    // `at` is in window coordinates; the drop counts only when it lands inside the visible tree
    // area.
    if (!area || !area->isVisibleTo(this) || !area->rect().contains(area->mapFrom(this, at)))
        return;
    // With the view the point goes through its viewport into content coordinates; otherwise the
    // paint box's own coordinates serve, and without either the point stays (0,0).
    QPoint content;
    if (view) {
        content = view->ContentPoint(view->viewport()->mapFrom(this, at));
    } else if (const QWidget* paintBox = findChild<QWidget*>(QStringLiteral("pbDirs"))) {
        content = paintBox->mapFrom(this, at);
    }
    TTreeExNode* node = tree.NodeAt(content.x(), content.y());
    const TDropFacts& read = DropFacts();

    // Files are appended as they are and folders add every file below them. Names that are neither
    // are skipped, and nothing is done against duplicates.
    if (node && (node->Kind == tdSearchFiles || node->Kind == tdCompareFiles)) {
        const bool search = node->Kind == tdSearchFiles;
        QStringList& list = search ? source.SearchFilesList() : source.CompareFilesList();
        const qsizetype before = list.size();
        for (const QString& name : names) {
            if (read.IsFile(name))
                list << name;
            else if (read.IsFolder(name))
                list << read.FilesBelow(name);
        }
        // Nothing added leaves the list's display and the selection as they were.
        if (list.size() == before)
            return;
        if (search)
            source.ShowSearchFilesList();
        else
            source.ShowCompareFilesList();
        tree.SelectNode(node);
        return;
    }

    // Only a UNC folder the tree cannot find leads to a new server. For example, "//nas/photos"
    // not found gives the server part "//nas", which is added as a manual host with the node
    // "NAS", and then the folder is checked again.
    for (const QString& name : names) {
        if (!read.IsFolder(name) || tree.CheckPath(name, true) || !IsUncPath(name))
            continue;
        // A share of a server the tree does not list yet: the server joins
        // the hosts entered by hand, then the folder is looked for again.
        const QString server = ServerPartOfPath(name);
        if (server.isEmpty())
            continue;
        AddManualHost(server);
        source.AddServerNode(DroppedServerNodeName(server));
        tree.CheckPath(name, true);
    }
    // The tree is refreshed once after the loop, even when no name led to a change.
    tree.Refresh(true);
}
