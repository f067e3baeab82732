/*
 * Creates folders, copies files while creating the target folder, and lists, measures and prunes
 * folder trees through platform::DirWalker. ListFolder filters entries with matchesFindPattern and
 * enters sub-folders up to a depth, skipping excluded paths. FolderSize sums the sizes of files.
 * DeleteEmptySubfolders keeps a removal count per level, so a folder emptied by its own removals
 * goes too.
 */
#include "foundation/LibGenFolders.h"

#include "foundation/LibGenPathTexts.h"
#include "foundation/LibGenPaths.h"
#include "foundation/Logs.h"
#include "platform/DirWalker.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/FileOverwrite.h"
#include "platform/PathPolicy.h"
#include "platform/WinErrors.h"

#include <algorithm>
#include <vector>

namespace {

using platform::DirWalker;

void logListingFailed(const char* function, const QString& folder, uint32_t code)
{
    ZT_LOG_AT(QStringLiteral("LibGen"), QString::fromLatin1(function), QStringLiteral("FindFirstFileEx Failed!"),
              LOG_VERBOSE, folder, int32_t(code));
}

bool sameChar(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// "*" any run of characters, "?" any one; the rest compared without case.
bool matchesWildcards(QStringView name, QStringView pattern)
{
    // Greedy matching with backtracking to the last star. Example: "ab.c" against "*.c": the star
    // first takes nothing, and "." fails on "a" and then on "b". The star grows until "." meets
    // ".", and then "c" matches.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameChar(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starPattern >= 0) {
            // Only the latest star is retried: it absorbs one more name character, and matching
            // resumes just after it.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// As a folder search matches names: a pattern ending in ".*" also takes the
// names without that extension, so "*.*" takes every name.
bool matchesFindPattern(const QString& name, const QString& pattern)
{
    if (matchesWildcards(name, pattern))
        return true;
    // Example: "README" fails "*.*" but matches "*" once ".*" is chopped; likewise "a.*" takes
    // "a".
    return pattern.endsWith(QLatin1String(".*")) && matchesWildcards(name, QStringView(pattern).chopped(2));
}

bool isExcluded(const QStringList* excluded, const QString& path)
{
    return excluded != nullptr
        && std::any_of(excluded->begin(), excluded->end(),
                       [&](const QString& item) { return platform::pathEquals(item, path); });
}

} // namespace

uint32_t ForceFolder(const QString& folder)
{
    return platform::createFolders(folder);
}

uint32_t CopyFileForcingFolder(const QString& source, const QString& target, bool failIfExists)
{
    const auto copy = [&] {
        return failIfExists ? platform::copyFileNoReplace(source, target) : platform::copyFileOver(source, target);
    };
    uint32_t err = copy();
    // Only a missing path leads to creating the parent and copying once more; if creating fails,
    // the first error is answered.
    if (err == platform::kErrorPathNotFound && ForceFolder(ParentPathLevels(target, 1)) == 0)
        err = copy();
    return err;
}

void ListFolder(const QString& folder, QStringList* files, QStringList* folders, int depth, const QString& pattern,
                const QStringList* excluded)
{
    DirWalker walker(folder, DirWalker::RootLink::Follow);
    if (walker.openError() != 0) {
        logListingFailed("ListFolder", folder, walker.openError());
        return;
    }
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        // The pattern filters folders too: a sub-folder whose name does not match is neither
        // listed nor entered.
        if (event != DirWalker::Event::Entry || !matchesFindPattern(platform::nameFromBytes(walker.name()), pattern))
            continue;
        const QString path = walker.path();
        if (!walker.isFolder()) {
            if (files != nullptr)
                files->append(path);
            continue;
        }
        if (walker.isReparsePoint())
            continue;
        if (folders != nullptr)
            folders->append(path);
        // The walk enters while the current level differs from depth. Depth 0 lists the top level
        // only, depth 1 also lists one level down, and a negative depth never stops. An excluded
        // folder is still listed but not entered.
        if (int64_t(depth) - walker.depth() != 0 && !isExcluded(excluded, path)) {
            if (const uint32_t err = walker.enter(); err != 0)
                logListingFailed("ListFolder", path, err);
        }
    }
}

int64_t FolderSize(const QString& folder, bool recursive)
{
    DirWalker walker(folder, DirWalker::RootLink::Follow);
    int64_t total = 0;
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        if (event != DirWalker::Event::Entry)
            continue;
        if (!walker.isFolder()) {
            // Links add nothing, and folder links are not entered.
            if (!walker.facts().isSymlink)
                total += walker.facts().size;
        } else if (recursive && !walker.isReparsePoint()) {
            walker.enter();
        }
    }
    return total;
}

int DeleteEmptySubfolders(const QString& folder, bool includeSystemPlaces)
{
    DirWalker walker(folder, DirWalker::RootLink::Refuse);
    if (walker.openError() != 0)
        return -1;
    // Folders removed so far, one count per folder on the way down.
    std::vector<int> removed{0};
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        if (event == DirWalker::Event::Entry) {
            if (!walker.isFolder() || walker.isReparsePoint())
                continue;
            if (!includeSystemPlaces && IsSystemLocation(walker.path()))
                continue;
            if (walker.isEmptyFolder()) {
                if (walker.remove() != 0)
                    return -1;
                ++removed.back();
            } else {
                if (walker.enter() != 0)
                    return -1;
                removed.push_back(0);
            }
            continue;
        }
        // A sub-folder is done: it goes too when its own removals emptied it.
        const int below = removed.back();
        removed.pop_back();
        if (below == 0)
            continue;
        // The count carries up. Example: root/a/b with b empty: b goes at a's level (1), and a's
        // Leave adds 1 to root. Now empty, a goes too, and the answer is 2.
        removed.back() += below;
        if (!walker.isEmptyFolder())
            continue;
        // Any failed removal or entry answers -1, even after other folders were removed.
        if (walker.remove() != 0)
            return -1;
        ++removed.back();
    }
    // The root is never removed; its slot holds the total.
    return removed.front();
}
