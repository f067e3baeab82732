// An image item brought up to date against a real cache: decoded once and
// stored, read back without decoding or taking its row, copied from a file
// with the same content, and never left with its row held, a Stop stored as
// the file's failure, or a damaged row trusted.

#include "similarity/ScanFileImageItem.h"

#include "db/DBLiteDescRows.h"
#include "db/DBLiteRowLock.h"
#include "decode/MediaInfoRecord.h"
#include "engine/ScanCompare2CRC.h"
#include "engine/ScanParams.h"
#include "foundation/Crashfiles.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemCacheTestSupport.h"
#include "platform/Registry.h"
#include "settings/Settings.h"
#include "similarity/ScanFileImageWork.h"
#include "support/LogCapture.h"
#include "support/RefusingHeap.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Registry key under which the crash files keep their marks; ProcessingMarks reads its
// Crash\ProcessingFiles subkey.
const QString kProgramKey = QStringLiteral("Software\\Zentrovo");

// The ten sub-hashes the fake decoder gives every file.
uint64_t SubHash(size_t index)
{
    // The same value for a given index on every file, so any two decoded files have equal
    // fingerprints and Expected(count) predicts exactly what a buffer holds.
    return 0x0123456789abcdefULL ^ (uint64_t(index + 1) * 0x1111111111111111ULL);
}

// Sets the device to images with the counting heap and turns crash mode on, so a mark is written
// while a file is being decoded; the info values are what the fake decode hands the sampler, and
// the tests expect them back in the row.
class ScanFileImageItemTest : public scanitemtest::CacheItemFixture {
protected:
    void SetUp() override
    {
        CacheItemFixture::SetUp();
        device.Kind = skImage;
        device.Heap = &heap;
        crashFiles = std::make_unique<TCrashFiles>(kProgramKey, *store);
        crashFiles->SetCrashMode(true);
        info.Width = 3000;
        info.Height = 4000;
        info.BitsPerPixel = 32;
        info.Rotation = 270;
        info.CodecId = 61;
        UseVariantCount(10);
    }

    void TearDown() override
    {
        // The work object holds a raw pointer to crashFiles, so it is released first.
        work.reset();
        crashFiles.reset();
        CacheItemFixture::TearDown();
    }

    // Replaces the work object with one for `count` variants. Its Decode counts calls, snapshots
    // the processing marks present during the decode, points the sampler at the 1x1 pixel buffer
    // and info, and fills every slot the item's buffer has with SubHash values. It then runs
    // duringDecode, which a test can use to throw, set stop or start another worker.
    void UseVariantCount(int32_t count)
    {
        work = std::make_unique<TScanFileImageWork>(params, count, &heap, &stop);
        work->CrashFiles = crashFiles.get();
        work->Decode = [this](TScanFileImageWork& w, TScanItem& item) {
            ++decodes;
            marksWhileDecoding = ProcessingMarks();
            w.Sampler.SetImage2GridSource(pixels.data(), 0, 24, 1, 1, 0, 0, &info);
            std::span<uint64_t> hashes = item.SubHashBuffer()->Hashes();
            for (size_t i = 0; i < hashes.size(); ++i)
                hashes[i] = SubHash(i);
            if (duringDecode)
                duringDecode();
        };
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A found item of the file, as a scan lists it: no row read yet.
    std::unique_ptr<TScanItem> Item(const QString& name)
    {
        // The size is read from disk, so a file removed afterwards is still listed with its old
        // size.
        auto item = Make(folder.path(), name, uint64_t(QFile(folder.path() + u'/' + name).size()));
        item->CreateSubHash();
        return item;
    }

    // A found item whose row the identification already read.
    std::unique_ptr<TScanItem> KnownItem(const QString& name)
    {
        auto item = Item(name);
        item->FindDbRow(false);
        EXPECT_NE(item->RowId, 0u);
        return item;
    }

    // Empty when the item has no buffer, which is how the tests see that a stopped or failed item
    // holds nothing.
    std::vector<uint64_t> Held(const TScanItem& item) const
    {
        const TSubHashBuffer* buffer = item.SubHashBuffer();
        if (buffer == nullptr)
            return {};
        return {buffer->Hashes().begin(), buffer->Hashes().end()};
    }

    static std::vector<uint64_t> Expected(size_t count)
    {
        std::vector<uint64_t> hashes;
        for (size_t i = 0; i < count; ++i)
            hashes.push_back(SubHash(i));
        return hashes;
    }

    // The sub-hash rows the cache holds for the row's file number.
    int32_t StoredRows(uint64_t rowId)
    {
        std::array<uint64_t, kImageSubHashCount> hashes{};
        // Returns the count ReadImageSubHashes reports for the stored row's file number.
        return ReadImageSubHashes(cache->Tables(), Stored(rowId).FileNumber(), hashes);
    }

    QStringList ProcessingMarks() const
    {
        // Names of the marks still present; an empty list means no file is left marked as being
        // processed.
        Registry registry(Registry::Access::Read, *store);
        registry.openKey(kProgramKey + QStringLiteral("\\Crash\\ProcessingFiles"), false);
        return registry.getValueNames();
    }

    QString FailureOf(TScanItem& item)
    {
        // The tests compare this to an empty string where RetrieveData is expected to return
        // without throwing.
        return scanitemtest::MessageOf([&] { ScanFileImage::RetrieveData(*work, item); });
    }

    QTemporaryDir folder;
    scanitemtest::CountingHeap heap;
    ScanParams params;
    std::atomic<bool> stop{false};
    std::unique_ptr<TCrashFiles> crashFiles;
    std::unique_ptr<TScanFileImageWork> work;
    std::array<uint8_t, 4> pixels{};
    MediaInfoRecord info;
    int decodes = 0;
    QStringList marksWhileDecoding;
    std::function<void()> duringDecode;
};

TEST_F(ScanFileImageItemTest, FirstPassStoresTheFingerprintAndLaterPassesOnlyReadIt)
{
    // A distinct name and content for each count, so the second pass cannot find the first pass's
    // row.
    for (const int32_t variants : {10, 5}) {
        SCOPED_TRACE(variants);
        UseVariantCount(variants);
        decodes = 0;
        const QString name = QStringLiteral("photo%1.png").arg(variants);
        Write(name, QByteArray(2000, char(variants)));

        const auto first = Item(name);
        ScanFileImage::RetrieveData(*work, *first);
        EXPECT_EQ(decodes, 1);
        // Exactly one mark, named after the item, exists during the decode and none remains
        // afterwards.
        EXPECT_EQ(marksWhileDecoding, QStringList{first->GetLogText(1)});
        EXPECT_TRUE(ProcessingMarks().isEmpty());
        EXPECT_EQ(Held(*first), Expected(size_t(variants)));
        ASSERT_NE(first->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(first->RowId));
        // The cache keeps all ten for a later scan that turns and mirrors.
        EXPECT_EQ(StoredRows(first->RowId), 10);
        const DBLiteFileRecord stored = Stored(first->RowId);
        // Both the item's in-memory row and the row read back from the cache must hold the decoded
        // info.
        for (const DBLiteFileRecord* row : {static_cast<const DBLiteFileRecord*>(&first->RowImage), &stored}) {
            EXPECT_EQ(row->Get(kTfBitsOrChannels), 32u);
            EXPECT_EQ(row->Get(kTfWidth), 3000u);
            EXPECT_EQ(row->Get(kTfHeight), 4000u);
            EXPECT_EQ(row->Get(kTfOrientation), 6u);
            EXPECT_EQ(row->Get(kTfHasInfo), 1u);
            EXPECT_EQ(row->Get(kTfSubHashCount), 10u);
            EXPECT_EQ(row->Get(kTfCodecId), 61u);
            EXPECT_EQ(row->Get(kTfProcessState), 0u);
        }

        // Found again, in this scan or a later one with either variant count.
        const auto unread = Item(name);
        ScanFileImage::RetrieveData(*work, *unread);
        EXPECT_EQ(unread->RowId, first->RowId);
        EXPECT_EQ(Held(*unread), Expected(size_t(variants)));
        // Still one decode: the second item got its fingerprint from the cache.
        EXPECT_EQ(decodes, 1);
    }
}

TEST_F(ScanFileImageItemTest, AKnownRowIsReadWithoutTakingIt)
{
    Write(QStringLiteral("a.png"), QByteArray(3000, 'a'));
    const auto first = Item(QStringLiteral("a.png"));
    ScanFileImage::RetrieveData(*work, *first);
    const auto known5 = KnownItem(QStringLiteral("a.png"));
    const auto known10 = KnownItem(QStringLiteral("a.png"));

    // Another thread holds the row for the whole call: taking it would wait
    // for ever.
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false;
    bool done = false;
    // The holder registers with the tables, locks the row, signals, and keeps the lock until the
    // main thread sets done.
    std::thread holder([&] {
        cache->Set().RegisterThreadOnTables();
        LockRow(cache->Tables()[CacheTable::TF], first->RowId, 0);
        std::unique_lock lock(mutex);
        locked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        UnlockRow(cache->Tables()[CacheTable::TF], first->RowId);
        cache->Set().UnregisterThreadOnTables();
    });
    {
        std::unique_lock lock(mutex);
        // Waiting for `locked` ensures both RetrieveData calls run while the row is held.
        changed.wait(lock, [&] { return locked; });
    }
    // Both variant counts read the cached row; if either tried to take the row, it would wait on
    // the holder and the test would never reach done.
    UseVariantCount(5);
    ScanFileImage::RetrieveData(*work, *known5);
    UseVariantCount(10);
    ScanFileImage::RetrieveData(*work, *known10);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_EQ(Held(*known5), Expected(5));
    EXPECT_EQ(Held(*known10), Expected(10));
    EXPECT_EQ(decodes, 1);
}

TEST_F(ScanFileImageItemTest, SmallFilesTakeTheResultsOfTheSameContent)
{
    // 4196 bytes. For below.png RecopyImage is 4197, one above the size, and the file is copied;
    // exactly.png sets 4196 and is decoded, so only a file strictly smaller than the limit is
    // copied, and 0 turns copying off.
    const QByteArray content(4096 + 100, 'c');
    struct Case {
        const char* name;
        int32_t recopy;
        bool exifPreview;
        bool copied;
        bool hashedBefore = false;
    };
    const Case cases[] = {
        {"below.png", int32_t(content.size()) + 1, false, true},
        {"exactly.png", int32_t(content.size()), false, false},
        // Its whole-file hash already in its row: looked up whatever the size.
        {"known.png", int32_t(content.size()), false, true, true},
        {"off.png", 0, false, false},
        {"preview.jpg", int32_t(content.size()) + 1, true, false},
        {"whole.jpg", int32_t(content.size()) + 1, false, true},
    };
    // Hashed for the look-up at its own first pass, then decoded.
    Write(QStringLiteral("original.png"), content);
    // The original's single decode is what later same-content files may copy instead of decoding.
    ScanFileImage::RetrieveData(*work, *Item(QStringLiteral("original.png")));
    ASSERT_EQ(decodes, 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        Write(name, content);
        Settings.RecopyImage.store(c.recopy);
        params.bHashExifPreview = c.exifPreview;
        UseVariantCount(5);
        decodes = 0;
        // Stores a whole-file hash in the row beforehand, so the look-up happens even though 4196
        // is not below the limit.
        if (c.hashedBefore) {
            const auto earlier = Item(name);
            ASSERT_TRUE(earlier->GetDbRow(false, false));
            CalculateItemCRC(*earlier, kHashFirstAndWhole, &stop);
            ASSERT_TRUE(earlier->HasHash(kHashWholeFile));
        }
        const auto item = Item(name);
        ScanFileImage::RetrieveData(*work, *item);
        EXPECT_EQ(decodes, c.copied ? 0 : 1);
        EXPECT_EQ(Held(*item), Expected(5));
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        // A copied file still gets all ten stored rows, although this work only holds five.
        EXPECT_EQ(StoredRows(item->RowId), 10);
        const DBLiteFileRecord stored = Stored(item->RowId);
        EXPECT_EQ(stored.Get(kTfWidth), 3000u);
        EXPECT_EQ(stored.Get(kTfSubHashCount), 10u);
        // Hashed below the limit or before; never hashed for a look-up it skips.
        EXPECT_EQ(item->HasHash(kHashWholeFile), c.copied);
    }
}

TEST_F(ScanFileImageItemTest, AStopStoresNothing)
{
    struct Case {
        const char* name;
        bool stopFirst;
        std::function<void()> duringDecode;
    };
    // A stop before hashing, a stop thrown out of the decode, and a stop set after the decode
    // returned; none may leave a fingerprint or a failure behind.
    const Case cases[] = {
        {"stopped-hashing.png", true, nullptr},
        {"stopped-decoding.png", false,
         [this] {
             stop = true;
             throw ExceptionEx(QStringLiteral("Test"), 1, QStringLiteral("Decode"), QStringLiteral("Stopped"),
                               LOG_ERROR, QString(), -1);
         }},
        {"stopped-after-decoding.png", false, [this] { stop = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        Write(name, QByteArray(5000, 's'));
        stop = c.stopFirst;
        duringDecode = c.duringDecode;
        decodes = 0;
        const auto item = Item(name);
        // A stop does not surface as a failure message.
        EXPECT_EQ(FailureOf(*item), QString());
        EXPECT_EQ(decodes, c.stopFirst ? 0 : 1);
        EXPECT_TRUE(Held(*item).empty());
        EXPECT_TRUE(ProcessingMarks().isEmpty());
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        EXPECT_EQ(StoredRows(item->RowId), 0);
        const DBLiteFileRecord stored = Stored(item->RowId);
        EXPECT_EQ(stored.Get(kTfProcessState), 0u) << "a Stop is not the file's fault";
        EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
        EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
    }
}

TEST_F(ScanFileImageItemTest, FailuresLeaveTheRowFreeAndMarkOnlyUndecodableFiles)
{
    zt::test::LogCapture log;
    struct Case {
        const char* name;
        std::function<void()> duringDecode;
        bool vanish;
        const char* message;
        uint64_t state;
    };
    const Case cases[] = {
        {"broken.png",
         [] {
             throw ExceptionEx(QStringLiteral("Test"), 1, QStringLiteral("Decode"), QStringLiteral("Broken picture"),
                               LOG_ERROR, QString(), -1);
         },
         false, "Broken picture", 1},
        {"library.png", [] { throw std::runtime_error("bad alloc in codec"); }, false, "bad alloc in codec", 1},
        {"unknown.png", [] { throw 7; }, false, "Exception ...", 1},
        // Gone between the listing and the content hashing.
        {"vanished.png", nullptr, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString path = Write(name, QByteArray(6000, 'f'));
        duringDecode = c.duringDecode;
        decodes = 0;
        const auto item = Item(name);
        if (c.vanish)
            QFile::remove(path);
        const QString failure = FailureOf(*item);
        if (c.message != nullptr)
            EXPECT_EQ(failure, QString::fromLatin1(c.message));
        else
            EXPECT_FALSE(failure.isEmpty());
        EXPECT_EQ(decodes, c.vanish ? 0 : 1);
        EXPECT_TRUE(ProcessingMarks().isEmpty());
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        EXPECT_EQ(StoredRows(item->RowId), 0);
        const DBLiteFileRecord stored = Stored(item->RowId);
        EXPECT_EQ(stored.Get(kTfProcessState), c.state);
        EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
    }
    const QStringList lines = log.records(QStringLiteral("ScanFileImageItem"));
    // All four cases, the vanished file included, log a begin line and an end-with-exception line,
    // and none logs a plain end line.
    EXPECT_EQ(lines.count(QStringLiteral("RetrieveData: Begin processing file")), 4);
    EXPECT_EQ(lines.count(QStringLiteral("RetrieveData: End processing file (With exception)")), 4);
    EXPECT_EQ(lines.count(QStringLiteral("RetrieveData: End processing file")), 0);
}

TEST_F(ScanFileImageItemTest, ARowShortOfItsSubHashesIsComputedAgain)
{
    Write(QStringLiteral("lost.png"), QByteArray(7000, 'l'));
    const auto first = Item(QStringLiteral("lost.png"));
    ScanFileImage::RetrieveData(*work, *first);
    // Removes the stored sub-hash rows while the file row still claims ten.
    first->DeleteDependentRows();
    ASSERT_EQ(Stored(first->RowId).Get(kTfSubHashCount), 10u);

    zt::test::LogCapture log;
    const auto again = KnownItem(QStringLiteral("lost.png"));
    // The read finds no sub-hashes where ten are promised, logs NumSubHash=-1 against Expected=10,
    // and decodes again.
    ScanFileImage::RetrieveData(*work, *again);
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(Held(*again), Expected(10));
    EXPECT_EQ(again->ProcessState(), 0u);
    EXPECT_EQ(StoredRows(again->RowId), 10);
    EXPECT_FALSE(HeldByAnyone(again->RowId));
    EXPECT_TRUE(log.text().contains(QStringLiteral("\r\nNumSubHash=-1 Expected=10")));
    EXPECT_EQ(log.records(QStringLiteral("ScanFileImageItem")),
              QStringList({QStringLiteral("RetrieveData: Begin processing file"),
                           QStringLiteral("RetrieveData: Wrong number of SubHash"),
                           QStringLiteral("RetrieveData: End processing file")}));

    // With Verbose off the begin and end lines are not written.
    gLogs.load()->SetLogLevel(2);
    // This pass reads the restored fingerprint, and with the lower level it adds no begin or end
    // lines, so the count stays at 3.
    ScanFileImage::RetrieveData(*work, *Item(QStringLiteral("lost.png")));
    EXPECT_EQ(log.records(QStringLiteral("ScanFileImageItem")).size(), 3);

    // Stopped before the new fingerprint: the row no longer promises one.
    again->DeleteDependentRows();
    stop = true;
    ScanFileImage::RetrieveData(*work, *KnownItem(QStringLiteral("lost.png")));
    EXPECT_EQ(Stored(again->RowId).Get(kTfSubHashCount), 0u);
    EXPECT_EQ(Stored(again->RowId).Get(kTfProcessState), 0u);
}

TEST_F(ScanFileImageItemTest, AFailureWhileTheCachedRowIsReadLeavesTheRowFree)
{
    Write(QStringLiteral("cached.png"), QByteArray(5000, 'h'));
    const auto first = Item(QStringLiteral("cached.png"));
    ScanFileImage::RetrieveData(*work, *first);

    // No memory for the sub-hashes, before and after the row is taken.
    zt::test::RefusingHeap refusing;
    // Every allocation fails, so the sub-hash buffer cannot be created whether or not the row was
    // read first.
    refusing.refuse = true;
    device.Heap = &refusing;
    for (const bool rowKnown : {true, false}) {
        SCOPED_TRACE(rowKnown);
        const auto item = rowKnown ? KnownItem(QStringLiteral("cached.png")) : Item(QStringLiteral("cached.png"));
        EXPECT_EQ(FailureOf(*item), QString::fromLatin1(std::bad_alloc().what()));
        EXPECT_EQ(item->RowId, first->RowId);
        EXPECT_FALSE(HeldByAnyone(first->RowId));
        EXPECT_TRUE(Held(*item).empty());
    }
    EXPECT_EQ(decodes, 1);
    // Running out of memory is not counted against the file, and its ten stored rows remain.
    EXPECT_EQ(Stored(first->RowId).Get(kTfProcessState), 0u);
    EXPECT_EQ(StoredRows(first->RowId), 10);
}

TEST_F(ScanFileImageItemTest, WithoutACacheTheFingerprintIsKeptForThisScan)
{
    Write(QStringLiteral("nocache.png"), QByteArray(5000, 'n'));
    // Without a cache there is no row to read or store, so RowId stays 0 and the results exist
    // only on the item.
    cache.reset();
    UseVariantCount(5);
    const auto item = Item(QStringLiteral("nocache.png"));
    ScanFileImage::RetrieveData(*work, *item);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(item->RowId, 0u);
    EXPECT_EQ(Held(*item), Expected(5));
    EXPECT_EQ(item->RowImage.Get(kTfWidth), 3000u);
    EXPECT_FALSE(item->HasHash(2)) << "hashed for a look-up that cannot be made";
}

TEST_F(ScanFileImageItemTest, AThreadWantingTheRowGetsItWhenTheFirstIsDone)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        const QString name = fails ? QStringLiteral("failing.png") : QStringLiteral("shared.png");
        Write(name, QByteArray(5000, fails ? 'f' : 's'));
        decodes = 0;
        // The same file listed twice, the second worker asking while the
        // first one decodes with the row held.
        const auto first = Item(name);
        const auto second = Item(name);
        // A separate work object for the second thread, sharing the same fake decoder.
        TScanFileImageWork otherWork(params, 10, &heap, &stop);
        otherWork.Decode = work->Decode;
        QString otherFailure;
        std::thread other;
        bool started = false;
        duringDecode = [&] {
            // Only the first decode starts the other worker; in the failing case the second
            // worker's own decode calls this again and must not start a further thread.
            if (std::exchange(started, true))
                return;
            other = std::thread([&] {
                cache->Set().RegisterThreadOnTables();
                otherFailure = scanitemtest::MessageOf([&] { ScanFileImage::RetrieveData(otherWork, *second); });
                cache->Set().UnregisterThreadOnTables();
            });
            // The first worker fails with the row held, so the second, once it gets the row, finds
            // no fingerprint and decodes for itself, giving 2 decodes instead of 1.
            if (fails)
                throw ExceptionEx(QStringLiteral("Test"), 1, QStringLiteral("Decode"), QStringLiteral("Broken"),
                                  LOG_ERROR, QString(), -1);
        };
        EXPECT_EQ(FailureOf(*first), fails ? QStringLiteral("Broken") : QString());
        // Joined before the checks, so the second worker's result and failure are complete.
        other.join();
        EXPECT_EQ(otherFailure, QString());
        // Done: the second finds the fingerprint; failed: it makes its own.
        EXPECT_EQ(decodes, fails ? 2 : 1);
        EXPECT_EQ(second->RowId, first->RowId);
        EXPECT_EQ(Held(*second), Expected(10));
        EXPECT_FALSE(HeldByAnyone(first->RowId));
    }
}

} // namespace
