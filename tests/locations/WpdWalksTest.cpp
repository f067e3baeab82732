/*
 * Tests the walk of a portable device's folders and the identification of its files against a
 * phone declared from files under `phone`, with a scripted clock standing in for waits. Most tests
 * build a TDevicePathsTh whose scan reaches the device through TableDeviceWalks: start objects
 * come from its Objects map, and enumeration and listed-file lookups go to the same
 * TWpdScanClient. The items a walk keeps are read back from the first pool. Tests that need to
 * stop or pause a walk mid-way hook the clock's OnSleep, which fires when the client waits before
 * retrying a busy object. Other tests call object resolution, name cutting and content listing
 * directly.
 */
#include "locations/WpdWalks.h"

#include "engine/Scan2DuplicateFolders.h"
#include "locations/WpdObject.h"
#include "locations/WpdDeviceSource.h"
#include "locations/WpdScanClient.h"
#include "locations/WpdTestSupport.h"
#include "model/ScanItem.h"
#include "model/ScanSkips.h"
#include "settings/Settings.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <thread>

using preparetest::IdentificationScan;
using preparetest::ItemPaths;
using preparetest::RecordingWindow;

namespace {

// Content type declared for DCIM/contact; together with its missing originalName, that object must
// be left out of the walk.
const QString kUnspecified = QStringLiteral("{28D8D31E-249C-454E-AABC-34883168E634}");

// The identification's view of the scan's devices: start objects from a
// table, as the folder tree keeps them, walks by the scan's client.
class TableDeviceWalks : public TPrepareGroupPoolWpd {
public:
    // The client is held by reference, so it must outlive this object; the fixture's TearDown
    // keeps that order.
    explicit TableDeviceWalks(TScanWpd& client)
        : client_(client)
    {
    }
    // Exact lookup in Objects: any path not in the map gives nullopt, so a test walking a folder
    // other than DCIM must add that folder's object id first.
    std::optional<QString> FindStartObject(const QString& path) override
    {
        const auto found = Objects.find(path);
        return found != Objects.end() ? std::optional<QString>(found->second) : std::nullopt;
    }
    // Forwarded unchanged, so enumeration runs against the same declared phone as the rest of the
    // scan.
    void EnumerateAllContent(const QString& deviceName, const QString& startObjectId, const TPathToScan& record,
                             TDevicePathsTh& thread) override
    {
        client_.EnumerateAllContent(deviceName, startObjectId, record, thread);
    }
    // Listed files are looked up through the same client, so a listed file and a walked one
    // resolve to the same objects.
    bool FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object) override
    {
        return client_.FindListedFile(path, entry, object);
    }

    // Device path to start object id; ListThread seeds it with #Phone/DCIM only.
    std::map<QString, QString> Objects;

private:
    TScanWpd& client_;
};

// A duplicate-folders scan over the single root #Phone without junction following, enough to build
// a DuplicateFoldersFinder for the fast-mode test.
class FoldersScan : public TDuplicateFoldersScan {
public:
    QStringList ScanPaths() const override { return {QStringLiteral("#Phone")}; }
    bool FollowJunctionPoints() const override { return false; }
    uint32_t FoldersWalkedCount() const override { return 0; }
};

class WpdWalksTest : public wpdtest::WpdFixture {
protected:
    void SetUp() override
    {
        WpdFixture::SetUp();
        gScanItemServices.store(nullptr);
        disks.Add(2, QStringLiteral("#Phone"), 1);
        idScan.MakePools();
        // Hidden files are kept by default; the hidden-object test turns this off for its second
        // run.
        idScan.Param.ScanHiddenFiles = true;
    }

    void TearDown() override
    {
        // Released in dependency order: the thread reaches walks through idScan.WpdSource, and
        // walks holds a reference to client, so each goes before what it uses.
        thread.reset();
        walks.reset();
        client.reset();
        WpdFixture::TearDown();
    }

    // The scan's client over what is declared now, and its thread for the
    // checked device folder `path`.
    TDevicePathsTh& Thread(const QString& path, bool withSubFolders = true)
    {
        // ListThread replaces client, walks and thread, so the folder is appended to the new
        // thread's PathList.
        TDevicePathsTh& walker = ListThread();
        walker.PathList.push_back(SetPathToScan(path, withSubFolders));
        return walker;
    }

    // The same without a folder to walk: only the user's file lists.
    TDevicePathsTh& ListThread()
    {
        // A new client per thread sees whatever DeclarePhone set just before. A second call
        // destroys the previous thread, walks and client, so a reference returned earlier must no
        // longer be used.
        client = std::make_unique<TWpdScanClient>(wpdtest::Client(clock));
        walks = std::make_unique<TableDeviceWalks>(*client);
        walks->Objects = {{QStringLiteral("#Phone/DCIM"), QStringLiteral("DCIM")}};
        // The scan must point at the new walks before the thread is built from idScan.
        idScan.WpdSource = walks.get();
        thread = std::make_unique<TDevicePathsTh>(0, idScan, window.Handle(), QStringLiteral("#Phone"));
        return *thread;
    }

    void RunToEnd(TDevicePathsTh& walker)
    {
        // Counting the end notices already recorded lets a second run in the same test wait for
        // its own end rather than an earlier one; WaitFor then joins the thread.
        const size_t ended = window.Ended.size();
        walker.Start();
        ASSERT_TRUE(window.WaitForEnds(ended + 1));
        walker.WaitFor();
    }

    QStringList Kept() { return ItemPaths(*idScan.Pools[0]); }

    void MakeFiles(const QString& folder, int count)
    {
        // Names are zero-padded to two digits: a count of 11 gives f00.jpg to f10.jpg, so a
        // declaration for DCIM/f03.jpg names the fourth file in order.
        for (int i = 0; i < count; ++i)
            zt::test::makeFile(phone + u'/' + folder + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QChar(u'0')));
    }

    IdentificationScan idScan{scan};
    RecordingWindow window;
    std::unique_ptr<TWpdScanClient> client;
    std::unique_ptr<TableDeviceWalks> walks;
    std::unique_ptr<TDevicePathsTh> thread;
};

// Ten files make exactly one batch of ten, the size the pause test sees, and eleven make a full
// batch plus a batch of one; both must be examined whole.
TEST_F(WpdWalksTest, WholeBatchesAndPartialOnesAreExamined)
{
    MakeFiles(QStringLiteral("DCIM/ten"), 10);
    MakeFiles(QStringLiteral("DCIM/eleven"), 11);
    DeclarePhone();
    RunToEnd(Thread(QStringLiteral("#Phone")));
    const QStringList kept = Kept();
    EXPECT_EQ(kept.filter(QStringLiteral("#Phone/DCIM/ten/")).size(), 10);
    EXPECT_EQ(kept.filter(QStringLiteral("#Phone/DCIM/eleven/")).size(), 11);
    // Four folders: #Phone, DCIM, ten and eleven.
    EXPECT_EQ(thread->FoldersWalked(), 4u);
}

TEST_F(WpdWalksTest, WithoutSubFoldersOnlyTheFolderItselfIsHandedOver)
{
    // below.jpg lies one level under the checked folder and outside.jpg one level above it;
    // neither may be kept.
    zt::test::makeFile(phone + QStringLiteral("/DCIM/top.jpg"));
    zt::test::makeFile(phone + QStringLiteral("/DCIM/Camera/below.jpg"));
    zt::test::makeFile(phone + QStringLiteral("/outside.jpg"));
    DeclarePhone();
    RunToEnd(Thread(QStringLiteral("#Phone/DCIM"), false));
    EXPECT_EQ(Kept(), QStringList{QStringLiteral("#Phone/DCIM/top.jpg")});
}

TEST_F(WpdWalksTest, KindTenAndSystemObjectsAreNeverHandedOverAndHiddenOnesAre)
{
    for (const char* name : {"DCIM/a.jpg", "DCIM/.hidden.jpg", "DCIM/contact", "DCIM/system.jpg", "DCIM/nameless"})
        zt::test::makeFile(phone + u'/' + QLatin1String(name));
    // contact has the declared content type and no originalName, system.jpg is flagged system, and
    // nameless has neither name; only a.jpg and .hidden.jpg survive.
    DeclarePhone({
        {QStringLiteral("DCIM/contact"),
         QJsonObject{{QStringLiteral("contentType"), kUnspecified},
                     {QStringLiteral("missingNames"), QJsonArray{QStringLiteral("originalName")}}}},
        {QStringLiteral("DCIM/system.jpg"), QJsonObject{{QStringLiteral("system"), true}}},
        {QStringLiteral("DCIM/nameless"),
         QJsonObject{{QStringLiteral("missingNames"), QJsonArray{QStringLiteral("name"), QStringLiteral("originalName")}}}},
    });
    RunToEnd(Thread(QStringLiteral("#Phone")));
    EXPECT_EQ(Kept(), (QStringList{QStringLiteral("#Phone/DCIM/.hidden.jpg"), QStringLiteral("#Phone/DCIM/a.jpg")}));
    // Every item of the device is checked, so the hidden one and the plain one each get their own
    // attribute value.
    for (const auto& item : idScan.Pools[0]->Devices.at(0)->Items)
        EXPECT_EQ(item->Attributes, *item->Name == QStringLiteral(".hidden.jpg") ? 0x82u : 0x80u) << item->Name->toStdString();

    // Without hidden files, the filters turn the hidden one away.
    idScan.MakePools();
    idScan.Param.ScanHiddenFiles = false;
    RunToEnd(Thread(QStringLiteral("#Phone")));
    EXPECT_EQ(Kept(), QStringList{QStringLiteral("#Phone/DCIM/a.jpg")});
}

TEST_F(WpdWalksTest, StopAfterAnObjectLeavesTheDeviceFree)
{
    // With "busy" set to 1, f03.jpg answers busy once, so the client sleeps before asking again;
    // OnSleep stops the walker at exactly that sleep.
    MakeFiles(QStringLiteral("DCIM"), 25);
    DeclarePhone({{QStringLiteral("DCIM/f03.jpg"), QJsonObject{{QStringLiteral("busy"), 1}}}});
    TDevicePathsTh& walker = Thread(QStringLiteral("#Phone"));
    clock.OnSleep = [&walker] { walker.Terminate(); };
    RunToEnd(walker);
    // Stopped while the fourth object was asked for again: the walk ends
    // right after that object.
    EXPECT_EQ(Kept().size(), 4);
    // Nothing holds the device any more.
    const auto wpd = wpdtest::Client(clock);
    TWpdDevice* device = wpd->FindDevice(QStringLiteral("Phone"));
    ASSERT_NE(device, nullptr);
    TWpdObject probe(*device, QStringLiteral("DCIM/f00.jpg"), QString());
    EXPECT_EQ(probe.Open(nullptr), 0);
}

TEST_F(WpdWalksTest, ABusyDeviceCostsTheWalkItsBoundAndItsBusyObjectsAreLeftOutWithTheirReason)
{
    // Five objects' retries of 2 s each, and the one step that crosses it.
    constexpr int64_t kBoundMs = 5 * 2000 + 200;
    struct Case {
        const char* Name;
        int Objects;
        // Every n-th object answers busy for ever.
        int BusyEvery;
        int LeftOut;
    };
    const Case cases[] = {
        {"every object busy", 100, 1, 100},
        {"busy objects among free ones", 60, 2, 30},
    };
    Settings.WPDRetryDurationOnBusy = 2;
    int row = 0;
    // Each case gets its own folder, row1 and row2, so its objects, kept paths and busy
    // declarations stay apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = QStringLiteral("row%1").arg(++row);
        QJsonObject objects;
        for (int i = 0; i < c.Objects; ++i) {
            const QString id = folder + QStringLiteral("/f%1.jpg").arg(i, 3, 10, QChar(u'0'));
            zt::test::makeFile(phone + u'/' + id, "data");
            // BusyEvery 1 marks all 100 objects; BusyEvery 2 marks indexes 0, 2, ..., 58 of 60,
            // which is 30, matching LeftOut.
            if (i % c.BusyEvery == 0)
                objects.insert(id, QJsonObject{{QStringLiteral("busy"), -1}});
        }
        DeclarePhone(objects);
        // Clock, skip count and log count accumulate across cases, so each case measures from its
        // own starting values.
        const int64_t start = clock.Now;
        const uint64_t leftBefore = idScan.Left.Count(eScanSkip::DeviceBusy);
        const qsizetype linesBefore = Logged(QStringLiteral("Object skipped: device busy!"));
        TDevicePathsTh& walker = Thread(QStringLiteral("#Phone/") + folder);
        // The row folder is not in the map ListThread seeds; it is added after Thread because
        // Thread replaces walks.
        walks->Objects[QStringLiteral("#Phone/") + folder] = folder;
        RunToEnd(walker);

        EXPECT_LE(clock.Now - start, kBoundMs);
        EXPECT_EQ(idScan.Left.Count(eScanSkip::DeviceBusy) - leftBefore, uint64_t(c.LeftOut));
        EXPECT_EQ(Logged(QStringLiteral("Object skipped: device busy!")) - linesBefore, c.LeftOut);
        // Everything not busy is still kept: 0 of 100 and 30 of 60.
        EXPECT_EQ(Kept().filter(QStringLiteral("#Phone/") + folder + u'/').size(), c.Objects - c.LeftOut);
    }
}

TEST_F(WpdWalksTest, PauseHoldsAfterItsBatch)
{
    MakeFiles(QStringLiteral("DCIM"), 15);
    DeclarePhone({{QStringLiteral("DCIM/f03.jpg"), QJsonObject{{QStringLiteral("busy"), 1}}}});
    TDevicePathsTh& walker = Thread(QStringLiteral("#Phone"));
    // Pausing at the retry sleep of f03.jpg parks the walker while its first batch of ten is still
    // pending.
    clock.OnSleep = [&walker] { walker.Pause(); };
    walker.Start();
    ASSERT_TRUE(RecordingWindow::WaitFor([&] { return walker.PauseState == TThreadPause::PAUSE_PAUSED; }));
    // The walker is parked: its work list stays as the batch left it.
    EXPECT_EQ(idScan.Pools[0]->Devices.at(0)->Items.size(), 10u);
    walker.Unpause();
    // After Unpause the walk finishes the batch and the remaining five files, so all 15 are kept.
    ASSERT_TRUE(window.WaitForEnds(1));
    walker.WaitFor();
    EXPECT_EQ(Kept().size(), 15);
}

TEST_F(WpdWalksTest, VisibleNamesAreLoggedOnlyAtVerbose)
{
    zt::test::makeFile(phone + QStringLiteral("/DCIM/a.jpg"));
    DeclarePhone();
    RunToEnd(Thread(QStringLiteral("#Phone")));
    EXPECT_EQ(Logged(QStringLiteral("Device visible filenames")), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("#Phone/DCIM/a.jpg\r\n")));

    // At log level 2 the second walk adds no new list line, yet it still keeps the file.
    gLogs.load()->SetLogLevel(2);
    idScan.MakePools();
    RunToEnd(Thread(QStringLiteral("#Phone")));
    EXPECT_EQ(Logged(QStringLiteral("Device visible filenames")), 1);
    EXPECT_EQ(Kept().size(), 1);
}

// Sizes add up the tree: B holds 5 + 1 = 6 bytes, A holds 3 + 6 = 9, and #Phone 9. A/Empty holds
// no file, so it gets no node and is not counted among A's subfolders.
TEST_F(WpdWalksTest, FastModeBuildsTheFolderTreeOfTheDevice)
{
    zt::test::makeFile(phone + QStringLiteral("/A/x.jpg"), "123");
    zt::test::makeFolder(phone + QStringLiteral("/A/Empty"));
    zt::test::makeFile(phone + QStringLiteral("/A/B/y.jpg"), "12345");
    zt::test::makeFile(phone + QStringLiteral("/A/B/z.jpg"), "1");
    DeclarePhone();
    FoldersScan foldersScan;
    DuplicateFoldersFinder finder(foldersScan, true);
    TDevicePathsTh& walker = Thread(QStringLiteral("#Phone"));
    // Setting the finder makes the walk record each folder it passes into the finder's tree.
    walker.FoldersFinder = &finder;
    RunToEnd(walker);
    QStringList nodes;
    for (const auto& node : finder.Nodes())
        nodes.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(node->Path)
                         .arg(node->FindData.Size)
                         .arg(node->SubFolders.Count)
                         .arg(node->Files.Count));
    EXPECT_EQ(nodes, (QStringList{QStringLiteral("#Phone 9 1 0"), QStringLiteral("#Phone/A 9 1 1"),
                                  QStringLiteral("#Phone/A/B 6 0 2")}));
    // Every node built from a device walk carries the device-folder flag.
    for (const auto& node : finder.Nodes())
        EXPECT_TRUE(node->Flags & kFolderOnDevice);
}

TEST_F(WpdWalksTest, DevicePathsResolveToTheirObjects)
{
    zt::test::makeFile(phone + QStringLiteral("/DCIM/Camera/0.jpg"));
    zt::test::makeFile(phone + QStringLiteral("/DCIM/Camera/a.jpg"));
    zt::test::makeFile(phone + QStringLiteral("/a.jpg"));
    // A sibling that stays busy, in the same batch before the target.
    DeclarePhone({{QStringLiteral("DCIM/Camera/0.jpg"), QJsonObject{{QStringLiteral("busy"), -1}}}});
    const auto wpd = wpdtest::Client(clock);
    TWpdDevice& device = PhoneOf(*wpd);
    // ObjectPath is the object's parent folder, empty for objects at the root. Failures are the
    // root alone, a case mismatch ("dcim"), a path through a file (a.jpg/b) and a missing file.
    struct Case {
        QString Path;
        QString ObjectId;
        QString Folder;
    };
    const Case cases[] = {
        {QStringLiteral("#Phone/DCIM/Camera/a.jpg"), QStringLiteral("DCIM/Camera/a.jpg"), QStringLiteral("DCIM/Camera")},
        {QStringLiteral("#Phone/DCIM"), QStringLiteral("DCIM"), QStringLiteral("DCIM")},
        {QStringLiteral("#Phone/a.jpg"), QStringLiteral("a.jpg"), QString()},
        {QStringLiteral("#Phone"), QString(), QString()},
        {QStringLiteral("#Phone/dcim"), QString(), QString()},
        {QStringLiteral("#Phone/a.jpg/b"), QString(), QString()},
        {QStringLiteral("#Phone/DCIM/Camera/b.jpg"), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        // Every field starts as "stale", so each case shows that resolution overwrites them all,
        // and clears them when it fails.
        TWpdItemRef ref{QStringLiteral("stale"), QStringLiteral("stale"), QStringLiteral("stale"), 0};
        DetermineWpdObject(ref, device, c.Path);
        EXPECT_EQ(ref.ObjectId, c.ObjectId);
        EXPECT_EQ(ref.ObjectPath, c.Folder);
        // DeviceName is set only when an object is found.
        EXPECT_EQ(ref.DeviceName, c.ObjectId.isEmpty() ? QString() : QStringLiteral("Phone"));
    }
}

TEST_F(WpdWalksTest, ListedDeviceFilesAreIdentifiedAsTheirObjects)
{
    zt::test::makeFile(phone + QStringLiteral("/DCIM/Camera/a.jpg"), "12345");
    zt::test::makeFile(phone + QStringLiteral("/b.jpg"), "67");
    DeclarePhone();
    // Search mode: a.jpg comes from the search list and b.jpg from the user's file list; the
    // folder, the missing file and the file on #Gone must be rejected.
    idScan.Param.SearchFilesMode = true;
    idScan.Search = {QStringLiteral("#Phone/DCIM/Camera/a.jpg")};
    TDevicePathsTh& walker = ListThread();
    walker.bFirstThread = true;
    walker.FileList = {QStringLiteral("#Phone/b.jpg"), QStringLiteral("#Phone/DCIM"),
                       QStringLiteral("#Phone/missing.jpg"), QStringLiteral("#Gone/b.jpg")};
    RunToEnd(walker);

    ASSERT_EQ(Kept(), (QStringList{QStringLiteral("#Phone/DCIM/Camera/a.jpg"), QStringLiteral("#Phone/b.jpg")}));
    // A folder, a file the device lacks and a device the scan lacks.
    EXPECT_EQ(Logged(QStringLiteral("Rejected file: cannot be read!")), 3) << logText().toStdString();
    struct Expected {
        QString Name;
        uint64_t Size;
        bool FromSearchList;
        QString ObjectId;
    };
    const Expected expected[] = {
        {QStringLiteral("a.jpg"), 5, true, QStringLiteral("DCIM/Camera/a.jpg")},
        {QStringLiteral("b.jpg"), 2, false, QStringLiteral("b.jpg")},
    };
    const auto& items = idScan.Pools[0]->Devices.at(0)->Items;
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        const TScanItem& item = *items[i];
        SCOPED_TRACE(item.Name->toStdString());
        EXPECT_EQ(*item.Name, expected[i].Name);
        EXPECT_EQ(item.Size, expected[i].Size);
        // The flag tells the search-list item, a.jpg, apart from the file-list item, b.jpg.
        EXPECT_EQ(item.bFromSearchList, expected[i].FromSearchList);
        ASSERT_NE(item.WpdRef(), nullptr);
        EXPECT_EQ(item.WpdRef()->DeviceName, QStringLiteral("Phone"));
        EXPECT_EQ(item.WpdRef()->ObjectId, expected[i].ObjectId);
        // The reference finds the object again for the analysis copy.
        const QString copy = home.path() + QStringLiteral("/copy-") + expected[i].Name;
        // Copying through the stored reference proves the device name and object id are enough to
        // reach the object again.
        EXPECT_EQ(client->CopyObject(*item.WpdRef(), copy, nullptr), TWpdCopier::Result::Copied);
        EXPECT_EQ(zt::test::readFile(copy).size(), qsizetype(expected[i].Size));
    }

    // A listed file that a checked device folder holds too is identified
    // once, from the list: the walk leaves it to the list.
    idScan.MakePools();
    // This thread has no FileList, so b.jpg comes from the walk, while a.jpg is reached by both
    // the walk and the search list.
    TDevicePathsTh& both = Thread(QStringLiteral("#Phone"));
    both.bFirstThread = true;
    RunToEnd(both);
    EXPECT_EQ(Kept(), (QStringList{QStringLiteral("#Phone/DCIM/Camera/a.jpg"), QStringLiteral("#Phone/b.jpg")}));
    const auto& listed = idScan.Pools[0]->Devices.at(0)->Items;
    const auto fromList = std::count_if(listed.begin(), listed.end(), [](const auto& item) { return item->bFromSearchList; });
    // Only a.jpg carries the search-list flag, and it is kept once, not a second time from the
    // walk.
    EXPECT_EQ(fromList, 1);
}

TEST_F(WpdWalksTest, NamesAreCutAtCodePoints)
{
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // 258 'a' plus a two-unit surrogate pair plus 'b' makes 261 UTF-16 units.
    const QString name = QString(258, u'a') + pair + QStringLiteral("b");
    // A cut at 259 would fall between the pair's two units, so it backs off to 258 units; at 260
    // the pair fits whole.
    EXPECT_EQ(CutAtCodePoint(name, 259), QString(258, u'a'));
    EXPECT_EQ(CutAtCodePoint(name, 260), QString(258, u'a') + pair);
    EXPECT_EQ(CutAtCodePoint(QStringLiteral("short"), 259), QStringLiteral("short"));
}

TEST_F(WpdWalksTest, LocationListingKeepsFoldersAndFilesApart)
{
    zt::test::makeFile(phone + QStringLiteral("/DCIM/a.jpg"));
    zt::test::makeFile(phone + QStringLiteral("/b.txt"));
    DeclarePhone();
    const auto wpd = wpdtest::Client(clock);
    TWpdObjects folders;
    // Listing from the root object "DEVICE" returns only folders in the first list. b.txt is a
    // file, so DCIM is the only entry, and its usPath is the listed location #Phone.
    EnumerateObjectContent(PhoneOf(*wpd), QStringLiteral("DEVICE"), QStringLiteral("#Phone"), &folders, nullptr);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->GetDisplayName(), QStringLiteral("DCIM"));
    EXPECT_EQ(folders[0]->usPath, QStringLiteral("#Phone"));
    // The listed objects hold the device for the caller.
    auto other = std::async(std::launch::async, [&] {
        TWpdObject object(PhoneOf(*wpd), QStringLiteral("b.txt"), QString());
        return object.Open(nullptr);
    });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    folders.clear();
    EXPECT_EQ(other.get(), 0);
}

// The location window's listing of a folder inside the device: the log
// lines of its objects name that folder, not the device alone.
TEST_F(WpdWalksTest, DeviceFolderListingsLogTheFoldersOwnPath)
{
    zt::test::makeFile(phone + QStringLiteral("/DCIM/Camera/a.jpg"));
    zt::test::makeFile(phone + QStringLiteral("/DCIM/b.jpg"));
    const QJsonObject nameless{{QStringLiteral("missingNames"), QJsonArray{QStringLiteral("name"), QStringLiteral("originalName")}}};
    // Both objects lack their names, which makes the listing log a line for each, naming the
    // folder that was listed.
    DeclarePhone({{QStringLiteral("DCIM/b.jpg"), nameless}, {QStringLiteral("DCIM/Camera/a.jpg"), nameless}});
    TWpdDeviceSource source(wpdtest::Client(clock));
    struct Case {
        QString path;
        QString objectId;
    };
    for (const Case& c : {Case{QStringLiteral("#Phone/DCIM"), QStringLiteral("DCIM")},
                          Case{QStringLiteral("#Phone/DCIM/Camera"), QStringLiteral("DCIM/Camera")}}) {
        SCOPED_TRACE(c.path.toStdString());
        std::vector<TPortableFolderEntry> folders;
        std::vector<TFileRow> files;
        const qsizetype before = logText().count(QStringLiteral("Path=\"") + c.path + u'"');
        source.ListFolder(c.path, c.objectId, 0, &folders, &files);
        // Exactly one new line names the listed folder's own path, once for DCIM and once for
        // DCIM/Camera.
        EXPECT_EQ(logText().count(QStringLiteral("Path=\"") + c.path + u'"') - before, 1) << logText().toStdString();
    }
}

} // namespace
