/*
 * Lists one folder with getdents64 into a 32 KiB buffer and reads each entry's facts relative to
 * the folder's descriptor. `openRoot` or `openChild` obtains the descriptor. `claim` then records
 * its device and inode in VisitedFolders and refuses a folder already recorded. `next` steps
 * through the entries and refills the buffer through `fill` when it runs out. `share` hands the
 * descriptor to a reference-counted OpenFolder that holds a FolderDescriptorBudget slot; from then
 * on the last holder closes it, not the listing. Problems collect until `takeProblems`.
 */
#include "platform/FolderListing.h"

#include "platform/FileNames.h"
#include "platform/FolderOpen.h"
#include "platform/OpenFileLimit.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <cstddef>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Enough for a few hundred names a call: a folder of a thousand files is
// read in a handful of calls.
constexpr size_t kListingBuffer = 32 * 1024;

// Retries an open that a signal interrupted; answers -1 with errno from the last attempt.
int openFolderByPath(const QString& path, int flags)
{
    const QByteArray bytes = nameToBytes(path);
    int fd;
    do
        fd = ::open(bytes.constData(), flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

OpenFolder::OpenFolder(int fd)
    : m_fd(fd)
{
}

OpenFolder::~OpenFolder()
{
    ::close(m_fd);
    // Gives back the slot that `share` took with `tryTake`.
    FolderDescriptorBudget::give();
}

FolderListing::FolderListing() = default;

FolderListing::~FolderListing()
{
    // A shared folder closes with its last holder.
    if (m_fd >= 0 && m_shared == nullptr)
        ::close(m_fd);
}

uint32_t FolderListing::claim(int fd, const QString& path, VisitedFolders& visited)
{
    m_path = path;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return winErrorFromErrno(err, ErrnoContext::General, path);
    }
    // A device and inode pair already recorded means the folder was reached before; it is closed
    // and refused, so no folder is listed twice.
    if (!visited.insert(uint64_t(st.st_dev), uint64_t(st.st_ino))) {
        ::close(fd);
        return kErrorCantResolveFilename;
    }
    m_fd = fd;
    // The buffer exists only after a successful claim; an unclaimed listing stops in `next` on
    // `m_fd < 0` before touching it.
    m_buffer = std::make_unique<char[]>(kListingBuffer);
    return kErrorSuccess;
}

uint32_t FolderListing::openRoot(const QString& path, VisitedFolders& visited)
{
    const int fd = openFolderByPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return openFolderError(errno, path);
    return claim(fd, path, visited);
}

uint32_t FolderListing::openChild(const OpenFolder* parent, const QByteArray& name, const QString& path,
                                  VisitedFolders& visited)
{
    const int fd = parent != nullptr ? openChildFolder(parent->fd(), name.constData())
                                     : openFolderByPath(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A folder that became a link since it was met is refused as one.
        struct stat st {};
        // O_NOFOLLOW fails on a link with ELOOP, and O_DIRECTORY fails with ENOTDIR. The link's
        // own facts tell a link apart from a plain file or a real error.
        const bool link = (err == ENOTDIR || err == ELOOP)
            && (parent != nullptr ? ::fstatat(parent->fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW)
                                  : ::lstat(nameToBytes(path).constData(), &st))
                == 0
            && S_ISLNK(st.st_mode);
        return link ? uint32_t(kErrorCantResolveFilename) : openFolderError(err, path);
    }
    return claim(fd, path, visited);
}

bool FolderListing::fill()
{
    for (;;) {
        // getdents64 answers 0 at the end and a negative value on error. A lasting error is
        // recorded as a problem, and either way `m_ended` stops the listing for good.
        const ssize_t got = ::getdents64(m_fd, m_buffer.get(), kListingBuffer);
        if (got > 0) {
            m_filled = long(got);
            m_offset = 0;
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            m_problems.push_back({m_path, winErrorFromErrno(errno, ErrnoContext::General, m_path), true});
        m_ended = true;
        return false;
    }
}

bool FolderListing::next()
{
    while (m_fd >= 0 && !m_ended) {
        if (m_offset >= m_filled && !fill())
            break;
        const auto* entry = reinterpret_cast<const dirent64*>(m_buffer.get() + m_offset);
        // The offset moves past the record before any `continue`, so a skipped entry is never read
        // again.
        m_offset += entry->d_reclen;
        if (isDotOrDotDot(entry->d_name))
            continue;
        m_name = QByteArray(entry->d_name);
        const uint32_t error = readFileFactsAt(m_fd, m_name, m_facts, false);
        if (error != kErrorSuccess) {
            // An entry that vanished since the folder was read is passed over.
            if (error != kErrorFileNotFound && error != kErrorPathNotFound)
                m_problems.push_back({joinPath(m_path, m_name), error, false});
            continue;
        }
        m_isFolder = isFolderEntry(m_fd, m_name, m_facts);
        return true;
    }
    // Cleared at the end so `name()` and `facts()` no longer show the last entry.
    m_name.clear();
    m_facts = FileFacts{};
    m_isFolder = false;
    return false;
}

std::shared_ptr<const OpenFolder> FolderListing::share()
{
    // Once refused, the listing never asks the budget again and keeps answering null.
    if (m_shared != nullptr || m_shareRefused || m_fd < 0)
        return m_shared;
    if (!FolderDescriptorBudget::tryTake()) {
        m_shareRefused = true;
        return nullptr;
    }
    // From here the destructor leaves `m_fd` open, because `m_shared` is set.
    m_shared = std::make_shared<const OpenFolder>(m_fd);
    return m_shared;
}

std::vector<DirWalker::Problem> FolderListing::takeProblems()
{
    // Leaves an empty vector behind, so each problem is handed out once.
    return std::exchange(m_problems, {});
}

} // namespace platform
