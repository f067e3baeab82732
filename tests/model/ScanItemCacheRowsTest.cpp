/*
 * Tests how scan items make, find, renew and erase their rows in the cache's file table, and the
 * rows stored under a row's file number: sub-hashes of each kind, video frames and metadata. The
 * fixture builds items on one shared device through Item, WithRow and Analysed, each a step
 * further along: made and looked up, given a row, then given a hash and a fingerprint. Stored,
 * from the fixture, reads a row back so a test can compare it byte for byte with the item's image.
 * The fixture's logCapture counts log texts, and its services record counts calls to file readers.
 * RowHolder locks a row from a second registered thread so the waiting in FindDbRow can be timed.
 * The last test runs with no fixture and expects no table set at all.
 */
#include "model/ScanItemCacheRows.h"

#include "db/DBLiteRowLock.h"
#include "model/ScanItemCacheTestSupport.h"
#include "model/ScanItemPaths.h"
#include "platform/Locations.h"
#include "support/CalendarTimes.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

using namespace scanitemtest;

namespace {

// Logged once each time a looked-up row is judged obsolete and its dependants go; tests count it
// to prove an erase happened exactly once, or not at all.
const QString kErased = QStringLiteral("Obsoleted row erased.");

// Fields 3 to 23: what a file row learns about its content.
void ExpectNoResults(const DBLiteFileRecord& record, const char* what)
{
    // The bound is inclusive, so kTfCodecId is checked too; the message names the case and the
    // field number so a failure points at the field.
    for (uint32_t field = kTfCrc1; field <= kTfCodecId; ++field)
        EXPECT_EQ(record.Get(TfField(field)), 0u) << what << ": field " << field;
}

// Copies the hashes into a vector so two holders compare with EXPECT_EQ and print their values on
// failure.
std::vector<uint64_t> HashesOf(const TSubHashBuffer& holder)
{
    return {holder.Hashes().begin(), holder.Hashes().end()};
}

void WriteFile(const QString& path, const QByteArray& content)
{
    // QFile does not create folders, so the parent (everything before the last slash) is made
    // first; an ASSERT here only leaves this helper, not the test.
    ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf(u'/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which never equals the non-empty contents
    // the tests expect.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another scan thread that holds a file row until it is released, or for
// at most `holdFor` when given.
class RowHolder {
public:
    RowHolder(DBLiteTableSet& set, uint64_t rowId, std::optional<std::chrono::milliseconds> holdFor = {})
    {
        // The future is taken before the thread starts and moved into it, so only the thread waits
        // on it and the promise stays with this object.
        std::future<void> released = release_.get_future();
        thread_ = std::thread([&set, rowId, holdFor, released = std::move(released), this]() mutable {
            // The thread registers on the tables before it locks and unregisters after it unlocks,
            // the same order each worker thread keeps.
            set.RegisterThreadOnTables();
            // The lock result goes through a promise, so the test can wait until the row is really
            // held before it starts timing.
            locked_.set_value(LockRow(set.Table(CacheTable::TF), rowId, -1));
            // With a time limit the row is unlocked when the limit passes, even if Release was
            // never called; wait_for returns on either event.
            if (holdFor)
                released.wait_for(*holdFor);
            else
                released.wait();
            UnlockRow(set.Table(CacheTable::TF), rowId);
            set.UnregisterThreadOnTables();
        });
    }
    ~RowHolder()
    {
        // Releasing before the join keeps an indefinite hold from blocking the destructor forever.
        Release();
        thread_.join();
    }

    // A promise hands out its future once, so Locked may be called only once per holder.
    bool Locked() { return locked_.get_future().get(); }
    void Release()
    {
        // The flag makes a second call harmless; setting the promise twice would throw
        // std::future_error, which happens when a test releases early and the destructor releases
        // again.
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }

private:
    std::promise<bool> locked_;
    std::promise<void> release_;
    bool released_ = false;
    std::thread thread_;
};

} // namespace

// One shared device serves every item, so each helper call sets the kind and the heap first, and
// the kind stays until the next call.
class CacheRowsTest : public CacheItemFixture {
protected:
    // An item of a pool of `kind`, made as the identification makes it: its
    // row, when there is one, is looked up at once.
    std::unique_ptr<TScanItem> Item(const QString& name, uint64_t size, int8_t kind = skImage,
                                    uint64_t lastWrite = 7)
    {
        device.Kind = kind;
        device.Heap = &heap;
        TFoundFile found = Found(QStringLiteral("/photos"), name, size);
        // The write time goes into the fixture's find data; it reaches the row as
        // kTfLastWriteTime, 7 by default, as the first test checks.
        findData.ftLastWriteTime = lastWrite;
        return std::make_unique<TScanItem>(device, found, false);
    }

    std::unique_ptr<TScanItem> WithRow(const QString& name, uint64_t size, int8_t kind = skImage,
                                       uint64_t lastWrite = 7)
    {
        auto item = Item(name, size, kind, lastWrite);
        // A row already found at construction is kept; otherwise one is made. Calling GetDbRow on
        // an existing key would fail, as the first test shows.
        EXPECT_TRUE(item->RowId != 0 || item->GetDbRow(false, false));
        return item;
    }

    // An image with its row, a whole-file hash and, with `fingerprint`, its
    // media information and ten sub-hashes counting from `firstHash`.
    std::unique_ptr<TScanItem> Analysed(const QString& name, uint64_t size, uint64_t crc2, bool fingerprint,
                                        uint64_t lastWrite = 7, uint64_t firstHash = 100)
    {
        auto item = WithRow(name, size, skImage, lastWrite);
        const CacheTables tables = cache->Tables();
        // The hash is stored with the device's algorithm; the same-content search later ignores
        // rows of any other algorithm.
        EXPECT_TRUE(WriteContentHash(tables, item->RowId, item->RowImage, CacheHash::Crc2, crc2, device.Algo));
        if (fingerprint) {
            item->RowImage.Set(kTfWidth, 640);
            item->RowImage.Set(kTfHeight, 480);
            item->RowImage.Set(kTfCodecId, 27);
            // The fingerprint fields are set on the image first, because WriteMediaInfo stores
            // only the given fields from it.
            item->RowImage.Set(kTfSubHashCount, kImageSubHashRows);
            EXPECT_TRUE(WriteMediaInfo(tables, item->RowId, item->RowImage, kImageFingerprintFields));
            item->CreateSubHash();
            item->AllocSubHashBuffer(kImageSubHashCount);
            // Ten consecutive values, e.g. 100 to 109 by default, so a partial load can be checked
            // by its first values.
            std::iota(item->SubHashBuffer()->Hashes().begin(), item->SubHashBuffer()->Hashes().end(), firstHash);
            item->SaveSubHashes();
        }
        return item;
    }

    // Uses the item's key text, the same input the item uses for its own folder, so the test sees
    // the folder the item writes.
    QString ThumbFolder(const TScanItem& item) { return item.GetThumbFolder(GetKeyText(item)); }

    // Counts bytes taken from this heap: each image sub-hash is 8 bytes, so an analysed item's ten
    // take 80.
    CountingHeap heap;
};

TEST_F(CacheRowsTest, FileRowIsMadeOnceAndFoundByLaterItems)
{
    const auto first = Item(QStringLiteral("a.jpg"), 1000);
    EXPECT_EQ(first->RowId, 0u); // looked up when made: the file is new
    // Set before the row is made, to show a new row starts with every result field cleared
    // whatever the image held.
    first->RowImage.Set(kTfCrc1, 55);
    ASSERT_TRUE(first->GetDbRow(false, false));
    ASSERT_NE(first->RowId, 0u);
    EXPECT_EQ(first->RowImage.Get(kTfFileSize), 1000u);
    EXPECT_EQ(first->RowImage.Get(kTfLastWriteTime), 7u);
    ExpectNoResults(first->RowImage, "new row");
    // The file number is the key under which every dependent row of the file is stored.
    const uint32_t uiFK = first->RowImage.FileNumber();
    EXPECT_NE(uiFK, 0u);
    EXPECT_EQ(Stored(first->RowId).Bytes, first->RowImage.Bytes);

    first->RowImage.Set(kTfWidth, 640);
    EXPECT_TRUE(first->WriteDbRow());
    EXPECT_EQ(Stored(first->RowId).Get(kTfWidth), 640u);

    // Every later item of the file finds the row when it is made.
    const auto again = Item(QStringLiteral("a.jpg"), 1000);
    EXPECT_EQ(again->RowId, first->RowId);
    EXPECT_EQ(again->RowImage.Bytes, first->RowImage.Bytes);

    // A second row for the key is refused; with the fall-back the existing one is read.
    again->RowId = 0;
    // With the row id and number cleared, making a row for a key that already has one fails; the
    // second flag set to true falls back to reading the existing row, still returns false, but
    // fills id and number.
    again->RowImage.Set(kTfFileNumber, 0);
    EXPECT_FALSE(again->GetDbRow(false, false));
    EXPECT_EQ(again->RowId, 0u);
    EXPECT_FALSE(again->GetDbRow(false, true));
    EXPECT_EQ(again->RowId, first->RowId);
    EXPECT_EQ(again->RowImage.FileNumber(), uiFK);

    // The row id alone: no data is read.
    again->RowId = 0;
    again->RowImage.Set(kTfFileNumber, 0);
    // Fills only the id: the number stays 0 because no row data is read.
    again->FindDbRowId();
    EXPECT_EQ(again->RowId, first->RowId);
    EXPECT_EQ(again->RowImage.FileNumber(), 0u);

    // Another file gets a row and a number of its own; with the lock flag
    // the calling thread holds the new row.
    const auto other = Item(QStringLiteral("b.jpg"), 1000);
    // Writing needs a row, so it fails before GetDbRow has made one.
    EXPECT_FALSE(other->WriteDbRow()); // no row yet
    ASSERT_TRUE(other->GetDbRow(true, false));
    EXPECT_NE(other->RowImage.FileNumber(), uiFK);
    // Only the row locked by this thread unlocks; the first item's row was never locked, so
    // unlocking it fails.
    EXPECT_TRUE(UnlockRow(cache->Set().Table(CacheTable::TF), other->RowId));
    EXPECT_FALSE(UnlockRow(cache->Set().Table(CacheTable::TF), first->RowId));
}

TEST_F(CacheRowsTest, ChangedFileLosesItsResultsOnceAndKeepsItsNumber)
{
    const auto before = Analysed(QStringLiteral("a.jpg"), 1000, 0xABC, true);
    const uint64_t rowId = before->RowId;
    const uint32_t uiFK = before->RowImage.FileNumber();
    // Rows of another kind's table under the number go too.
    TSubHashBuffer words;
    // A buffer of kAudioSubHashWords 32-bit words, saved under the image's number to prove the
    // erase reaches the audio table too.
    words.Allocate(nullptr, kAudioSubHashWords * sizeof(uint32_t));
    ASSERT_TRUE(SaveAudioSubHash(words, uiFK));
    TItemMetadata metadata;
    metadata.Title = QStringLiteral("Sunset");
    SaveMetadataRow(*before, &metadata);
    ASSERT_EQ(before->RowImage.Get(kTfHasMetadata), 1u);

    // The file grew: the next item's look-up renews the row in place.
    const auto after = Item(QStringLiteral("a.jpg"), 2000, skImage, 9);
    EXPECT_EQ(after->RowId, rowId);
    EXPECT_EQ(after->RowImage.FileNumber(), uiFK);
    EXPECT_EQ(after->RowImage.Get(kTfFileSize), 2000u);
    EXPECT_EQ(after->RowImage.Get(kTfLastWriteTime), 9u);
    ExpectNoResults(after->RowImage, "renewed row");
    EXPECT_EQ(Stored(rowId).Bytes, after->RowImage.Bytes);
    EXPECT_EQ(logCapture.records(QStringLiteral("ScanItem")),
              QStringList{QStringLiteral("EraseRowFilesAndDependencies: ") + kErased});
    // GetLogText(2) names the renewed item; it must be logged exactly once.
    EXPECT_EQ(logCapture.count(after->GetLogText(2)), 1);
    const CacheTables tables = cache->Tables();
    std::array<uint64_t, kImageSubHashRows> hashes{};
    std::array<uint32_t, kAudioSubHashRows> audio{};
    EXPECT_EQ(ReadImageSubHashes(tables, uiFK, hashes), 0);
    EXPECT_EQ(ReadAudioSubHash(tables, uiFK, audio), 0);
    TItemMetadata gone;
    EXPECT_FALSE(LoadMetadataRow(gone, uiFK));

    // Unchanged since: no second erase.
    EXPECT_EQ(Item(QStringLiteral("a.jpg"), 2000, skImage, 9)->RowId, rowId);
    // An item that knows its row id reads it without the check.
    after->Size = 3000;
    // With a known id the row is read without comparing sizes, so the stored size 2000 stays
    // despite Size 3000 and no erase is logged.
    after->FindDbRow(false);
    EXPECT_EQ(after->RowImage.Get(kTfFileSize), 2000u);
    EXPECT_EQ(logCapture.count(kErased), 1);

    // The check by key on its own: an unchanged row is read and kept.
    after->Size = 2000;
    after->RowId = 0;
    // Returns false for an unchanged row and fills the id; for a key with no row at all it returns
    // true with nothing erased, as the unchanged count shows.
    EXPECT_FALSE(after->EraseRowFilesAndDependencies(after->FileStamp()));
    EXPECT_EQ(after->RowId, rowId);
    const auto unknown = Item(QStringLiteral("never.jpg"), 1);
    EXPECT_TRUE(unknown->EraseRowFilesAndDependencies(unknown->FileStamp()));
    EXPECT_EQ(logCapture.count(kErased), 1);
}

TEST_F(CacheRowsTest, DependentRowsGoFromEveryTableUnderTheNumberOnly)
{
    const auto item = Analysed(QStringLiteral("a.jpg"), 1000, 0xABC, true);
    const auto neighbour = Analysed(QStringLiteral("b.jpg"), 1000, 0xABC, true);
    const uint32_t uiFK = item->RowImage.FileNumber();
    TSubHashBuffer words;
    words.Allocate(nullptr, kAudioSubHashWords * sizeof(uint32_t));
    ASSERT_TRUE(SaveAudioSubHash(words, uiFK));
    TVideoSubHash frames;
    // One frame entry at key 10 in the first map, so the erase is checked in the video table as
    // well.
    frames.FrameMaps[0][10] = {0xAB, 1, 0};
    ASSERT_TRUE(SaveVideoSubHash(frames, uiFK));
    TItemMetadata metadata;
    SaveMetadataRow(*item, &metadata);
    SaveMetadataRow(*neighbour, &metadata);

    item->DeleteDependentRows();
    const CacheTables tables = cache->Tables();
    std::array<uint64_t, kImageSubHashRows> hashes{};
    std::array<uint32_t, kAudioSubHashRows> audio{};
    EXPECT_EQ(ReadImageSubHashes(tables, uiFK, hashes), 0);
    EXPECT_EQ(ReadAudioSubHash(tables, uiFK, audio), 0);
    EXPECT_TRUE(ReadVideoFrames(tables, uiFK, 10).empty());
    TItemMetadata back;
    EXPECT_FALSE(LoadMetadataRow(back, uiFK));
    // The neighbour has the same hash and size but its own number, so its ten sub-hashes and its
    // metadata survive.
    EXPECT_EQ(ReadImageSubHashes(tables, neighbour->RowImage.FileNumber(), hashes), 10);
    EXPECT_TRUE(LoadMetadataRow(back, neighbour->RowImage.FileNumber()));
}

TEST_F(CacheRowsTest, RowHeldByAnotherThreadIsWaitedForAtMostSixTries)
{
    const auto owner = Analysed(QStringLiteral("a.jpg"), 1000, 0xABC, false);
    const uint64_t rowId = owner->RowId;
    const auto reader = Item(QStringLiteral("a.jpg"), 1000);
    ASSERT_EQ(reader->RowId, rowId);
    // Meanwhile the file changed; the reader looks its row up again.
    auto forget = [&] {
        // Each call puts the reader back to a fresh look-up of the owner's key with a new size, so
        // any read of the row would judge it obsolete.
        reader->RowId = 0;
        reader->RowImage = DBLiteFileRecord();
        reader->RowImage.SetPathKey(owner->RowImage.PathKey());
        reader->Size = 2000;
    };

    {
        forget();
        RowHolder holder(cache->Set(), rowId);
        ASSERT_TRUE(holder.Locked());
        const auto start = std::chrono::steady_clock::now();
        // The reader waits on the held row; five sleeps separate six tries, and the test requires
        // them to add up to at least 1500 ms.
        reader->FindDbRow(true);
        const auto waited = std::chrono::steady_clock::now() - start;
        // Sleeps of 100 to 500 ms between the six tries.
        EXPECT_GE(waited, std::chrono::milliseconds(1500));
        EXPECT_EQ(reader->RowId, rowId);
        // The id is found, but the row data was never read while locked.
        EXPECT_EQ(reader->RowImage.Get(kTfFileSize), 0u); // never read

        // Without waiting the row is not read either.
        forget();
        // With waiting off the held row is skipped at once and again left unread.
        reader->FindDbRow(false);
        EXPECT_EQ(reader->RowImage.Get(kTfFileSize), 0u);
    }
    // What was not read is not judged: the held row kept its results.
    EXPECT_EQ(Stored(rowId).Get(kTfHasCrc2), 1u);
    EXPECT_EQ(logCapture.count(kErased), 0);

    // Released while the reader waits: read then, and judged obsolete.
    forget();
    // The thread frees the row by itself after 250 ms, inside the reader's tries.
    RowHolder holder(cache->Set(), rowId, std::chrono::milliseconds(250));
    ASSERT_TRUE(holder.Locked());
    reader->FindDbRow(true);
    EXPECT_EQ(reader->RowImage.Get(kTfFileSize), 2000u);
    EXPECT_EQ(reader->RowImage.FileNumber(), owner->RowImage.FileNumber());
    // Read with size 2000 against stored 1000, the row is renewed and its hash flag cleared, with
    // one erase logged.
    EXPECT_EQ(Stored(rowId).Get(kTfHasCrc2), 0u);
    EXPECT_EQ(logCapture.count(kErased), 1);
}

TEST_F(CacheRowsTest, SameContentRowIsFoundAmongRowsOfTheSameHash)
{
    const auto source = Analysed(QStringLiteral("source.jpg"), 1000, 0xABC, true);
    const auto bigger = Analysed(QStringLiteral("bigger.jpg"), 2000, 0xABC, true);
    const auto bare = Analysed(QStringLiteral("bare.jpg"), 1000, 0xABC, false);
    const auto copy = Analysed(QStringLiteral("copy.jpg"), 1000, 0xABC, false);
    const auto unhashed = WithRow(QStringLiteral("unhashed.jpg"), 1000);

    // Only the source has the same size, the same hash and sub-hashes; bare and copy lack
    // sub-hashes and bigger has size 2000.
    EXPECT_EQ(copy->FindSameContentRow(), source->RowId);
    // The own row, other sizes and rows without sub-hashes do not count.
    EXPECT_EQ(source->FindSameContentRow(), 0u);
    EXPECT_EQ(bigger->FindSameContentRow(), 0u);
    EXPECT_EQ(unhashed->FindSameContentRow(), 0u);
    // Hashes made by another algorithm count as absent.
    device.Algo = 1;
    EXPECT_EQ(copy->FindSameContentRow(), 0u);
}

TEST_F(CacheRowsTest, SameContentTakeOverCopiesResultsRowsAndThumbnails)
{
    // Sub-hashes start at 500, so the copied values are told apart from the copy's own defaults.
    const auto source = Analysed(QStringLiteral("source.jpg"), 1000, 0xABC, true, 7, 500);
    TItemMetadata metadata;
    metadata.Title = QStringLiteral("Sunset");
    metadata.CameraModel = QStringLiteral("Cam");
    SaveMetadataRow(*source, &metadata);
    WriteFile(ThumbFolder(*source) + QStringLiteral("/Thumbnail.jpg"), "thumb");
    WriteFile(ThumbFolder(*source) + QStringLiteral("/Stripe/S0000001A.jpg"), "frame");

    const auto bare = Analysed(QStringLiteral("bare.jpg"), 1000, 0xABC, false);
    const auto copy = Analysed(QStringLiteral("copy.jpg"), 1000, 0xABC, false, 8);
    // The copy's failed state, the stale file and the saved image let the test show what the
    // take-over replaces and what it keeps.
    copy->SetInfoFailed();
    WriteFile(ThumbFolder(*copy) + QStringLiteral("/old.jpg"), "stale");
    const DBLiteFileRecord own = copy->RowImage;

    // A row that no longer has the same content is not taken over.
    EXPECT_FALSE(copy->CopyFromSameContentRow(bare->RowId));
    EXPECT_EQ(Stored(copy->RowId).Bytes, own.Bytes);

    ASSERT_TRUE(copy->CopyFromSameContentRow(source->RowId));
    const DBLiteFileRecord& taken = copy->RowImage;
    // The path key, 16 bytes, the number and the write time 8 stay the copy's own; the content
    // fields come from the source.
    EXPECT_TRUE(std::equal(taken.PathKey(), taken.PathKey() + 16, own.PathKey()));
    EXPECT_EQ(taken.FileNumber(), own.FileNumber());
    EXPECT_EQ(taken.Get(kTfLastWriteTime), 8u);
    EXPECT_EQ(taken.Get(kTfProcessState), kProcessNoInfo);
    for (const TfField field : {kTfCrc2, kTfHasCrc2, kTfWidth, kTfHeight, kTfCodecId, kTfSubHashCount})
        EXPECT_EQ(taken.Get(field), source->RowImage.Get(field)) << field;
    EXPECT_EQ(taken.Get(kTfHasMetadata), 1u);
    EXPECT_EQ(Stored(copy->RowId).Bytes, taken.Bytes);

    // The holder and the rows under the own number hold the source's sub-hashes.
    ASSERT_NE(copy->SubHashBuffer(), nullptr);
    EXPECT_EQ(HashesOf(*copy->SubHashBuffer()), HashesOf(*source->SubHashBuffer()));
    TSubHashBuffer stored;
    // Loaded from the copy's own number with no heap, so the sub-hash rows were rewritten under
    // that number.
    EXPECT_EQ(LoadImageSubHash(stored, nullptr, own.FileNumber(), 10), 10);
    EXPECT_EQ(HashesOf(stored), HashesOf(*source->SubHashBuffer()));
    ASSERT_TRUE(copy->Metadata());
    EXPECT_TRUE(copy->Metadata()->bLoaded);
    // The metadata now carries the copy's number, not the source's.
    EXPECT_EQ(copy->Metadata()->uiFK, own.FileNumber());
    EXPECT_EQ(copy->Metadata()->Title, QStringLiteral("Sunset"));

    // The thumbnail folder is a copy of the source's, its old content gone.
    EXPECT_EQ(ReadFile(ThumbFolder(*copy) + QStringLiteral("/Thumbnail.jpg")), "thumb");
    EXPECT_EQ(ReadFile(ThumbFolder(*copy) + QStringLiteral("/Stripe/S0000001A.jpg")), "frame");
    // The destination folder is emptied before the copy, and the source's folder is left as it
    // was.
    EXPECT_FALSE(QFile::exists(ThumbFolder(*copy) + QStringLiteral("/old.jpg")));
    EXPECT_EQ(ReadFile(ThumbFolder(*source) + QStringLiteral("/Thumbnail.jpg")), "thumb");
}

TEST_F(CacheRowsTest, SubHashLoadersAnswerHeldHoldersAndShortReads)
{
    const auto item = Analysed(QStringLiteral("a.jpg"), 1000, 0xABC, true, 7, 100);
    const uint32_t uiFK = item->RowImage.FileNumber();

    // A count below 10 loads the first sub-hashes only, from the given heap.
    TSubHashBuffer holder;
    // A count of 5 reads the first five rows, 100 to 104; 5 × 8 = 40 bytes on top of the item's
    // 80.
    EXPECT_EQ(LoadImageSubHash(holder, &heap, uiFK, 5), 5);
    EXPECT_EQ(HashesOf(holder), (std::vector<uint64_t>{100, 101, 102, 103, 104}));
    EXPECT_EQ(heap.Bytes, 80 + 40); // the item's ten and these five
    // A holder that holds sub-hashes stays as it is.
    EXPECT_EQ(LoadImageSubHash(holder, &heap, uiFK, 10), 0);
    EXPECT_EQ(holder.Hashes().size(), 5u);

    // Too few rows: the holder stays empty, and the read is logged.
    TSubHashBuffer image;
    TSubHashBuffer audio;
    TVideoSubHash video;
    // A number 100 past the item's, which has no rows.
    const uint32_t none = uiFK + 100;
    EXPECT_EQ(LoadImageSubHash(image, &heap, none, 10), -1);
    EXPECT_EQ(LoadAudioSubHash(audio, &heap, none), -1);
    // Video answers 0 where image and audio answer -1 for the same absence.
    EXPECT_EQ(LoadVideoSubHash(video, none, 4), 0);
    EXPECT_FALSE(image.HasBuffer());
    EXPECT_FALSE(audio.HasBuffer());
    EXPECT_EQ(heap.Bytes, 80 + 40);
    EXPECT_EQ(logCapture.records(QStringLiteral("ScanItem")),
              (QStringList{QStringLiteral("LoadSubHash: Too few image SubHash in database"),
                           QStringLiteral("LoadSubHash: Too few audio SubHash in database")}));
    // Each short read logs the number, the rows found and the rows expected.
    EXPECT_EQ(logCapture.count(QStringLiteral("uiFK=%1 Found=0 Expected=10").arg(none)), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("uiFK=%1 Found=0 Expected=24").arg(none)), 1);

    // Incomplete holders are never stored.
    TSubHashBuffer five;
    // Five hashes where ten are needed: the save fails, as it does for an empty video holder, so
    // the later load still finds nothing.
    five.Allocate(nullptr, 5 * sizeof(uint64_t));
    EXPECT_FALSE(SaveImageSubHash(five, none));
    EXPECT_FALSE(SaveVideoSubHash(video, none));
    EXPECT_EQ(LoadImageSubHash(image, &heap, none, 10), -1);
}

TEST_F(CacheRowsTest, VideoFramesComeBackWithTheirFlagsAndMaps)
{
    const auto item = WithRow(QStringLiteral("clip.mp4"), 1000, skVideo);
    const uint32_t uiFK = item->RowImage.FileNumber();
    TVideoSubHash saved;
    // Each map maps a frame key to its hash and two flags; four entries across the two maps.
    saved.FrameMaps[0] = {{100, {0xAB, 1, 1}}, {200, {0xCD, 1, 0}}, {300, {0xEF, 0, 0}}};
    saved.FrameMaps[1] = {{50, {0x12, 0, 1}}};
    ASSERT_TRUE(SaveVideoSubHash(saved, uiFK));

    TVideoSubHash loaded;
    // The count is the entry total, 3 + 1 = 4, and all four come back with their maps and flags.
    EXPECT_EQ(LoadVideoSubHash(loaded, uiFK, 4), 4);
    for (size_t map = 0; map < 2; ++map) {
        ASSERT_EQ(loaded.FrameMaps[map].size(), saved.FrameMaps[map].size()) << map;
        for (const auto& [key, entry] : saved.FrameMaps[map]) {
            const TVideoFrameEntry& back = loaded.FrameMaps[map].at(key);
            EXPECT_EQ(back.Hash, entry.Hash) << key;
            EXPECT_EQ(back.First, entry.First) << key;
            EXPECT_EQ(back.Second, entry.Second) << key;
        }
    }
    // The count (the row's sub-hash count) limits the read; a filled holder stays.
    TVideoSubHash two;
    // A count of 2 stops after two entries; the holder is then filled, so the next load answers 0.
    EXPECT_EQ(LoadVideoSubHash(two, uiFK, 2), 2);
    EXPECT_EQ(LoadVideoSubHash(two, uiFK, 4), 0);
}

TEST_F(CacheRowsTest, MetadataRowKeepsTheFirstStoreWithTextsCutAt49)
{
    const auto item = WithRow(QStringLiteral("a.jpg"), 1000);
    const uint32_t uiFK = item->RowImage.FileNumber();
    TItemMetadata metadata;
    metadata.DateTaken = 1600000000;
    metadata.Latitude = 48.85f;
    metadata.Longitude = 2.35f;
    metadata.Altitude = 35;
    metadata.Year = 1999;
    metadata.Track = 7;
    // 60 characters come back as 49, while the 49-character album is kept whole.
    metadata.CameraModel = QString(60, u'M');
    metadata.CameraSerial = QStringLiteral("S-1");
    // Accented text must round-trip unchanged.
    metadata.Title = QStringLiteral("Été à Paris");
    metadata.Album = QString(49, u'A');
    metadata.Artist = QStringLiteral("Artist");
    metadata.Genre = QStringLiteral("Genre");
    metadata.Comment = QString();
    SaveMetadataRow(*item, &metadata);
    EXPECT_EQ(item->RowImage.Get(kTfHasMetadata), 1u);
    EXPECT_EQ(Stored(item->RowId).Get(kTfHasMetadata), 1u);

    TItemMetadata back;
    ASSERT_TRUE(LoadMetadataRow(back, uiFK));
    EXPECT_TRUE(back.bLoaded);
    EXPECT_EQ(back.uiFK, uiFK);
    EXPECT_EQ(back.DateTaken, metadata.DateTaken);
    EXPECT_EQ(back.Latitude, metadata.Latitude);
    EXPECT_EQ(back.Longitude, metadata.Longitude);
    EXPECT_EQ(back.Altitude, metadata.Altitude);
    EXPECT_EQ(back.Year, metadata.Year);
    EXPECT_EQ(back.Track, metadata.Track);
    EXPECT_EQ(back.CameraModel, QString(49, u'M'));
    EXPECT_EQ(back.CameraSerial, metadata.CameraSerial);
    EXPECT_EQ(back.Title, metadata.Title);
    EXPECT_EQ(back.Album, metadata.Album);
    EXPECT_EQ(back.Artist, metadata.Artist);
    EXPECT_EQ(back.Genre, metadata.Genre);
    EXPECT_TRUE(back.Comment.isEmpty());

    // A second store for the file keeps the first row.
    metadata.Title = QStringLiteral("Other");
    // The second store is ignored: the title stays the first one.
    SaveMetadataRow(*item, &metadata);
    ASSERT_TRUE(LoadMetadataRow(back, uiFK));
    EXPECT_EQ(back.Title, QStringLiteral("Été à Paris"));

    // No record, or no row (no number), stores nothing.
    SaveMetadataRow(*item, nullptr);
    const auto rowless = Item(QStringLiteral("b.jpg"), 1000);
    SaveMetadataRow(*rowless, &metadata);
    EXPECT_EQ(rowless->RowId, 0u);
    TItemMetadata nothing;
    // Number 0 finds no row and leaves bLoaded false.
    EXPECT_FALSE(LoadMetadataRow(nothing, 0));
    EXPECT_FALSE(nothing.bLoaded);
}

TEST_F(CacheRowsTest, MetadataIsReadFromTheFileOnlyWhenTheCacheHasNone)
{
    device.Crit.bCompareTexts = true;
    services.FileMetadata.DateTaken = zt::test::fileTime(2020, 1, 1);
    services.FileMetadata.CameraModel = QStringLiteral("Canon EOS");
    services.FileMetadata.CameraSerial = QStringLiteral(" 123");
    services.FileMetadata.Title = QStringLiteral("Sunset");

    const auto first = Item(QStringLiteral("a.jpg"), 1000);
    // The file is read once, since the cache has nothing; the fake records the call and the path
    // it was given.
    ASSERT_TRUE(first->LoadMetadata(3));
    EXPECT_EQ(services.Calls, QStringList{QStringLiteral("ReadFileMetadata 0x2000700")});
    EXPECT_EQ(services.LastMetadataPath, QStringLiteral("/photos/a.jpg"));
    // The item had no row, so one is made to hold the metadata under its number.
    ASSERT_NE(first->RowId, 0u); // made for the metadata
    EXPECT_EQ(first->Metadata()->uiFK, first->RowImage.FileNumber());
    EXPECT_EQ(first->Metadata()->DateTaken, 1577836800u);
    EXPECT_EQ(Stored(first->RowId).Get(kTfHasMetadata), 1u);
    // Model and serial end up as one lower-case text, "canon eos 123".
    EXPECT_EQ((*first->CompareTexts())[kCompareDeviceName], QStringLiteral("canon eos 123"));
    EXPECT_EQ((*first->CompareTexts())[kCompareTitle], QStringLiteral("sunset"));

    // Later items of the file take it from the cache.
    services.Calls.clear();
    const auto later = Item(QStringLiteral("a.jpg"), 1000);
    // Same key, so the metadata comes from the row and the file reader is not called.
    ASSERT_TRUE(later->LoadMetadata(3));
    EXPECT_TRUE(services.Calls.isEmpty());
    EXPECT_EQ(later->Metadata()->Title, QStringLiteral("Sunset"));
    EXPECT_EQ((*later->CompareTexts())[kCompareDeviceName], QStringLiteral("canon eos 123"));

    struct Case {
        QString name;
        int8_t kind;
        int32_t flags;
        bool result;
        QStringList calls;
    };
    const Case cases[] = {
        {QStringLiteral("v.mp4"), skVideo, 3, true, {QStringLiteral("ReadFileMetadata 0x2000300")}},
        {QStringLiteral("s.mp3"), skAudio, 2, true, {QStringLiteral("ReadFileMetadata 0x80fc000")}},
        // Only from the cache, which has nothing.
        {QStringLiteral("n.jpg"), skImage, 1, false, {}},
        // The card keeps no metadata: the file is not touched.
        {QStringLiteral("p.png"), skImage, 3, false, {}},
    };
    for (const Case& c : cases) {
        services.Calls.clear();
        // Each case is a new file with no cached metadata, so only the flags and the kind decide
        // whether the file is read.
        const auto item = Item(c.name, 1000, c.kind);
        EXPECT_EQ(item->LoadMetadata(c.flags), c.result) << c.name.toStdString();
        EXPECT_EQ(services.Calls, c.calls) << c.name.toStdString();
        // A record exists even when loading fails.
        EXPECT_TRUE(item->Metadata()) << c.name.toStdString();
    }
}

TEST_F(CacheRowsTest, ThumbnailFolderByCardKind)
{
    // Each kind gets the same key subfolders; only the kind prefix differs, and kinds without one
    // sit directly in the cache folder.
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QString cacheDir = platform::workingCacheDir();
    struct Case {
        QString name;
        QString folder;
    };
    const Case cases[] = {
        {QStringLiteral("a.jpg"), cacheDir + QStringLiteral("/THUMB/Image/01/123456789ABCDEF0")},
        {QStringLiteral("a.mp4"), cacheDir + QStringLiteral("/THUMB/Video/01/123456789ABCDEF0")},
        {QStringLiteral("a.mp3"), cacheDir + QStringLiteral("/THUMB/Audio/01/123456789ABCDEF0")},
        // Other kinds stay in the cache folder.
        {QStringLiteral("a.txt"), cacheDir + QStringLiteral("/01/123456789ABCDEF0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Item(c.name, 1)->GetThumbFolder(key), c.folder) << c.name.toStdString();
}

TEST_F(CacheRowsTest, CriteriaNeedsAndInformationFollowTheKinds)
{
    device.Crit.bImageInfoCritAtInit = true;
    device.Crit.bAudioMetadataCritAtInit = true;
    struct Case {
        QString name;
        int8_t kind;
        bool info;
        bool metadata;
        QStringList calls;
    };
    const Case cases[] = {
        {QStringLiteral("a.jpg"), skImage, true, false, {QStringLiteral("RetrieveImageInfo")}},
        {QStringLiteral("a.mp4"), skVideo, false, false, {QStringLiteral("RetrieveVideoInfo")}},
        {QStringLiteral("a.mp3"), skAudio, false, true, {QStringLiteral("RetrieveAudioInfo")}},
        {QStringLiteral("a.jpg"), skFiles, true, false, {}},
        {QStringLiteral("a.txt"), skFiles, false, false, {}},
    };
    // Only identities: the test compares them with what the services fake last received and never
    // uses them as objects.
    TAVcodec* const decoder = reinterpret_cast<TAVcodec*>(uintptr_t(0x1000));
    TAudioInfoData* const audioReader = reinterpret_cast<TAudioInfoData*>(uintptr_t(0x2000));
    for (const Case& c : cases) {
        const auto item = Item(c.name, 1, c.kind);
        EXPECT_EQ(item->NeedsInfoCriteria(), c.info) << c.name.toStdString();
        EXPECT_EQ(item->NeedsMetadataCriteria(), c.metadata) << c.name.toStdString();
        services.Calls.clear();
        // Each kind calls its own reader; a jpg on a files pool calls none although it needs info
        // criteria.
        item->LoadInfo(decoder, audioReader, nullptr);
        EXPECT_EQ(services.Calls, c.calls) << c.name.toStdString() << int(c.kind);
        if (c.calls.isEmpty())
            continue;
        // A worker's load names the file by the path it was given, the
        // item's own name untouched and answered again afterwards.
        EXPECT_EQ(services.LastInfoPath, GetItemPathFileName(*item));
        const QString copied = QStringLiteral("/copied/") + c.name;
        // Given a path, the load reads from it, and the item's own path name does not change.
        item->LoadInfo(decoder, audioReader, nullptr, copied);
        EXPECT_EQ(services.LastInfoPath, copied);
        EXPECT_NE(GetItemPathFileName(*item), copied);
    }
    EXPECT_EQ(services.LastAVcodec, decoder);
    EXPECT_EQ(services.LastAudioInfo, audioReader);
}

// Without a cache an item keeps no rows and reads nothing from one.
TEST(CacheRowsWithoutCache, ItemKeepsNoRows)
{
    // Without a global table set, each load fails, nothing is saved and the item tables report
    // none.
    ASSERT_EQ(gDBLiteTableSet.load(), nullptr);
    TSubHashBuffer holder;
    EXPECT_EQ(LoadImageSubHash(holder, nullptr, 1, 10), -1);
    EXPECT_FALSE(holder.HasBuffer());
    EXPECT_FALSE(SaveImageSubHash(holder, 1));
    TItemMetadata metadata;
    EXPECT_FALSE(LoadMetadataRow(metadata, 1));
    EXPECT_FALSE(ScanItemCacheTables());
}
