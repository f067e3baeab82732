/*
 * Exercises how two scan items are judged identical and how their content hashes are cached in the
 * files table of the fixture's cache. Compare2CRC goes by size, then a first-block hash, then a
 * whole-file hash, or, when asked, a sampled hash that the whole file confirms. RetreiveData and
 * CalculateItemCRC produce single hash kinds and write them into the item's row or, through a
 * TRowCreations batch, into rows made at the batch's end. ReadCounter measures bytes read and the
 * files table's lock counts exclusive takes, which shows both the work done and the write sections
 * used. Links, hard links, stops, vanished files, algorithm changes and byte-by-byte confirmation
 * of groups are covered as well.
 */
#include "engine/ScanCompare2CRC.h"
#include "engine/ScanCompare2CRCBytes.h"
#include "engine/ScanFileXTestSupport.h"

#include "db/DBLiteRowLock.h"
#include "foundation/ContentHash.h"
#include "model/ScanGroupItems.h"

#include <QFile>

using namespace scanfilextest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class Compare2CRCTest : public DiskItemFixture {
protected:
    // Two files of the given contents in a folder of their own, and their items.
    std::pair<std::unique_ptr<TScanItem>, std::unique_ptr<TScanItem>> Pair(const QString& folder,
                                                                           const QByteArray& a, const QByteArray& b)
    {
        pathA = tree->Write(folder + QStringLiteral("/a.bin"), a);
        pathB = tree->Write(folder + QStringLiteral("/b.bin"), b);
        return {DiskItem(pathA), DiskItem(pathB)};
    }

    // Whether another thread could take the item's row now (an item without
    // a row holds none).
    bool RowIsFree(const TScanItem& item)
    {
        // Row id 0 means no row, so nothing is held.
        if (item.RowId == 0)
            return true;
        DBLiteTable& files = cache->Tables()[CacheTable::TF];
        // A successful take is given back at once, leaving the row as it was.
        if (!LockRow(files, item.RowId, -1))
            return false;
        UnlockRow(files, item.RowId);
        return true;
    }

    QString pathA;
    QString pathB;
};

TEST_F(Compare2CRCTest, DecidesBySizeThenFirstBlockThenWholeFileAndCachesTheHashes)
{
    const QByteArray block = RandomBytes(4096, 1);
    const QByteArray odd = RandomBytes(4097, 2);
    QByteArray oddLast = odd;
    oddLast[4096] = char(oddLast[4096] ^ 1);
    const QByteArray big = RandomBytes(kMiB, 3);
    QByteArray bigEarly = big;
    bigEarly[10] = char(bigEarly[10] ^ 1);

    // MaxBytesRead bounds each case's reading. Empty files and differing sizes read nothing. Equal
    // first blocks in the 4097-byte pair force a whole read, up to 2 × (4096 + 4097). The big pair
    // that differs at byte 10 stops after 2 × 4096.
    const struct {
        const char* Name;
        QByteArray A;
        QByteArray B;
        bool Identical;
        uint64_t MaxBytesRead;
    } cases[] = {
        {"empty", QByteArray(), QByteArray(), true, 0},
        {"one block", block, block, true, 2 * 4096},
        {"last byte", odd, oddLast, false, 2 * (4096 + 4097)},
        {"sizes", RandomBytes(5000, 4), RandomBytes(5001, 4), false, 0},
        {"first block", big, bigEarly, false, 2 * 4096},
        {"whole", big, big, true, 2 * (4096 + kMiB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto [a, b] = Pair(QString::fromLatin1(c.Name), c.A, c.B);
        ReadCounter read;
        EXPECT_EQ(Compare2CRC(*a, *b, false, nullptr), c.Identical);
        EXPECT_LE(read.Bytes(), c.MaxBytesRead);

        // A later scan of the unchanged files finds every hash in the cache.
        auto laterA = DiskItem(pathA);
        auto laterB = DiskItem(pathB);
        read.Reset();
        EXPECT_EQ(Compare2CRC(*laterA, *laterB, false, nullptr), c.Identical);
        EXPECT_EQ(read.Bytes(), 0u);
    }
}

TEST_F(Compare2CRCTest, SmallFilesTakeTheirFirstBlockAsWholeFileHash)
{
    auto [a, b] = Pair(QStringLiteral("small"), RandomBytes(4096, 5), RandomBytes(4096, 5));
    ASSERT_TRUE(Compare2CRC(*a, *b, false, nullptr));
    for (const TScanItem* item : {a.get(), b.get()}) {
        const DBLiteFileRecord row = Stored(*item);
        EXPECT_EQ(row.Get(kTfHasCrc1), 1u);
        EXPECT_EQ(row.Get(kTfHasCrc2), 1u);
        // crc2 equal to crc1 shows that the first-block hash was reused as the whole-file hash.
        EXPECT_EQ(row.Get(kTfCrc2), row.Get(kTfCrc1));
        EXPECT_EQ(row.Get(kTfHashAlgo), CacheHashAlgorithm(4));
    }
}

TEST_F(Compare2CRCTest, ALinkComparesByItsTargetsWholeContent)
{
    const QByteArray content = RandomBytes(kMiB, 6);
    tree->Write(QStringLiteral("links/x.bin"), content);
    auto copy = DiskItem(tree->Write(QStringLiteral("links/y.bin"), content));
    auto link = DiskItem(tree->SymLink(QStringLiteral("links/x.bin"), QStringLiteral("links/l.bin")));
    ASSERT_TRUE(link->Link());
    // The link reports its target's size, 1 MiB.
    EXPECT_EQ(link->ContentSize(), uint64_t(kMiB));
    EXPECT_TRUE(Compare2CRC(*link, *copy, false, nullptr));

    // Two links whose targets share their first 4096 bytes only. The link's
    // own row size is not its target's: its first-block hash must not pass
    // for its whole-file hash, now or in a later scan.
    QByteArray p = RandomBytes(8192, 7);
    QByteArray q = p;
    q[5000] = char(q[5000] ^ 1);
    tree->Write(QStringLiteral("links/p.bin"), p);
    tree->Write(QStringLiteral("links/q.bin"), q);
    const QString toP = tree->SymLink(QStringLiteral("links/p.bin"), QStringLiteral("links/lp.bin"));
    const QString toQ = tree->SymLink(QStringLiteral("links/q.bin"), QStringLiteral("links/lq.bin"));
    auto linkP = DiskItem(toP);
    auto linkQ = DiskItem(toQ);
    RetreiveData(*linkP, kHashFirstBlock, nullptr);
    EXPECT_EQ(Stored(*linkP).Get(kTfHasCrc2), 0u);
    EXPECT_FALSE(Compare2CRC(*linkP, *linkQ, false, nullptr));
    auto laterP = DiskItem(toP);
    auto laterQ = DiskItem(toQ);
    // Fresh items read the cached rows, so a wrong whole-file hash stored earlier would surface
    // here.
    EXPECT_FALSE(Compare2CRC(*laterP, *laterQ, false, nullptr));
}

TEST_F(Compare2CRCTest, TwoPathsOfOneFileAreNeverAPairButHardLinksAre)
{
    tree->Write(QStringLiteral("same/a.bin"), "a");
    tree->Write(QStringLiteral("same/b.bin"), "a");
    tree->Write(QStringLiteral("same/h1.bin"), "h");
    auto a = DiskItem(tree->Path(QStringLiteral("same/a.bin")));
    auto b = DiskItem(tree->Path(QStringLiteral("same/b.bin")));
    auto toA = DiskItem(tree->SymLink(QStringLiteral("same/a.bin"), QStringLiteral("same/la.bin")));
    auto toA2 = DiskItem(tree->SymLink(QStringLiteral("same/a.bin"), QStringLiteral("same/la2.bin")));
    auto h1 = DiskItem(tree->Path(QStringLiteral("same/h1.bin")));
    auto h2 = DiskItem(tree->HardLink(QStringLiteral("same/h1.bin"), QStringLiteral("same/h2.bin")));
    // Made after the hard link, so that it sees two names.
    h1 = DiskItem(tree->Path(QStringLiteral("same/h1.bin")));
    auto toH1 = DiskItem(tree->SymLink(QStringLiteral("same/h1.bin"), QStringLiteral("same/lh1.bin")));

    EXPECT_TRUE(h1->Identity().IsHardLink());
    EXPECT_TRUE(h2->Identity().IsHardLink());
    EXPECT_FALSE(a->Identity().IsHardLink());

    const struct {
        const TScanItem* A;
        const TScanItem* B;
        bool OneFile;
    } cases[] = {
        {a.get(), toA.get(), true},  {toA.get(), a.get(), true}, {toA.get(), toA2.get(), true},
        {h1.get(), h2.get(), false}, {toH1.get(), h2.get(), true}, {a.get(), b.get(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AreTwoPathsOfOneFile(*c.A, *c.B), c.OneFile)
            << c.A->GetLogText(0).toStdString() << " " << c.B->GetLogText(0).toStdString();

    // An item the identification knows nothing of (archive entry, device object).
    auto unknown = Make(QStringLiteral("/x.zip/in"), QStringLiteral("a.bin"), 1);
    // Two such items are not taken as one file.
    EXPECT_FALSE(AreTwoPathsOfOneFile(*unknown, *Make(QStringLiteral("/x.zip/in"), QStringLiteral("b.bin"), 1)));
}

TEST_F(Compare2CRCTest, AnEqualSampleIsConfirmedByTheWholeFile)
{
    // Two big sparse files that differ inside a gap between sampled chunks.
    const THashSettings settings = ReadHashSettings();
    const qint64 size = 60 * kMiB;
    // SampledHashGap gives the spacing between sampled chunks for this size; the test needs a
    // positive gap.
    const qint64 gap = SampledHashGap(uint64_t(size), settings);
    ASSERT_GT(gap, 0);
    // An offset meant to fall in the first gap between sampled chunks; the equal sampled hashes
    // checked below confirm that it does.
    const qint64 inGap = 4096 + settings.BlockSize + gap / 2;
    const QByteArray mark = RandomBytes(16, 8);
    auto a = DiskItem(tree->Sparse(QStringLiteral("sparse/a.img"), size, 100, mark));
    tree->Sparse(QStringLiteral("sparse/b.img"), size, 100, mark);
    tree->Patch(QStringLiteral("sparse/b.img"), inGap, mark);
    auto b = DiskItem(tree->Path(QStringLiteral("sparse/b.img")));
    auto c = DiskItem(tree->Sparse(QStringLiteral("sparse/c.img"), size, 100, mark));

    // The third argument asks for the sampled comparison; a and c are written identically.
    EXPECT_TRUE(Compare2CRC(*a, *c, true, nullptr));
    // The sampled hashes agree, so only the whole-file hash separates a from b.
    EXPECT_FALSE(Compare2CRC(*a, *b, true, nullptr));
    ASSERT_TRUE(HasContentHash(*a, kHashSampled));
    ASSERT_TRUE(HasContentHash(*b, kHashSampled));
    EXPECT_EQ(ContentHashValue(*a, kHashSampled), ContentHashValue(*b, kHashSampled)) << "the mark is not in a gap";
    EXPECT_NE(ContentHashValue(*a, kHashWholeFile), ContentHashValue(*b, kHashWholeFile));

    // MurmurHash3 samples without gaps: its sample already tells them apart.
    device.Algo = 3;
    auto murmurA = DiskItem(tree->Path(QStringLiteral("sparse/a.img")));
    auto murmurB = DiskItem(tree->Path(QStringLiteral("sparse/b.img")));
    EXPECT_FALSE(Compare2CRC(*murmurA, *murmurB, true, nullptr));
    EXPECT_NE(ContentHashValue(*murmurA, kHashSampled), ContentHashValue(*murmurB, kHashSampled));
    // Since the samples already differ, no whole-file hash is made.
    EXPECT_FALSE(HasContentHash(*murmurA, kHashWholeFile));
}

TEST_F(Compare2CRCTest, AStopStoresNothingOfTheStepItInterrupts)
{
    const QByteArray content = RandomBytes(kMiB, 9);
    auto [a, b] = Pair(QStringLiteral("stop"), content, content);
    // a gets both hashes and b only the first block, so a compare must hash b's whole file.
    RetreiveData(*a, kHashFirstBlock, nullptr);
    RetreiveData(*b, kHashFirstBlock, nullptr);
    RetreiveData(*a, kHashWholeFile, nullptr);

    TCancelFlag stop{true};
    // The stop cuts off b's whole-file hash: nothing of it is stored, b stays comparable, and its
    // row is given back.
    EXPECT_FALSE(Compare2CRC(*a, *b, false, &stop));
    EXPECT_EQ(Stored(*b).Get(kTfHasCrc2), 0u);
    EXPECT_EQ(Stored(*a).Get(kTfHasCrc2), 1u);
    EXPECT_TRUE(b->IsComparable());
    EXPECT_TRUE(RowIsFree(*b));

    stop = false;
    EXPECT_TRUE(Compare2CRC(*a, *b, false, &stop));
}

TEST_F(Compare2CRCTest, HashesOfAnotherAlgorithmCountAsAbsent)
{
    const QByteArray content = RandomBytes(8192, 10);
    auto [a, b] = Pair(QStringLiteral("algo"), content, content);
    RetreiveData(*a, kHashFirstAndWhole, nullptr);
    ASSERT_TRUE(HasContentHash(*a, kHashWholeFile));

    // Changing the device's algorithm makes the stored hashes unusable, so the compare reads the
    // files again and the row records algorithm 2.
    device.Algo = 2;
    EXPECT_FALSE(HasContentHash(*a, kHashFirstBlock));
    ReadCounter read;
    EXPECT_TRUE(Compare2CRC(*a, *b, false, nullptr));
    EXPECT_GT(read.Bytes(), 0u);
    EXPECT_EQ(Stored(*a).Get(kTfHashAlgo), CacheHashAlgorithm(2));
}

// A file removed after the walk is left out (logged and counted by its
// scan), not raised as a failure: the item drops out and its row is free.
TEST_F(Compare2CRCTest, AVanishedFileIsLeftOutAndLeavesItsRowFree)
{
    auto [a, b] = Pair(QStringLiteral("gone"), RandomBytes(6000, 11), RandomBytes(6000, 11));
    ASSERT_TRUE(QFile::remove(pathB));
    EXPECT_NO_THROW(RetreiveData(*b, kHashFirstBlock, nullptr));
    // The vanished item drops out of comparison instead of throwing.
    EXPECT_FALSE(b->IsComparable());
    EXPECT_FALSE(HasContentHash(*b, kHashFirstBlock));
    EXPECT_TRUE(RowIsFree(*b));
    EXPECT_FALSE(Compare2CRC(*a, *b, false, nullptr));
}

// A hashing step writes its hashes in one section at its end: a file without
// a row gets it then, hashes included, and a held row takes them in the
// section that gives it back. A small file costs the files table one
// exclusive take (its row made with its hash), a large one whose first block
// matches two more (its row taken; the whole-file hash and give-back).
TEST_F(Compare2CRCTest, HashesAreWrittenInTheSectionThatGivesTheRowBack)
{
    DBLiteRwLock& lock = cache->Tables()[CacheTable::TF].RwLock();
    const struct {
        const char* Name;
        QByteArray Content;
        uint64_t Takes;
    } cases[] = {
        {"small", RandomBytes(3000, 15), 2 * 1},
        {"large", RandomBytes(kMiB, 16), 2 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto [a, b] = Pair(QString::fromLatin1(c.Name), c.Content, c.Content);
        const uint64_t before = lock.ExclusiveTakes();
        ASSERT_TRUE(Compare2CRC(*a, *b, false, nullptr));
        EXPECT_EQ(lock.ExclusiveTakes() - before, c.Takes);
        for (const TScanItem* item : {a.get(), b.get()}) {
            EXPECT_TRUE(RowIsFree(*item));
            // The stored row matches the item's in-memory image, hashes included.
            EXPECT_EQ(Stored(*item).Bytes, item->RowImage.Bytes);
            EXPECT_EQ(Stored(*item).Get(kTfHasCrc2), 1u);
        }
    }
}

// A file without a row when its hashing started, whose row another thread
// made meanwhile: the hashes go into that row, which is given back.
TEST_F(Compare2CRCTest, ARowMadeMeanwhileTakesTheHashes)
{
    auto [a, b] = Pair(QStringLiteral("meanwhile"), RandomBytes(3000, 17), RandomBytes(3000, 17));
    ASSERT_EQ(a->RowId, 0u);
    auto other = DiskItem(pathA);
    // Another item for the same path makes the row while a still has none.
    ASSERT_TRUE(other->GetDbRow(false, false));

    RetreiveData(*a, kHashFirstBlock, nullptr);
    // a adopts that row id instead of making a second row, and it gives the row back.
    EXPECT_EQ(a->RowId, other->RowId);
    EXPECT_TRUE(RowIsFree(*a));
    const DBLiteFileRecord row = Stored(*a);
    EXPECT_EQ(row.Bytes, a->RowImage.Bytes);
    EXPECT_EQ(row.Get(kTfHasCrc1), 1u);
    EXPECT_EQ(row.FileNumber(), other->RowImage.FileNumber());
    EXPECT_TRUE(Compare2CRC(*a, *b, false, nullptr));
}

// A worker's batch makes the rows of the files it hashed without one while
// it hashes the next: no row until the batch's end, then each with its
// hashes, and a row another thread made meanwhile takes them. A file left
// out of a batch that waited (its whole file hashed next) gets its row from
// that hash, with both hashes, in one exclusive take.
TEST_F(Compare2CRCTest, ABatchMakesItsRowsAtItsEndAndAFileHashedWholeNextOnce)
{
    DBLiteRwLock& lock = cache->Tables()[CacheTable::TF].RwLock();
    const QByteArray small = RandomBytes(3000, 18);
    auto [a, b] = Pair(QStringLiteral("batch"), small, small);
    auto other = DiskItem(pathB);
    {
        TRowCreations batch;
        RetreiveData(*a, kHashFirstBlock, nullptr, nullptr, &batch);
        ASSERT_TRUE(other->GetDbRow(false, false));
        RetreiveData(*b, kHashFirstBlock, nullptr, nullptr, &batch);
        // a has its hash in memory but no row yet.
        EXPECT_EQ(a->RowId, 0u) << "made at the batch's end";
        EXPECT_TRUE(HasContentHash(*a, kHashFirstBlock));
        batch.Finish();
    }
    for (const TScanItem* item : {a.get(), b.get()}) {
        ASSERT_NE(item->RowId, 0u);
        EXPECT_TRUE(RowIsFree(*item));
        EXPECT_EQ(Stored(*item).Bytes, item->RowImage.Bytes);
        EXPECT_EQ(Stored(*item).Get(kTfHasCrc1), 1u);
    }
    // b's hashes went into the row that other made, not into a new one.
    EXPECT_EQ(b->RowId, other->RowId) << "the row made meanwhile";

    const QByteArray big = RandomBytes(kMiB, 19);
    auto [c, d] = Pair(QStringLiteral("whole"), big, big);
    const uint64_t before = lock.ExclusiveTakes();
    {
        TRowCreations firstBlocks(true);
        RetreiveData(*c, kHashFirstBlock, nullptr, nullptr, &firstBlocks);
        RetreiveData(*d, kHashFirstBlock, nullptr, nullptr, &firstBlocks);
        // c is forgotten before Finish, so only d's row is made, at a cost of one exclusive take.
        firstBlocks.Forget({c.get()});
        firstBlocks.Finish();
    }
    EXPECT_EQ(c->RowId, 0u);
    ASSERT_NE(d->RowId, 0u);
    EXPECT_EQ(lock.ExclusiveTakes() - before, 1u) << "d's row alone";
    {
        TRowCreations wholes;
        // Hashing c's whole file makes its row once, holding the first-block hash kept in memory
        // and the new whole-file hash; the take count goes from 1 to 2.
        RetreiveData(*c, kHashWholeFile, nullptr, nullptr, &wholes);
    }
    ASSERT_NE(c->RowId, 0u);
    EXPECT_EQ(lock.ExclusiveTakes() - before, 2u) << "c's row made once, with both hashes";
    const DBLiteFileRecord row = Stored(*c);
    EXPECT_EQ(row.Bytes, c->RowImage.Bytes);
    EXPECT_EQ(row.Get(kTfHasCrc1), 1u);
    EXPECT_EQ(row.Get(kTfHasCrc2), 1u);
    EXPECT_TRUE(Compare2CRC(*c, *d, false, nullptr));
}

TEST_F(Compare2CRCTest, OnlyTheFourHashKindsComputeAnything)
{
    auto [a, b] = Pair(QStringLiteral("kinds"), RandomBytes(6000, 12), RandomBytes(6000, 13));
    ReadCounter read;
    // None of these values is one of the four kinds that compute, so neither call reads a byte.
    for (const int32_t kind : {0, 4, 5, 11, 13}) {
        CalculateItemCRC(*a, kind, nullptr);
        RetreiveData(*a, kind, nullptr);
    }
    EXPECT_EQ(read.Bytes(), 0u);
    EXPECT_FALSE(HasContentHash(*a, kHashFirstBlock));
}

TEST_F(Compare2CRCTest, WithoutACacheEachFileIsHashedOnce)
{
    // With no cache the items have no rows and their hashes stay on the items, so repeated
    // compares in either order read nothing.
    cache.reset();
    const QByteArray content = RandomBytes(kMiB, 14);
    auto [a, b] = Pair(QStringLiteral("nocache"), content, content);
    ASSERT_EQ(a->RowId, 0u);
    ASSERT_TRUE(Compare2CRC(*a, *b, false, nullptr));
    ReadCounter read;
    EXPECT_TRUE(Compare2CRC(*a, *b, false, nullptr));
    EXPECT_TRUE(Compare2CRC(*b, *a, false, nullptr));
    EXPECT_EQ(read.Bytes(), 0u);
}

TEST_F(Compare2CRCTest, BytesConfirmWhatTheHashesFound)
{
    const QByteArray content = RandomBytes(200000, 15);
    QByteArray lastByte = content;
    lastByte[lastByte.size() - 1] = char(lastByte.back() ^ 1);
    auto master = DiskItem(tree->Write(QStringLiteral("bytes/m.bin"), content));
    auto same = DiskItem(tree->Write(QStringLiteral("bytes/s.bin"), content));
    auto last = DiskItem(tree->Write(QStringLiteral("bytes/l.bin"), lastByte));
    auto longer = DiskItem(tree->Write(QStringLiteral("bytes/g.bin"), content + "x"));
    auto gone = DiskItem(tree->Write(QStringLiteral("bytes/x.bin"), content));
    auto empty1 = DiskItem(tree->Write(QStringLiteral("bytes/e1.bin"), QByteArray()));
    auto empty2 = DiskItem(tree->Write(QStringLiteral("bytes/e2.bin"), QByteArray()));
    auto link = DiskItem(tree->SymLink(QStringLiteral("bytes/s.bin"), QStringLiteral("bytes/ls.bin")));
    // x.bin's item is made before the file is removed, so comparing it fails instead of being left
    // out.
    ASSERT_TRUE(QFile::remove(tree->Path(QStringLiteral("bytes/x.bin"))));

    const struct {
        TScanItem* B;
        TByteCompare Expected;
    } cases[] = {
        {same.get(), TByteCompare::Identical}, {last.get(), TByteCompare::Different},
        {longer.get(), TByteCompare::Different}, {gone.get(), TByteCompare::Failed},
        {link.get(), TByteCompare::Identical},
    };
    // Against the master, the same content is identical, a changed last byte or an extra byte
    // differs, a missing file fails, and the link compares by its target s.bin.
    for (const auto& c : cases)
        EXPECT_EQ(CompareItemBytes(*master, *c.B, nullptr), c.Expected) << c.B->GetLogText(0).toStdString();
    EXPECT_EQ(CompareItemBytes(*empty1, *empty2, nullptr), TByteCompare::Identical);
    TCancelFlag stop{true};
    // A stop that is already set gives Stopped.
    EXPECT_EQ(CompareItemBytes(*master, *same, &stop), TByteCompare::Stopped);

    TGroupItems confirmed(nullptr, master.get(), same.get(), kGroupFound);
    confirmed.AddItem(link.get());
    confirmed.bNeedsByteCheck = true;
    // All three members match, so the byte-check flag is cleared.
    EXPECT_EQ(ConfirmGroupBytes(confirmed, nullptr), TByteCompare::Identical);
    EXPECT_FALSE(confirmed.bNeedsByteCheck);

    TGroupItems collided(nullptr, empty1.get(), empty2.get(), kGroupFound);
    collided.AddItem(last.get());
    collided.bNeedsByteCheck = true;
    // Two empty files and one 200000-byte file make the group differ, and the flag stays set.
    EXPECT_EQ(ConfirmGroupBytes(collided, nullptr), TByteCompare::Different);
    EXPECT_TRUE(collided.bNeedsByteCheck);
}

} // namespace
