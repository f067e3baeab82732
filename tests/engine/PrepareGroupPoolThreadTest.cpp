#include "engine/PrepareGroupPoolThread.h"

#include "engine/PrepareGroupPoolTestSupport.h"
#include "model/ScanItem.h"
#include "platform/Locations.h"
#include "support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using preparetest::IdentificationScan;
using preparetest::ItemPaths;
using preparetest::RecordingWindow;

namespace {

// A Unix socket bound in the tree for the object's life.
class BoundSocket {
public:
    explicit BoundSocket(const QString& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        ::strncpy(address.sun_path, bytes.constData(), sizeof(address.sun_path) - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// A bind mount for the object's life, when the test may mount.
class BindMount {
public:
    BindMount(const QString& source, const QString& target)
        : target_(QFile::encodeName(target))
    {
        mounted_ = ::mount(QFile::encodeName(source).constData(), target_.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount()
    {
        if (mounted_)
            ::umount2(target_.constData(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray target_;
    bool mounted_ = false;
};

// Every case runs with the device walked by its own thread alone and by
// several threads at once.
class PrepareGroupPoolThreadTest : public scangrouptest::PoolFixture, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        // The recording services are for one thread; items need none.
        gScanItemServices.store(nullptr);
        root = home.path() + QStringLiteral("/tree");
        zt::test::makeFolder(root);
        disks.Add(0, root + QStringLiteral("/a"), 4);
        disks.Add(0, root + QStringLiteral("/b"), 4);
        idScan.MakePools();
    }

    void TearDown() override
    {
        threads.clear();
        PoolFixture::TearDown();
    }

    TDevicePathsTh& Thread(int32_t device, const QStringList& folders, bool withSubFolders = true)
    {
        threads.push_back(std::make_unique<TDevicePathsTh>(device, idScan, window.Handle(), folders.join(u'|')));
        threads.back()->WalkThreads = GetParam();
        for (const QString& folder : folders)
            threads.back()->PathList.push_back(SetPathToScan(folder, withSubFolders));
        return *threads.back();
    }

    // Starts the thread and waits for its end message.
    void RunToEnd(TDevicePathsTh& thread)
    {
        const size_t ended = window.Ended.size();
        thread.Start();
        ASSERT_TRUE(window.WaitForEnds(ended + 1));
        thread.WaitFor();
    }

    QStringList Kept(int32_t device = 0) { return ItemPaths(*idScan.Pools[0], device); }
    QString At(const QString& relative) const { return root + u'/' + relative; }
    qsizetype Logged(const QString& message) const { return logText().count(QStringLiteral("Desc: ") + message); }

    QString root;
    IdentificationScan idScan{scan};
    RecordingWindow window;
    std::vector<std::unique_ptr<TDevicePathsTh>> threads;
};

// Loops, aliases and special files in one tree: the walk ends, keeps each
// file once (by its own path, never through a link), and logs every skip.
TEST_P(PrepareGroupPoolThreadTest, TreeWithLoopsAliasesAndSpecialFilesIsWalkedOnce)
{
    zt::test::makeFile(At("t/a.txt"));
    zt::test::makeFile(At("t/real/r1.txt"));
    zt::test::makeFile(At("t/real/r2.txt"));
    zt::test::makeFile(At("t/real/deeper/d.txt"));
    zt::test::makeLink(QStringLiteral("real"), At("t/alias"));          // an alias of a folder
    zt::test::makeLink(QStringLiteral(".."), At("t/real/up"));          // a link to an ancestor
    zt::test::makeLink(QStringLiteral("loop2"), At("t/loop1"));         // links that lead to each other
    zt::test::makeLink(QStringLiteral("loop1"), At("t/loop2"));
    zt::test::makeFolder(At("t/bind"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("t/pipe")).constData(), 0600), 0);
    const BoundSocket socket(At("t/sock"));
    ASSERT_TRUE(socket.bound());
    const BindMount bind(At("t/real"), At("t/bind"));
    if (!bind.mounted())
        std::cout << "[   INFO   ] no bind mount here: that alias is left out\n";

    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "following links" : "links not followed");
        for (auto& pool : idScan.Pools)
            pool->Devices[0]->Free();
        idScan.Visited = std::make_unique<platform::VisitedFolders>();
        const qsizetype walkedBefore = Logged(QStringLiteral("Folder skipped: already walked!"));
        const qsizetype specialBefore = Logged(QStringLiteral("Rejected file: not a regular file!"));
        const qsizetype loopBefore = Logged(QStringLiteral("Symbolic link target analysis failed!"));
        idScan.Param.FollowJunctionPoints = follow;
        TDevicePathsTh& thread = Thread(0, {At("t")});
        RunToEnd(thread);

        const QStringList kept = Kept();
        QStringList names;
        for (const QString& path : kept) {
            names.append(path.mid(path.lastIndexOf(u'/') + 1));
            EXPECT_FALSE(path.contains(QStringLiteral("/alias/")) || path.contains(QStringLiteral("/up/")))
                << path.toStdString();
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{"a.txt", "d.txt", "r1.txt", "r2.txt"}));
        EXPECT_EQ(thread.FilesKept(), 4u);

        EXPECT_EQ(Logged(QStringLiteral("Rejected file: not a regular file!")) - specialBefore, 2);
        EXPECT_EQ(Logged(QStringLiteral("Symbolic link target analysis failed!")) - loopBefore, 2);
        // The alias and the ancestor when links are followed, the bind mount always.
        const qsizetype aliases = (follow ? 2 : 0) + (bind.mounted() ? 1 : 0);
        EXPECT_EQ(Logged(QStringLiteral("Folder skipped: already walked!")) - walkedBefore, aliases);
    }
}

TEST_P(PrepareGroupPoolThreadTest, TwoDevicesReportToTheWindowByPostedMessages)
{
    for (int i = 0; i < 30; ++i) {
        zt::test::makeFile(At(QStringLiteral("a/f%1.bin").arg(i)));
        zt::test::makeFile(At(QStringLiteral("b/sub%1/g%2.bin").arg(i % 3).arg(i)));
    }
    TDevicePathsTh& first = Thread(0, {At("a")});
    TDevicePathsTh& second = Thread(1, {At("b")});
    // The first device waits at its first pause point while the second runs
    // to its end: each walks on its own thread.
    first.Pause();
    first.Start();
    second.Start();
    ASSERT_TRUE(window.WaitForEnds(1));
    EXPECT_EQ(window.Ended, std::vector<int32_t>{1});
    EXPECT_TRUE(RecordingWindow::WaitFor([&] { return first.PauseState == TThreadPause::PAUSE_PAUSED; }));
    // Alone, the thread paused after the first entry; its walkers hold the
    // items of a folder until it is done.
    EXPECT_EQ(idScan.Pools[0]->Devices[0]->Items.size(), GetParam() == 1 ? 1u : 0u);
    first.Unpause();
    ASSERT_TRUE(window.WaitForEnds(2));
    first.WaitFor();
    second.WaitFor();

    EXPECT_EQ(Kept(0).size(), 30);
    EXPECT_EQ(Kept(1).size(), 30);
    for (const auto& [device, thread] : {std::pair{0, &first}, std::pair{1, &second}}) {
        SCOPED_TRACE(device);
        const RecordingWindow::Counters& counters = window.PerDevice[device];
        EXPECT_GE(counters.Reports, 1);
        EXPECT_EQ(counters.Found, thread->FilesFound());
        EXPECT_EQ(counters.Kept, thread->FilesKept());
        EXPECT_EQ(counters.Walked, thread->FoldersWalked());
    }
    EXPECT_EQ(window.PerDevice[0].Walked, 1u);
    EXPECT_EQ(window.PerDevice[1].Walked, 4u);
    EXPECT_EQ(window.ReportsAfterEnd, 0);
    EXPECT_EQ(Logged(QStringLiteral("Files identification finished")), 2);
}

TEST_P(PrepareGroupPoolThreadTest, PausedThreadHoldsStillAndGoesOnWhenResumed)
{
    for (int i = 0; i < 20; ++i)
        zt::test::makeFile(At(QStringLiteral("a/f%1.bin").arg(i)));
    TDevicePathsTh& thread = Thread(0, {At("a")});
    thread.Pause();
    thread.Start();
    ASSERT_TRUE(RecordingWindow::WaitFor([&] { return thread.PauseState == TThreadPause::PAUSE_PAUSED; }));
    ::usleep(50000);
    EXPECT_EQ(idScan.Pools[0]->Devices[0]->Items.size(), GetParam() == 1 ? 1u : 0u);
    EXPECT_TRUE(window.Ended.empty());
    thread.Unpause();
    ASSERT_TRUE(window.WaitForEnds(1));
    thread.WaitFor();
    EXPECT_EQ(Kept().size(), 20);
}

// Cancel and "scan now" both end the threads: a paused thread is woken to
// end, the files found so far stay in the pools, and the thread still
// reports its counts and its end.
TEST_P(PrepareGroupPoolThreadTest, TerminatedThreadKeepsWhatItFoundAndReportsItsEnd)
{
    for (int i = 0; i < 20; ++i)
        zt::test::makeFile(At(QStringLiteral("a/f%1.bin").arg(i)));
    TDevicePathsTh& thread = Thread(0, {At("a")});
    thread.Pause();
    thread.Start();
    ASSERT_TRUE(RecordingWindow::WaitFor([&] { return thread.PauseState == TThreadPause::PAUSE_PAUSED; }));
    thread.TerminateAndWake();
    ASSERT_TRUE(window.WaitForEnds(1));
    thread.WaitFor();
    EXPECT_EQ(Kept().size(), 1);
    EXPECT_EQ(window.PerDevice[0].Kept, 1u);
    EXPECT_EQ(window.PerDevice[0].Walked, 1u);
    EXPECT_EQ(Logged(QStringLiteral("Files identification finished")), 1);
}

TEST_P(PrepareGroupPoolThreadTest, CheckedRootsAreWalkedWhateverTheyAre)
{
    zt::test::makeFile(At(".hidden/h.txt"));
    zt::test::makeFile(At(".hidden/.inner/i.txt"));
    zt::test::makeFile(At("real/r.txt"));
    zt::test::makeLink(At("real"), At("link"));
    zt::test::makeFile(At("flat/top.txt"));
    zt::test::makeFile(At("flat/sub/below.txt"));

    TDevicePathsTh& thread = Thread(0, {At(".hidden"), At("link")});
    thread.PathList.push_back(SetPathToScan(At("flat/"), false));
    RunToEnd(thread);
    // A hidden root and a root that is a link are walked; the hidden rule
    // applies inside; a root without subfolders gives its own files only.
    EXPECT_EQ(Kept(), (QStringList{At(".hidden/h.txt"), At("flat/top.txt"), At("link/r.txt")}));
}

TEST_P(PrepareGroupPoolThreadTest, ExcludedAndKernelFoldersAreNeverWalked)
{
    // The working folder and the home trash both lie in the data folder.
    const QString working = platform::workingDir();
    const QString dataHome = platform::xdgDataHome();
    zt::test::makeFile(working + QStringLiteral("/Logs.dat"));
    zt::test::makeFile(dataHome + QStringLiteral("/Trash/files/old.txt"));
    zt::test::makeFile(At("data/keep.txt"));
    zt::test::makeLink(working, At("data/work"));
    idScan.Param.ScanHiddenFolders = true;
    idScan.Param.FollowJunctionPoints = true;

    TDevicePathsTh& thread = Thread(0, {At("data"), dataHome, working, QStringLiteral("/proc")});
    RunToEnd(thread);
    EXPECT_EQ(Kept(), QStringList{At("data/keep.txt")});
    EXPECT_EQ(Logged(QStringLiteral("Folder skipped: kernel file system!")), 1);
}

TEST_P(PrepareGroupPoolThreadTest, SearchListGoesToTheFirstThreadOnly)
{
    zt::test::makeFile(At("a/listed.txt"));
    zt::test::makeFile(At("a/other.txt"));
    zt::test::makeFile(At("b/compare.txt"));
    idScan.Param.SearchFilesMode = true;
    idScan.Search = {At("a/listed.txt"), At("missing.txt")};

    TDevicePathsTh& first = Thread(0, {At("a")});
    first.bFirstThread = true;
    TDevicePathsTh& second = Thread(1, {});
    second.FileList = {At("b/compare.txt")};
    RunToEnd(first);
    RunToEnd(second);

    // The listed file is kept once, from the list, though its folder is walked.
    EXPECT_EQ(Kept(0), (QStringList{At("a/listed.txt"), At("a/other.txt")}));
    EXPECT_EQ(Kept(1), QStringList{At("b/compare.txt")});
    const auto& items = idScan.Pools[0]->Devices[0]->Items;
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& item) { return item->bFromSearchList; }), 1);
    EXPECT_EQ(Logged(QStringLiteral("Rejected file: cannot be read!")), 1);
}

TEST_P(PrepareGroupPoolThreadTest, VerboseLogListsTheNamesMet)
{
    zt::test::makeFile(At("a/deep/x.txt"));
    TDevicePathsTh& thread = Thread(0, {At("a")});
    RunToEnd(thread);
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("Desc: Device visible filenames:")));
    EXPECT_TRUE(text.contains(QStringLiteral("\u2026/deep/x.txt\r\n")));
    EXPECT_TRUE(text.contains(At("a") + QStringLiteral("\t[With SubFolders]")));
}

// The pools get the same items in the same order, and the window the same
// counts, whether one thread or several walk the device: what the later
// steps sort keeps its order among equals.
TEST_P(PrepareGroupPoolThreadTest, SeveralWalkersKeepTheOrderOfOne)
{
    for (int i = 0; i < 12; ++i) {
        zt::test::makeFile(At(QStringLiteral("w/f%1.txt").arg(i)));
        zt::test::makeFile(At(QStringLiteral("w/s%1/g%2.txt").arg(i % 4).arg(i)));
        zt::test::makeFile(At(QStringLiteral("w/s%1/t%2/h%3.txt").arg(i % 4).arg(i % 3).arg(i)));
        zt::test::makeFile(At(QStringLiteral("w/s%1/t%2/u/v/k%3.txt").arg(i % 2).arg(i % 3).arg(i)));
    }
    zt::test::makeFile(At("w/.hid/x.txt"));
    zt::test::makeFile(At("w/empty.txt"), QByteArray());
    zt::test::makeFile(At("outside/o1.txt"));
    zt::test::makeFile(At("outside/deeper/o2.txt"));
    zt::test::makeLink(At("outside"), At("w/s1/out"));
    zt::test::makeLink(At("w/s0"), At("w/s2/t0/again"));
    zt::test::makeFolder(At("w/s3/locked"));
    zt::test::makeFile(At("w/s3/locked/no.txt"));
    ASSERT_EQ(::chmod(QFile::encodeName(At("w/s3/locked")).constData(), 0), 0);
    idScan.Param.FollowJunctionPoints = true;
    idScan.Param.ScanHiddenFolders = false;
    // Root reads any folder.
    const bool lockedReadable = ::geteuid() == 0;

    struct Outcome {
        QStringList Paths;
        uint32_t Found = 0;
        uint32_t Kept = 0;
        uint32_t Walked = 0;
    };
    const auto walk = [&](int32_t walkers) {
        idScan.Pools[0]->Devices[0]->Free();
        idScan.Visited = std::make_unique<platform::VisitedFolders>();
        TDevicePathsTh& thread = Thread(0, {At("w")});
        thread.WalkThreads = walkers;
        RunToEnd(thread);
        Outcome outcome;
        for (const auto& item : idScan.Pools[0]->Devices[0]->Items)
            outcome.Paths.append(GetItemPathFileName(*item));
        outcome.Found = thread.FilesFound();
        outcome.Kept = thread.FilesKept();
        outcome.Walked = thread.FoldersWalked();
        return outcome;
    };
    const Outcome alone = walk(1);
    const Outcome shared = walk(GetParam());
    ::chmod(QFile::encodeName(At("w/s3/locked")).constData(), 0700);

    // Files of the tree and of the link's target, each once; the hidden
    // folder and the unreadable one give none.
    EXPECT_EQ(alone.Paths.size(), 12 * 4 + 1 + 2 + (lockedReadable ? 1 : 0));
    EXPECT_TRUE(alone.Paths.contains(At("w/s1/out/deeper/o2.txt")));
    EXPECT_EQ(shared.Paths, alone.Paths);
    EXPECT_EQ(shared.Found, alone.Found);
    EXPECT_EQ(shared.Kept, alone.Kept);
    EXPECT_EQ(shared.Walked, alone.Walked);
}

INSTANTIATE_TEST_SUITE_P(Walkers, PrepareGroupPoolThreadTest, ::testing::Values(1, 4));

} // namespace
