/*
 * Deletes folder trees with platform::DirWalker, which reports each entry, a Leave when a folder
 * it entered is done, and End. DeleteFolderTree keeps a stack of file lists in step with the
 * folders it has entered. Files bound for the trash therefore go in one call per folder, just
 * before that folder is removed. DeleteDirContent and DeleteFilesFromDir walk the same way and log
 * failures through logDeletionFailed.
 */
#include "foundation/LibGenFolderTrees.h"

#include "foundation/LibGenFileOps.h"
#include "foundation/Logs.h"
#include "platform/DirWalker.h"
#include "platform/MountPoints.h"
#include "platform/WinErrors.h"

#include <QStringList>

#include <vector>

namespace {

using platform::DirWalker;

void logDeletionFailed(const char* function, const QString& path)
{
    ZT_LOG_AT(QStringLiteral("LibGen"), QString::fromLatin1(function), QStringLiteral("File deletion failed!"),
              LOG_VERBOSE, path);
}

// The trash takes a folder's files in one operation.
uint32_t trashFiles(const QStringList& files)
{
    // An empty list never reaches ShellDeleteItems, so folders without files cost no trash call.
    if (files.isEmpty())
        return 0;
    return ShellDeleteItems(files, true, FOF_SILENT | FOF_NOCONFIRMATION);
}

} // namespace

uint32_t DeleteFolderTree(const QString& folder, bool toRecycleBin)
{
    platform::FileFacts rootFacts;
    // A root that cannot be read skips these checks, and the walker's open error is answered
    // instead.
    if (platform::readFileFacts(folder, rootFacts) == 0) {
        if (rootFacts.isSymlink)
            return DeleteFileLong(folder);
        if (platform::isMountRoot(folder))
            return platform::kErrorSharingViolation;
    }
    DirWalker walker(folder, DirWalker::RootLink::Refuse);
    if (walker.openError() != 0)
        return walker.openError();
    // The files each folder on the way down sends to the trash when it is done.
    std::vector<QStringList> toTrash(1);
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        // The list is taken off first so the stack again matches the walker's depth; the files go
        // first, then the emptied folder.
        if (event == DirWalker::Event::Leave) {
            const QStringList files = toTrash.back();
            toTrash.pop_back();
            if (const uint32_t err = trashFiles(files); err != 0)
                return err;
            if (const uint32_t err = walker.remove(); err != 0)
                return err;
            continue;
        }
        if (!walker.isFolder()) {
            if (toRecycleBin) {
                toTrash.back().append(walker.path());
            } else if (const uint32_t err = walker.remove(); err != 0) {
                return err;
            }
            continue;
        }
        // A link to a folder, or a mounted folder: the entry itself only.
        const uint32_t err = walker.isReparsePoint() ? walker.remove() : walker.enter();
        if (err != 0)
            return err;
        // Only an entered folder gets its own list; a link removed in place adds none, else its
        // Leave would pop the wrong list.
        if (!walker.isReparsePoint())
            toTrash.emplace_back();
    }
    // The root's own files are still pending when the walk ends; the root itself is removed last.
    if (const uint32_t err = trashFiles(toTrash.front()); err != 0)
        return err;
    return RemoveDirLong(folder);
}

bool DeleteDirContent(const QString& folder, bool withSubFolders, bool withFiles)
{
    DirWalker walker(folder, DirWalker::RootLink::Refuse);
    // A folder that cannot be opened counts as a failure.
    if (walker.openError() != 0)
        return true;
    bool failed = false;
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        // No folder is entered, so the walk sees only the folder's direct entries.
        if (!walker.isFolder()) {
            if (withFiles && walker.remove() != 0) {
                logDeletionFailed("DeleteDirContent", walker.path());
                failed = true;
            }
        } else if (withSubFolders) {
            const QString path = walker.path();
            if (DeleteFolderTree(path, false) != 0) {
                logDeletionFailed("DeleteDirContent", path);
                failed = true;
            }
        }
    }
    return failed;
}

int DeleteFilesFromDir(const QString& folder, int64_t sizeLimit, platform::FileTime timeLimit, bool belowSize,
                       bool beforeTime, bool recursive)
{
    DirWalker walker(folder, DirWalker::RootLink::Refuse);
    if (walker.openError() != 0)
        return 1;
    int result = 0;
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        if (event != DirWalker::Event::Entry)
            continue;
        if (walker.isFolder()) {
            // A sub-folder that cannot be listed leaves the result alone.
            if (recursive && !walker.isReparsePoint())
                walker.enter();
            continue;
        }
        const platform::FileFacts& facts = walker.facts();
        const int64_t size = facts.isSymlink ? 0 : facts.size;
        const bool sizePasses = belowSize ? size < sizeLimit : size > sizeLimit;
        const bool timePasses = beforeTime ? facts.lastWriteTime < timeLimit : facts.lastWriteTime > timeLimit;
        // Either test passing is enough. Example: with belowSize, sizeLimit 1024, beforeTime and
        // timeLimit T, a 2000-byte file written before T is deleted.
        if (!sizePasses && !timePasses)
            continue;
        if (walker.remove() != 0) {
            logDeletionFailed("DeleteFilesFromDir", walker.path());
            // Failures deeper down are only logged.
            if (walker.depth() == 0)
                result = 1;
        }
    }
    return result;
}
