#pragma once

#include "platform/FileFacts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// Walks a folder tree without recursion, each entry's facts read relative to
// its folder (no whole path is built unless asked for), entries in the order
// the file system gives them. Depth costs no descriptors beyond a bound: a
// walk holds the folder it lists, and keeps folders above it open only while
// the shared folder budget (FolderDescriptorBudget) and its own cap allow;
// a folder it must close has the rest of its listing read ahead first, and
// is reopened (through "..", checked by device and inode) when the walk
// comes back to it. The caller decides which folders to enter; a link is never entered,
// and a folder already entered in this walk is refused, so a tree can neither
// loop nor reach outside itself through a link.
namespace platform {

// Folders already entered, by (device, inode), shared by several walks that
// must not list one folder twice: walks of one scan on several threads, or
// a walk that follows a link after the tree it points into.
class VisitedFolders {
public:
    // False when the folder was entered before.
    bool insert(uint64_t device, uint64_t inode);

private:
    std::mutex m_lock;
    std::set<std::pair<uint64_t, uint64_t>> m_folders;
};

class DirWalker {
public:
    // What to do when the root itself is a link: a listing goes where it
    // points, a deletion never does (the root then cannot be opened: 1921).
    enum class RootLink { Follow, Refuse };

    enum class Event {
        Entry, // an entry of the current folder
        Leave, // the end of a folder entered with enter(); the entry is that folder again
        End,   // the root is done (or could not be opened)
    };

    // With `visited`, folders entered by other walks sharing it are refused
    // as if entered before in this one (the root too: 1921); without it the
    // walk keeps a set of its own.
    DirWalker(const QString& root, RootLink rootLink, VisitedFolders* visited = nullptr);
    ~DirWalker();
    DirWalker(const DirWalker&) = delete;
    DirWalker& operator=(const DirWalker&) = delete;

    // 0 when the root folder is open; else why it is not (3 when it is
    // missing, as a listing of a missing folder reports), and the walk is
    // over at once.
    uint32_t openError() const { return m_openError; }

    Event next();

    // The entry just met, or the folder just left.
    const QByteArray& name() const { return m_name; }
    // Its facts, the entry itself (a link's own facts, not its target's).
    const FileFacts& facts() const { return m_facts; }
    // A folder, or a link to one.
    bool isFolder() const { return m_isFolder; }
    // A link, or a folder on which another file system is mounted.
    bool isReparsePoint() const { return (m_facts.attributes & kAttrReparsePoint) != 0; }
    // 0 for the entries of the root and for folders of the root being left.
    int depth() const { return int(m_levels.size()) - 1; }
    // The whole path of the entry: the root's path, "/", the names below it.
    QString path() const;

    // Descends into the folder entry just met: its entries come next, then a
    // Leave event for it. Answers 0, or why it cannot be entered: a link
    // (1921), a folder entered before in this walk (1921), or the error of
    // opening it (3 when it vanished). Out of descriptors (EMFILE, ENFILE),
    // it closes the folders above first and tries once more.
    uint32_t enter();

    // Removes the entry just met or the folder just left, relative to its
    // folder: a file or a link goes (a link's target stays), a folder must be
    // empty (145 otherwise; 32 when a file system is mounted on it).
    uint32_t remove();

    // True when the entry just met or the folder just left is a folder (not a
    // link) that holds no entry. One that cannot be read is not known to be
    // empty: false.
    bool isEmptyFolder() const;

    // What the walk passed over since the last call: an entry whose facts
    // could not be read (an entry that vanished meanwhile is not one), a
    // folder whose listing broke off, a folder that could not be reopened.
    // Each with the whole path and the error met.
    struct Problem {
        QString path;
        uint32_t error = 0;
        bool folder = false; // a folder's listing, not an entry
    };
    std::vector<Problem> takeProblems();

    // Open folder descriptors above the current folder, for tests.
    int openAncestors() const { return m_openAncestors; }

private:
    struct Level;
    // The folder level of an open descriptor, or why it cannot be one.
    uint32_t makeLevel(int fd, const QString& path, std::unique_ptr<Level>& level);
    // The current folder becomes one above the folder entered next.
    void keepAsAncestor(Level& level);
    // Reads the rest of the folder's listing and closes it.
    void closeLevel(Level& level);
    // Closes every folder above the current one: the descriptors they held
    // come back.
    void closeAncestors();
    // Opens again the folder the walk came back to, from the folder just
    // left; false when it is gone or is another folder now.
    bool reopenLevel(size_t index, int childFd);
    int openDownTo(size_t index);
    void noteProblem(const QString& path, int err);

    std::vector<std::unique_ptr<Level>> m_levels;
    std::vector<Problem> m_problems;
    QByteArray m_rootBytes;
    int m_rootFlags = 0;
    int m_openAncestors = 0;
    VisitedFolders m_ownVisited;
    VisitedFolders* m_visited;
    uint32_t m_openError = 0;
    QByteArray m_name;
    FileFacts m_facts;
    bool m_isFolder = false;
};

} // namespace platform
