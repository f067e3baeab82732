/*
 * Checks TGridThumbnails, which decides for each cell whether to draw a held bitmap, read a cache,
 * queue a decode job or show the type icon. The fixture replaces its clock, own-cache reader and
 * desktop-cache lookup with lambdas over fixture fields, and its job queue with FakeQueue, so a
 * case sets a few fields and calls Request directly. Each test checks the answer, the status and
 * attempt count left on the file's group state, the job taken by the queue, and whether a bitmap
 * is held. Release after a case brings BitmapCount back to zero. Later tests cover per-paint read
 * limits, size steps, eviction from the queue and trimming of held bitmaps.
 */
#include "ui/results/ScanGridThumbs.h"

#include "model/ScanItemRefs.h"
#include "model/ScanItemTestSupport.h"
#include "decode/AVcodecThumbnails.h"
#include "decode/BitmapEx.h"
#include "filekinds/IdCardsCard.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemMediaValues.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Takes or refuses jobs as told and keeps the taken ones.
struct FakeQueue {
    // A nonzero Answer refuses the push and is returned unchanged, without taking the job.
    int32_t Answer = 0;
    // Owns every job it accepts.
    std::vector<std::unique_ptr<TThumbnailJob>> Taken;
    std::vector<bool> Fronts;
    // Hands this waiting job back at the next accepted push.
    TThumbnailJob* Evict = nullptr;
    // Has the shape of the queue callback. A refused job leaves Taken, Fronts and Evict as they
    // were.
    int32_t Push(TThumbnailJob* job, bool front, TThumbnailJob*& evicted)
    {
        if (Answer != 0)
            return Answer;
        Taken.emplace_back(job);
        Fronts.push_back(front);
        // Evict is handed back once and then cleared, so only the next accepted push returns it.
        evicted = std::exchange(Evict, nullptr);
        return 0;
    }
};

// A solid square, so width and height checks can read the side straight off the image.
QImage picture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

class GridThumbsTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        Settings.ThumbCachePhoto = 2;
        card.FT = FT_IMAGE;
        card.eCodecThumb = eCodecShellThumb;
        thumbs = std::make_unique<TGridThumbnails>(
            [this](TThumbnailJob* job, bool front, TThumbnailJob*& evicted) { return queue.Push(job, front, evicted); }, platform::WindowHandle(7));
        // Time comes from `now`, so a case can set any 64-bit tick.
        thumbs->Clock = [this] { return now; };
        thumbs->OwnCacheExists = [this](const TScanItem&) { return ownFile != 0; };
        // Records each side it reads. A readable file gives a square no larger than 100 pixels; a
        // damaged one gives an empty image and an error.
        thumbs->OwnCache = [this](const TScanItem&, int32_t side, QString& error) {
            ownReads.push_back(side);
            if (ownFile == 2) {
                error = QStringLiteral("damaged");
                return QImage();
            }
            return picture(std::min(side, 100));
        };
        // Records the path and side asked for. Found gives a square of that side, LowQuality a
        // 32-pixel square, and any other answer no image.
        thumbs->DesktopCache = [this](const QString& path, int side) {
            askedPath = path;
            askedSide = side;
            TCachedThumbnail answer;
            answer.Result = desktop;
            if (desktop == TCachedThumbnail::Found || desktop == TCachedThumbnail::LowQuality)
                answer.Image = picture(desktop == TCachedThumbnail::Found ? side : 32);
            return answer;
        };
    }
    void TearDown() override
    {
        thumbs.reset();
        Settings.ThumbCachePhoto = 2;
        ScanItemFixture::TearDown();
    }

    std::unique_ptr<TScanItem> Picture(uint64_t size)
    {
        // Every item has the path /photos/p.jpg, which the desktop-cache path check expects.
        auto item = Make(QStringLiteral("/photos"), QStringLiteral("p.jpg"), size);
        item->Card = &card;
        // Request reads and writes this state's status, attempts, retry tick and bitmap.
        item->CreateGroupState(false);
        return item;
    }

    IdCard card;
    FakeQueue queue;
    std::unique_ptr<TGridThumbnails> thumbs;
    uint64_t now = 1000;
    int ownFile = 0; // 0 none, 1 readable, 2 damaged
    std::vector<int32_t> ownReads; // the sides own-cache files were read for
    TCachedThumbnail::TResult desktop = TCachedThumbnail::Missing;
    QString askedPath;
    int askedSide = 0;
};

// Puts ticks on both sides of 2^32.
constexpr uint64_t k4G = uint64_t(1) << 32;

TEST_F(GridThumbsTest, RequestsFollowStatusAttemptsRetryModeAndCacheAnswer)
{
    using C = TCachedThumbnail;
    struct Case {
        const char* what;
        uint64_t size;
        uint8_t status;
        uint8_t attempts;
        uint64_t retry;
        uint64_t now;
        bool removable; // own-cache mode at setting 2
        int ownFile;
        C::TResult desktop;
        int32_t queueAnswer;
        uint32_t codec;
        // expected
        int32_t result;
        uint8_t status2;
        uint8_t attempts2;
        int32_t jobSize; // 0: no job taken
        bool held;
    };
    // The attempt column counts pushes: a second request makes it 2 and queues a job, and a third
    // with 2 already used fails without one. In the wrap case, retry k4G-16 against now k4G+256
    // lies in the past. Cut to 32 bits, it would read as 4294967280 against 256, still ahead, and
    // the request would wrongly wait.
    const Case cases[] = {
        {"empty file", 0, kThumbNone, 0, 0, 1000, false, 0, C::Found, 0, eCodecShellThumb, kThumbIcon, kThumbFailed, 0, 0, false},
        {"full queue", 10, kThumbNone, 0, 0, 1000, false, 0, C::Missing, 1, eCodecShellThumb, kThumbNotNow, kThumbNone, 0, 0, false},
        {"thread not started", 10, kThumbShellBusy, 1, 0, 1000, false, 0, C::Missing, 3, eCodecShellThumb, kThumbDrawn, kThumbShellBusy, 1, 0, false},
        {"third request", 10, kThumbShellBusy, 2, 500, 1000, false, 0, C::Missing, 0, eCodecShellThumb, kThumbDrawn, kThumbFailed, 2, 0, false},
        {"second request", 10, kThumbShellBusy, 1, 500, 1000, false, 0, C::Missing, 0, eCodecShellThumb, kThumbDrawn, kThumbQueued, 2, 256, false},
        {"own-cache file at first paint", 10, kThumbNone, 0, 0, 1000, false, 1, C::Missing, 0, eCodecShellThumb, kThumbDrawn, kThumbOwnCache, 0, 0, true},
        {"own-cache file damaged", 10, kThumbNone, 0, 0, 1000, false, 2, C::Missing, 0, eCodecShellThumb, kThumbDrawn, kThumbFailed, 0, 0, false},
        {"own cache reloaded", 10, kThumbOwnCache, 1, 0, 1000, false, 1, C::Missing, 0, eCodecShellThumb, kThumbDrawn, kThumbOwnCache, 1, 0, true},
        {"retry time ahead", 10, kThumbShellBusy, 1, 1250, 1000, false, 0, C::Found, 0, eCodecShellThumb, kThumbNotNow, kThumbShellBusy, 1, 0, false},
        {"retry past 2^32 ms", 10, kThumbShellBusy, 1, k4G - 16, k4G + 256, false, 0, C::Found, 0, eCodecShellThumb, kThumbDrawn, kThumbSystemCache, 1, 0, true},
        {"retry ahead beyond 2^32 ms", 10, kThumbShellBusy, 1, k4G + 250, k4G + 10, false, 0, C::Found, 0, eCodecShellThumb, kThumbNotNow, kThumbShellBusy, 1, 0, false},
        {"desktop cache entry", 10, kThumbNone, 0, 0, 1000, false, 0, C::Found, 0, eCodecShellThumb, kThumbDrawn, kThumbSystemCache, 0, 0, true},
        {"desktop cache reread", 10, kThumbSystemCache, 0, 0, 1000, false, 0, C::Found, 0, eCodecShellThumb, kThumbDrawn, kThumbSystemCache, 0, 0, true},
        {"desktop cache low quality", 10, kThumbNone, 0, 0, 1000, false, 0, C::LowQuality, 0, eCodecShellThumb, kThumbAccepted, kThumbQueued, 1, 256, false},
        {"desktop cache missing", 10, kThumbNone, 0, 0, 1000, false, 0, C::Missing, 0, eCodecShellThumb, kThumbAccepted, kThumbQueued, 1, 256, false},
        {"desktop cache damaged", 10, kThumbNone, 0, 0, 1000, false, 0, C::Damaged, 0, eCodecShellThumb, kThumbIcon, kThumbFailed, 0, 0, false},
        {"own-cache mode skips the desktop cache", 10, kThumbNone, 0, 0, 1000, true, 0, C::Found, 0, eCodecShellThumb, kThumbAccepted, kThumbQueued, 1, 512, false},
        {"decoder of its own", 10, kThumbNone, 0, 0, 1000, false, 0, C::Found, 0, eCodecFFmpeg, kThumbAccepted, kThumbQueued, 1, -1, false},
        {"job waiting", 10, kThumbQueued, 1, 0, 1000, false, 0, C::Found, 0, eCodecShellThumb, kThumbPending, kThumbQueued, 1, 0, false},
        {"no thumbnail", 10, kThumbFailed, 1, 0, 1000, false, 1, C::Found, 0, eCodecShellThumb, kThumbIcon, kThumbFailed, 1, 0, false},
    };
    // Each case starts from a new item and an empty Taken list. The clock, the cache answers and
    // the queue's answer all come from the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.RemovableOrRemote = c.removable;
        card.eCodecThumb = c.codec;
        ownFile = c.ownFile;
        desktop = c.desktop;
        queue.Answer = c.queueAnswer;
        queue.Taken.clear();
        now = c.now;
        auto item = Picture(c.size);
        TGroupItemState& state = *item->GroupState;
        state.ThumbStatus = c.status;
        state.ThumbAttempts = c.attempts;
        state.ThumbRetryTick = c.retry;

        EXPECT_EQ(thumbs->Request(*item, 256, true), c.result);
        EXPECT_EQ(state.ThumbStatus.load(), c.status2);
        EXPECT_EQ(state.ThumbAttempts, c.attempts2);
        // Asserted first, because Taken[0] is read just below.
        ASSERT_EQ(queue.Taken.size(), c.jobSize != 0 ? 1u : 0u);
        if (c.jobSize != 0) {
            EXPECT_EQ(queue.Taken[0]->Item, item.get());
            EXPECT_EQ(queue.Taken[0]->Size, c.jobSize);
            // The job records the status the file had before the push.
            EXPECT_EQ(queue.Taken[0]->StatusAtQueueing, c.status);
            EXPECT_EQ(queue.Taken[0]->Window, platform::WindowHandle(7));
        }
        EXPECT_EQ(state.Thumbnail != nullptr, c.held);
        // Release must leave no bitmap, so a case that held one cannot leak into the next.
        thumbs->Release(state);
        EXPECT_EQ(thumbs->BitmapCount(), 0);
    }
}

TEST_F(GridThumbsTest, UnreadableCachesAreLoggedAndShowTheTypeIcon)
{
    zt::test::LogCapture log;
    // The damaged desktop answer is met at the first Request and the damaged own-cache file at the
    // second.
    desktop = TCachedThumbnail::Damaged;
    auto fromDesktop = Picture(10);
    EXPECT_EQ(thumbs->Request(*fromDesktop, 256, true), kThumbIcon);
    ownFile = 2;
    auto fromOwn = Picture(10);
    EXPECT_EQ(thumbs->Request(*fromOwn, 256, true), kThumbDrawn);
    for (TScanItem* item : {fromDesktop.get(), fromOwn.get()})
        EXPECT_EQ(item->GroupState->ThumbStatus.load(), kThumbFailed);
    // Both failures are logged under ScanGrid, in the order they were requested.
    EXPECT_EQ(log.records(QStringLiteral("ScanGrid")),
              QStringList({QStringLiteral("ExtractThumbnailWinThumb: Thumbnail extraction failed!"),
                           QStringLiteral("ExtractThumbnailZtvCache: damaged")}));
    // Neither failure queues a job.
    EXPECT_TRUE(queue.Taken.empty());
}

TEST_F(GridThumbsTest, ARaisedStepReadsALargerDesktopEntryOfALargePicture)
{
    desktop = TCachedThumbnail::Found;
    // A side of 4000 is larger than the 512 step; 200 is not.
    for (const uint16_t side : {uint16_t(4000), uint16_t(200)}) {
        SCOPED_TRACE(side);
        auto item = Picture(10);
        // Gives the item its picture dimensions, in a 4:3 shape.
        item->RowImage.Set(kTfWidth, side);
        item->RowImage.Set(kTfHeight, side * 3 / 4);
        TGroupItemState& state = *item->GroupState;
        ASSERT_EQ(thumbs->Request(*item, 128, true), kThumbDrawn);
        EXPECT_EQ(askedSide, 128);
        EXPECT_EQ(askedPath, QStringLiteral("/photos/p.jpg"));
        // The 4000-wide picture gets a 512-wide bitmap, while the 200-wide one keeps its 128
        // bitmap.
        ASSERT_EQ(thumbs->Request(*item, 512, true), kThumbDrawn);
        // A picture smaller than the step is read at its own size, once.
        const int expected = side >= 512 ? 512 : 128;
        // MaxX is the last column index, so adding 1 gives the width.
        EXPECT_EQ(state.Thumbnail->MaxX + 1, expected);
        // The larger read replaces the earlier bitmap rather than adding a second one.
        EXPECT_EQ(thumbs->BitmapCount(), 1);
        thumbs->Release(state);
    }
}

TEST_F(GridThumbsTest, ArchiveAndDeviceItemsGoToTheThreadWithoutReadingTheDesktopCache)
{
    desktop = TCachedThumbnail::Found;
    auto item = Picture(10);
    item->Extras().ArchiveRef = std::make_unique<TArchiveItemRef>();
    // askedPath stays empty below, which shows the desktop cache was never looked up.
    EXPECT_EQ(thumbs->Request(*item, 256, true), kThumbAccepted);
    EXPECT_TRUE(askedPath.isEmpty());
    ASSERT_EQ(queue.Taken.size(), 1u);
    // The job keeps the requested side of 256.
    EXPECT_EQ(queue.Taken[0]->Size, 256);
}

TEST_F(GridThumbsTest, VisibleCellsAskAtTheFrontAndTheLookAheadAtTheEnd)
{
    auto visible = Picture(10);
    auto below = Picture(10);
    EXPECT_EQ(thumbs->Request(*visible, 256, true), kThumbAccepted);
    EXPECT_EQ(thumbs->Request(*below, 256, false), kThumbAccepted);
    // The visible request went to the front of the queue and the look-ahead request to the back.
    EXPECT_EQ(queue.Fronts, (std::vector<bool>{true, false}));

    // A visible cell's job took the look-ahead job's place: that file is as
    // before its push, and asks again later without having used a try.
    queue.Evict = queue.Taken[1].release();
    auto next = Picture(10);
    EXPECT_EQ(thumbs->Request(*next, 256, true), kThumbAccepted);
    // below is back to kThumbNone with 0 attempts, just as before its push.
    EXPECT_EQ(below->GroupState->ThumbStatus.load(), kThumbNone);
    EXPECT_EQ(below->GroupState->ThumbAttempts, 0);
    EXPECT_EQ(next->GroupState->ThumbStatus.load(), kThumbQueued);
}

TEST_F(GridThumbsTest, AnOwnCacheFileIsReadNoLargerThanTheBoxItIsAskedFor)
{
    // A screen-sized file, as HEIF thumbnails are kept.
    auto item = Picture(10);
    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    TBitmapEx screen;
    screen.Assign(wide);
    // Writes the 2000 by 1000 image as the item's own-cache file; the call must return 0.
    ASSERT_EQ(MakeZtvCacheThumbnail(*item, &screen, 0, 0, 0), 0);
    // At 1024 the read is capped at 512 wide, and at 128 it fits the box. Both keep the 2:1 shape.
    for (const auto& [side, expected] : {std::pair{1024, QSize(512, 256)}, std::pair{128, QSize(128, 64)}}) {
        QString error;
        EXPECT_EQ(LoadOwnCacheThumbnail(*item, side, error).size(), expected) << side;
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(GridThumbsTest, APaintReadsAFewOwnCacheThumbnailsAndLeavesTheRestForTheNext)
{
    ownFile = 1;
    std::vector<std::unique_ptr<TScanItem>> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(Picture(10));
    // The argument 2 allows two own-cache reads in this paint, so the third file gets NotNow and
    // keeps kThumbNone.
    thumbs->BeginPaint(2);
    std::vector<int32_t> answers;
    for (auto& file : files)
        answers.push_back(thumbs->Request(*file, 128, true));
    EXPECT_EQ(answers, (std::vector<int32_t>{kThumbDrawn, kThumbDrawn, kThumbNotNow}));
    EXPECT_EQ(files[2]->GroupState->ThumbStatus.load(), kThumbNone);
    // EndPaint gives true when a read was put off and false when none was.
    EXPECT_TRUE(thumbs->EndPaint());
    // The next paint reads it, and asks for no further one.
    thumbs->BeginPaint(2);
    EXPECT_EQ(thumbs->Request(*files[2], 128, true), kThumbDrawn);
    EXPECT_EQ(files[2]->GroupState->ThumbStatus.load(), kThumbOwnCache);
    EXPECT_FALSE(thumbs->EndPaint());
    EXPECT_TRUE(queue.Taken.empty());

    // A paint whose time is up after its first read starts no further one.
    for (auto& file : files) {
        thumbs->Release(*file->GroupState);
        // Each file is marked as having an own-cache file again after its release.
        file->GroupState->ThumbStatus = kThumbOwnCache;
    }
    // No count is given here; the clock alone stops the reads.
    thumbs->BeginPaint();
    EXPECT_EQ(thumbs->Request(*files[0], 128, true), kThumbDrawn);
    // Moves the clock exactly one read budget past the first read.
    now += TGridThumbnails::kReadMsPerPaint;
    EXPECT_EQ(thumbs->Request(*files[1], 128, true), kThumbNotNow);
    EXPECT_TRUE(thumbs->EndPaint());
    for (auto& file : files)
        thumbs->Release(*file->GroupState);
}

TEST_F(GridThumbsTest, OwnCacheThumbnailsAreReadAtTheStepsSizeAndAgainWhenItGrows)
{
    ownFile = 1;
    auto item = Picture(10);
    TGroupItemState& state = *item->GroupState;
    for (const int32_t step : {128, 64, 256, 1024})
        ASSERT_EQ(thumbs->Request(*item, step, true), kThumbDrawn) << step;
    // Read at 128, kept for 64, read again at 256 and at the 512 cap.
    EXPECT_EQ(ownReads, (std::vector<int32_t>{128, 256, 512}));
    // Each reread replaces the held bitmap, so only one bitmap remains.
    EXPECT_EQ(thumbs->BitmapCount(), 1);
    thumbs->Release(state);
}

TEST_F(GridThumbsTest, TrimmingFreesTheFarthestTenBitmapsAndKeepsTheStatus)
{
    // 11 rows of 5 files, every file holding its thumbnail: 55 bitmaps.
    std::vector<std::unique_ptr<TScanItem>> files;
    // Index 0 stays empty, so rows[row] matches grid rows 1 to 11.
    std::vector<std::vector<TScanItem*>> rows(12);
    for (int32_t row = 1; row <= 11; ++row)
        for (int i = 0; i < 5; ++i) {
            files.push_back(Picture(10));
            // The status is set before Hold so the test can show that trimming leaves it alone.
            files.back()->GroupState->ThumbStatus = kThumbOwnCache;
            thumbs->Hold(*files.back()->GroupState, picture(64), false);
            rows[size_t(row)].push_back(files.back().get());
        }
    // Trimming needs at least kTrimFrom bitmaps to act on.
    ASSERT_GE(thumbs->BitmapCount(), TGridThumbnails::kTrimFrom);
    // Row 5 answers nullptr, yet in every case the expectations keep its five bitmaps.
    const auto rowFiles = [&rows](int32_t row) { return row == 5 ? nullptr : &rows[size_t(row)]; };
    struct Case {
        int32_t itemRow;
        std::vector<int32_t> emptied; // rows left without bitmaps
    };
    // From row 2 the farthest rows are 11 and 10, and from row 9 they are 1 and 2. With -1 the
    // same rows go as from row 2.
    for (const Case& c : {Case{2, {11, 10}}, Case{9, {1, 2}}, Case{-1, {11, 10}}}) {
        SCOPED_TRACE(c.itemRow);
        // Refills the bitmaps the previous case freed, so each case starts at 55.
        for (auto& file : files)
            if (!file->GroupState->Thumbnail)
                thumbs->Hold(*file->GroupState, picture(64), false);
        thumbs->Trim(c.itemRow, 12, rowFiles);
        // Exactly ten bitmaps, two rows of five, are freed: 55 down to 45.
        EXPECT_EQ(thumbs->BitmapCount(), 45);
        for (int32_t row = 1; row <= 11; ++row) {
            const bool emptied = std::find(c.emptied.begin(), c.emptied.end(), row) != c.emptied.end();
            for (TScanItem* file : rows[size_t(row)]) {
                EXPECT_EQ(file->GroupState->Thumbnail == nullptr, emptied) << row;
                EXPECT_EQ(file->GroupState->ThumbStatus.load(), kThumbOwnCache);
            }
        }
    }
    for (auto& file : files)
        thumbs->Release(*file->GroupState);
}

} // namespace
