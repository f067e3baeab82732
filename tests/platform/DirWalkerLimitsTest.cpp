// The walk and the file reader on trees a desktop user meets: deeper than
// the open-file limit, paths longer than the kernel takes whole, folders the
// user may not read. Limits and identities are changed in child processes,
// so the test process keeps its own.

#include "platform/DirWalker.h"
#include "platform/FileHandle.h"
#include "platform/FileNames.h"
#include "platform/OpenFileLimit.h"
#include "platform/WinErrors.h"
#include "support/ChildProcess.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

using namespace zt::test;
using platform::DirWalker;

// A chain of `depth` folders named "d" below `root`, a file "f<level>" in
// every tenth; made relative to each folder, since the whole path soon
// outgrows what the kernel takes. Answers the number of files.
int makeDeepTree(const QString& root, int depth)
{
    makeFolder(root);
    int dir = ::open(platform::nameToBytes(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int files = 0;
    for (int level = 0; level < depth && dir >= 0; ++level) {
        if (level % 10 == 0 || level == depth - 1) {
            const QByteArray name = "f" + QByteArray::number(level);
            const int fd = ::openat(dir, name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                ++files;
            }
        }
        ::mkdirat(dir, "d", 0755);
        const int child = ::openat(dir, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = child;
    }
    if (dir >= 0)
        ::close(dir);
    return files;
}

// Removes a tree of any depth, each entry relative to its folder.
void removeTree(const QString& root)
{
    {
        DirWalker walker(root, DirWalker::RootLink::Refuse);
        for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
            if (event == DirWalker::Event::Entry && walker.isFolder() && !walker.isReparsePoint()
                && walker.enter() == 0)
                continue;
            walker.remove();
        }
    }
    ::rmdir(platform::nameToBytes(root).constData());
}

struct WalkCount {
    int files = 0;
    int problems = 0;
    uint32_t firstError = 0;
};

WalkCount walkAndCount(const QString& root)
{
    WalkCount count;
    DirWalker walker(root, DirWalker::RootLink::Refuse);
    count.firstError = walker.openError();
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        for (const DirWalker::Problem& problem : walker.takeProblems()) {
            ++count.problems;
            if (count.firstError == 0)
                count.firstError = problem.error;
        }
        if (event != DirWalker::Event::Entry)
            continue;
        if (!walker.isFolder()) {
            ++count.files;
        } else if (const uint32_t error = walker.enter(); error != 0) {
            ++count.problems;
            if (count.firstError == 0)
                count.firstError = error;
        }
    }
    return count;
}

// Under a low open-file limit the walk of a tree far deeper than the limit
// still meets every file: depth costs no descriptor beyond a small bound.
TEST(DirWalkerLimits, ATreeDeeperThanTheOpenFileLimitIsWalkedWhole)
{
    TempHome home;
    const QString root = home.path() + "/deep";
    const int files = makeDeepTree(root, 2000);
    for (const rlim_t limit : {rlim_t(64), rlim_t(1024)}) {
        const int code = runInChild([&] {
            const struct rlimit low {limit, limit};
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
                return 90;
            const WalkCount count = walkAndCount(root);
            if (platform::FolderDescriptorBudget::taken() != 0)
                return 91; // every slot given back
            if (count.problems != 0)
                return 92;
            return count.files == files ? 0 : 93;
        });
        EXPECT_EQ(code, 0) << "limit " << limit;
    }
    removeTree(root);
}

// Coming back to a folder that was closed on the way down reopens that very
// folder, even when it was moved away meanwhile: whatever now stands at its
// old path is not listed in its place.
TEST(DirWalkerLimits, AFolderMovedWhileClosedIsReopenedItselfNotItsNamesake)
{
    TempHome home;
    const QString root = home.path() + "/moved";
    const int code = runInChild([&] {
        // No slot for folders above the current one: every parent is closed.
        const struct rlimit low {32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return 90;
        makeFile(root + "/a/b/c/file");
        makeFile(root + "/a/later");
        DirWalker walker(root, DirWalker::RootLink::Refuse);
        int laterSeen = 0;
        int problems = 0;
        for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
            problems += int(walker.takeProblems().size());
            if (event != DirWalker::Event::Entry)
                continue;
            if (walker.name() == "file") {
                // "a" goes elsewhere, and another folder takes its name.
                ::rename(platform::nameToBytes(root + "/a").constData(),
                         platform::nameToBytes(root + "/gone").constData());
                makeFile(root + "/a/later");
            }
            if (walker.name() == "later")
                ++laterSeen;
            if (walker.isFolder() && walker.name() != "gone")
                walker.enter();
        }
        // "a" was read ahead before it was closed, so its entry "later" is
        // met through the moved folder itself (reopened by "..", which
        // follows it); nothing of the impostor is listed.
        return problems == 0 && laterSeen == 1 ? 0 : 10 + laterSeen + 4 * problems;
    });
    EXPECT_EQ(code, 0);
}

TEST(DirWalkerLimits, AFileBehindAPathLongerThanTheKernelTakesIsRead)
{
    TempHome home;
    // 21 folders of 199 characters: a path of about 4,200 bytes.
    QString path = home.path();
    const QString name(199, u'n');
    int dir = ::open(home.bytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < 21; ++level) {
        ASSERT_EQ(::mkdirat(dir, platform::nameToBytes(name).constData(), 0755), 0);
        const int child = ::openat(dir, platform::nameToBytes(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = child;
        path += u'/' + name;
    }
    const int fd = ::openat(dir, "file", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "content", 7), 7);
    ::close(fd);
    ::close(dir);
    path += QStringLiteral("/file");
    ASSERT_GT(platform::nameToBytes(path).size(), 4200);

    platform::FileHandle file;
    ASSERT_EQ(file.open(path, platform::FileHandle::Access::ReadOnly), 0u);
    char buffer[7] = {};
    EXPECT_EQ(file.readAt(0, buffer, sizeof buffer), 0u);
    EXPECT_EQ(QByteArray(buffer, 7), QByteArray("content"));
    // A path that long to a missing file is missing (2 or 3), not too long.
    platform::FileHandle missing;
    const uint32_t code = missing.open(path + QStringLiteral("x"), platform::FileHandle::Access::ReadOnly);
    EXPECT_TRUE(code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound) << code;
    file.close();
    removeTree(home.path() + u'/' + name);
}

// A folder the user may not list, and one the user may list but not look
// into: the walk refuses to enter the first (5) and reports every entry of
// the second it cannot read, never passing over them in silence.
TEST(DirWalkerLimits, UnreadableFoldersAndEntriesAreReported)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make folders another user cannot read";
    TempHome home;
    const QString root = home.path() + "/tree";
    makeFile(root + "/open/a");
    makeFile(root + "/closed/b");
    makeFile(root + "/listonly/c");
    makeFile(root + "/listonly/d");
    ::chmod(platform::nameToBytes(root + "/closed").constData(), 0700);
    ::chmod(platform::nameToBytes(root + "/listonly").constData(), 0744);
    ::chmod(home.bytes().constData(), 0755);
    const int code = runInChild([&] {
        // The "nobody" user: none of the folders is its own.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
            || ::setresuid(65534, 65534, 65534) != 0)
            return 90;
        const WalkCount count = walkAndCount(root);
        // "a" only; "closed" refused with 5; "c" and "d" reported with 5.
        if (count.files != 1)
            return 10 + count.files;
        if (count.firstError != platform::kErrorAccessDenied)
            return 30;
        return count.problems == 3 ? 0 : 40 + count.problems;
    });
    EXPECT_EQ(code, 0);
}

} // namespace
