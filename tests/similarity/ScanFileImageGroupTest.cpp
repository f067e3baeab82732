/*
 * Drives ScanFileImage::ManageItems over batches of fake image items and checks the groups the
 * pool ends up with, what each batch's update hands over and how many sub-hash warnings are
 * logged. Each test builds a TestPool with one device list and fills each item's sub-hash buffer
 * from a hand-made or random fingerprint. It then hands consecutive index ranges of that list to
 * ManageItems with one shared TImageGrouping and TLockedBucketMap, so items filed by an earlier
 * batch can still be found by a later one. The fixture installs ScanFilePairServices as the global
 * pair services in SetUp and clears them in TearDown.
 */
#include "similarity/ScanFileImageGroup.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupTestSupport.h"
#include "model/ScanItemSimilarity.h"
#include "similarity/Imagehash.h"
#include "similarity/ScanFileImageLevels.h"
#include "similarity/ScanFilePairServices.h"
#include "support/LogCapture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Fingerprint = std::array<uint64_t, kImageSubHashCount>;

// Mask of the lowest `count` bits, for example lowBits(14) is 0x3fff, so XOR with it changes
// exactly 14 bits; 64 or more is special-cased to all ones because shifting a 64-bit one by 64 is
// undefined.
uint64_t lowBits(int32_t count)
{
    return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

// A picture's fingerprint whose main hash and turned and mirrored forms
// carry keys apart from each other under every mask.
Fingerprint Picture()
{
    return {0x0123456789abcdefull, 0xfedcba9876543210ull, 0x0f1e2d3c4b5a6978ull, 0x5555aaaa3333ccccull,
            0x9696969669696969ull, 0x00ff00ff0f0f0f0full, 0xf0f0f0f0ff00ff00ull, 0x3c3c3c3cc3c3c3c3ull,
            0x0000ffff0000ffffull, 0xcccc3333aaaa5555ull};
}

// Another picture: every hash far from the first one's and from its keys.
Fingerprint OtherPicture()
{
    // Every byte of the XOR pattern has four bits set, so each slot lands 32 of its 64 bits away
    // from the picture's same slot.
    Fingerprint other = Picture();
    for (uint64_t& hash : other)
        hash ^= 0x6a6a6a6a6a6a6a6aull;
    other[kDctHashHigh] = ~other[kDctHashHigh];
    return other;
}

// The picture turned a quarter clockwise: its main hash is the picture's
// right-turned form, and turning it back left gives the picture's.
Fingerprint TurnedRight()
{
    // Starts from the other picture so that every slot not set below matches nothing of the
    // picture's; only the histogram hash is kept equal.
    const Fingerprint a = Picture();
    Fingerprint turned = OtherPicture();
    turned[kHistogramHash] = a[kHistogramHash];
    // Each form is the picture's form a quarter turn further right: main is the picture's right,
    // left is its main, 180 is its left and right is its 180.
    turned[kDctHash] = a[kDctHashRight];
    turned[kDctHashLeft] = a[kDctHash];
    turned[kDctHash180] = a[kDctHashLeft];
    turned[kDctHashRight] = a[kDctHash180];
    return turned;
}

// The picture's negative, its block hash `blockBits` bits away.
Fingerprint Negative(int32_t blockBits)
{
    // The main hash's two halves and the wavelet hash are inverted, while the block hash stays
    // near or far from the picture's depending on `blockBits`: 60 leaves only 4 of 64 bits equal,
    // and 14 leaves it 50 bits from an exact inverse.
    Fingerprint negative = Picture();
    negative[kDctHash] = ~negative[kDctHash];
    negative[kDctHashHigh] = ~negative[kDctHashHigh];
    negative[kWaveletHash] = ~negative[kWaveletHash];
    negative[kBlockHash] ^= lowBits(blockBits);
    return negative;
}

// The picture with the lowest bit of its main hash changed: as similar as a
// copy, but filed under another key by every mask but level 0's.
Fingerprint OneBitOff()
{
    Fingerprint near = Picture();
    near[kDctHash] ^= 1;
    return near;
}

// One image of a case; Pics must be listed in batch order, because the test loop takes each run of
// entries whose Batch equals the current batch number.
struct Pic {
    const char* Name;
    Fingerprint Hashes;
    int32_t Batch = 0;
    // Hashes in the buffer; fewer than the pool expects make a short one.
    size_t Count = kImageSubHashCount;
    // Its buffer is freed after its batch, as if its hashes had gone.
    bool Dropped = false;
};

// Groups holds each group's names joined by spaces and separated by " | "; Updates holds one text
// per batch separated by " / ", with "-" for a batch whose update is null; Warnings counts "Wrong
// number of SubHash" log lines.
struct Case {
    std::string Name{};
    int32_t Level = 3;
    bool Rotations = false;
    bool Negatives = false;
    bool Thorough = false;
    std::vector<Pic> Pics{};
    std::vector<std::pair<const char*, const char*>> Forced{};
    // The groups, master first, and what each batch handed over.
    const char* Groups = "";
    const char* Updates = "";
    int32_t Warnings = 0;
};

// A similar-images search by content at `level`.
void SearchImages(TScanCriteria& crit, int32_t level, bool rotations, bool mirrors, bool negatives)
{
    // Mirrors go to CritImageSym separately from rotations, so the table cases can turn without
    // mirroring.
    crit.Mode = smMediaSimilarContent;
    crit.Images = true;
    crit.bCompareContent = true;
    crit.Sensibility = level;
    crit.CritImageRot = rotations;
    crit.CritImageSym = mirrors;
    crit.CritImageNegative = negatives;
}

class ForcingScan : public scangrouptest::RecordingScan {
public:
    // Looks the pair up in both orders, so each entry in Forced works as an unordered pair.
    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override
    {
        return Forced.count({*a.Name, *b.Name}) != 0 || Forced.count({*b.Name, *a.Name}) != 0;
    }
    std::set<std::pair<QString, QString>> Forced;
};

class ImageGroupingTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        gScanItemPairServices.store(ScanFilePairServices());
    }
    void TearDown() override
    {
        gScanItemPairServices.store(nullptr);
        ScanItemFixture::TearDown();
    }

    scangrouptest::ScopedDiskList disks;
};

QString NamesOf(const std::vector<TScanItem*>& items)
{
    QStringList names;
    for (const TScanItem* item : items)
        names << *item->Name;
    return names.join(u' ');
}

// A null update is "-"; otherwise each new group prints as new(...) in item order, followed by one
// added(...) listing every item that joined an existing group, so an update with neither gives an
// empty string.
QString UpdateText(const TGroupsUpdate* update)
{
    if (update == nullptr)
        return QStringLiteral("-");
    QStringList parts;
    for (const TGroupItems* group : update->NewGroups)
        parts << QStringLiteral("new(%1)").arg(NamesOf(group->Items()));
    if (!update->GroupedItems.empty())
        parts << QStringLiteral("added(%1)").arg(NamesOf(update->GroupedItems));
    return parts.join(u' ');
}

std::vector<Case> Cases()
{
    const Fingerprint a = Picture();
    // Each Pics entry is name, fingerprint and batch. In the first case, a alone in batch 0
    // returns no update ("-"), and b in batch 1 meets a and opens the group with itself first,
    // giving "new(b a)".
    std::vector<Case> cases = {
        {.Name = "the second identical image leads the new group",
         .Pics = {{"a", a, 0}, {"b", a, 1}},
         .Groups = "b a",
         .Updates = "- / new(b a)"},
        {.Name = "a third image joins a group of an earlier batch",
         .Pics = {{"a", a, 0}, {"b", a, 0}, {"c", a, 1}},
         .Groups = "b a c",
         .Updates = "new(b a) / added(c)"},
        {.Name = "a third image joins a group new in its batch",
         .Pics = {{"a", a, 0}, {"b", a, 0}, {"c", a, 0}},
         .Groups = "b a c",
         .Updates = "new(b a c)"},
        {.Name = "other pictures stay apart",
         .Pics = {{"a", a, 0}, {"o", OtherPicture(), 0}, {"t", TurnedRight(), 0}},
         .Updates = "-"},
        {.Name = "a turned copy placed later meets the picture through its left-turned key",
         .Rotations = true,
         .Pics = {{"a", a, 0}, {"t", TurnedRight(), 1}},
         .Groups = "t a",
         .Updates = "- / new(t a)"},
        {.Name = "the picture placed later meets its turned copy through its right-turned key",
         .Rotations = true,
         .Pics = {{"t", TurnedRight(), 0}, {"a", a, 1}},
         .Groups = "a t",
         .Updates = "- / new(a t)"},
        {.Name = "a key one bit off is not searched in the default mode",
         .Pics = {{"a", a, 0}, {"n", OneBitOff(), 0}},
         .Updates = "-"},
        {.Name = "thorough compares every pair",
         .Thorough = true,
         .Pics = {{"a", a, 0}, {"n", OneBitOff(), 0}},
         .Groups = "n a",
         .Updates = "new(n a)"},
        {.Name = "level 0 compares every pair",
         .Level = 0,
         .Pics = {{"a", a, 0}, {"n", OneBitOff(), 0}},
         .Groups = "n a",
         .Updates = "new(n a)"},
        {.Name = "a forced pair is never grouped",
         .Pics = {{"a", a, 0}, {"f", a, 1}},
         .Forced = {{"a", "f"}},
         .Updates = "- / -"},
        {.Name = "a forced pair meets through a third image",
         .Pics = {{"a", a, 0}, {"f", a, 0}, {"c", a, 1}},
         .Forced = {{"a", "f"}},
         .Groups = "c a f",
         .Updates = "- / new(c a f)"},
        {.Name = "a candidate whose hashes are gone is skipped with one warning",
         .Pics = {{"a", a, 0, kImageSubHashCount, true}, {"x", a, 0}, {"b", a, 1}},
         .Forced = {{"a", "x"}},
         .Groups = "b x",
         .Updates = "- / new(b x)",
         .Warnings = 1},
        {.Name = "an image with a short buffer is neither grouped nor filed",
         .Rotations = true,
         .Pics = {{"s", a, 0, 5}, {"b", a, 1}},
         .Updates = "- / -"},
    };
    // Negatives are found under the inverted keys, and the pre-test takes
    // a block hash nearly all inverted at every level, one 14 bits away only
    // up to level 3.
    for (int32_t level = 0; level <= 5; ++level) {
        // Only a block hash 60 bits off, nearly all inverted, passes the pre-test at every level;
        // one 14 bits off passes only at level 3 or below, so at level 4 it yields no group and "-
        // / -".
        for (const int32_t bits : {60, 14}) {
            const bool grouped = bits == 60 || level <= 3;
            cases.push_back({.Name = "negative, block hashes " + std::to_string(bits) + " bits apart, level " +
                                     std::to_string(level),
                             .Level = level,
                             .Negatives = true,
                             .Pics = {{"a", a, 0}, {"n", Negative(bits), 1}},
                             .Groups = grouped ? "n a" : "",
                             .Updates = grouped ? "- / new(n a)" : "- / -"});
        }
    }
    return cases;
}

TEST_F(ImageGroupingTest, PlacesBatchesByKeysLevelsAndOptions)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        // A fresh capture for each case, so Warnings counts only that case's log lines.
        zt::test::LogCapture log;
        ForcingScan scan;
        SearchImages(scan.Crit, c.Level, c.Rotations, false, c.Negatives);
        for (const auto& [x, y] : c.Forced)
            scan.Forced.insert({QString::fromLatin1(x), QString::fromLatin1(y)});
        scangrouptest::TestPool pool(scan, skImage);
        pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("d"), pool, 1, false));
        TGroupPoolDevice& list = *pool.Devices.back();
        TLockedBucketMap buckets;
        // Rotations use all 10 variants and otherwise 5; the last flag is true for the keyed
        // search and false for the thorough mode that compares every pair.
        const TImageGrouping grouping{&pool, &buckets, c.Rotations ? 10 : 5, !c.Thorough};

        QStringList updates;
        size_t next = 0;
        // Each pass takes the run of Pics that share the current batch number; a batch number with
        // no entries yields the empty range first..first-1.
        for (int32_t batchNo = 0; next < c.Pics.size(); ++batchNo) {
            const size_t first = next;
            for (; next < c.Pics.size() && c.Pics[next].Batch == batchNo; ++next) {
                const Pic& pic = c.Pics[next];
                TFoundFile found = Found(QStringLiteral("/pictures"), QString::fromLatin1(pic.Name), 1000);
                TScanItem* item = pool.AddItemToDevice(list, found, false);
                item->CreateSubHash();
                // A Count below the pool's expectation allocates a short buffer, and copy_n fills
                // only that many hashes.
                item->AllocSubHashBuffer(pic.Count);
                std::copy_n(pic.Hashes.begin(), pic.Count, item->SubHashBuffer()->Hashes().begin());
            }
            // The batch's last index is inclusive, hence next - 1.
            const TWorkBatch batch{int32_t(first), int32_t(next) - 1, &list.Items, &list};
            const std::unique_ptr<TGroupsUpdate> update = ScanFileImage::ManageItems(grouping, batch);
            updates << UpdateText(update.get());
            // Freed only after ManageItems has filed the batch, so a later batch still finds the
            // item under its keys but with no hashes, which is the case expected to log one
            // warning.
            for (size_t i = first; i < next; ++i)
                if (c.Pics[i].Dropped)
                    list.Items[i]->FreeSubHash();
        }

        QStringList groups;
        for (int32_t g = 0; g < pool.Groups->Count(); ++g)
            groups << NamesOf(pool.Groups->At(g)->Items());
        EXPECT_EQ(groups.join(QStringLiteral(" | ")), QString::fromLatin1(c.Groups));
        EXPECT_EQ(updates.join(QStringLiteral(" / ")), QString::fromLatin1(c.Updates));
        EXPECT_EQ(log.count(QStringLiteral("Wrong number of SubHash")), c.Warnings);
    }
}

// The search turns candidates away on the hashes filed beside them before it
// reads their items: near the level's distances, across the halves of the
// main hash, the turned and mirrored forms in either order and the inverted
// hashes, two images placed in the mode that compares every pair are
// grouped exactly when the final test accepts them.
TEST_F(ImageGroupingTest, PairsAreGroupedExactlyWhenTheFinalTestAcceptsThem)
{
    // A fixed seed keeps the random fingerprints, and so any failing pair, the same on every run.
    std::mt19937_64 random(48);
    // Sets random bits until `count` distinct ones are set, so repeats of a bit do not count
    // twice; a count of 0 gives an empty mask.
    const auto flips = [&random](int32_t count) {
        uint64_t mask = 0;
        while (std::popcount(mask) < count)
            mask |= uint64_t(1) << (random() % 64);
        return mask;
    };
    struct Options {
        bool Turns;
        bool Negatives;
    };
    for (int32_t level = 0; level <= 5; ++level) {
        const TImageSensibility& row = ImageSensibility(level);
        for (const Options options : {Options{false, false}, Options{true, false}, Options{false, true},
                                      Options{true, true}}) {
            // 36 pairs per level and option set, six of each kind picked by pair % 6.
            for (int32_t pair = 0; pair < 36; ++pair) {
                Fingerprint a{};
                for (uint64_t& hash : a)
                    hash = random();
                Fingerprint b = a;
                for (uint64_t& hash : b)
                    hash = random();
                // b starts unrelated to a but with an equal block hash, so each kind below differs
                // from a only through the hashes it sets.
                b[kBlockHash] = a[kBlockHash];
                // Every level admits a turned form or a negative 6 bits away.
                const int32_t near = 4 + int32_t(random() % 5);
                switch (pair % 6) {
                case 0: // a copy, its main hash a few bits off in either half
                    b = a;
                    b[kDctHash] ^= flips(int32_t(random() % 4));
                    b[kDctHashHigh] ^= flips(int32_t(random() % 4));
                    break;
                case 1: // the main hash far off, the rest a copy's
                    b = a;
                    b[kDctHash] ^= flips(row.DctDistMax + int32_t(random() % 4));
                    break;
                case 2: // a turned or mirrored form of a near b's main hash
                    // kDctHashLeft plus 0 to 4 picks one of the five slots from the left-turned
                    // form onward.
                    b[kDctHash] = a[kDctHashLeft + random() % 5] ^ flips(near);
                    break;
                case 3: // b's turned or mirrored form near a's main hash
                    b[kDctHashLeft + random() % 5] = a[kDctHash] ^ flips(near);
                    break;
                case 4: // nearly a negative
                    b[kDctHash] = ~a[kDctHash] ^ flips(near);
                    b[kDctHashHigh] = ~a[kDctHashHigh] ^ flips(int32_t(random() % 4));
                    break;
                default: // unrelated
                    break;
                }
                SCOPED_TRACE(::testing::Message() << "level " << level << ", turns " << options.Turns
                                                  << ", negatives " << options.Negatives << ", pair " << pair);
                scangrouptest::RecordingScan scan;
                SearchImages(scan.Crit, level, options.Turns, options.Turns, options.Negatives);
                scangrouptest::TestPool pool(scan, skImage);
                pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("d"), pool, 1, false));
                TGroupPoolDevice& list = *pool.Devices.back();
                TLockedBucketMap buckets;
                // Every variant and the compare-every-pair mode, so grouping depends only on the
                // final test rather than on which keys are searched.
                const TImageGrouping grouping{&pool, &buckets, int32_t(kImageSubHashCount), false};
                // Each image is placed in a batch of its own, a and then b, so b is searched
                // against an already filed a.
                for (const auto& [name, hashes] : {std::pair{"a", a}, std::pair{"b", b}}) {
                    TFoundFile found = Found(QStringLiteral("/pictures"), QString::fromLatin1(name), 1000);
                    TScanItem* item = pool.AddItemToDevice(list, found, false);
                    item->CreateSubHash();
                    item->AllocSubHashBuffer(kImageSubHashCount);
                    std::copy(hashes.begin(), hashes.end(), item->SubHashBuffer()->Hashes().begin());
                    const int32_t index = int32_t(list.Items.size()) - 1;
                    ScanFileImage::ManageItems(grouping, TWorkBatch{index, index, &list.Items, &list});
                }
                // The later item b is passed first, matching the order in which the search meets
                // the pair; at most one group can form from two items.
                const bool similar = TestSimilarImage(*list.Items[1], *list.Items[0], ImageCompareLimits(level),
                                                      row.VariantDistMax, options.Turns, options.Turns,
                                                      options.Negatives);
                EXPECT_EQ(pool.Groups->Count(), similar ? 1 : 0);
            }
        }
    }
}

// Both items carry the full fingerprint but are marked kProcessImpossible.
TEST_F(ImageGroupingTest, EmptyOrIncomparableBatchHandsOverNothingAndFilesNothing)
{
    scangrouptest::RecordingScan scan;
    scan.Crit.Mode = smMediaSimilarContent;
    scan.Crit.Sensibility = 3;
    scangrouptest::TestPool pool(scan, skImage);
    pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("d"), pool, 1, false));
    TGroupPoolDevice& list = *pool.Devices.back();
    TLockedBucketMap buckets;
    const TImageGrouping grouping{&pool, &buckets, 5, true};
    for (const char* name : {"a", "b"}) {
        TFoundFile found = Found(QStringLiteral("/pictures"), QString::fromLatin1(name), 1000);
        TScanItem* item = pool.AddItemToDevice(list, found, false);
        item->CreateSubHash();
        item->AllocSubHashBuffer(kImageSubHashCount);
        const Fingerprint fp = Picture();
        std::copy(fp.begin(), fp.end(), item->SubHashBuffer()->Hashes().begin());
        item->SetProcessState(kProcessImpossible);
    }

    // First index above last: an empty range returns no update.
    EXPECT_EQ(ScanFileImage::ManageItems(grouping, TWorkBatch{1, 0, &list.Items, &list}), nullptr);
    // A batch of only impossible items returns no update, files no key in the buckets and forms no
    // group.
    EXPECT_EQ(ScanFileImage::ManageItems(grouping, TWorkBatch{0, 1, &list.Items, &list}), nullptr);
    EXPECT_EQ(buckets.KeyCount(), 0u);
    EXPECT_EQ(pool.Groups->Count(), 0);
}

} // namespace
