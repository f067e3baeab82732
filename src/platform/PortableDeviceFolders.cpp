#include "platform/PortableDeviceFolders.h"

#include "platform/FileNames.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QString kRootId = QStringLiteral("DEVICE");

class FolderChildList final : public PortableChildList {
public:
    explicit FolderChildList(QStringList ids)
        : m_ids(std::move(ids))
    {
    }

    int32_t Next(uint32_t count, QStringList& ids) override
    {
        const qsizetype taken = std::min<qsizetype>(qsizetype(count), m_ids.size() - m_next);
        ids = m_ids.mid(m_next, taken);
        m_next += taken;
        return taken == qsizetype(count) ? kHrOk : kHrFalse;
    }

private:
    QStringList m_ids;
    qsizetype m_next = 0;
};

class FolderStream final : public PortableObjectStream {
public:
    explicit FolderStream(int fd)
        : m_fd(fd)
    {
    }
    ~FolderStream() override { ::close(m_fd); }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    int32_t Read(char* buffer, uint32_t size, uint32_t& read) override
    {
        read = 0;
        ssize_t got = 0;
        do
            got = ::read(m_fd, buffer, size);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return hresultFromErrno(errno);
        read = uint32_t(got);
        return kHrOk;
    }

private:
    const int m_fd;
};

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

class FolderConnection final : public PortableDeviceConnection {
public:
    explicit FolderConnection(FolderDeviceSetup setup)
        : m_setup(std::move(setup))
    {
    }

    int32_t EnumObjects(const QString& parentId, std::unique_ptr<PortableChildList>& children) override
    {
        // Only the device's folder itself is reached through a link.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentId == kRootId ? 0 : O_NOFOLLOW);
        const int fd = ::open(PathOf(parentId).constData(), flags);
        if (fd < 0)
            return hresultFromErrno(errno);
        DIR* dir = ::fdopendir(fd);
        if (dir == nullptr) {
            const int err = errno;
            ::close(fd);
            return hresultFromErrno(err);
        }
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
        // The order of the disk is no order at all; a device lists its
        // objects the same way each time.
        std::sort(names.begin(), names.end());
        QStringList ids;
        ids.reserve(names.size());
        const QString prefix = parentId == kRootId ? QString() : parentId + u'/';
        for (const QByteArray& name : names)
            ids.append(prefix + nameFromBytes(name));
        children = std::make_unique<FolderChildList>(std::move(ids));
        return kHrOk;
    }

    int32_t GetProperties(const QString& objectId, PortableObjectProperties& properties) override
    {
        const FolderObjectOverride declared = TakeTurn(objectId);
        if (declared.Busy != 0)
            return kHrBusy;
        const bool root = objectId == kRootId;
        // A link inside the folder is no object of the device: it is never
        // followed, so no walk loops or reaches outside the device, and it
        // is typed as nothing a walk lists. The folder itself may be a link.
        struct stat st {};
        const int read = root ? ::stat(PathOf(objectId).constData(), &st) : ::lstat(PathOf(objectId).constData(), &st);
        if (read != 0)
            return hresultFromErrno(errno);
        const QString name = lastComponent(root ? m_setup.Root : objectId);
        properties = PortableObjectProperties();
        if (!declared.NoName)
            properties.Name = name;
        const bool folder = S_ISDIR(st.st_mode);
        // Only what can be read has a file name to type it by.
        if (!declared.NoOriginalName && (folder || S_ISREG(st.st_mode)))
            properties.OriginalFileName = name;
        properties.ContentType = declared.ContentType.value_or(
            root ? kContentTypeFunctionalObject : folder ? kContentTypeFolder : kContentTypeUnspecified);
        // A folder holds no data of its own.
        properties.Size = folder ? 0 : int64_t(st.st_size);
        properties.DateModified = fileTimeFromUnix(st.st_mtim.tv_sec, uint32_t(st.st_mtim.tv_nsec));
        properties.Hidden = declared.Hidden.value_or(root ? m_setup.HiddenRoot : name.startsWith(u'.'));
        const QByteArray parent = root ? PathOf(kRootId) : folderOfPath(PathOf(objectId));
        properties.CanDelete = !root && ::access(parent.constData(), W_OK) == 0;
        properties.System = declared.System;
        properties.Identity = PortableObjectIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino), uint32_t(st.st_nlink)};
        return kHrOk;
    }

    int32_t OpenStream(const QString& objectId, std::unique_ptr<PortableObjectStream>& stream,
                       uint32_t& transferSize) override
    {
        transferSize = m_setup.TransferSize;
        if (TakeTurn(objectId).Busy != 0)
            return kHrBusy;
        const int fd = ::open(PathOf(objectId).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return hresultFromErrno(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return kHrFail;
        }
        stream = std::make_unique<FolderStream>(fd);
        return kHrOk;
    }

    QString RootFolder() const override { return m_setup.Root; }

private:
    QByteArray PathOf(const QString& objectId) const
    {
        return nameToBytes(objectId == kRootId ? m_setup.Root : m_setup.Root + u'/' + objectId);
    }

    // The object's declaration as this request sees it; a busy answer uses
    // up one of its busy turns.
    FolderObjectOverride TakeTurn(const QString& objectId)
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_setup.Objects.find(objectId);
        if (found == m_setup.Objects.end())
            return {};
        FolderObjectOverride answer = found->second;
        if (found->second.Busy > 0)
            --found->second.Busy;
        return answer;
    }

    FolderDeviceSetup m_setup;
    std::mutex m_lock;
};

} // namespace

int32_t openFolderDevice(const FolderDeviceSetup& setup, std::unique_ptr<PortableDeviceConnection>& connection)
{
    struct stat st {};
    if (::stat(nameToBytes(setup.Root).constData(), &st) != 0)
        return hresultFromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        return hresultFromErrno(ENOTDIR);
    connection = std::make_unique<FolderConnection>(setup);
    return kHrOk;
}

} // namespace platform
