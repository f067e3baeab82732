#include "platform/DirWalker.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A folder that cannot be opened for listing: a missing one is a missing
// path (3), as a search in it would report, whatever holds it.
uint32_t openFolderError(int err, const QString& path)
{
    return err == ENOENT ? uint32_t(kErrorPathNotFound) : winErrorFromErrno(err, ErrnoContext::General, path);
}

QString joinPath(const QString& folder, const QByteArray& name)
{
    const QString child = nameFromBytes(name);
    return folder.endsWith(u'/') ? folder + child : folder + u'/' + child;
}

} // namespace

struct DirWalker::Level {
    DIR* dir = nullptr;
    int fd = -1;
    QString path;
    // The entry this folder was met as, given back when it is left.
    QByteArray name;
    FileFacts facts;
    bool isFolder = true;

    ~Level()
    {
        if (dir != nullptr)
            ::closedir(dir);
        else if (fd >= 0)
            ::close(fd);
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
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rootLink == RootLink::Refuse ? O_NOFOLLOW : 0);
    const QByteArray bytes = nameToBytes(path);
    const int fd = ::open(bytes.constData(), flags);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        const bool refusedLink = err == ENOTDIR && rootLink == RootLink::Refuse
            && ::lstat(bytes.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        m_openError = refusedLink ? uint32_t(kErrorCantResolveFilename) : openFolderError(err, path);
        return;
    }
    m_openError = openLevel(fd, path);
}

DirWalker::~DirWalker() = default;

uint32_t DirWalker::openLevel(int fd, const QString& path)
{
    auto level = std::make_unique<Level>();
    level->fd = fd;
    level->path = path;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    if (!m_visited->insert(uint64_t(st.st_dev), uint64_t(st.st_ino)))
        return kErrorCantResolveFilename;
    level->dir = ::fdopendir(fd);
    if (level->dir == nullptr)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    m_levels.push_back(std::move(level));
    return kErrorSuccess;
}

DirWalker::Event DirWalker::next()
{
    while (!m_levels.empty()) {
        Level* top = m_levels.back().get();
        errno = 0;
        const dirent* entry = ::readdir(top->dir);
        if (entry == nullptr) {
            // The end of the folder; a read error ends it too.
            m_name = top->name;
            m_facts = top->facts;
            m_isFolder = top->isFolder;
            m_levels.pop_back();
            if (m_levels.empty())
                break;
            return Event::Leave;
        }
        if (isDotOrDotDot(entry->d_name))
            continue;
        m_name = QByteArray(entry->d_name);
        // An entry that vanished since the folder was read is passed over.
        if (readFileFactsAt(top->fd, m_name, m_facts, false) != kErrorSuccess)
            continue;
        m_isFolder = m_facts.isDirectory;
        if (m_facts.isSymlink) {
            struct stat target {};
            m_isFolder = ::fstatat(top->fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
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
    const int fd = ::openat(m_levels.back()->fd, m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const QString childPath = path();
    if (fd < 0)
        return openFolderError(errno, childPath);
    const uint32_t err = openLevel(fd, childPath);
    if (err == kErrorSuccess) {
        Level* level = m_levels.back().get();
        level->name = m_name;
        level->facts = m_facts;
        level->isFolder = m_isFolder;
    }
    return err;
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
