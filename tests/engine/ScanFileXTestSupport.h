#pragma once

// Files on disk for the content hashes and the exact pool: a tree of the
// test's own in its temporary home, scan items made from its files the way
// the identification makes them, and the cache open as the process's table
// set.

#include "engine/PrepareGroupPoolFilter.h"
#include "engine/ScanFileX.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemPaths.h"
#include "model/ScanGroupTestSupport.h"
#include "model/ScanItemCacheTestSupport.h"
#include "platform/FileFacts.h"
#include "platform/FileHandle.h"
#include "platform/FileNames.h"
#include "platform/Links.h"

#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace scanfilextest {

// Bytes of a fixed pseudo-random sequence.
inline QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Files below one folder; paths are QStrings in the program's name codec, so
// names that are not UTF-8 are written with their exact bytes.
class DiskTree {
public:
    explicit DiskTree(QString root) : root_(std::move(root)) { QDir().mkpath(root_); }

    const QString& Root() const { return root_; }
    QString Path(const QString& relative) const { return root_ + u'/' + relative; }

    // `relative` may hold escaped bytes (platform::nameFromBytes).
    QString Write(const QString& relative, const QByteArray& data) const
    {
        const QString path = Path(relative);
        MakeParent(path);
        const int fd = OpenForWrite(path);
        EXPECT_GE(fd, 0) << relative.toStdString();
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
            ::close(fd);
        }
        return path;
    }

    // A sparse file of `size` bytes, zero but for `data` at `offset`.
    QString Sparse(const QString& relative, qint64 size, qint64 offset, const QByteArray& data) const
    {
        const QString path = Path(relative);
        MakeParent(path);
        const int fd = OpenForWrite(path);
        EXPECT_GE(fd, 0) << relative.toStdString();
        if (fd >= 0) {
            EXPECT_EQ(::ftruncate(fd, size), 0);
            EXPECT_EQ(::pwrite(fd, data.constData(), size_t(data.size()), offset), data.size());
            ::close(fd);
        }
        return path;
    }

    // Writes `data` at `offset` into an existing file.
    void Patch(const QString& relative, qint64 offset, const QByteArray& data) const
    {
        const int fd = ::open(platform::nameToBytes(Path(relative)).constData(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << relative.toStdString();
        if (fd >= 0) {
            EXPECT_EQ(::pwrite(fd, data.constData(), size_t(data.size()), offset), data.size());
            ::close(fd);
        }
    }

    QString HardLink(const QString& existing, const QString& relative) const
    {
        const QString path = Path(relative);
        MakeParent(path);
        EXPECT_EQ(platform::createHardLink(Path(existing), path), 0u);
        return path;
    }

    QString SymLink(const QString& target, const QString& relative) const
    {
        const QString path = Path(relative);
        MakeParent(path);
        EXPECT_EQ(platform::createSymbolicLink(Path(target), path), 0u);
        return path;
    }

    // The path below the root, or the whole path when it lies elsewhere.
    QString Relative(const QString& path) const
    {
        return path.startsWith(root_ + u'/') ? path.mid(root_.size() + 1) : path;
    }

private:
    // Every folder above the file, made with its exact bytes.
    static void MakeParent(const QString& path)
    {
        const QByteArray bytes = platform::nameToBytes(path);
        for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1))
            ::mkdir(bytes.left(slash).constData(), 0755);
    }
    static int OpenForWrite(const QString& path)
    {
        return ::open(platform::nameToBytes(path).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    }

    QString root_;
};

// A group as the paths of its items below the tree, sorted and joined by
// blanks.
inline QString GroupPathsText(const TGroupItems& group, const DiskTree& tree)
{
    QStringList paths;
    for (TScanItem* item : group.Items())
        paths << tree.Relative(GetItemPathFileName(*item));
    paths.sort();
    return paths.join(u' ');
}

// What the identification hands over for a file on disk: its entry's facts,
// and for a link its target's size, path and identity.
struct DiskFound {
    TFileEntry Entry;
    TFoundFile Found;
};

inline std::unique_ptr<DiskFound> FoundOnDisk(const QString& path)
{
    auto result = std::make_unique<DiskFound>();
    const qsizetype slash = path.lastIndexOf(u'/');
    platform::FileFacts facts;
    EXPECT_EQ(platform::readFileFacts(path, facts, false), 0u) << path.toStdString();
    result->Entry = FileEntryFromFacts(facts, path.mid(slash + 1));
    TFoundFile& found = result->Found;
    found.Folder = path.left(slash);
    found.FindData = &result->Entry.Data;
    found.Identity = result->Entry.Identity;
    found.ChangeTime = facts.changeTime;
    found.Inode = facts.inode;
    found.Size = uint64_t(facts.size);
    if (facts.isSymlink) {
        platform::FileFacts target;
        EXPECT_EQ(platform::resolveLinkTarget(path, found.LinkTarget, target), 0u);
        found.Size = uint64_t(target.size);
        found.LinkTargetLastWrite = target.lastWriteTime;
        found.Identity = TFileIdentity{target.device, target.inode, uint32_t(target.linkCount)};
        found.ChangeTime = target.changeTime;
        found.Inode = target.inode;
    }
    return result;
}

// Bytes read from files through the platform since the object was made.
class ReadCounter {
public:
    uint64_t Bytes() const { return platform::FileHandle::totalBytesRead() - start_; }
    void Reset() { start_ = platform::FileHandle::totalBytesRead(); }

private:
    uint64_t start_ = platform::FileHandle::totalBytesRead();
};

// The scan side of the exact pool, as a test sets it.
class FakeScanX : public TScanFileXScan {
public:
    bool SearchFilesMode() const override { return bSearchFiles; }
    bool FoldersPhase() const override { return bFolders; }
    TExactFolderSearch* FolderSearch() const override { return Search; }

    bool bSearchFiles = false;
    bool bFolders = false;
    TExactFolderSearch* Search = nullptr;
};

// The recording scan, with the hash algorithm the test chooses.
class ExactScan : public scangrouptest::RecordingScan {
public:
    int32_t HashAlgo() const override { return Algo; }
    int32_t Algo = 4;
};

// Scan items of files on disk, over an open cache, in a temporary home.
class DiskItemFixture : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        tree = std::make_unique<DiskTree>(home.path() + QStringLiteral("/tree"));
        cache = std::make_unique<scanitemtest::OpenCache>();
        ASSERT_TRUE(cache->Opened());
    }

    void TearDown() override
    {
        cache.reset();
        ScanItemFixture::TearDown();
    }

    // An item of the file on the fixture's own device.
    std::unique_ptr<TScanItem> DiskItem(const QString& path)
    {
        const std::unique_ptr<DiskFound> found = FoundOnDisk(path);
        return std::make_unique<TScanItem>(device, found->Found, false);
    }

    // An item of the file on a pool's work list.
    TScanItem* DiskItem(TGroupPool& pool, TGroupPoolDevice& list, const QString& path)
    {
        const std::unique_ptr<DiskFound> found = FoundOnDisk(path);
        return pool.AddItemToDevice(list, found->Found, false);
    }

    // The stored row of an item, as a reader sees it.
    DBLiteFileRecord Stored(const TScanItem& item)
    {
        DBLiteFileRecord record;
        EXPECT_NE(item.RowId, 0u);
        ReadFileRecord(cache->Tables(), item.RowId, record);
        return record;
    }

    std::unique_ptr<DiskTree> tree;
    std::unique_ptr<scanitemtest::OpenCache> cache;
};

} // namespace scanfilextest
