/*
 * Builds the folder tree of a duplicate-folder search from the scan paths. BuildTree keeps only
 * the outermost paths and hands each readable one to MakeSFolders, sharing a visited-folder set
 * and the stop flag through members set for the call. MakeSFolders walks with one DirWalker and a
 * stack of entered nodes: files join the top node, entered subfolders are pushed, and each Leave
 * closes the top node into the one below. Followed links get a recursive call of their own.
 */
#include "engine/Scan2DuplicateFolders.h"

#include "engine/PrepareGroupPoolFolders.h"
#include "engine/Scan2DuplicateFoldersLog.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/WpdPath.h"
#include "platform/DirWalker.h"
#include "platform/FileNames.h"
#include "platform/MountPoints.h"
#include "platform/WinErrors.h"

#include <chrono>

namespace {

// Drops every trailing '/' but keeps a lone root: "/a/b//" gives "/a/b", and "/" stays "/".
QString withoutTrailingSeparator(const QString& path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

// Paths that lie inside another path of the list are walked with it: walked
// on their own first, they would be refused inside the other, which would
// then look as if it lacked them.
QStringList outermostPaths(const QStringList& paths)
{
    QStringList result;
    for (const QString& raw : paths) {
        const QString path = withoutTrailingSeparator(raw);
        bool inside = false;
        for (const QString& other : paths) {
            const QString outer = withoutTrailingSeparator(other);
            // The separator in the prefix keeps "/ab" from counting as inside "/a"; the root
            // already ends with one, so "/x" is inside "/". Equal paths never count.
            if (outer != path && path.startsWith(outer == u"/" ? outer : outer + u'/'))
                inside = true;
        }
        // Paths that are equal once normalised, such as "/a/" and "/a", are kept once.
        if (!inside && !result.contains(path))
            result << path;
    }
    return result;
}

} // namespace

int64_t DuplicateFoldersFinder::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DuplicateFoldersFinder::BuildTree(const TCancelFlag* stop)
{
    m_stop = stop;
    m_startMs = NowMs();
    platform::VisitedFolders visited;
    // m_visited points at this frame's set, so it is reset to null after the loop.
    m_visited = &visited;
    for (const QString& path : outermostPaths(m_scan.ScanPaths())) {
        if (Aborted())
            break;
        if (IsWpdPath(path))
            continue;
        platform::FileFacts facts;
        // A path whose facts cannot be read is logged and skipped, and the remaining paths are
        // still walked.
        if (const uint32_t error = platform::readFileFacts(path, facts, true); error != 0) {
            SCAN2_LOG("MakeSFolders", QStringLiteral("FindFirstFileEx Failed!"), LOG_WARNING, path, int32_t(error));
            continue;
        }
        MakeSFolders(path, facts, 0, nullptr);
    }
    m_visited = nullptr;
}

TFolderNode* DuplicateFoldersFinder::MakeSFolders(const QString& root, const platform::FileFacts& facts,
                                                  int16_t level, TFolderNode* parent)
{
    ++m_foldersVisited;
    // An excluded folder is counted as visited but gets no node.
    if (IsExcludedFolder(root))
        return nullptr;
    platform::DirWalker walker(root, platform::DirWalker::RootLink::Follow, m_visited);
    if (const uint32_t error = walker.openError(); error != 0) {
        if (error != platform::kErrorCantResolveFilename)
            SCAN2_LOG("MakeSFolders", QStringLiteral("FindFirstFileEx Failed!"), LOG_WARNING, root, int32_t(error));
        // Its content is unknown, so the folder holding it is marked incomplete, even when the
        // error goes unlogged.
        if (parent != nullptr)
            MarkIncomplete(*parent);
        return nullptr;
    }
    const bool followLinks = m_scan.FollowJunctionPoints();
    TFolderNode* const top = AddFolder(root, facts, level, false);
    // The folders entered, the root first: the current folder is the last.
    std::vector<TFolderNode*> folders{top};
    for (;;) {
        const platform::DirWalker::Event event = walker.next();
        if (event == platform::DirWalker::Event::End)
            break;
        if (event == platform::DirWalker::Event::Leave) {
            // Leave closes the top node into the one below it; the root is closed by the final
            // line with the caller's parent.
            TFolderNode* child = folders.back();
            folders.pop_back();
            CloseFolder(folders.back(), child);
            continue;
        }
        TFolderNode& current = *folders.back();
        const platform::FileFacts& entry = walker.facts();
        if (!walker.isFolder()) {
            AddFileToFolderNode(current, platform::nameFromBytes(walker.name()), entry);
        } else {
            const QString path = JoinWithSlash(current.Path, platform::nameFromBytes(walker.name()));
            const auto childLevel = int16_t(current.Level + 1);
            if (IsExcludedFolder(path)) {
                ++m_foldersVisited;
            } else if (entry.isSymlink) {
                platform::FileFacts target;
                if (followLinks && platform::readFileFacts(path, target, true) == 0) {
                    target.attributes = entry.attributes;
                    MakeSFolders(path, target, childLevel, &current);
                }
            } else if (walker.isReparsePoint() && (!followLinks || platform::isOnVirtualFileSystem(path))) {
                ++m_foldersVisited;
            } else {
                ++m_foldersVisited;
                const uint32_t error = walker.enter();
                if (error == 0) {
                    folders.push_back(AddFolder(path, entry, childLevel, false));
                } else {
                    if (error != platform::kErrorCantResolveFilename)
                        SCAN2_LOG("MakeSFolders", QStringLiteral("FindFirstFileEx Failed!"), LOG_WARNING, path,
                                  int32_t(error));
                    // Its content is not known: the folder holding it
                    // must not pass for a copy of one that lacks it.
                    MarkIncomplete(current);
                }
            }
        }
        // A stop leaves the walk at once and answers no node.
        if (Aborted())
            return nullptr;
    }
    return CloseFolder(parent, top);
}
