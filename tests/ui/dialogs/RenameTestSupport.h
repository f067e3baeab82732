#pragma once

// The renaming tests: files of the test's own names, dates and sizes in
// groups of a results grid, entries made from them, real folders on tmpfs
// and on the disk, and the English texts.

#include "SelectItemsTestSupport.h"

#include "model/ScanItem.h"
#include "platform/FileNames.h"
#include "ui/dialogs/RenameNItemsPattern.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <linux/magic.h>
#include <optional>
#include <sys/mount.h>
#include <sys/vfs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace renametest {

// 2026-01-31 23:05:09 UTC as a FILETIME: already 1 February in Central Europe.
constexpr uint64_t kFileDate = (1769900709ULL + 11644473600ULL) * 10000000ULL;

class RenameFixture : public selectitemstest::SelectItemsFixture {
protected:
    // A selected file in a new group of its own.
    TScanItem* Selected(const QString& folder, const QString& name, uint64_t size = 0)
    {
        TScanItem* item = File(folder, name, size, kFileDate);
        GroupOf({item});
        item->GroupState->bSelected = true;
        return item;
    }

    // The metadata record of an item, made when missing.
    static TItemMetadata& Meta(TScanItem* item)
    {
        std::unique_ptr<TItemMetadata>& meta = item->Extras().Metadata;
        if (!meta)
            meta = std::make_unique<TItemMetadata>();
        return *meta;
    }

    std::vector<TGroupItems*> GroupList() const
    {
        std::vector<TGroupItems*> list;
        for (const auto& group : groups)
            list.push_back(group.get());
        return list;
    }
};

// A real file of a few bytes; the path is exact bytes.
inline void WriteFile(const QString& path, const QByteArray& content)
{
    const QByteArray bytes = platform::nameToBytes(path);
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::write(fd, content.constData(), size_t(content.size())) < 0) {
        }
        ::close(fd);
    }
}

inline bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(platform::nameToBytes(path).constData(), &st) == 0;
}

inline bool IsFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(platform::nameToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder on tmpfs outside /dev (whose files count as system files): a
// private tmpfs mounted for the test when it runs as root, else the user's
// runtime folder when that is tmpfs; invalid when neither is possible.
class TmpfsFolder {
public:
    TmpfsFolder()
    {
        if (::geteuid() == 0) {
            if (m_mountPoint.isValid()
                && ::mount("tmpfs", m_mountPoint.path().toUtf8().constData(), "tmpfs", 0, "size=64m") == 0) {
                m_mounted = true;
                m_path = m_mountPoint.path();
            }
            return;
        }
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        struct statfs fs {};
        if (!runtime.isEmpty() && ::statfs(runtime.constData(), &fs) == 0 && fs.f_type == TMPFS_MAGIC) {
            m_own.emplace(QString::fromUtf8(runtime) + QStringLiteral("/zentrovo-rename-XXXXXX"));
            if (m_own->isValid())
                m_path = m_own->path();
        }
    }
    ~TmpfsFolder()
    {
        if (m_mounted)
            ::umount2(m_mountPoint.path().toUtf8().constData(), MNT_DETACH);
    }
    TmpfsFolder(const TmpfsFolder&) = delete;
    TmpfsFolder& operator=(const TmpfsFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_mountPoint;
    std::optional<QTemporaryDir> m_own;
    QString m_path;
    bool m_mounted = false;
};

} // namespace renametest
