/*
 * Tests the sub-hash holders of scan items: which holder CreateSubHash makes for the pool kind,
 * how image and audio buffers are taken from and returned to the pool's counting heap, how image
 * buffers shrink, which holders SaveSubHashes writes and how LoadSubHashByKind reads them back for
 * a later item of the same file, and how video lookup maps are built. The order is CreateSubHash,
 * then AllocSubHashBuffer or filling the frame maps, then saving. FreeSubHash or destroying the
 * item returns buffers. CountingHeap records allocations, live blocks and live bytes, so each
 * step's memory use can be checked.
 */
#include "model/ScanItemCacheTestSupport.h"

#include <numeric>
#include <vector>

using namespace scanitemtest;

class ScanItemSubHashTest : public ScanItemFixture {
protected:
    // Sets the pool kind and heap on the shared device, then gives the item file number 42.
    std::unique_ptr<TScanItem> Item(int8_t kind)
    {
        device.Kind = kind;
        device.Heap = &heap;
        auto item = Make(QStringLiteral("/m"), QStringLiteral("a.bin"));
        item->RowImage.Set(kTfFileNumber, 42);
        services.Calls.clear();
        return item;
    }

    CountingHeap heap;
};

TEST_F(ScanItemSubHashTest, ImageBufferComesFromThePoolHeapOnceAndGoesBack)
{
    auto item = Item(skImage);
    item->CreateSubHash();
    ASSERT_NE(item->SubHashBuffer(), nullptr);
    EXPECT_EQ(item->VideoSubHash(), nullptr);
    EXPECT_FALSE(item->SubHashBuffer()->HasBuffer());

    // The second, smaller request leaves the existing buffer in place, so there is one 80-byte
    // allocation holding ten 8-byte hashes, all zeroed.
    item->AllocSubHashBuffer(kImageSubHashCount);
    item->AllocSubHashBuffer(3); // an existing buffer stays
    const TSubHashBuffer& buffer = *item->SubHashBuffer();
    ASSERT_EQ(buffer.Hashes().size(), kImageSubHashCount);
    EXPECT_EQ(heap.Allocations, 1);
    EXPECT_EQ(heap.Bytes, 80);
    EXPECT_TRUE(std::all_of(buffer.Hashes().begin(), buffer.Hashes().end(), [](uint64_t h) { return h == 0; }));

    item->FreeSubHash();
    EXPECT_EQ(item->SubHashBuffer(), nullptr);
    // Blocks counts live blocks, so 0 means the buffer went back to the heap.
    EXPECT_EQ(heap.Blocks, 0);

    // Freeing the item returns its buffer too.
    item->CreateSubHash();
    item->AllocSubHashBuffer(kImageSubHashCount);
    EXPECT_EQ(heap.Blocks, 1);
    // Destroying the item frees its buffer through the same heap.
    item.reset();
    EXPECT_EQ(heap.Blocks, 0);
}

TEST_F(ScanItemSubHashTest, HolderShapeFollowsThePoolKind)
{
    const auto audio = Item(skAudio);
    audio->CreateSubHash();
    audio->AllocSubHashBuffer(3); // the count does not matter for audio
    ASSERT_NE(audio->SubHashBuffer(), nullptr);
    EXPECT_EQ(audio->SubHashBuffer()->Words().size(), kAudioSubHashWords);
    // The audio holder has a fixed word count whatever count is passed; 96 bytes is 24 four-byte
    // words.
    EXPECT_EQ(heap.Bytes, 96);

    const auto video = Item(skVideo);
    // Video gets frame maps instead of a heap buffer, and its lookup maps stay empty until
    // PrepareVideoTimestampMaps builds them.
    video->CreateSubHash();
    ASSERT_NE(video->VideoSubHash(), nullptr);
    EXPECT_EQ(video->SubHashBuffer(), nullptr);
    EXPECT_TRUE(video->VideoSubHash()->FrameMaps[0].empty());
    EXPECT_FALSE(video->VideoSubHash()->LookupMaps);

    const auto files = Item(skFiles);
    // The files kind gets no holder, so allocating, loading (which returns 0) and saving do
    // nothing and call no service.
    files->CreateSubHash();
    files->AllocSubHashBuffer(10);
    EXPECT_EQ(files->SubHashBuffer(), nullptr);
    EXPECT_EQ(files->VideoSubHash(), nullptr);
    EXPECT_EQ(files->LoadSubHashByKind(10), 0);
    files->SaveSubHashes();
    EXPECT_TRUE(services.Calls.isEmpty());
}

TEST_F(ScanItemSubHashTest, ShrinkKeepsTheFirstFiveInANewBuffer)
{
    const auto item = Item(skImage);
    item->CreateSubHash();
    TSubHashBuffer& buffer = *item->SubHashBuffer();
    // The holder has no allocated buffer yet, so there is nothing to cut and no allocation
    // happens.
    TScanItem::ShrinkSubHashBuffer(buffer, &heap); // nothing to cut
    EXPECT_EQ(heap.Allocations, 0);

    item->AllocSubHashBuffer(kImageSubHashCount);
    std::iota(buffer.Hashes().begin(), buffer.Hashes().end(), uint64_t(1));
    // With hashes 1 to 10, shrinking keeps 1 to 5 in a new 40-byte block and frees the old one,
    // leaving a single live block.
    TScanItem::ShrinkSubHashBuffer(buffer, &heap);
    const std::vector<uint64_t> kept(buffer.Hashes().begin(), buffer.Hashes().end());
    EXPECT_EQ(kept, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(heap.Blocks, 1);
    EXPECT_EQ(heap.Bytes, 40);
}

// Sub-hashes stored by one item of a file and loaded by a later one.
class ScanItemSubHashRowsTest : public CacheItemFixture {
protected:
    std::unique_ptr<TScanItem> Item(int8_t kind, const QString& name = QStringLiteral("a.bin"))
    {
        device.Kind = kind;
        device.Heap = &heap;
        auto item = Make(QStringLiteral("/m"), name);
        // Uses the row the item already found in the cache, or creates one, so every item has a
        // row id for saving and loading.
        EXPECT_TRUE(item->RowId != 0 || item->GetDbRow(false, false));
        return item;
    }

    // How many rows the item's number has in the table of `kind`.
    int32_t StoredRows(int8_t kind, const TScanItem& item)
    {
        const CacheTables tables = cache->Tables();
        // Rows are looked up by file number, which ties a later item of the same file to the rows
        // an earlier item wrote.
        const uint32_t uiFK = item.RowImage.FileNumber();
        std::array<uint64_t, kImageSubHashRows> hashes{};
        std::array<uint32_t, kAudioSubHashRows> words{};
        switch (kind) {
        case skImage:
            return ReadImageSubHashes(tables, uiFK, hashes);
        case skAudio:
            return ReadAudioSubHash(tables, uiFK, words);
        default:
            // Video frames are read with a limit of 1000 and counted; any kind other than image or
            // audio is read this way.
            return int32_t(ReadVideoFrames(tables, uiFK, 1000).size());
        }
    }

    CountingHeap heap;
};

// Only complete holders reach the cache: a cut or partly filled image buffer
// would be stored as ten rows read past its end.
TEST_F(ScanItemSubHashRowsTest, OnlyCompleteHoldersAreSaved)
{
    struct Case {
        const char* what;
        int8_t kind;
        std::function<void(TScanItem&)> fill;
        int32_t rows;
    };
    // Expected rows: ten for a full image buffer, 24 for audio and one per frame-map entry for
    // video. A cut, partly allocated or missing image buffer stores none.
    const Case cases[] = {
        {"ten image sub-hashes", skImage, [](TScanItem& i) { i.AllocSubHashBuffer(kImageSubHashCount); }, 10},
        {"cut to five", skImage,
         [this](TScanItem& i) {
             i.AllocSubHashBuffer(kImageSubHashCount);
             TScanItem::ShrinkSubHashBuffer(*i.SubHashBuffer(), &heap);
         },
         0},
        {"three loaded", skImage, [](TScanItem& i) { i.AllocSubHashBuffer(3); }, 0},
        {"no buffer", skImage, [](TScanItem&) {}, 0},
        {"audio", skAudio, [](TScanItem& i) { i.AllocSubHashBuffer(0); }, 24},
        {"video", skVideo,
         [](TScanItem& i) {
             i.VideoSubHash()->FrameMaps[0][100] = {0xABCD, 1, 0};
             i.VideoSubHash()->FrameMaps[1][200] = {0x1234, 0, 1};
         },
         2},
    };
    for (const Case& c : cases) {
        // Each case's description serves as the file name, so each case has its own file and rows.
        const auto item = Item(c.kind, QString::fromLatin1(c.what));
        item->CreateSubHash();
        c.fill(*item);
        item->SaveSubHashes();
        EXPECT_EQ(StoredRows(c.kind, *item), c.rows) << c.what;
    }
    // The warning is counted over all cases together, so it is checked once after the loop.
    EXPECT_EQ(logCapture.count(QStringLiteral("Incomplete SubHash not saved")), 2);
}

TEST_F(ScanItemSubHashRowsTest, LoadingByKindTakesWhatAnEarlierItemStored)
{
    const auto image = Item(skImage);
    image->CreateSubHash();
    image->AllocSubHashBuffer(kImageSubHashCount);
    std::iota(image->SubHashBuffer()->Hashes().begin(), image->SubHashBuffer()->Hashes().end(), uint64_t(1));
    image->SaveSubHashes();
    // The image pool asks for the sub-hashes it compares.
    const auto imageAgain = Item(skImage);
    // Asking for five loads only the first five stored hashes into a new 40-byte buffer. The
    // earlier item's 80-byte buffer is still live, hence 80 + 40.
    EXPECT_EQ(imageAgain->LoadSubHashByKind(5), 5);
    const std::span<const uint64_t> five = imageAgain->SubHashBuffer()->Hashes();
    EXPECT_EQ(std::vector<uint64_t>(five.begin(), five.end()), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(heap.Bytes, 80 + 40);

    const auto audio = Item(skAudio);
    audio->CreateSubHash();
    audio->AllocSubHashBuffer(0);
    std::iota(audio->SubHashBuffer()->Words().begin(), audio->SubHashBuffer()->Words().end(), uint32_t(7));
    audio->SaveSubHashes();
    const auto audioAgain = Item(skAudio);
    // Audio loads all 24 words whatever count is asked, each equal to what the earlier item saved,
    // adding another 96-byte buffer.
    EXPECT_EQ(audioAgain->LoadSubHashByKind(5), 24);
    EXPECT_TRUE(std::equal(audioAgain->SubHashBuffer()->Words().begin(), audioAgain->SubHashBuffer()->Words().end(),
                           audio->SubHashBuffer()->Words().begin()));
    EXPECT_EQ(heap.Bytes, 80 + 40 + 96 + 96);

    // A video loads as many entries as its row counts.
    const auto video = Item(skVideo);
    video->CreateSubHash();
    video->VideoSubHash()->FrameMaps[0] = {{100, {0xAB, 1, 1}}, {200, {0xCD, 0, 0}}};
    video->VideoSubHash()->FrameMaps[1] = {{50, {0xEF, 0, 1}}};
    video->SaveSubHashes();
    // The count of 3 is the number of entries across both frame maps, written into the stored row
    // for the later item to read.
    video->RowImage.Set(kTfSubHashCount, 3);
    const TfField count[] = {kTfSubHashCount};
    ASSERT_TRUE(WriteMediaInfo(cache->Tables(), video->RowId, video->RowImage, count));
    const auto videoAgain = Item(skVideo);
    EXPECT_EQ(videoAgain->LoadSubHashByKind(5), 3);
    const TVideoSubHash& frames = *videoAgain->VideoSubHash();
    EXPECT_EQ(frames.FrameMaps[0].size(), 2u);
    EXPECT_EQ(frames.FrameMaps[0].at(100).Second, 1);
    EXPECT_EQ(frames.FrameMaps[1].at(50).Hash, 0xEFu);
}

TEST_F(ScanItemSubHashTest, VideoLookupMapsKeepOnlyHashesThatOccurOnce)
{
    TVideoSubHash holder;
    holder.FrameMaps[0] = {{10, {0xAB01, 1, 0}}, {20, {0xCD01, 0, 0}}, {30, {0xAB02, 1, 1}}, {40, {0xAB03, 0, 0}}};
    holder.FrameMaps[1] = {{5, {0x1234, 0, 0}}};
    EXPECT_EQ(SumTimestampCounts(holder, 0), 2);
    EXPECT_EQ(SumTimestampCounts(holder, 1), 0);
    EXPECT_EQ(SumTimestampCounts(holder, 2), 0);

    // The first window's mask 0xFF00 turns 0xAB01, 0xAB02 and 0xAB03 into 0xAB00, which drops out,
    // leaving 0xCD00 at timestamp 20. In the second map, 0x1234 becomes 0x1200 at timestamp 5.
    PrepareVideoTimestampMaps(holder, 0xFF00, 0xFFFF, 60000);
    ASSERT_TRUE(holder.LookupMaps);
    // 0xAB00 is met three times in the first window: it tells no frame apart.
    EXPECT_EQ((*holder.LookupMaps)[0], (TVideoLookupMap{{0xCD00, 20}}));
    EXPECT_EQ((*holder.LookupMaps)[1], (TVideoLookupMap{{0x1200, 5}}));
    ASSERT_TRUE(holder.HashSet);
    // The hash set keeps the unmasked hashes from every map, including those dropped from the
    // lookup maps.
    EXPECT_EQ(*holder.HashSet, (std::set<uint32_t>{0xAB01, 0xAB02, 0xAB03, 0xCD01, 0x1234}));
    EXPECT_TRUE(holder.Segments);
    // Segments are computed once through the services, with 60000 passed on.
    EXPECT_EQ(services.Calls, QStringList{QStringLiteral("ComputeVideoSegments 60000")});

    // Once built, nothing is built again, whatever the masks.
    const auto segments = holder.Segments;
    // A second call with other masks and another length leaves the maps, set and segments
    // unchanged and makes no further service call.
    PrepareVideoTimestampMaps(holder, 0xFFFF, 0xFF00, 1000);
    EXPECT_EQ((*holder.LookupMaps)[0], (TVideoLookupMap{{0xCD00, 20}}));
    EXPECT_EQ(holder.HashSet->size(), 5u);
    EXPECT_EQ(holder.Segments, segments);
    EXPECT_EQ(services.Calls.size(), 1);
}
