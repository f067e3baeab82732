#include "MainScanStartFixture.h"
#include "engine/PrepareGroupPool.h"
#include "engine/Scan.h"
#include "foundation/Stringsbank.h"
#include "foundation/widgets/LabeledEdit.h"
#include "platform/Messages.h"
#include "settings/Lang.h"
#include "settings/SettingsNetServ.h"
#include "ui/look/TreeExView.h"
#include "ui/look/ThemeImageList.h"
#include "ui/main/scans/MainMessages.h"
#include "ui/main/scans/MainScanStartScans.h"

#include "support/SystemRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

TEST(MainMessageRules, KeepAwakeEvery20SecondsFromTheFirstCheck)
{
    TKeepAwakeTicks ticks;
    const struct {
        uint64_t now;
        bool due;
    } checks[] = {{1000, false}, {21000, false}, {21001, true}, {41001, false}, {41002, true}};
    for (const auto& c : checks)
        EXPECT_EQ(ticks.Due(c.now), c.due) << c.now;
}

TEST(MainMessageRules, TheSleepCountdownNeedsAThresholdALongEnoughScanAndANormalEnd)
{
    const struct {
        const char* minutes;
        uint64_t thresholdMs;
    } thresholds[] = {{"1", 60000}, {" 3 ", 180000}, {"0", 0}, {"-2", 0}, {"ten", 0}, {"", 0},
                      {"99999999999999999", uint64_t(UINT64_MAX / 60000) * 60000}};
    for (const auto& t : thresholds)
        EXPECT_EQ(SleepThresholdMs(QLatin1String(t.minutes)), t.thresholdMs) << t.minutes;

    const uint64_t start = 1000;
    const struct {
        uint64_t threshold;
        uint64_t startTick;
        uint64_t elapsed;
        int32_t status;
        bool due;
    } ends[] = {
        {60000, start, 60001, ssEnded, true},
        {60000, start, 60000, ssEnded, false},
        {60000, start, 600000, ssAboarted, false},
        {0, start, 600000, ssEnded, false},
        {60000, 0, 600000, ssEnded, false},
        // Uptimes far beyond 32 bits of milliseconds change nothing.
        {60000, uint64_t(1) << 33, 60001, ssEnded, true},
    };
    for (const auto& e : ends)
        EXPECT_EQ(SleepCountdownDue(e.threshold, e.startTick, (e.startTick ? e.startTick : start) + e.elapsed,
                                    e.status),
                  e.due)
            << e.threshold << " " << e.elapsed << " " << e.status;
}

TEST(MainMessageRules, DroppedUrlsBecomeLocalPathsOrShares)
{
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"file:///home/u/Photos", "/home/u/Photos"},
        {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
        {"smb://NAS/photos/2024/", "//nas/photos/2024"},
        {"smb://nas/", "//nas"},
        {"https://example.org/x", ""},
        {"smb:///nohost", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DroppedName(QUrl(QLatin1String(c.url))), QLatin1String(c.name)) << c.url;
    EXPECT_EQ(DroppedServerNodeName(QStringLiteral("//nas")), QStringLiteral("NAS"));
    EXPECT_EQ(ScanBanner(QStringLiteral("SCAN   COMPLETED  "), 12),
              QStringLiteral("\r\n|-------------------------------------------|\r\n|\t         SCAN   COMPLETED  (12)"
                             "            |\r\n|-------------------------------------------|\r\n"));
}

namespace {

// An identification window that feeds nothing: the scans are driven by the
// test.
class TNoIdentification : public TIdentificationWindow {};

class MainMessages : public ScanStartForm {
protected:
    void SetUp() override
    {
        ScanStartForm::SetUp();
        // The end sound depends on which program is in front: left out.
        form->findChild<QAbstractButton*>(QStringLiteral("cbNoSoundEffects"))->setChecked(true);
        SetScanTickSource([this] { return now; });
    }

    // A scan in the open scans, with its tab built and shown when asked.
    TScan* Open(bool shown)
    {
        ScanList& list = form->Scans()->List();
        ScanParams params;
        params.SearchId = ++ids;
        TScanCriteria criteria;
        criteria.Update();
        TScan* scan = list.Add(&window, params, criteria, {}, false);
        list.RemoveForm(&window);
        if (shown) {
            form->Scans()->CreateTab(*scan);
            list.Activate(scan);
        }
        return scan;
    }

    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        platform::postMessage(form->Handle(), message, wParam, lParam);
        QCoreApplication::processEvents();
    }

    bool ControlsEnabled() const
    {
        bool all = true;
        for (const char* control : {"bClearCacheAll", "bClearExcludedFiles", "cbThemes"})
            all = all && form->findChild<QWidget*>(QLatin1String(control))->isEnabled();
        return all;
    }

    uint64_t now = 10000000;
    int32_t ids = 0;
    TNoIdentification window;
};

} // namespace

TEST_F(MainMessages, TheLastScansEndOpensTheSleepCountdownOnlyAfterANormalLongScan)
{
    const struct {
        const char* minutes;
        uint64_t elapsed;
        int32_t status;
        bool countdown;
    } cases[] = {
        {"1", 61000, ssEnded, true},   {"1", 61000, ssAboarted, false}, {"1", 59000, ssEnded, false},
        {"0", 610000, ssEnded, false}, {"soon", 610000, ssEnded, false},
    };
    auto* threshold = form->findChild<TLabeledEdit*>(QStringLiteral("leSleepModeThresholdDuration"));
    for (const auto& c : cases) {
        threshold->setText(QLatin1String(c.minutes));
        TScan* scan = Open(false);
        form->SetScanRunningState(*scan);
        EXPECT_FALSE(ControlsEnabled());
        EXPECT_EQ(form->FirstScanStartTick, now);
        now += c.elapsed;
        scan->ScanStatus = c.status;
        outside->Calls.clear();
        form->OnScanEnded(*scan);
        EXPECT_TRUE(ControlsEnabled());
        EXPECT_EQ(form->FirstScanStartTick, 0u);
        QStringList expected{"SetTaskbarProgress(100)", "ReleaseKeepAwake"};
        if (c.countdown)
            expected << QStringLiteral("ShowSleepCountdown(%1)").arg(GetLangText(10966));
        EXPECT_EQ(outside->Calls, expected) << c.minutes << " " << c.status;
        form->Scans()->List().Remove(scan, false);
    }
    EXPECT_EQ(log.count(QStringLiteral("SCAN   COMPLETED  (5)")), 1);
}

TEST_F(MainMessages, WithTwoScansTheFirstEndOnlyMovesTheTaskbar)
{
    TScan* first = Open(true);
    form->SetScanRunningState(*first);
    const uint64_t started = now;
    now += 5000;
    TScan* second = Open(false);
    form->SetScanRunningState(*second);
    second->ScanStatus = ssRun;
    first->ScanStatus = ssEnded;
    outside->Calls.clear();
    form->OnScanEnded(*first);
    EXPECT_EQ(outside->Calls, QStringList{"SetTaskbarProgress(100)"});
    EXPECT_FALSE(ControlsEnabled());
    EXPECT_EQ(form->FirstScanStartTick, started);

    // The second one's end, not shown, ends the scanning state.
    second->ScanStatus = ssEnded;
    outside->Calls.clear();
    form->OnScanEnded(*second);
    EXPECT_TRUE(ControlsEnabled());
    EXPECT_EQ(form->FirstScanStartTick, 0u);
    EXPECT_TRUE(outside->Calls.contains(QStringLiteral("SetTaskbarProgress(100)")));
}

TEST_F(MainMessages, TheDispatchHandsEachMessageToItsHandlerAndConsumesTheRest)
{
    TStringsBank bank(true);
    TStringsBank* const before = gStringsBank;
    gStringsBank = &bank;
    bank.GetShared(QStringLiteral("kept"));

    const struct {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool withScan;
        bool running;
        QStringList calls;
    } cases[] = {
        {WM_ShowTip, 4, 0, false, false, {"ShowTipOfKind(4)"}},
        {WM_NetworkDiscoveryEnded, 0, 0, false, false, {"RefreshNetworkNode"}},
        {WM_NetworkDiscoveryTick, 0, 0, false, false, {"StartDiscovery"}},
        {WM_NetworkDiscoveryTick, 0, 0, false, true, {}},
        {WM_NetworkDiscoveryTick, 0, 0, true, false, {}},
        {1088, 123, 456, false, false, {}},
        {1090, 0, 0, false, false, {}},
        {1091, 0, 0, false, false, {}},
        {::WM_ScanChangeStatus, 0xdead0, ssEnding, false, false, {}}, // a scan that is gone
        {WM_ReleaseStrings, 0, 0, true, false, {}},
    };
    for (const auto& c : cases) {
        TScan* scan = c.withScan ? Open(false) : nullptr;
        outside->DiscoveryRunning = c.running;
        outside->Calls.clear();
        Post(c.message, c.wParam, c.lParam);
        EXPECT_EQ(outside->Calls, c.calls) << c.message;
        if (scan)
            form->Scans()->List().Remove(scan, false);
    }
    // A scan tab open kept the pool; with none it is emptied.
    EXPECT_EQ(bank.Count(), 1);
    Post(WM_ReleaseStrings);
    EXPECT_EQ(bank.Count(), 0);

    // A record the logger posts from elsewhere is written once it arrives.
    gLogs.load()->SetWindowHandle(form->Handle());
    gLogs.load()->PostLog(QStringLiteral("Elsewhere"), 1, QStringLiteral("Worker"), QStringLiteral("Posted line"),
                          LOG_INFO, QString(), -1, false, 0);
    gLogs.load()->SetWindowHandle(0);
    EXPECT_EQ(log.count(QStringLiteral("Posted line")), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count(QStringLiteral("Posted line")), 1);

    // Closing the last scan puts the taskbar back to 0.
    TScan* scan = Open(true);
    outside->Calls.clear();
    Post(WM_ScanClose, reinterpret_cast<uintptr_t>(scan));
    EXPECT_EQ(form->Scans()->List().Count(true), 0);
    EXPECT_EQ(outside->Calls, QStringList{"SetTaskbarProgress(0)"});
    gStringsBank = before;
}

TEST_F(MainMessages, TheIdentificationKeepsTheSystemAwakeWhateverTheBoxSays)
{
    auto* box = form->findChild<QAbstractButton*>(QStringLiteral("cbKeepSystemAwake"));
    box->setChecked(false);
    // The cadence is the process's: a first check settles it whatever came before.
    form->KeepSystemAwakeTick(true);
    now += 30000;
    outside->Calls.clear();
    form->KeepSystemAwakeTick(true);
    EXPECT_EQ(outside->Calls, QStringList{"KeepAwake"});
    now += 30000;
    form->KeepSystemAwakeTick(false);
    EXPECT_EQ(outside->Calls, QStringList{"KeepAwake"});
    box->setChecked(true);
    form->KeepSystemAwakeTick(false);
    EXPECT_EQ(outside->Calls, (QStringList{"KeepAwake", "KeepAwake"}));
}

// An identification that starts no search gives back the block on idle
// sleep that it took, unless another search or identification still needs
// it.
TEST_F(MainMessages, AnIdentificationThatStartsNoSearchReleasesTheSystem)
{
    const struct {
        const char* what;
        int32_t outcome;
        bool otherScan;
        bool otherIdentification;
        bool released;
    } cases[] = {
        {"cancelled", kPrepareCancelled, false, false, true},
        {"nothing to search", kPrepareNothingToSearch, false, false, true},
        {"cancelled beside a running search", kPrepareCancelled, true, false, false},
        {"nothing to search beside a running search", kPrepareNothingToSearch, true, false, false},
        {"cancelled beside another identification", kPrepareCancelled, false, true, false},
    };
    ScanList& list = form->Scans()->List();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScan* other = c.otherScan ? Open(false) : nullptr;
        TNoIdentification identification;
        TNoIdentification otherIdentification;
        ScanParams params;
        params.SearchId = ++ids;
        TScanCriteria criteria;
        criteria.Update();
        TScan* own = list.Add(&identification, params, criteria, {}, false);
        TScan* waiting = c.otherIdentification ? list.Add(&otherIdentification, params, criteria, {}, false) : nullptr;
        form->KeepSystemAwakeTick(true);
        now += 30000;
        form->KeepSystemAwakeTick(true);
        outside->Calls.clear();
        form->OnPrepareResult(&identification, c.outcome);
        EXPECT_EQ(outside->Calls.contains(QStringLiteral("ReleaseKeepAwake")), c.released);
        for (TScan* scan : {own, other, waiting})
            if (scan)
                list.Remove(scan, false);
        list.RemoveForm(&otherIdentification);
    }
}

// A dropped share is read where it is mounted; an unmounted one is nothing.
TEST(MainDropFacts, ASharesPathIsReadThroughItsMount)
{
    QTemporaryDir mount;
    ASSERT_TRUE(mount.isValid());
    ASSERT_TRUE(QDir(mount.path()).mkpath(QStringLiteral("2024")));
    QFile file(mount.path() + QStringLiteral("/2024/a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    zt::test::SystemTree system;
    system.write(QStringLiteral("/proc/self/mountinfo"),
                 QByteArray("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:40 / ") + mount.path().toUtf8() +
                     " rw - cifs //nas/photos rw\n");
    zt::test::SystemRoot root(system.path());
    const TDropFacts& read = DropFacts();
    EXPECT_TRUE(read.IsFolder(QStringLiteral("//nas/photos/2024")));
    EXPECT_TRUE(read.IsFile(QStringLiteral("//nas/photos/2024/a.jpg")));
    EXPECT_EQ(read.FilesBelow(QStringLiteral("//nas/photos")).size(), 1);
    EXPECT_FALSE(read.IsFolder(QStringLiteral("//nas/music")));
    EXPECT_TRUE(read.FilesBelow(QStringLiteral("//nas/music")).isEmpty());
}

namespace {

// What the drops find on disk, as the test says.
class TListedFacts : public TDropFacts {
public:
    bool IsFile(const QString& name) const override { return files.contains(name); }
    bool IsFolder(const QString& name) const override { return below.count(name) != 0; }
    QStringList FilesBelow(const QString& folder) const override { return below.at(folder); }
    QStringList files;
    std::map<QString, QStringList> below;
};

class MainDrops : public MainMessages {
protected:
    void SetUp() override
    {
        MainMessages::SetUp();
        searchFiles = owner.tree.AddNode(owner.top, tdSearchFiles, QStringLiteral("Search for files"), {}, {});
        facts.files = {"/in/a.txt"};
        facts.below = {{"/in/dir", {"/in/dir/b.txt", "/in/dir/sub/c.txt"}},
                       {owner.Mount() + QStringLiteral("/data"), {}},
                       {"//nas/photos/2024", {}}};
        SetDropFacts(&facts);
        view = new TTreeExView(owner.tree, arrows, icons, boxes, 1.0f);
        owner.tree.Surface = view;
        form->AttachFolderPanel(&panel, view);
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        owner.tree.Refresh(true);
        view->RefreshTree(true);
        Settings.EnumManualHostNames.set(THostNameList{});
    }
    void TearDown() override
    {
        SetDropFacts(nullptr);
        owner.tree.Surface = nullptr;
        MainMessages::TearDown();
    }
    // The point of the main window on the node's caption.
    QPoint On(const TTreeExNode* node) const
    {
        const QPoint content(node->Row.Caption.Left + 2, node->Row.Caption.Top + 2);
        return view->viewport()->mapTo(form.get(), view->ViewportPoint(content));
    }

    TTreeExNode* searchFiles = nullptr;
    TListedFacts facts;
    TThemeImageList arrows{15, 15}, icons{16, 16}, boxes{15, 15};
    TTreeExView* view = nullptr;
};

} // namespace

TEST_F(MainDrops, FilesGoToTheListUnderTheMouseAndFoldersAreCheckedInTheTree)
{
    // On "Search for files": each file, and every file below each folder.
    form->OnDropFiles(On(searchFiles), {"/in/missing", "/in/a.txt", "/in/dir"});
    EXPECT_EQ(source.search, (QStringList{"/in/a.txt", "/in/dir/b.txt", "/in/dir/sub/c.txt"}));
    EXPECT_EQ(source.calls, QStringList{"ShowSearchFilesList"});
    EXPECT_EQ(owner.tree.GetSelected(), searchFiles);
    source.calls.clear();
    form->OnDropFiles(On(searchFiles), {"/in/missing"});
    EXPECT_EQ(source.search.size(), 3);
    EXPECT_TRUE(source.calls.isEmpty());

    // On the tree: the folder is checked with its sub-folders; files are not.
    const QString data = owner.Mount() + QStringLiteral("/data");
    form->OnDropFiles(On(owner.thisPc), {data, "/in/a.txt"});
    std::vector<TPathToScan> checked;
    owner.tree.GetCheckedPaths(checked);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked.front().Path, data);
    EXPECT_TRUE(checked.front().bWithSubFolders);

    // A share the tree does not hold: its server joins the hosts typed by
    // hand, once, and gets its node under Network.
    for (int i = 0; i < 2; ++i)
        form->OnDropFiles(On(owner.thisPc), DroppedNames({QUrl(QStringLiteral("smb://nas/photos/2024"))}));
    EXPECT_EQ(ManualHostServers(), QStringList{"nas"});
    EXPECT_EQ(source.calls, (QStringList{"AddServerNode(NAS)", "AddServerNode(NAS)"}));

    // Outside the folder panel nothing happens.
    source.calls.clear();
    const QWidget* start = form->findChild<QWidget*>(QStringLiteral("bStart"));
    form->OnDropFiles(start->mapTo(form.get(), start->rect().center()), {"/in/a.txt", "//nas/photos/2024"});
    EXPECT_EQ(source.search.size(), 3);
    EXPECT_TRUE(source.calls.isEmpty());
}
