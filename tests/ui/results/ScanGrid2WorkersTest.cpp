/*
 * Tests the info and metadata extraction threads, and the grid that drives them. The readers are
 * replaced by lambdas (loader->Load and Retrieve) that record what they saw and can block at a
 * Latch. A held reader lets a test fill the queue, rename files, or destroy a thread while a job
 * is still running. Inbox keeps every message the threads post to its target, and RunUntil pumps
 * the main event loop so those posts arrive. GridPropertiesTest shows a real TScanDrawGrid with
 * its own threads. A RecordingPage captures what the properties list shows, and checks follow from
 * the selection and from the painted cell lines.
 */
#include "ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "decode/MediaInfoRecord.h"
#include "engine/ScanTestSupport.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemPaths.h"
#include "settings/Lang.h"
#include "support/LogCapture.h"
#include "ui/look/ThemeValues.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGrid2Workers.h"
#include "ui/results/ScanGridCellLayout.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

using scangridtest::GridFixture;

// A gate the readers wait at until the test opens it, or their thread is
// told to stop.
class Latch {
public:
    // Counts the caller as waiting and wakes AwaitWaiters, then returns once the latch opens or
    // *abort turns true. The abort flag is not tied to the condition variable, so the wait
    // rechecks every 2 ms. With a null abort, only Open ends the wait.
    void Wait(const std::atomic<bool>* abort = nullptr)
    {
        std::unique_lock lock(m_lock);
        ++m_waiting;
        m_changed.notify_all();
        while (!m_open && !(abort && abort->load()))
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        --m_waiting;
    }
    // The latch stays open, so any later Wait returns at once.
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Blocks until `count` readers wait at the gate.
    void AwaitWaiters(int32_t count)
    {
        std::unique_lock lock(m_lock);
        // m_waiting drops again when a waiter leaves, so this counts readers waiting now, not all
        // that ever waited.
        m_changed.wait(lock, [this, count] { return m_waiting >= count; });
    }
    void AwaitWaiter() { AwaitWaiters(1); }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int32_t m_waiting = 0;
};

// Runs the main thread's events until `done`; false if it never comes.
template <class Done>
bool RunUntil(Done done)
{
    // qWaitFor processes events between checks for up to 60 seconds. Messages posted by the worker
    // threads are therefore delivered to Inbox while it waits.
    return QTest::qWaitFor(done, 60000);
}

// The grid messages a target received, in order.
struct Inbox {
    // Records each message with its wParam, the item pointer the threads pass. The callback
    // captures this, so an Inbox must stay where it was built.
    platform::MessageTarget target{[this](uint32_t message, uintptr_t wParam, intptr_t,
                                          std::unique_ptr<platform::MessagePayload>) {
        Messages.push_back({message, wParam});
    }};
    std::vector<std::pair<uint32_t, uintptr_t>> Messages;
    int32_t Count(uint32_t message) const
    {
        return int32_t(std::count_if(Messages.begin(), Messages.end(),
                                     [message](const auto& m) { return m.first == message; }));
    }
};

class ExtractThreadsTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        device.Kind = 1;
        group = Group(images, {});
        loader = std::make_shared<TItemInfoLoader>();
    }
    TScanItem* File()
    {
        // A new item of the fixture's size 10, added to the fixture's group.
        TScanItem* item = Item(10);
        group->AddItem(item);
        return item;
    }
    // As the grid does before queueing a job that loads.
    static TScanItem* Claimed(TScanItem* item)
    {
        // Claiming must succeed, as a second claim of the same item would not. This is the state
        // an info job expects.
        EXPECT_TRUE(ClaimItemInfo(*item));
        return item;
    }

    TGroupItems* group = nullptr;
    std::shared_ptr<TItemInfoLoader> loader;
    Inbox inbox;
};

TEST_F(ExtractThreadsTest, NewestJobFirstFullQueueRefusesAndOneReportPerEmptiedQueue)
{
    Latch latch;
    std::mutex lock;
    std::vector<TScanItem*> order;
    TScanItem* first = File();
    // Load runs on the worker thread while the test reads order, so both sides lock. Only the
    // first item blocks, which keeps the worker busy while the queue fills.
    loader->Load = [&](TScanItem& item, const QString&, TAVcodec*, TAudioInfoData*, const std::atomic<bool>* abort) {
        {
            std::lock_guard guard(lock);
            order.push_back(&item);
        }
        if (&item == first)
            latch.Wait(abort);
    };
    TStackExtractInfoTh thread(loader);
    thread.Start();
    // PushItem returns false when it accepts the job and true when it refuses it.
    ASSERT_FALSE(thread.PushItem(Claimed(first), inbox.target.handle()));
    latch.AwaitWaiter();
    std::vector<TScanItem*> waiting;
    // With the first job running, kCapacity more jobs fill the queue, and the next push is
    // refused. Bit 0 of JobFlags marks a queued job: it is set on an accepted item and left clear
    // on the refused one.
    for (int i = 0; i < TStackExtractInfoTh::kCapacity; ++i) {
        waiting.push_back(Claimed(File()));
        ASSERT_FALSE(thread.PushItem(waiting.back(), inbox.target.handle()));
    }
    TScanItem* refused = Claimed(File());
    EXPECT_TRUE(thread.PushItem(refused, inbox.target.handle()));
    EXPECT_EQ(refused->GroupState->JobFlags.load() & 1, 0);
    EXPECT_EQ(waiting.front()->GroupState->JobFlags.load() & 1, 1);

    latch.Open();
    ASSERT_TRUE(RunUntil([&] { return inbox.Count(WM_GridInfoDone) > 0; }));
    std::vector<TScanItem*> expected{first};
    // Expected order: the running first job, then the queued ones newest first, the reverse of
    // their push order.
    expected.insert(expected.end(), waiting.rbegin(), waiting.rend());
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(order, expected);
    }
    // After one more event pass there is still a single WM_GridInfoDone, as the queue emptied
    // once.
    QCoreApplication::processEvents();
    EXPECT_EQ(inbox.Count(WM_GridInfoDone), 1);
    for (TScanItem* item : waiting)
        EXPECT_TRUE(ItemInfoReadable(*item));
}

TEST_F(ExtractThreadsTest, ThrowingMetadataJobIsLoggedReportedAndKeepsWhatWasRead)
{
    zt::test::LogCapture log;
    TScanItem* bad = File();
    TScanItem* good = File();
    for (TScanItem* item : {bad, good})
        item->Card = Card(QStringLiteral(".jpg"));
    {
        // The thread lives in this block, so it is destroyed before the stored records are
        // checked.
        TStackExtractSGExifTh thread(loader);
        // Retrieve writes the camera model before throwing for bad. The record must still be
        // stored, a report still posted and the error logged. The mask is checked against the
        // exact value this thread asks for .jpg cards.
        thread.Retrieve = [bad](MediaInfoRecord& record, TScanItem& item, const QString&, uint32_t mask) {
            EXPECT_EQ(mask, 0x63801F00u);
            record.CameraModel = QStringLiteral("read before the fault");
            if (&item == bad)
                throw std::runtime_error("damaged block");
        };
        thread.Start();
        // Jobs are pushed one after the other, each after the previous report, so the messages
        // come in the order bad, good.
        ASSERT_FALSE(thread.PushItem(bad, inbox.target.handle()));
        ASSERT_TRUE(RunUntil([&] { return inbox.Count(WM_GridMetadataReady) == 1; }));
        ASSERT_FALSE(thread.PushItem(good, inbox.target.handle()));
        ASSERT_TRUE(RunUntil([&] { return inbox.Count(WM_GridMetadataReady) == 2; }));
        EXPECT_EQ(inbox.Messages[0].second, reinterpret_cast<uintptr_t>(bad));
        EXPECT_EQ(inbox.Messages[1].second, reinterpret_cast<uintptr_t>(good));
    }
    for (TScanItem* item : {bad, good}) {
        const auto record = item->GroupState->MediaInfo.load();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->CameraModel, QStringLiteral("read before the fault"));
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("damaged block")));
}

TEST_F(ExtractThreadsTest, RenameDuringHeldLoadsLeavesTheJobsOnTheQueuedPath)
{
    TScanItem* info = Claimed(File());
    TScanItem* metadata = File();
    metadata->Card = Card(QStringLiteral(".jpg"));
    const QString infoPath = GetItemPathFileName(*info);
    const QString metadataPath = GetItemPathFileName(*metadata);
    Latch latch;
    std::mutex lock;
    QStringList seen;
    // Each reader records the path it was given next to the item's own path as it reads it then.
    // Both pairs must equal the path at queue time.
    loader->Load = [&](TScanItem& item, const QString& path, TAVcodec*, TAudioInfoData*,
                       const std::atomic<bool>* abort) {
        latch.Wait(abort);
        std::lock_guard guard(lock);
        seen << path << item.GetLogText(0);
    };
    TStackExtractInfoTh infoThread(loader);
    TStackExtractSGExifTh metadataThread(loader);
    metadataThread.Retrieve = [&](MediaInfoRecord&, TScanItem& item, const QString& path, uint32_t) {
        latch.Wait(metadataThread.AbortFlag());
        std::lock_guard guard(lock);
        seen << path << GetItemPathFileName(item);
    };
    infoThread.Start();
    metadataThread.Start();
    ASSERT_FALSE(infoThread.PushItem(info, inbox.target.handle()));
    ASSERT_FALSE(metadataThread.PushItem(metadata, inbox.target.handle()));
    // Both readers now wait inside their jobs with the queued paths already passed to them.
    latch.AwaitWaiters(2);
    // Renamed on the main thread while both readers go on: they name the
    // files as queued, without reading the new names.
    latch.Open();
    info->SetName(QStringLiteral("renamed-info.jpg"));
    metadata->SetName(QStringLiteral("renamed-metadata.jpg"));
    ASSERT_TRUE(RunUntil([&] {
        return inbox.Count(WM_GridInfoDone) == 1 && inbox.Count(WM_GridMetadataReady) == 1;
    }));
    std::lock_guard guard(lock);
    // The two threads finish in either order, so both lists are sorted before comparing.
    seen.sort();
    QStringList expected{infoPath, infoPath, metadataPath, metadataPath};
    expected.sort();
    EXPECT_EQ(seen, expected);
    // The main thread itself sees the new name.
    EXPECT_TRUE(GetItemPathFileName(*info).endsWith(QStringLiteral("/renamed-info.jpg")));
}

TEST_F(ExtractThreadsTest, FailedStartRefusesEveryPush)
{
    TStackExtractInfoTh info(loader);
    TStackExtractSGExifTh metadata(loader);
    // Both thread types refuse every push once StartHook has made their start fail.
    for (TStackExtractItemTh* thread : std::initializer_list<TStackExtractItemTh*>{&info, &metadata}) {
        thread->StartHook = [] { return false; };
        thread->Start();
    }
    ASSERT_TRUE(RunUntil([&] { return info.StartFailed() && metadata.StartFailed(); }));
    TScanItem* item = File();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(info.PushItem(item, inbox.target.handle()));
        EXPECT_TRUE(metadata.PushItem(item, inbox.target.handle()));
    }
    // Refused pushes leave JobFlags at 0, with no queued bit set.
    EXPECT_EQ(item->GroupState->JobFlags.load(), 0);
}

TEST_F(ExtractThreadsTest, ClosingWithJobsQueuedStopsFreesAndReportsNothing)
{
    zt::test::LogCapture log;
    Latch latch;
    // Every info load waits at the latch until its thread aborts, since the latch is never opened.
    loader->Load = [&](TScanItem&, const QString&, TAVcodec*, TAudioInfoData*, const std::atomic<bool>* abort) { latch.Wait(abort); };
    {
        auto metadata = std::make_unique<TStackExtractSGExifTh>(loader);
        auto info = std::make_unique<TStackExtractInfoTh>(loader);
        // Its running job waits as well, so that the second one stays queued.
        metadata->Retrieve = [&](MediaInfoRecord&, TScanItem&, const QString&, uint32_t) {
            latch.Wait(metadata->AbortFlag());
        };
        metadata->Start();
        info->Start();
        // One info job is held at the latch with ten more queued behind it. The metadata thread
        // holds asked as the second waiter and has one more job queued.
        ASSERT_FALSE(info->PushItem(Claimed(File()), inbox.target.handle()));
        latch.AwaitWaiter();
        for (int i = 0; i < 10; ++i)
            ASSERT_FALSE(info->PushItem(Claimed(File()), inbox.target.handle()));
        TScanItem* asked = File();
        asked->Card = Card(QStringLiteral(".jpg"));
        ASSERT_FALSE(metadata->PushItem(asked, inbox.target.handle()));
        latch.AwaitWaiters(2);
        ASSERT_FALSE(metadata->PushItem(Claimed(File()), inbox.target.handle()));
        // Both threads are destroyed while jobs are held and queued. Their abort flags release the
        // waits, and no report reaches the inbox.
        metadata.reset();
        info.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(inbox.Count(WM_GridInfoDone), 0);
    EXPECT_EQ(inbox.Count(WM_GridMetadataReady), 0);
    const QStringList records = log.records(QStringLiteral("ScanGrid2"));
    EXPECT_TRUE(records.contains(QStringLiteral("~TStackExtractSGExifTh: Delete Exif extraction thread")));
    EXPECT_TRUE(records.contains(QStringLiteral("~TStackExtractInfoTh: Delete Info extraction thread")));
}

// The grid with its real threads and readers of the test's own.
class RecordingPage : public scantest::FakePage {
public:
    using FakePage::FakePage;
    // Keeps each shown list's values joined by '|', one entry per call, plus the names of the last
    // call.
    void ShowMetadataGrid(const QStringList& names, const QStringList& values, const QStringList&) override
    {
        Shown.push_back(values.join(u'|'));
        Names = names;
    }
    std::vector<QString> Shown;
    QStringList Names;
};

class GridPropertiesTest : public ExtractThreadsTest {
protected:
    // A white background with black text lets FourthLineInked treat any non-white pixel as text.
    // Host, page and language must be set before the grid is built, and TearDown undoes them in
    // reverse.
    void SetUp() override
    {
        ExtractThreadsTest::SetUp();
        saved = ThemeValues();
        ThemeValues().ColorDataBack = 0xFFFFFF;
        ThemeValues().ColorDataExtraFont = 0x000000;
        host.ShowExif = true;
        host.PageView = &page;
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 3);
        grid->resize(1300, 900);
    }
    void TearDown() override
    {
        grid.reset();
        SetLang(nullptr);
        host.PageView = nullptr;
        ThemeValues() = saved;
        ExtractThreadsTest::TearDown();
    }
    // The files in one shown row of the grid.
    void Show(const std::vector<TScanItem*>& files)
    {
        for (TScanItem* item : files)
            item->Card = Card(QStringLiteral(".jpg"));
        TGroupsUpdate batch;
        batch.Init(1);
        batch.AddNewGroup(group);
        grid->TakeBatch(batch);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    void SelectOnly(TScanItem* item)
    {
        // Selects the item in the model, then tells the grid. The grid queues the item's metadata
        // and shows the list once a record exists.
        grid->Model().SelectOnly(item, false);
        grid->SelectionChanged(false);
    }
    // Whether the fourth line of column `col` shows any text.
    bool FourthLineInked(int32_t col)
    {
        // repaint paints at once, so the grab shows the current state. CellParts finds the text
        // area of row 1 in column col. Line index 3 is the fourth line.
        grid->viewport()->repaint();
        const QImage shot = grid->viewport()->grab().toImage();
        const TCellParts parts = CellParts(grid->CellRect(col, 1), 3, 1, grid->LineHeight());
        const QRect line(parts.TextX, parts.LineY(3), parts.TextWidth, parts.LineHeight);
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (shot.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    }
    // A reader that gives every file its width and height.
    static void Measure(TScanItem& item)
    {
        // The values of a complete load: width, height and the has-info flag.
        item.RowImage.Set(kTfWidth, 640);
        item.RowImage.Set(kTfHeight, 480);
        item.RowImage.Set(kTfHasInfo, 1);
    }

    TThemeValues saved;
    QTemporaryDir langFolder;
    scantest::Journal journal;
    RecordingPage page{journal};
    std::unique_ptr<TScanDrawGrid> grid;
};

// With ShowExif off, ShowItemProperties for null or for a does nothing: no read, no list and no
// hide. Once on, selecting a reads it once and shows one row, Model=X100. Each later case (two
// selected, none, a deleted file) hides the list exactly once and shows nothing new.
TEST_F(GridPropertiesTest, ShowsOnlyForOneFileInPlaceAndQueuesFilesWithoutRecord)
{
    TScanItem* a = File();
    TScanItem* b = File();
    Show({a, b});
    std::atomic<int32_t> reads{0};
    grid->SGExifTh().Retrieve = [&](MediaInfoRecord& record, TScanItem&, const QString&, uint32_t) {
        ++reads;
        record.Available = MI_CAMERA_MODEL;
        record.CameraModel = QStringLiteral("X100");
    };

    // Off: the list stays as it was, neither filled nor hidden.
    host.ShowExif = false;
    grid->Model().SelectOnly(a, false);
    const int32_t hidden = host.MetadataHides;
    grid->ShowItemProperties(nullptr);
    grid->ShowItemProperties(a);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.load(), 0);
    EXPECT_TRUE(page.Shown.empty());
    EXPECT_EQ(host.MetadataHides, hidden);

    host.ShowExif = true;
    SelectOnly(a);
    ASSERT_TRUE(RunUntil([&] { return !page.Shown.empty(); }));
    EXPECT_EQ(reads.load(), 1);
    EXPECT_EQ(page.Names, QStringList({"Model"}));
    EXPECT_EQ(page.Shown.back(), QStringLiteral("X100"));

    const struct {
        const char* what;
        std::function<void()> change;
        TScanItem* asked;
    } hiding[] = {
        {"two files", [&] { grid->Model().SelectItem(b); }, nullptr},
        {"no file", [&] { grid->Model().UnselectAll(); }, nullptr},
        {"a deleted file", [&] { a->GroupState->State = kItemDeleted; }, a},
    };
    for (const auto& c : hiding) {
        c.change();
        const int32_t before = host.MetadataHides;
        grid->ShowItemProperties(c.asked);
        EXPECT_EQ(host.MetadataHides, before + 1) << c.what;
    }
    EXPECT_EQ(page.Shown.size(), 1u);
}

// a's read blocks until b and c are selected. After it resumes, only C may appear, and the results
// for a and b are never shown.
TEST_F(GridPropertiesTest, QuickSelectionEndsOnTheLastFileOnly)
{
    TScanItem* a = File();
    TScanItem* b = File();
    TScanItem* c = File();
    Show({a, b, c});
    Latch latch;
    grid->SGExifTh().Retrieve = [&](MediaInfoRecord& record, TScanItem& item, const QString&, uint32_t) {
        if (&item == a)
            latch.Wait();
        record.Available = MI_CAMERA_MODEL;
        record.CameraModel = &item == a ? QStringLiteral("A") : &item == b ? QStringLiteral("B") : QStringLiteral("C");
    };
    SelectOnly(a);
    latch.AwaitWaiter();
    SelectOnly(b);
    SelectOnly(c);
    latch.Open();
    ASSERT_TRUE(RunUntil([&] { return !page.Shown.empty() && page.Shown.back() == QStringLiteral("C"); }));
    for (const QString& shown : page.Shown)
        EXPECT_EQ(shown, QStringLiteral("C"));
}

// The loader writes the width, then blocks, so each cell holds half its information meanwhile.
// Painting queues info loads for both files, and the selection queues a's metadata. Repeated
// paints while a load is held must not start a second load of the same file. In total: two loads,
// at most one of them per file at a time. failing throws, so its fourth line stays empty and more
// paints do not load it again.
TEST_F(GridPropertiesTest, OneLoadPerFileWhileTheGridPaintsAndTheLineFollows)
{
    TScanItem* a = File();
    TScanItem* failing = File();
    Latch latch;
    std::atomic<int32_t> loads{0};
    // Loads of the same file at once; other files may load meanwhile.
    std::atomic<int32_t> inFlight[2] = {0, 0};
    std::atomic<int32_t> mostAtOnce{0};
    grid->InfoLoader().Load = [&](TScanItem& item, const QString&, TAVcodec*, TAudioInfoData*, const std::atomic<bool>* abort) {
        ++loads;
        std::atomic<int32_t>& mine = inFlight[&item == a ? 0 : 1];
        mostAtOnce = std::max(mostAtOnce.load(), ++mine);
        // Half of the information is written before the reader waits.
        item.RowImage.Set(kTfWidth, 640);
        latch.Wait(abort);
        --mine;
        if (&item == failing)
            throw MAKE_EXCEPTION_EX(QStringLiteral("unreadable"), LOG_ERROR, QString(), -1);
        Measure(item);
    };
    grid->SGExifTh().Retrieve = [](MediaInfoRecord&, TScanItem&, const QString&, uint32_t) {};
    // The paint asks the information thread, the selection the metadata thread.
    Show({a, failing});
    EXPECT_FALSE(FourthLineInked(1));
    latch.AwaitWaiter();
    SelectOnly(a);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(FourthLineInked(1));
    const int32_t reports = grid->WorkerReports();
    latch.Open();
    // Waits for a's metadata record and for at least two more worker reports, the info load and
    // the metadata.
    ASSERT_TRUE(RunUntil([&] { return a->GroupState->MediaInfo.load() && grid->WorkerReports() > reports + 1; }));
    ASSERT_TRUE(RunUntil([&] { return FourthLineInked(1); }));
    EXPECT_FALSE(FourthLineInked(2));
    for (int i = 0; i < 3; ++i)
        FourthLineInked(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.load(), 2);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

} // namespace
