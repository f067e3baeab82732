#include "platform/DirWalker.h"

#include "platform/FileNames.h"
#include "platform/FolderOpen.h"
#include "platform/OpenFileLimit.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <deque>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A walk keeps at most this many folders open above the one it lists, even
// when the shared budget has room: past that, depth buys nothing.
constexpr int kMaxOpenAncestors = 16;

bool isOutOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE;
}

bool isFolderOf(int fd, uint64_t device, uint64_t inode)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && uint64_t(st.st_dev) == device && uint64_t(st.st_ino) == inode;
}

} // namespace

struct DirWalker::Level {
    // The listing while it is read from the folder; null once the rest of it
    // was read ahead into `pending`.
    DIR* dir = nullptr;
    // The folder, relative to which its entries are read; -1 while closed.
    int fd = -1;
    // Holds a slot of the shared budget (a folder open above the current one).
    bool budgeted = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    QString path;
    std::deque<QByteArray> pending;
    // The entry this folder was met as, given back when it is left.
    QByteArray name;
    FileFacts facts;
    bool isFolder = true;

    ~Level() { close(); }

    void close()
    {
        if (dir != nullptr)
            ::closedir(dir);
        else if (fd >= 0)
            ::close(fd);
        dir = nullptr;
        fd = -1;
        if (budgeted) {
            budgeted = false;
            FolderDescriptorBudget::give();
        }
    }
};

bool VisitedFolders::insert(uint64_t device, uint64_t inode)
{
    const std::lock_guard lock(m_lock);
    return m_folders.insert({device, inode}).second;
}

DirWalker::DirWalker(const QString& root, RootLink rootLink, VisitedFolders* visited)
    : m_visited(visited != nullptr ? visited : &m_ownVisited)
{
    QString path = root;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty()) {
        m_openError = kErrorPathNotFound;
        return;
    }
    m_rootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rootLink == RootLink::Refuse ? O_NOFOLLOW : 0);
    m_rootBytes = nameToBytes(path);
    const int fd = ::open(m_rootBytes.constData(), m_rootFlags);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        const bool refusedLink = err == ENOTDIR && rootLink == RootLink::Refuse
            && ::lstat(m_rootBytes.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        m_openError = refusedLink ? uint32_t(kErrorCantResolveFilename) : openFolderError(err, path);
        return;
    }
    std::unique_ptr<Level> level;
    m_openError = makeLevel(fd, path, level);
    if (m_openError == kErrorSuccess)
        m_levels.push_back(std::move(level));
}

DirWalker::~DirWalker() = default;

uint32_t DirWalker::makeLevel(int fd, const QString& path, std::unique_ptr<Level>& level)
{
    level = std::make_unique<Level>();
    level->fd = fd;
    level->path = path;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    level->device = uint64_t(st.st_dev);
    level->inode = uint64_t(st.st_ino);
    if (!m_visited->insert(level->device, level->inode))
        return kErrorCantResolveFilename;
    level->dir = ::fdopendir(fd);
    if (level->dir == nullptr)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    return kErrorSuccess;
}

void DirWalker::noteProblem(const QString& path, int err)
{
    m_problems.push_back({path, winErrorFromErrno(err, ErrnoContext::General, path), true});
}

std::vector<DirWalker::Problem> DirWalker::takeProblems()
{
    return std::exchange(m_problems, {});
}

void DirWalker::closeLevel(Level& level)
{
    if (level.dir != nullptr) {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(level.dir);
            if (entry == nullptr) {
                if (errno != 0)
                    noteProblem(level.path, errno);
                break;
            }
            if (!isDotOrDotDot(entry->d_name))
                level.pending.emplace_back(entry->d_name);
        }
    }
    if (level.budgeted)
        --m_openAncestors;
    level.close();
}

void DirWalker::keepAsAncestor(Level& level)
{
    if (m_openAncestors < kMaxOpenAncestors && FolderDescriptorBudget::tryTake()) {
        level.budgeted = true;
        ++m_openAncestors;
        return;
    }
    // The folder nearest the root is the one the walk comes back to last.
    for (const auto& other : m_levels) {
        if (other->budgeted) {
            closeLevel(*other);
            if (FolderDescriptorBudget::tryTake()) {
                level.budgeted = true;
                ++m_openAncestors;
                return;
            }
            break;
        }
    }
    closeLevel(level);
}

void DirWalker::closeAncestors()
{
    for (size_t i = 0; i + 1 < m_levels.size(); ++i)
        if (m_levels[i]->fd >= 0)
            closeLevel(*m_levels[i]);
}

int DirWalker::openDownTo(size_t index)
{
    size_t first = index;
    while (first > 0 && m_levels[first - 1]->fd < 0)
        --first;
    int fd;
    if (first == 0) {
        fd = ::open(m_rootBytes.constData(), m_rootFlags);
        first = 1;
    } else {
        fd = openChildFolder(m_levels[first - 1]->fd, m_levels[first]->name.constData());
        ++first;
    }
    for (size_t k = first; fd >= 0 && k <= index; ++k) {
        const int child = openChildFolder(fd, m_levels[k]->name.constData());
        const int err = errno;
        ::close(fd);
        fd = child;
        errno = err;
    }
    return fd;
}

bool DirWalker::reopenLevel(size_t index, int childFd)
{
    Level& level = *m_levels[index];
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        if (childFd >= 0) {
            do
                fd = ::openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            while (fd < 0 && errno == EINTR);
            // Moved away meanwhile: ".." is another folder now.
            if (fd >= 0 && !isFolderOf(fd, level.device, level.inode)) {
                ::close(fd);
                fd = -1;
                errno = ENOENT;
            }
        }
        if (fd < 0 && !isOutOfDescriptors(errno))
            fd = openDownTo(index);
        if (fd >= 0 && isFolderOf(fd, level.device, level.inode)) {
            level.fd = fd;
            return true;
        }
        const int err = fd >= 0 ? ENOENT : errno;
        if (fd >= 0)
            ::close(fd);
        if (attempt == 0 && isOutOfDescriptors(err)) {
            closeAncestors();
            continue;
        }
        noteProblem(level.path, err);
        return false;
    }
    return false;
}

DirWalker::Event DirWalker::next()
{
    while (!m_levels.empty()) {
        Level* top = m_levels.back().get();
        bool listed = false;
        if (top->dir != nullptr) {
            errno = 0;
            const dirent* entry = ::readdir(top->dir);
            if (entry != nullptr) {
                if (isDotOrDotDot(entry->d_name))
                    continue;
                m_name = QByteArray(entry->d_name);
                listed = true;
            } else if (errno != 0) {
                // A read error ends the folder, said so.
                noteProblem(top->path, errno);
            }
        } else if (!top->pending.empty()) {
            m_name = std::move(top->pending.front());
            top->pending.pop_front();
            listed = true;
        }
        if (!listed) {
            // The end of the folder.
            std::unique_ptr<Level> left = std::move(m_levels.back());
            m_levels.pop_back();
            m_name = left->name;
            m_facts = left->facts;
            m_isFolder = left->isFolder;
            if (m_levels.empty())
                break;
            Level& back = *m_levels.back();
            if (back.fd < 0) {
                if (!reopenLevel(m_levels.size() - 1, left->fd))
                    back.pending.clear(); // its other entries cannot be read: said so
            } else if (back.budgeted) {
                // The current folder is held outside the budget.
                back.budgeted = false;
                --m_openAncestors;
                FolderDescriptorBudget::give();
            }
            return Event::Leave;
        }
        if (top->fd < 0)
            continue;
        const uint32_t error = readFileFactsAt(top->fd, m_name, m_facts, false);
        if (error != kErrorSuccess) {
            // An entry that vanished since the folder was read is passed over.
            if (error != kErrorFileNotFound && error != kErrorPathNotFound)
                m_problems.push_back({joinPath(top->path, m_name), error, false});
            continue;
        }
        m_isFolder = isFolderEntry(top->fd, m_name, m_facts);
        return Event::Entry;
    }
    m_name.clear();
    m_facts = FileFacts{};
    m_isFolder = false;
    return Event::End;
}

QString DirWalker::path() const
{
    if (m_levels.empty())
        return nameFromBytes(m_name);
    return joinPath(m_levels.back()->path, m_name);
}

uint32_t DirWalker::enter()
{
    if (m_levels.empty() || m_name.isEmpty())
        return kErrorInvalidParameter;
    if (m_facts.isSymlink)
        return kErrorCantResolveFilename;
    if (!m_facts.isDirectory)
        return kErrorPathNotFound;
    Level& parent = *m_levels.back();
    int fd = openChildFolder(parent.fd, m_name.constData());
    if (fd < 0 && isOutOfDescriptors(errno)) {
        closeAncestors();
        fd = openChildFolder(parent.fd, m_name.constData());
    }
    const int openErr = errno;
    const QString childPath = path();
    if (fd < 0)
        return openFolderError(openErr, childPath);
    std::unique_ptr<Level> level;
    const uint32_t err = makeLevel(fd, childPath, level);
    if (err != kErrorSuccess)
        return err;
    level->name = m_name;
    level->facts = m_facts;
    level->isFolder = m_isFolder;
    keepAsAncestor(parent);
    m_levels.push_back(std::move(level));
    return kErrorSuccess;
}

uint32_t DirWalker::remove()
{
    if (m_levels.empty() || m_name.isEmpty())
        return kErrorInvalidParameter;
    const int flags = m_facts.isDirectory ? AT_REMOVEDIR : 0;
    if (::unlinkat(m_levels.back()->fd, m_name.constData(), flags) == 0)
        return kErrorSuccess;
    const int err = errno;
    if (err == ENOTEMPTY || (err == EEXIST && m_facts.isDirectory))
        return kErrorDirNotEmpty;
    return winErrorFromErrno(err, ErrnoContext::General, path());
}

bool DirWalker::isEmptyFolder() const
{
    if (m_levels.empty() || m_name.isEmpty() || !m_facts.isDirectory)
        return false;
    const int fd = ::openat(m_levels.back()->fd, m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            empty = empty && errno == 0;
            break;
        }
        if (!isDotOrDotDot(entry->d_name)) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

} // namespace platform
