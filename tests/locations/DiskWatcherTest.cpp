#include "locations/DiskWatcher.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using zt::test::makeFile;
using zt::test::makeFolder;

// The calls back, as "node:folders" or "node:files".
struct Recorder {
    std::vector<QString> calls;
    TDirWatchers watchers{[this](void* node, bool folders) {
        calls.push_back(QString::number(reinterpret_cast<quintptr>(node)) +
                        (folders ? QStringLiteral(":folders") : QStringLiteral(":files")));
    }};
};

void* nodeId(int n)
{
    return reinterpret_cast<void*>(quintptr(n));
}

// A folder watch answers to folders created, deleted or renamed, a file
// watch to files; a change of a file's content alone answers to neither.
TEST(DiskWatcher, EachWatchAnswersToItsOwnKindOfChange)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
        std::vector<QString> calls;
    };
    const std::vector<Case> cases = {
        {"folder created", [](const QString& d) { makeFolder(d + "/new"); }, {"1:folders"}},
        {"folder deleted", [](const QString& d) { QDir(d).rmdir("sub"); }, {"1:folders"}},
        {"folder renamed", [](const QString& d) { QDir(d).rename("sub", "other"); }, {"1:folders"}},
        {"file created", [](const QString& d) { makeFile(d + "/new.txt"); }, {"2:files"}},
        {"file deleted", [](const QString& d) { QFile::remove(d + "/a.txt"); }, {"2:files"}},
        {"file renamed", [](const QString& d) { QFile::rename(d + "/a.txt", d + "/b.txt"); }, {"2:files"}},
        {"file written", [](const QString& d) { makeFile(d + "/a.txt", "longer content"); }, {}},
        {"change below a sub-folder", [](const QString& d) { makeFolder(d + "/sub/deeper"); }, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        makeFolder(dir.path() + "/sub");
        makeFile(dir.path() + "/a.txt");
        Recorder r;
        // Two watches on one folder: the kernel has one for both.
        ASSERT_NE(r.watchers.CreateWatcher(dir.path(), true, nodeId(1)), nullptr);
        ASSERT_NE(r.watchers.CreateWatcher(dir.path(), false, nodeId(2)), nullptr);
        c.change(dir.path());
        r.watchers.ReadChanges();
        EXPECT_EQ(r.calls, c.calls) << c.what;
    }
}

TEST(DiskWatcher, ABurstOfCreationsRefreshesEachNodeOncePerRead)
{
    QTemporaryDir dir;
    Recorder r;
    r.watchers.CreateWatcher(dir.path(), false, nodeId(1));
    r.watchers.CreateWatcher(dir.path(), true, nodeId(2));
    for (int i = 0; i < 1000; ++i)
        makeFile(dir.path() + QStringLiteral("/f%1").arg(i));
    makeFolder(dir.path() + "/sub");
    r.watchers.ReadChanges();
    EXPECT_EQ(r.calls, std::vector<QString>({"1:files", "2:folders"}));
    r.calls.clear();
    r.watchers.ReadChanges();
    EXPECT_TRUE(r.calls.empty());
}

// Releasing one of two watches on a folder leaves the other working,
// whichever goes first.
TEST(DiskWatcher, TwoNodesOnOneFolderSurviveTheReleaseOfEither)
{
    for (const bool releaseFirst : {true, false}) {
        QTemporaryDir dir;
        Recorder r;
        TDirWatcher* first = r.watchers.CreateWatcher(dir.path(), false, nodeId(1));
        TDirWatcher* second = r.watchers.CreateWatcher(dir.path(), false, nodeId(2));
        ASSERT_EQ(first->Watch, second->Watch);
        r.watchers.ReleaseWatcher(releaseFirst ? first : second);
        makeFile(dir.path() + "/x");
        r.watchers.ReadChanges();
        EXPECT_EQ(r.calls, std::vector<QString>({releaseFirst ? "2:files" : "1:files"}));
        EXPECT_EQ(r.watchers.Count(), 1);
    }
}

TEST(DiskWatcher, The63rdWatchIsRefusedUntilOneIsReleased)
{
    zt::test::LogCapture log;
    QTemporaryDir dir;
    Recorder r;
    std::vector<TDirWatcher*> made;
    for (int i = 0; i < TDirWatchers::kMaxWatches; ++i) {
        makeFolder(dir.path() + QStringLiteral("/%1").arg(i));
        made.push_back(r.watchers.CreateWatcher(dir.path() + QStringLiteral("/%1").arg(i), i % 2 == 0, nodeId(i)));
        ASSERT_NE(made.back(), nullptr) << i;
    }
    EXPECT_EQ(r.watchers.CreateWatcher(dir.path(), true, nodeId(99)), nullptr);
    EXPECT_EQ(log.count("No more Free place."), 1);
    EXPECT_EQ(log.records("DiskWatcher"), QStringList({"CreateWatcher: CreateWatcher failed!"}));

    r.watchers.ReleaseWatcher(made[5]);
    TDirWatcher* room = r.watchers.CreateWatcher(dir.path(), true, nodeId(99));
    ASSERT_NE(room, nullptr);
    makeFolder(dir.path() + "/new");
    r.watchers.ReadChanges();
    EXPECT_EQ(r.calls, std::vector<QString>({"99:folders"}));

    // A folder that cannot be watched is logged as an error.
    r.watchers.ReleaseWatcher(room);
    EXPECT_EQ(r.watchers.CreateWatcher(dir.path() + "/missing", true, nodeId(7)), nullptr);
    EXPECT_EQ(log.count("CreateFileW failed!"), 1);
}

// A watched folder deleted: its watch ends without a call, and releasing it
// afterwards does not end the watch of another folder that took its number.
TEST(DiskWatcher, AWatchWhoseFolderGoesIsForgotten)
{
    QTemporaryDir dir;
    makeFolder(dir.path() + "/gone");
    Recorder r;
    TDirWatcher* gone = r.watchers.CreateWatcher(dir.path() + "/gone", false, nodeId(1));
    QDir(dir.path()).rmdir("gone");
    r.watchers.ReadChanges();
    EXPECT_EQ(gone->Watch, -1);
    TDirWatcher* other = r.watchers.CreateWatcher(dir.path(), false, nodeId(2));
    r.watchers.ReleaseWatcher(gone);
    makeFile(dir.path() + "/x");
    r.watchers.ReadChanges();
    EXPECT_EQ(r.calls, std::vector<QString>({"2:files"}));
    EXPECT_NE(other->Watch, -1);
}

// Lost events may have hidden any change: every watch refreshes, once.
TEST(DiskWatcher, AnOverflowRefreshesEveryWatchOnce)
{
    QTemporaryDir dir;
    makeFolder(dir.path() + "/sub");
    Recorder r;
    TDirWatcher* files = r.watchers.CreateWatcher(dir.path(), false, nodeId(1));
    r.watchers.CreateWatcher(dir.path() + "/sub", true, nodeId(2));
    platform::FolderChange overflow;
    overflow.overflow = true;
    platform::FolderChange created;
    created.watch = files->Watch;
    r.watchers.DispatchChanges({created, overflow, overflow});
    EXPECT_EQ(r.calls, std::vector<QString>({"1:files", "2:folders"}));
}

// Without anyone reading by hand, the event loop brings the change.
TEST(DiskWatcher, TheEventLoopDeliversTheChanges)
{
    QTemporaryDir dir;
    Recorder r;
    r.watchers.CreateWatcher(dir.path(), true, nodeId(1));
    makeFolder(dir.path() + "/new");
    for (int round = 0; round < 100000 && r.calls.empty(); ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(r.calls, std::vector<QString>({"1:folders"}));
}

} // namespace
