// A video's information read once into its cache row: the values as ffprobe
// gives them, no reader or a user Stop storing nothing, damaged files marked,
// and the row given back on every exit.

#include "similarity/ScanFileVideoInfo.h"

#include "db/DBLiteRowLock.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecTestSupport.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemCacheTestSupport.h"

#include <QFileInfo>

#include <atomic>

using avcodectest::MediaFixture;

namespace {

// Loads ffmpeg once for the whole suite, and each SetUp asserts it is loaded before making a
// reader that watches the fixture's stop flag.
class ScanFileVideoInfoTest : public scanitemtest::CacheItemFixture {
protected:
    static void SetUpTestSuite() { ffmpeg = new avcodectest::ScopedFfmpeg; }
    static void TearDownTestSuite()
    {
        delete ffmpeg;
        ffmpeg = nullptr;
    }

    void SetUp() override
    {
        CacheItemFixture::SetUp();
        ASSERT_TRUE(ffmpeg->Loaded());
        device.Kind = skVideo;
        // The reader is handed &stop, so setting stop to true in a test makes any use of this
        // reader stop.
        reader = std::make_unique<TAVcodec>(&stop);
    }

    void TearDown() override
    {
        reader.reset();
        CacheItemFixture::TearDown();
    }

    // Builds an item for a media fixture with its real folder, name and size on disk.
    std::unique_ptr<TScanItem> Video(const QString& fixture)
    {
        const QFileInfo file(MediaFixture(fixture));
        return Make(file.absolutePath(), file.fileName(), uint64_t(file.size()));
    }

    // A failed lock attempt counts as held. A successful one is released at once, so probing never
    // leaves a hold behind.
    bool HeldByAnyone(uint64_t rowId)
    {
        DBLiteTable& table = cache->Tables()[CacheTable::TF];
        if (!LockRow(table, rowId, -1))
            return true;
        UnlockRow(table, rowId);
        return false;
    }

    // Joins the exception's message and dump with '|', for example "Cannot process this
    // file|iReturn=3"; it is empty when RetrieveInfo returns normally.
    QString FailureOf(TScanItem& item, TAVcodec* with)
    {
        try {
            ScanFileVideo::RetrieveInfo(item, with);
        } catch (const ExceptionEx& e) {
            return e.Message + u'|' + e.Dump;
        }
        return {};
    }

    static inline avcodectest::ScopedFfmpeg* ffmpeg = nullptr;
    std::atomic<bool> stop{false};
    std::unique_ptr<TAVcodec> reader;
};

TEST_F(ScanFileVideoInfoTest, FirstPassStoresTheInformationAndLaterOnesReadNothing)
{
    // ffprobe: h264, 32 x 24 stored, 10 frames/s, 2.0 s, rotation -90.
    const auto item = Video(QStringLiteral("rotated.mp4"));
    ScanFileVideo::RetrieveInfo(*item, reader.get());
    ASSERT_NE(item->RowId, 0u);
    EXPECT_FALSE(HeldByAnyone(item->RowId));
    const DBLiteFileRecord stored = Stored(item->RowId);
    // Checks both the item's in-memory row image and the stored copy, so the information is known
    // to have been written as well as read.
    for (const DBLiteFileRecord* record : {static_cast<const DBLiteFileRecord*>(&item->RowImage), &stored}) {
        EXPECT_NEAR(double(record->Get(kTfDurationMs)), 2000.0, 100.0);
        EXPECT_EQ(record->Get(kTfRate), 10000u);
        EXPECT_EQ(record->Get(kTfCodecId), uint64_t(AV_CODEC_ID_H264));
        EXPECT_EQ(record->Get(kTfOrientation), 8u);
        EXPECT_EQ(record->Get(kTfWidth), 24u);
        // Width and height come out swapped against the 32 x 24 stored picture, matching the -90
        // rotation that orientation 8 records.
        EXPECT_EQ(record->Get(kTfHeight), 32u);
        EXPECT_EQ(record->Get(kTfHasInfo), 1u);
        // Left to the fingerprint pass.
        EXPECT_EQ(record->Get(kTfBitsOrChannels), 0u);
        EXPECT_EQ(record->Get(kTfBitRate), 0u);
        EXPECT_EQ(record->Get(kTfSubHashCount), 0u);
        EXPECT_EQ(record->Get(kTfProcessState), 0u);
    }

    // Known information is neither locked nor read: a reader that would
    // stop shows it was not used, and a held row would block for ever.
    stop = true;
    // Holds the row so that a call taking the lock would hang; both calls return, and with a
    // reader that would stop and with none, so the known row is used as it stands.
    LockRow(cache->Tables()[CacheTable::TF], item->RowId, 0);
    ScanFileVideo::RetrieveInfo(*item, reader.get());
    ScanFileVideo::RetrieveInfo(*item, nullptr);
    UnlockRow(cache->Tables()[CacheTable::TF], item->RowId);

    // The same file found again reads its row.
    const auto again = Video(QStringLiteral("rotated.mp4"));
    ScanFileVideo::RetrieveInfo(*again, reader.get());
    EXPECT_EQ(again->RowId, item->RowId);
    EXPECT_EQ(again->RowImage.Get(kTfWidth), 24u);
}

TEST_F(ScanFileVideoInfoTest, NoReaderAndAStopStoreNothing)
{
    const auto unread = Video(QStringLiteral("video-60.mp4"));
    // Without a reader the row is still created and released, but kTfHasInfo stays 0.
    ScanFileVideo::RetrieveInfo(*unread, nullptr);
    ASSERT_NE(unread->RowId, 0u);
    EXPECT_FALSE(HeldByAnyone(unread->RowId));
    EXPECT_EQ(Stored(unread->RowId).Get(kTfHasInfo), 0u);
    EXPECT_EQ(Stored(unread->RowId).Get(kTfOrientation), 0u);

    stop = true;
    const auto stopped = Video(QStringLiteral("video-60.mp4"));
    // A Stop reports iReturn=1 and leaves kTfProcessState at 0, whereas the damaged files below
    // report iReturn=3 and state 2.
    EXPECT_EQ(FailureOf(*stopped, reader.get()), QStringLiteral("Cannot process this file|iReturn=1"));
    ASSERT_NE(stopped->RowId, 0u);
    EXPECT_FALSE(HeldByAnyone(stopped->RowId));
    const DBLiteFileRecord stored = Stored(stopped->RowId);
    EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
    EXPECT_EQ(stored.Get(kTfProcessState), 0u) << "a Stop is not the file's fault";
}

TEST_F(ScanFileVideoInfoTest, DamagedFilesAreMarkedWithoutInformation)
{
    // An empty file, a text file and an audio-only file each fail and are marked in the same way.
    for (const QString& name :
         {QStringLiteral("empty.mp4"), QStringLiteral("text.mp4"), QStringLiteral("tone.mp3")}) {
        SCOPED_TRACE(name.toStdString());
        const auto item = Video(name);
        EXPECT_EQ(FailureOf(*item, reader.get()), QStringLiteral("Cannot process this file|iReturn=3"));
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        const DBLiteFileRecord stored = Stored(item->RowId);
        EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
        EXPECT_EQ(stored.Get(kTfProcessState), 2u);
    }
}

} // namespace
