/*
 * Tests drive TfPrepareGroopPool, which identifies the files to analyze with one thread per
 * device, through fakes. FakeDisplay writes what the window shows into a DisplayRecord that
 * outlives it, and FakeMainWindow records posted messages and drops the window from the ScanList
 * on WM_PrepareResult. The fixture lays out six files on two disks. Open makes the window with
 * sources and params, StartDevicePathsThreads launches the walk, and WaitForEnd pumps messages
 * until the display is destroyed. Cases check the posted outcome, items kept per device, counters,
 * pause accounting, cancel and compare-now, routing of listed files, and how FileInProgressText
 * shortens paths.
 */
#include "engine/PrepareGroupPool.h"

#include "ScanTestSupport.h"
#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/ScanEngineDoubles.h"
#include "model/ScanGroupTestSupport.h"
#include "support/FileTree.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <vector>

using namespace scantest;
using preparetest::ItemPaths;

namespace {

// What the window showed, kept beyond the window's life.
struct DisplayRecord {
    QString Caption;
    QString Found;
    QString Kept;
    QString Path;
    QString PauseText;
    bool Animation = false;
    bool ButtonsDisabled = false;
    bool Shown = false;
    bool Closed = false;
    // Set by FakeDisplay's destructor; WaitForEnd takes it as the sign that the window has gone.
    bool Destroyed = false;
};

// The window owns this display, which writes through a reference, so the DisplayRecord must
// outlive the window.
class FakeDisplay : public TPrepareGroupPoolDisplay {
public:
    explicit FakeDisplay(DisplayRecord& record)
        : record_(record)
    {
    }
    ~FakeDisplay() override { record_.Destroyed = true; }

    void SetCaption(const QString& text) override { record_.Caption = text; }
    // A fixed width, so the shortened path shown does not depend on any real widget.
    int32_t MaxChars() const override { return 80; }
    void ShowCounters(const QString& found, const QString& kept) override
    {
        record_.Found = found;
        record_.Kept = kept;
    }
    void ShowFileInProgress(const QString& text) override { record_.Path = text; }
    void SetPauseText(const QString& text) override { record_.PauseText = text; }
    void DisableButtons() override { record_.ButtonsDisabled = true; }
    void SetAnimationRunning(bool running) override { record_.Animation = running; }
    void Show() override { record_.Shown = true; }
    void Close() override { record_.Closed = true; }

private:
    DisplayRecord& record_;
};

// Records what is posted to it and, like the real one, drops the window
// from the open scans on WM_PrepareResult.
class FakeMainWindow : public enginedoubles::QuietMainWindow {
public:
    struct Posted {
        uint32_t Message;
        uintptr_t WParam;
        intptr_t LParam;
    };

    // Messages posted to this handle reach target_'s callback below.
    platform::WindowHandle Handle() const override { return target_.handle(); }
    // Counts keep-awake ticks; the first walk test expects at least one.
    void KeepSystemAwakeTick(bool) override { ++AwakeTicks; }

    // The lParams of `message`, in order.
    std::vector<intptr_t> Of(uint32_t message) const
    {
        std::vector<intptr_t> found;
        for (const Posted& posted : Received)
            if (posted.Message == message)
                found.push_back(posted.LParam);
        return found;
    }

    // While null, WM_PrepareResult removes nothing. TearDown clears it before the list is reset,
    // so the callback never reaches a destroyed list.
    ScanList* List = nullptr;
    std::vector<Posted> Received;
    int AwakeTicks = 0;

private:
    // wParam carries the window pointer, which is the form removed from List; any payload is
    // ignored.
    platform::MessageTarget target_{[this](uint32_t message, uintptr_t wParam, intptr_t lParam,
                                           std::unique_ptr<platform::MessagePayload>) {
        Received.push_back({message, wParam, lParam});
        if (message == WM_PrepareResult && List != nullptr)
            List->RemoveForm(reinterpret_cast<TIdentificationWindow*>(wParam));
    }};
};

class PrepareGroupPoolTest : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        // The recording item services are for one thread; items need none.
        gScanItemServices.store(nullptr);
        root = home.path() + QStringLiteral("/tree");
        // The two folders become two devices: files under "a" land on device 0 and files under "b"
        // on device 1, as Kept shows.
        disks.Add(0, At("a"), 4);
        disks.Add(0, At("b"), 4);
        // Five files lie under the walked folders a/x and b/y. a/s.txt lies outside both and is
        // used only by the listed-file tests.
        for (const char* file : {"a/x/1.txt", "a/x/2.txt", "a/x/sub/3.txt", "b/y/4.txt", "b/y/5.txt", "a/s.txt"})
            zt::test::makeFile(At(file));
        // The main window must be in services before the list is made from them; main.List then
        // lets the fake drop forms.
        services.MainWindow = &main;
        list = std::make_unique<ScanList>(nullptr, nullptr, services);
        main.List = list.get();
    }

    void TearDown() override
    {
        main.List = nullptr;
        list.reset();
        ScanFixture::TearDown();
    }

    QString At(const QString& relative) const { return root + u'/' + relative; }

    // SearchId is forced to 9, which shows as "[9]" in the caption. The display writes into the
    // fixture's record, and scan is kept so that it can be inspected after the window is gone.
    TfPrepareGroopPool* Open(TPrepareGroupPoolSources sources, ScanParams params = {})
    {
        params.SearchId = 9;
        window = new TfPrepareGroopPool(*list, main, std::make_unique<FakeDisplay>(display), false,
                                        IdenticalCriteria(), params, std::move(sources));
        scan = window->Scan();
        return window;
    }

    // Each folder is marked checked through SetPathToScan(folder, true).
    static TPrepareGroupPoolSources Checked(const QStringList& folders)
    {
        TPrepareGroupPoolSources sources;
        for (const QString& folder : folders)
            sources.CheckedPaths.push_back(SetPathToScan(folder, true));
        return sources;
    }

    // Waits for the outcome and for the window to be gone.
    void WaitForEnd()
    {
        // After the display is destroyed, one more Deliver takes messages posted at the end, such
        // as WM_ReleaseStrings. window is cleared because the object is gone.
        ASSERT_TRUE(DeliverUntil([this] { return display.Destroyed; }));
        Deliver();
        window = nullptr;
    }

    // Items of pool 0 on one device, as ItemPaths lists them.
    QStringList Kept(int32_t device) { return ItemPaths(*scan->Pools[0], device); }
    // Counts every occurrence in the accumulated log, so tests compare counts taken before and
    // after an action.
    qsizetype Logged(const QString& message) const { return logText().count(QStringLiteral("Desc: ") + message); }

    scangrouptest::ScopedDiskList disks;
    QString root;
    FakeMainWindow main;
    std::unique_ptr<ScanList> list;
    DisplayRecord display;
    TfPrepareGroopPool* window = nullptr;
    TScan* scan = nullptr;
};

// Each device's thread walks its own checked folders; their counters reach
// the window by posted messages, and the outcome reaches the main window.
TEST_F(PrepareGroupPoolTest, DevicesAreWalkedByTheirOwnThreadsAndReportedToTheMainWindow)
{
    QElapsedTimer identification;
    identification.start();
    // /nowhere/z lies on no disk and gives exactly one warning; the other two folders each get a
    // thread.
    Open(Checked({At("a/x"), At("b/y"), QStringLiteral("/nowhere/z")}));
    const uintptr_t handle = reinterpret_cast<uintptr_t>(window);
    EXPECT_EQ(display.Caption, QStringLiteral("Identification of files to analyze\u2026  [9]"));
    EXPECT_EQ(Logged(QStringLiteral("No TDevice found for this path to scan")), 1);
    // False means threads were started. The empty cases expect true.
    EXPECT_FALSE(window->StartDevicePathsThreads());
    WaitForEnd();
    const qint64 tookMs = identification.elapsed();

    // Exactly one message: WM_PrepareResult, with the window as wParam and kPrepareFinished as
    // lParam.
    ASSERT_EQ(main.Received.size(), 1u);
    EXPECT_EQ(main.Received[0].Message, WM_PrepareResult);
    EXPECT_EQ(main.Received[0].WParam, handle);
    EXPECT_EQ(main.Received[0].LParam, kPrepareFinished);
    EXPECT_EQ(Kept(0), QStringList({At("a/x/1.txt"), At("a/x/2.txt"), At("a/x/sub/3.txt")}));
    EXPECT_EQ(Kept(1), QStringList({At("b/y/4.txt"), At("b/y/5.txt")}));
    EXPECT_EQ(display.Found, QStringLiteral("5"));
    EXPECT_EQ(display.Kept, QStringLiteral("5"));
    // Three folders are walked: a/x, a/x/sub and b/y.
    EXPECT_EQ(scan->FoldersWalked.load(), 3u);
    EXPECT_GT(main.AwakeTicks, 0);
    // Over within a second: never shown. The show waits on a real second
    // (a coarse timer may fire at 95 % of it), which a loaded machine may
    // pass before five files are walked: only then may the window show.
    if (tookMs < 900)
        EXPECT_FALSE(display.Shown) << "shown after " << tookMs << " ms";
    EXPECT_TRUE(display.Closed);
    // The scan stays for its comparison; the main window dropped the window.
    EXPECT_EQ(list->Count(true), 1);
    EXPECT_TRUE(list->Forms.empty());
}

TEST_F(PrepareGroupPoolTest, NothingOnAnyDeviceRemovesTheScan)
{
    struct Case {
        const char* Name;
        QStringList Folders;
        bool CompareFiles;
        const char* Warning;
    };
    // With CompareFilesMode on and an empty compare list, a checked folder alone still leaves
    // nothing to search.
    const std::vector<Case> cases = {
        {"no checked folder", {}, false, nullptr},
        {"only a folder on no device", {QStringLiteral("/nowhere/z")}, false, "No TDevice found for this path to scan"},
        {"compare files, empty list", {At("a/x")}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        main.Received.clear();
        display = {};
        // The log accumulates across cases, so the warning count is taken before Open.
        const qsizetype warnings = c.Warning != nullptr ? Logged(QString::fromLatin1(c.Warning)) : 0;
        ScanParams params;
        params.CompareFilesMode = c.CompareFiles;
        Open(Checked(c.Folders), params);
        // The state is known as soon as the window is made. Start then returns true, and the
        // result is followed by WM_ReleaseStrings with the scan removed.
        EXPECT_EQ(window->State(), kPrepareNothingToSearch);
        EXPECT_TRUE(window->StartDevicePathsThreads());
        WaitForEnd();
        ASSERT_EQ(main.Received.size(), 2u);
        EXPECT_EQ(main.Received[0].Message, WM_PrepareResult);
        EXPECT_EQ(main.Received[0].LParam, kPrepareNothingToSearch);
        EXPECT_EQ(main.Received[1].Message, WM_ReleaseStrings);
        EXPECT_EQ(list->Count(true), 0);
        if (c.Warning != nullptr) {
            EXPECT_EQ(Logged(QString::fromLatin1(c.Warning)), warnings + 1);
        }
    }
}

// Paused threads keep the identification going beyond a second: the window
// shows; the pause is kept out of the scan's durations.
TEST_F(PrepareGroupPoolTest, PauseShowsTheWindowAndIsLeftOutOfTheDurations)
{
    Open(Checked({At("a/x"), At("b/y")}));
    // Pausing before the threads start makes the walk last past a second, so the window shows
    // while nothing is posted yet.
    window->bPauseClick();
    EXPECT_EQ(display.PauseText, QStringLiteral("Continue"));
    EXPECT_EQ(scan->PauseTick, now.load());
    EXPECT_FALSE(window->StartDevicePathsThreads());
    ASSERT_TRUE(DeliverUntil([this] { return display.Shown; }, 5000));
    EXPECT_FALSE(display.Animation);
    EXPECT_TRUE(main.Received.empty());

    // now is the fixture's clock. Advancing it 500 before resuming makes PausedTime 500 and clears
    // PauseTick.
    now += 500;
    window->bPauseClick();
    EXPECT_EQ(display.PauseText, QStringLiteral("Pause"));
    EXPECT_TRUE(display.Animation);
    EXPECT_EQ(scan->PausedTime, 500u);
    EXPECT_EQ(scan->PauseTick, 0u);
    WaitForEnd();
    EXPECT_EQ(main.Of(WM_PrepareResult), std::vector<intptr_t>{kPrepareFinished});
    EXPECT_EQ(Kept(0).size() + Kept(1).size(), 5);
}

// Cancel and compare-now wake the paused threads and stop them; only a
// cancelled scan leaves the list.
TEST_F(PrepareGroupPoolTest, CancelAndCompareNowStopPausedThreads)
{
    struct Case {
        const char* Name;
        bool Cancel;
        int32_t Outcome;
        const char* Logged;
    };
    const std::vector<Case> cases = {
        {"cancel", true, kPrepareCancelled, "User has canceled file identification."},
        {"compare now", false, kPrepareStartedEarly, "User has started before the end of the file identification."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        main.Received.clear();
        display = {};
        Open(Checked({At("a/x"), At("b/y")}));
        // Paused first, so the threads cannot finish before the click stops them.
        window->bPauseClick();
        EXPECT_FALSE(window->StartDevicePathsThreads());
        if (c.Cancel)
            window->bCancelClick();
        else
            window->bScanClick();
        EXPECT_TRUE(display.ButtonsDisabled);
        EXPECT_EQ(Logged(QString::fromLatin1(c.Logged)), 1);
        WaitForEnd();
        EXPECT_EQ(main.Of(WM_PrepareResult), std::vector<intptr_t>{c.Outcome});
        // Only a cancel posts WM_ReleaseStrings and removes the scan. Compare-now keeps it with
        // fewer than 5 items, and the display's kept counter matches that count.
        EXPECT_EQ(main.Of(WM_ReleaseStrings).size(), c.Cancel ? 1u : 0u);
        ASSERT_EQ(list->Count(true), c.Cancel ? 0 : 1);
        if (!c.Cancel) {
            // What was identified before the stop stays, as counted.
            const auto kept = Kept(0).size() + Kept(1).size();
            EXPECT_LT(kept, 5);
            EXPECT_EQ(display.Kept, QString::number(kept));
            // The kept scan is removed so the next case starts from an empty list.
            list->Remove(scan, false);
        }
    }
}

// Listed files go to the thread of their device; the "Search for files"
// list to the first thread started, whichever device its files are on.
TEST_F(PrepareGroupPoolTest, ListedFilesGoToTheirThreads)
{
    TPrepareGroupPoolSources compare = Checked({At("a/x")});
    // In compare mode only the listed files are kept: a/s.txt on device 0 and b/y/4.txt on device
    // 1. The checked a/x adds nothing, and /nowhere/c.txt gives one warning.
    compare.CompareFiles = {At("a/s.txt"), At("b/y/4.txt"), QStringLiteral("/nowhere/c.txt")};
    ScanParams compareMode;
    compareMode.CompareFilesMode = true;
    Open(std::move(compare), compareMode);
    EXPECT_EQ(Logged(QStringLiteral("No TDevice found for this file to scan")), 1);
    window->StartDevicePathsThreads();
    WaitForEnd();
    EXPECT_EQ(Kept(0), QStringList{At("a/s.txt")});
    EXPECT_EQ(Kept(1), QStringList{At("b/y/4.txt")});

    display = {};
    TPrepareGroupPoolSources search = Checked({At("b/y")});
    search.SearchFiles = {At("a/s.txt")};
    ScanParams searchMode;
    searchMode.SearchFilesMode = true;
    // a/s.txt lies on device 0, yet it goes to the only thread started, that of b/y on device 1,
    // and comes before the walked files.
    Open(std::move(search), searchMode);
    window->StartDevicePathsThreads();
    WaitForEnd();
    EXPECT_TRUE(Kept(0).isEmpty());
    EXPECT_EQ(Kept(1), QStringList({At("a/s.txt"), At("b/y/4.txt"), At("b/y/5.txt")}));
}

// For "/home/u/photos/2020/summer" and "beach-long-name.jpg" at 20 characters, the first two
// levels "/home/u/" (8) are kept, then "…/" (2), then the last 10 characters of the name. In the
// surrogate case, 16-10 leaves 6, but the sixth character from the end would be half of the emoji,
// so only "y.jpg" is kept.
TEST(FileInProgressTextTest, LongPathsKeepTheirFirstLevelsAndTheEndOfTheName)
{
    struct Case {
        QString Folder;
        QString File;
        int32_t MaxChars;
        QString Expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/home/u"), QStringLiteral("a.jpg"), 20, QStringLiteral("/home/u/a.jpg")},
        {QStringLiteral("/home/u/photos"), QString(), 20, QStringLiteral("/home/u/photos")},
        {QStringLiteral("/home/u/photos/2020/summer"), QStringLiteral("beach-long-name.jpg"), 20,
         QStringLiteral("/home/u/\u2026/g-name.jpg")},
        // Fewer than three separators: the whole folder stays.
        {QStringLiteral("/data"), QStringLiteral("a-very-long-file-name.jpg"), 20,
         QStringLiteral("/data/\u2026/ile-name.jpg")},
        // Never half of a surrogate pair.
        {QStringLiteral("/home/u/p"), QStringLiteral("x\U0001F600y.jpg"), 16,
         QStringLiteral("/home/u/\u2026/y.jpg")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileInProgressText(c.Folder, c.File, c.MaxChars), c.Expected) << c.Folder.toStdString();
}

} // namespace
