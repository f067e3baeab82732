#include "foundation/ExceptionEx.h"
#include "foundation/WaitForObjects.h"
#include "platform/EventFd.h"
#include "platform/FolderChangeEvent.h"
#include "platform/Messages.h"
#include "platform/UniqueFd.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace zt::test;

struct Seen {
    WaitHandle handle;
    uintptr_t value;
    int32_t kind;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "(" << s.handle << ", " << s.value << ", " << s.kind << ")";
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

class WaitForObjectsTest : public ::testing::Test {
protected:
    std::vector<Seen> seen;
    std::function<void(const Seen&)> onReport; // runs inside the callback, after recording

    TWaitForObjects::Callback recorder()
    {
        return [this](WaitHandle handle, uintptr_t value, int32_t kind) {
            seen.push_back({handle, value, kind});
            if (onReport)
                onReport(seen.back());
        };
    }

    std::unique_ptr<TWaitForObjects> watcher(int32_t timeoutMs, int32_t mode)
    {
        return std::make_unique<TWaitForObjects>(timeoutMs, mode, recorder(), 0, false, false);
    }
};

TEST_F(WaitForObjectsTest, AddAndRemoveAnswers)
{
    auto w = watcher(-1, TWaitForObjects::ModeKeepWatching);
    std::vector<std::unique_ptr<platform::EventFd>> events;
    for (int i = 0; i < TWaitForObjects::kMaxHandles; ++i) {
        events.push_back(std::make_unique<platform::EventFd>());
        ASSERT_EQ(w->Add(events.back()->fd(), uintptr_t(100 + i), false), TWaitForObjects::ResultDone);
    }
    EXPECT_EQ(w->Add(events[0]->fd(), 1, false), TWaitForObjects::ResultFull);
    EXPECT_EQ(w->Count(), 64);
    platform::EventFd extra;
    EXPECT_EQ(w->Add(extra.fd(), 1, true), TWaitForObjects::ResultFull);

    EXPECT_EQ(w->Remove(extra.fd(), false), TWaitForObjects::ResultNotFound);
    EXPECT_EQ(w->Remove(events.back()->fd(), false), TWaitForObjects::ResultDone);
    EXPECT_EQ(w->Count(), 63);
    EXPECT_EQ(w->Add(events[5]->fd(), 1, false), TWaitForObjects::ResultDuplicate);
    EXPECT_EQ(w->Add(events.back()->fd(), 162, false), TWaitForObjects::ResultDone);

    // Armed: changes only with force.
    w->Refresh();
    EXPECT_EQ(w->Add(extra.fd(), 1, false), TWaitForObjects::ResultFull);
    EXPECT_EQ(w->Remove(events[0]->fd(), false), TWaitForObjects::ResultArmed);
    EXPECT_EQ(w->Remove(events[0]->fd(), true), TWaitForObjects::ResultDone);
    EXPECT_EQ(w->Add(extra.fd(), 7, false), TWaitForObjects::ResultArmed);
    EXPECT_EQ(w->Add(extra.fd(), 7, true), TWaitForObjects::ResultDone);
    w->Refresh();

    // The last of 63 handles is watched like the first.
    events.back()->set();
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], (Seen{events.back()->fd(), 162, TWaitForObjects::ReportSignalled}));
}

TEST_F(WaitForObjectsTest, RemovingTheFirstHandleKeepsTheOthersWithTheirValues)
{
    platform::EventFd a, b, c;
    auto w = watcher(-1, TWaitForObjects::ModeKeepWatching);
    w->Add(a.fd(), 1, false);
    w->Add(b.fd(), 2, false);
    w->Add(c.fd(), 3, false);
    EXPECT_EQ(w->Remove(a.fd(), false), TWaitForObjects::ResultDone);
    onReport = [&](const Seen& s) {
        if (s.handle == b.fd())
            b.reset();
        if (s.handle == c.fd())
            c.reset();
    };
    w->Refresh();
    a.set();
    c.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    b.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    pumpFor(100);
    EXPECT_EQ(seen, (std::vector<Seen>{{c.fd(), 3, 0}, {b.fd(), 2, 0}}));
}

// The folder tree's way: disarm after each report, reset the handle and
// re-arm from the callback. Changes made while disarmed wait for Refresh.
TEST_F(WaitForObjectsTest, DisarmModeWaitsForRefresh)
{
    platform::EventFd a, b;
    auto w = watcher(-1, TWaitForObjects::ModeDisarm);
    w->Add(a.fd(), 1, false);
    w->Add(b.fd(), 2, false);
    w->Refresh();
    a.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    a.reset();
    b.set();
    pumpFor(200);
    EXPECT_EQ(seen.size(), 1u) << "disarmed: only the control event is waited on";

    onReport = [&](const Seen& s) {
        (s.handle == a.fd() ? a : b).reset();
        w->Refresh();
    };
    w->Refresh();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    a.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<Seen>{{a.fd(), 1, 0}, {b.fd(), 2, 0}, {a.fd(), 1, 0}}));
}

TEST_F(WaitForObjectsTest, EndModeReportsOnceThenEnds)
{
    platform::EventFd a;
    auto w = watcher(-1, TWaitForObjects::ModeEnd);
    w->Add(a.fd(), 9, false);
    w->Refresh();
    a.set();
    ASSERT_TRUE(pumpUntil([&] { return w->Finished(); }));
    pumpFor(100);
    EXPECT_EQ(seen, (std::vector<Seen>{{a.fd(), 9, 0}}));
}

TEST_F(WaitForObjectsTest, TimeOuts)
{
    platform::EventFd a;
    auto timed = watcher(30, TWaitForObjects::ModeKeepWatching);
    timed->Add(a.fd(), 1, false);
    timed->Refresh();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen[0], (Seen{kNoWaitHandle, 0, TWaitForObjects::ReportTimeout}));
    timed.reset();
    seen.clear();

    auto endless = watcher(-1, TWaitForObjects::ModeKeepWatching);
    endless->Add(a.fd(), 1, false);
    endless->Refresh();
    pumpFor(300);
    EXPECT_TRUE(seen.empty()) << "no time-out without one";
}

// An abandoned handle reported over and over would flood the owner: it is
// reported once, and the other handles are still watched.
TEST_F(WaitForObjectsTest, AbandonedHandleIsReportedOnce)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[1]); // the read end hangs up
    platform::EventFd a;
    auto w = watcher(-1, TWaitForObjects::ModeKeepWatching);
    w->Add(pipeFds[0], 5, false);
    w->Add(a.fd(), 6, false);
    onReport = [&](const Seen& s) {
        if (s.handle == a.fd())
            a.reset();
    };
    w->Refresh();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    a.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    pumpFor(100);
    EXPECT_EQ(seen, (std::vector<Seen>{{pipeFds[0], 5, 2}, {a.fd(), 6, 0}}));
    w.reset();
    ::close(pipeFds[0]);
}

TEST_F(WaitForObjectsTest, StopEndsTheWatcherArmedOrDisarmed)
{
    platform::EventFd a;
    auto armed = watcher(-1, TWaitForObjects::ModeKeepWatching);
    armed->Add(a.fd(), 1, false);
    armed->Refresh();
    armed->Stop();
    EXPECT_TRUE(pumpUntil([&] { return armed->Finished(); }));

    auto disarmed = watcher(-1, TWaitForObjects::ModeDisarm);
    disarmed->Add(a.fd(), 1, false);
    disarmed->Refresh();
    a.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    disarmed->Stop();
    EXPECT_TRUE(pumpUntil([&] { return disarmed->Finished(); })) << "a disarmed watcher must wake for Stop";

    auto neverStarted = watcher(-1, TWaitForObjects::ModeKeepWatching);
    neverStarted->Stop();
    EXPECT_TRUE(neverStarted->Finished());
    neverStarted->Refresh(); // a stopped watcher never starts
    pumpFor(50);
    EXPECT_EQ(seen.size(), 1u);
}

// A self-freeing watcher that is never freed shows as a leak in the
// sanitised build.
TEST_F(WaitForObjectsTest, SelfFreeingWatchersFreeThemselves)
{
    platform::EventFd a;
    (new TWaitForObjects(-1, TWaitForObjects::ModeKeepWatching, recorder(), 0))->Stop();

    auto* running = new TWaitForObjects(-1, TWaitForObjects::ModeKeepWatching, recorder(), 0);
    running->Add(a.fd(), 1, false);
    running->Refresh();
    running->Stop();

    auto* once = new TWaitForObjects(-1, TWaitForObjects::ModeEnd, recorder(), 0);
    once->Add(a.fd(), 2, false);
    once->Refresh();
    a.set();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    pumpFor(100);
}

// The owner removes a handle after the wait ended but before the callback
// runs: the report still names the handle that fired, not the one that moved
// into its slot.
TEST_F(WaitForObjectsTest, ReportKeepsItsHandleWhenTheOwnerRemovesOneMeanwhile)
{
    platform::EventFd a, b, c;
    auto w = watcher(-1, TWaitForObjects::ModeDisarm);
    w->Add(a.fd(), 1, false);
    w->Add(b.fd(), 2, false);
    w->Add(c.fd(), 3, false);
    w->Refresh();
    b.set();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the watcher now waits for the main thread
    EXPECT_EQ(w->Remove(a.fd(), true), TWaitForObjects::ResultDone);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], (Seen{b.fd(), 2, 0}));
}

// The owner may drop the watcher while a report still waits for the main
// thread, or from inside the callback: neither hangs, and nothing is
// reported afterwards.
TEST_F(WaitForObjectsTest, DestroyingWithAReportUnderWay)
{
    platform::EventFd a;
    auto w = watcher(-1, TWaitForObjects::ModeKeepWatching);
    w->Add(a.fd(), 1, false);
    w->Refresh();
    a.set();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the watcher now waits for the main thread
    w.reset();
    pumpFor(100);
    EXPECT_TRUE(seen.empty());

    w = watcher(-1, TWaitForObjects::ModeKeepWatching);
    w->Add(a.fd(), 2, false);
    onReport = [&](const Seen&) { w.reset(); };
    w->Refresh();
    ASSERT_TRUE(pumpUntil([&] { return !w; }));
    pumpFor(100);
    EXPECT_EQ(seen.size(), 1u);
}

// A wait that fails ends the watcher; the owner hears of it and can make a
// new one. poll() refuses to wait on more descriptors than the highest number
// the process may open: the limit is lowered below the watcher's count. The
// limit binds every thread, the sanitizers' runtime too (it opens a pipe to
// check an object's vtable, and reports a false "invalid vptr" when it cannot):
// the watched handles sit above the limit, so that the numbers below it stay
// free for everything else meanwhile.
TEST_F(WaitForObjectsTest, FailedWaitIsReportedToTheOwner)
{
    constexpr int kAboveTheLimit = TWaitForObjects::kMaxHandles + 1;
    constexpr int kRoomLeft = 32;
    platform::EventFd event;
    std::vector<std::unique_ptr<platform::UniqueFd>> handles;
    for (int i = 0; i < TWaitForObjects::kMaxHandles; ++i) {
        handles.push_back(std::make_unique<platform::UniqueFd>(::fcntl(event.fd(), F_DUPFD_CLOEXEC, kAboveTheLimit)));
        ASSERT_GE(handles.back()->fd, kAboveTheLimit);
    }
    auto w = watcher(-1, TWaitForObjects::ModeKeepWatching);
    for (const auto& handle : handles)
        ASSERT_EQ(w->Add(handle->fd, 1, false), TWaitForObjects::ResultDone);
    w->Refresh();
    pumpFor(50);

    const rlim_t limit = rlim_t(w->Count()) - 1;
    int freeBelowLimit = 0;
    for (int fd = 0; fd < int(limit); ++fd)
        freeBelowLimit += ::fcntl(fd, F_GETFD) < 0 ? 1 : 0;
    if (freeBelowLimit < kRoomLeft)
        GTEST_SKIP() << "too many descriptors open to lower the limit below the watcher's count";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    w->Refresh(); // the next wait asks for more descriptors than the limit
    const bool reported = pumpUntil([&] { return !seen.empty(); });
    ::setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_TRUE(reported);
    EXPECT_EQ(seen[0], (Seen{kNoWaitHandle, 0, TWaitForObjects::ReportFailed}));
    EXPECT_TRUE(pumpUntil([&] { return w->Finished(); }));
}

TEST_F(WaitForObjectsTest, WithoutCallbackTheOwnerWindowGetsMessages)
{
    struct Message {
        uint32_t id;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> messages;
    platform::MessageTarget owner([&](uint32_t id, uintptr_t wParam, intptr_t lParam, auto) {
        messages.push_back({id, wParam, lParam});
    });
    platform::EventFd a;
    {
        TWaitForObjects w(-1, TWaitForObjects::ModeEnd, {}, owner.handle(), false, false);
        w.Add(a.fd(), 1, false);
        w.Refresh();
        a.set();
        ASSERT_TRUE(pumpUntil([&] { return messages.size() == 1; }));
    }
    EXPECT_EQ(messages[0].id, 1041u);
    EXPECT_EQ(messages[0].wParam, uintptr_t(a.fd()));
    EXPECT_EQ(messages[0].lParam, 0);

    TWaitForObjects timed(20, TWaitForObjects::ModeEnd, {}, owner.handle(), false, false);
    timed.Refresh();
    ASSERT_TRUE(pumpUntil([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[1].wParam, 0u);
    EXPECT_EQ(messages[1].lParam, 1);
}

TEST_F(WaitForObjectsTest, WaitingForAllAtOnceIsRefused)
{
    EXPECT_THROW(TWaitForObjects(-1, TWaitForObjects::ModeKeepWatching, recorder(), 0, true, false), ExceptionEx);
}

// Folders are watched through inotify descriptors: a new file in the folder
// signals its handle until the owner resets it.
TEST_F(WaitForObjectsTest, ReportsFolderChanges)
{
    TempHome home;
    makeFolder(home.path() + "/photos");
    makeFolder(home.path() + "/music");
    platform::FolderChangeEvent photos, music;
    ASSERT_EQ(photos.open(home.path() + "/photos"), 0u);
    ASSERT_EQ(music.open(home.path() + "/music"), 0u);
    EXPECT_EQ(platform::FolderChangeEvent().open(home.path() + "/missing"), 2u);

    auto w = watcher(-1, TWaitForObjects::ModeDisarm);
    w->Add(photos.fd(), 11, false);
    w->Add(music.fd(), 22, false);
    onReport = [&](const Seen& s) {
        (s.value == 11 ? photos : music).reset();
        w->Refresh();
    };
    w->Refresh();
    makeFile(home.path() + "/music/song.mp3");
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    ::rename(QFile::encodeName(home.path() + "/music/song.mp3").constData(),
             QFile::encodeName(home.path() + "/photos/song.mp3").constData());
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 2; }));
    pumpFor(100);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{music.fd(), 22, 0}));
    bool photosSeen = false;
    for (const Seen& s : seen)
        photosSeen = photosSeen || s == Seen{photos.fd(), 11, 0};
    EXPECT_TRUE(photosSeen);
}

} // namespace
