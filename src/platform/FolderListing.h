#pragma once

#include "platform/DirWalker.h"
#include "platform/FileFacts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One folder's listing, for walks that list several folders of a tree at
// once on several threads: each entry's facts are read relative to the
// folder, and a subfolder is opened relative to the folder it was met in,
// never through a link, even while that folder is listed by another thread.
// Folders are claimed in a shared VisitedFolders on opening, so that none is
// listed twice, as DirWalker does.
namespace platform {

// An open folder that subfolders met in it are opened from. It stays open
// while any holder keeps it, on a slot of FolderDescriptorBudget.
class OpenFolder {
public:
    explicit OpenFolder(int fd);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

class FolderListing {
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Opens the folder `path`, following it when it is a link itself.
    // Answers 0, or why it cannot be listed: 3 when it is missing, 1921 when
    // it was entered before.
    uint32_t openRoot(const QString& path, VisitedFolders& visited);
    // Opens the subfolder `name` of `parent` (never a link: 1921), whose
    // whole path is `path`; without `parent` (no descriptor was left to keep
    // it open) by that path. Answers as openRoot.
    uint32_t openChild(const OpenFolder* parent, const QByteArray& name, const QString& path,
                       VisitedFolders& visited);

    // The next entry; false at the end of the folder or when its listing
    // broke off (a problem then says so).
    bool next();
    const QByteArray& name() const { return m_name; }
    // The entry itself (a link's own facts).
    const FileFacts& facts() const { return m_facts; }
    // A folder, or a link to one.
    bool isFolder() const { return m_isFolder; }
    // A link, or a folder on which another file system is mounted.
    bool isReparsePoint() const { return (m_facts.attributes & kAttrReparsePoint) != 0; }

    // The open folder, for opening its subfolders after this listing has
    // ended; null when the descriptor budget has no slot left.
    std::shared_ptr<const OpenFolder> share();

    // What the listing passed over since the last call, as DirWalker says it.
    std::vector<DirWalker::Problem> takeProblems();

private:
    uint32_t claim(int fd, const QString& path, VisitedFolders& visited);
    bool fill();

    int m_fd = -1;
    QString m_path;
    std::shared_ptr<const OpenFolder> m_shared;
    bool m_shareRefused = false;
    std::unique_ptr<char[]> m_buffer;
    long m_filled = 0;
    long m_offset = 0;
    bool m_ended = false;
    std::vector<DirWalker::Problem> m_problems;
    QByteArray m_name;
    FileFacts m_facts;
    bool m_isFolder = false;
};

} // namespace platform
