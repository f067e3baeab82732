/*
 * Tests the ordering of duplicate groups. CompareForOrder compares two items by one key and
 * reverses the result for a negated code, while CompareDuplicatesOrder breaks ties so that only an
 * item compared with itself gives zero. SortItems and ReverseOrder reorder a group and return a
 * size difference, and ItemQualityScore folds media values into one number. Items come from the
 * media fixture, whose scan kind each case sets before making items; groups are built over them in
 * a chosen order. A final randomised test checks that every code, including out-of-range ones,
 * gives a total order that a stable sort follows.
 */
#include "model/ScanGroupItemsOrder.h"

#include "model/ScanGroupItems.h"
#include "model/ScanItemMediaTestSupport.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace mediatest;

namespace {

// Extreme values are placed next to small ones, so a key that subtracts instead of compares
// overflows and flips its sign.
constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();
constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kH264 = 27;
constexpr uint32_t kMp3 = 0x15001;

// The pool's kind is unused by these tests; the cases set the kind on the fixture's scan instead.
class NoPool : public TGroupItemsPool {
public:
    int8_t PoolKind() const override { return 0; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }
};

// Reduces a comparison to -1, 0 or 1, so antisymmetry is checked without requiring exactly negated
// magnitudes.
int sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

class ScanGroupItemsOrderTest : public MediaItemFixture {
protected:
    std::unique_ptr<TGroupItems> Group(const std::vector<TScanItem*>& members)
    {
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (TScanItem* item : members)
            group->AddItem(item);
        return group;
    }

    // Returns a copy, so a snapshot taken before a sort is not changed by it.
    static std::vector<TScanItem*> Order(const TGroupItems& group) { return group.Items(); }

    // A square image with the given side in pixels and the given byte size.
    TScanItem& Image(const QString& name, uint16_t side, uint64_t size) { return Item(name, Media{side, side}, size); }

    NoPool pool;
};

// Every key in both directions: three items whose keys rise from the first
// to the third, put into a group out of order. Extreme values catch keys
// that are subtracted instead of compared.
TEST_F(ScanGroupItemsOrderTest, EveryKeyOrdersBothWays)
{
    using Make = std::function<TScanItem&(int rank)>;
    // MakeItem(rank) builds the item of rank 0, 1 or 2, whose key rises with the rank under the
    // scan kind given in Kind.
    struct Case {
        int32_t Key;
        int8_t Kind;
        Make MakeItem;
    };
    const auto named = [this](std::array<const char*, 3> names) {
        return [this, names](int rank) -> TScanItem& { return Item(QString::fromUtf8(names[size_t(rank)])); };
    };
    // Makes an item named f<rank>.mp4, then applies the setter to it.
    const auto media = [this](std::function<void(TScanItem&, int)> set) {
        return [this, set](int rank) -> TScanItem& {
            TScanItem& item = Item(QStringLiteral("f%1.mp4").arg(rank));
            set(item, rank);
            return item;
        };
    };
    const auto meta = [&media](std::function<void(TItemMetadata&, int)> set) {
        return media([set](TScanItem& item, int rank) { set(MetadataOf(item), rank); });
    };
    // "abc" < "ABD" < "b" holds only if letter case is folded, because a plain comparison puts 'A'
    // before 'a' and so "ABD" before "abc".
    const auto text = [&meta](QString TItemMetadata::*field) {
        return meta([field](TItemMetadata& m, int rank) {
            m.*field = std::array{QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("b")}[size_t(rank)];
        });
    };
    // Writes one value per rank into a row image field.
    const auto row = [&media](TfField field, std::array<uint64_t, 3> values) {
        return media([field, values](TScanItem& item, int rank) { item.RowImage.Set(field, values[size_t(rank)]); });
    };

    const std::vector<Case> cases = {
        {ioPathFileName, skFiles,
            [this](int rank) -> TScanItem& {
                // Ordered by folder first, letter case ignored.
                const std::array folders = {QStringLiteral("/a"), QStringLiteral("/B"), QStringLiteral("/c")};
                // The names descend while the folders rise, so the expected order holds only if
                // the folder decides first and "/B" is folded to sit between "/a" and "/c".
                const std::array names = {QStringLiteral("z.txt"), QStringLiteral("y.txt"), QStringLiteral("a.txt")};
                return Item(names[size_t(rank)], 0, folders[size_t(rank)]);
            }},
        {ioFileName, skFiles, named({"apple.txt", "Banana.txt", "cherry.txt"})},
        {ioFileDate, skFiles, media([](TScanItem& item, int rank) {
             item.LastWrite = std::array{uint64_t(1), uint64_t(1) << 40, kMax64}[size_t(rank)];
         })},
        {ioFileSize, skFiles, media([](TScanItem& item, int rank) {
             item.Size = std::array{uint64_t(1), uint64_t(1) << 40, kMax64}[size_t(rank)];
         })},
        // No dot: an empty extension, first; then ".jpg" before ".Png",
        // whatever the names say.
        {ioFileExt, skFiles, named({"noext", "z.jpg", "a.Png"})},
        {ioQuality, skImage,
            [this](int rank) -> TScanItem& {
                // All three are 100x100, so only the byte sizes 1000, 2000 and 3000 differ; a
                // higher byte count must score higher.
                return Image(QStringLiteral("q%1.jpg").arg(rank), 100, uint64_t(1000 * (rank + 1)));
            }},
        {ioDimension, skVideo, media([](TScanItem& item, int rank) {
             // Only the width varies, up to 65535, with the height fixed at 65535.
             SetMedia(item, Media{std::array<uint16_t, 3>{10, 20, 65535}[size_t(rank)], 65535});
         })},
        {ioBitrate, skVideo, row(kTfBitRate, {1, 7, kMax32})},
        {ioRate, skVideo, row(kTfRate, {0, 25000, kMax32})},
        // 400 ms rounds to 0 s, 1499 ms to 1 s, 1500 ms to 2 s.
        {ioDuration, skVideo, row(kTfDurationMs, {400, 1499, 1500})},
        {ioMetadataDate, skVideo, meta([](TItemMetadata& m, int rank) {
             m.DateTaken = std::array{0u, 86400u, kMax32}[size_t(rank)];
         })},
        {ioTitle, skVideo, text(&TItemMetadata::Title)},
        {ioAlbum, skVideo, text(&TItemMetadata::Album)},
        {ioArtist, skVideo, text(&TItemMetadata::Artist)},
        {ioGenre, skVideo, text(&TItemMetadata::Genre)},
        {ioYear, skVideo, meta([](TItemMetadata& m, int rank) {
             m.Year = std::array<int16_t, 3>{0, 1999, 2024}[size_t(rank)];
         })},
        // The model runs straight into the serial: "Canon9" after "CANON10".
        {ioModel, skVideo, meta([](TItemMetadata& m, int rank) {
             // Joined and folded, these read "canon10", "canon9" and "nikon". '1' sorts before
             // '9', so the 10 serial comes first, and an empty serial leaves "nikon" last.
             m.CameraModel
                 = std::array{QStringLiteral("CANON"), QStringLiteral("Canon"), QStringLiteral("Nikon")}[size_t(rank)];
             m.CameraSerial = std::array{QStringLiteral("10"), QStringLiteral("9"), QString()}[size_t(rank)];
         })},
    };

    // One case per key: adding a key without a case here fails at this line.
    ASSERT_EQ(cases.size(), size_t(kDuplicatesOrderKeys));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.Key);
        scan.Kind = c.Kind;
        TScanItem& low = c.MakeItem(0);
        TScanItem& mid = c.MakeItem(1);
        TScanItem& high = c.MakeItem(2);
        EXPECT_LT(CompareForOrder(low, mid, c.Key), 0);
        EXPECT_LT(CompareForOrder(mid, high, c.Key), 0);
        EXPECT_GT(CompareForOrder(high, low, c.Key), 0);
        // A negated code reverses the order, so low against high comes out positive.
        EXPECT_GT(CompareForOrder(low, high, -c.Key), 0);
        EXPECT_EQ(CompareForOrder(mid, mid, c.Key), 0);

        // Built as mid, high, low, so a sort that left the group alone would fail the check.
        const auto group = Group({&mid, &high, &low});
        SortItems(*group, c.Key);
        EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&low, &mid, &high}));
        SortItems(*group, -c.Key);
        EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&high, &mid, &low}));
    }
}

TEST_F(ScanGroupItemsOrderTest, SortingAnswersHowMuchTheMastersSizeChanged)
{
    TScanItem& a = Item(QStringLiteral("a"), 30);
    TScanItem& b = Item(QStringLiteral("b"), 10);
    TScanItem& c = Item(QStringLiteral("c"), 20);
    const auto group = Group({&a, &b, &c});

    // Sizes 30, 10, 20 sort to b, c, a, and the result is the new first size less the old one: 10
    // - 30 = -20. The reverse sort puts a first again: 30 - 10 = 20.
    EXPECT_EQ(SortItems(*group, ioFileSize), -20);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&b, &c, &a}));
    EXPECT_EQ(SortItems(*group, -ioFileSize), 20);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&a, &c, &b}));

    // Code 0 keeps every order, a master chosen by hand too.
    group->SetMaster(&b);
    const std::vector<TScanItem*> byHand = Order(*group);
    EXPECT_EQ(SortItems(*group, ioNone), 0);
    EXPECT_EQ(Order(*group), byHand);

    // An empty group sorts to no change and reports 0.
    const auto empty = Group({});
    EXPECT_EQ(SortItems(*empty, ioFileSize), 0);
}

TEST_F(ScanGroupItemsOrderTest, ReverseOrderAnswersHowMuchTheMastersSizeChanged)
{
    TScanItem& a = Item(QStringLiteral("a"), 5);
    TScanItem& b = Item(QStringLiteral("b"), 7);
    TScanItem& c = Item(QStringLiteral("c"), 12);
    const auto group = Group({&a, &b, &c});
    // a, b, c with sizes 5, 7, 12 reverse to c, b, a: 12 - 5 = 7. Reversing back gives 5 - 12 =
    // -7.
    EXPECT_EQ(ReverseOrder(*group), 7);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&c, &b, &a}));
    EXPECT_EQ(ReverseOrder(*group), -7);

    // With one item or none, nothing moves and 0 is returned.
    const auto single = Group({&a});
    EXPECT_EQ(ReverseOrder(*single), 0);
    const auto empty = Group({});
    EXPECT_EQ(ReverseOrder(*empty), 0);
}

TEST_F(ScanGroupItemsOrderTest, QualityWeighsFormatRatePixelsAndChannels)
{
    struct Case {
        const char* What;
        int8_t Kind;
        const char* Name;
        Media Values;
        uint8_t Channels;
        uint64_t Size;
        int64_t Score;
    };
    // Worked out by hand: factor x (rate^0.3 x ...), single-precision
    // factors. -1: positive, whatever its last digits.
    const Case cases[] = {
        {"jpeg image, 1e6 bytes per megapixel", skImage, "p.jpg", {100, 100}, 0, 10000, 378574},
        {"png weighs 10", skImage, "p.png", {100, 100}, 0, 10000, 6309573},
        {"h264 video with stereo", skVideo, "v.mp4", {1920, 1080, 0, 25000, 5000000, 0, kH264}, 2, 0, 1187419068},
        {"mp3, 44.1 kHz counts as 44, stereo", skAudio, "a.mp3", {0, 0, 0, 44100, 320000, 0, kMp3}, 2, 0, 607502},
        {"mono", skAudio, "a.mp3", {0, 0, 0, 44100, 320000, 0, kMp3}, 1, 0, 60750},
        {"over 8 channels weigh as 8", skAudio, "a.mp3", {0, 0, 0, 44100, 320000, 0, kMp3}, 12, 0, 643953},
        {"no channels", skAudio, "a.mp3", {0, 0, 0, 44100, 320000, 0, kMp3}, 0, 0, 0},
        {"no data rate", skVideo, "v.mp4", {1920, 1080, 0, 25000, 0, 0, kH264}, 2, 0, 0},
        {"identical-files pool", skFiles, "p.jpg", {100, 100}, 0, 10000, 0},
        {"largest values stay in range", skAudio, "a.flac", {0, 0, 0, kMax32, kMax32, 0, 0x1500c}, 255, 0, -1},
    };
    // A zero channel count or a zero data rate gives a score of 0. So does the skFiles kind, even
    // with pixels and bytes set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        scan.Kind = c.Kind;
        TScanItem& item = Item(QString::fromUtf8(c.Name), c.Values, c.Size);
        item.RowImage.Set(kTfBitsOrChannels, c.Channels);
        if (c.Score < 0)
            EXPECT_GT(ItemQualityScore(item), 0);
        else
            EXPECT_EQ(ItemQualityScore(item), c.Score);
    }
}

// All three are 1000x1000. The png with 100000 bytes ranks above the jpeg with 900000, so the
// format weight outweighs a ninefold byte count.
TEST_F(ScanGroupItemsOrderTest, QualityOrdersEqualPixelsByDataRateAndBetterFormatsHigher)
{
    scan.Kind = skImage;
    TScanItem& light = Image(QStringLiteral("light.jpg"), 1000, 100000);
    TScanItem& heavy = Image(QStringLiteral("heavy.jpg"), 1000, 900000);
    TScanItem& png = Image(QStringLiteral("same.png"), 1000, 100000);
    const auto group = Group({&heavy, &png, &light});
    SortItems(*group, ioQuality);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&light, &heavy, &png}));
    SortItems(*group, -ioQuality);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&png, &heavy, &light}));
}

TEST_F(ScanGroupItemsOrderTest, KeysThatCompareEqual)
{
    struct Case {
        const char* What;
        int8_t Kind;
        int32_t Key;
        std::function<void(TScanItem&, TScanItem&)> Set;
    };
    // Both items start as "a.JPG" and "b.jpg" of size 1000, and each case changes only what its
    // key reads. For example, durations 61400 ms and 60600 ms both round to 61 s.
    const Case cases[] = {
        {"extensions differ in case only", skFiles, ioFileExt, nullptr},
        {"durations round to the same second", skVideo, ioDuration,
            [](TScanItem& a, TScanItem& b) {
                a.RowImage.Set(kTfDurationMs, 61400);
                b.RowImage.Set(kTfDurationMs, 60600);
            }},
        {"dimensions mean nothing for identical files", skFiles, ioDimension,
            [](TScanItem& a, TScanItem& b) {
                SetMedia(a, Media{10, 10});
                SetMedia(b, Media{20, 20});
            }},
        {"quality means nothing for identical files", skFiles, ioQuality,
            [](TScanItem& a, TScanItem& b) {
                SetMedia(a, Media{10, 10, 0, 0, 5});
                SetMedia(b, Media{20, 20, 0, 0, 9});
            }},
        {"the model runs into the serial", skImage, ioModel,
            [](TScanItem& a, TScanItem& b) {
                MetadataOf(a).CameraModel = QStringLiteral("x1");
                MetadataOf(b).CameraModel = QStringLiteral("X");
                MetadataOf(b).CameraSerial = QStringLiteral("1");
            }},
        {"no metadata reads as empty", skImage, ioTitle, [](TScanItem&, TScanItem& b) { MetadataOf(b); }},
        {"codes past the last key", skFiles, kDuplicatesOrderKeys + 1, [](TScanItem&, TScanItem& b) { b.Size = 9; }},
        {"codes before the first key", skFiles, -kDuplicatesOrderKeys - 1,
            [](TScanItem&, TScanItem& b) { b.Size = 9; }},
        {"the smallest code", skFiles, std::numeric_limits<int32_t>::min(),
            [](TScanItem&, TScanItem& b) { b.Size = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        scan.Kind = c.Kind;
        TScanItem& a = Item(QStringLiteral("a.JPG"), 1000);
        TScanItem& b = Item(QStringLiteral("b.jpg"), 1000);
        if (c.Set)
            c.Set(a, b);
        EXPECT_EQ(CompareForOrder(a, b, c.Key), 0);
        // -INT32_MIN overflows int32_t, so the largest value is used as the opposite instead.
        const int32_t opposite
            = c.Key == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -c.Key;
        EXPECT_EQ(CompareForOrder(a, b, opposite), 0);

        // The comparison still decides, by the paths, the same way in every
        // run wherever the records lie...
        const int32_t ab = CompareDuplicatesOrder(a, b, c.Key);
        EXPECT_LT(ab, 0);
        EXPECT_EQ(CompareDuplicatesOrder(b, a, c.Key), -ab);
        EXPECT_EQ(CompareDuplicatesOrder(a, a, c.Key), 0);
        // ...but a sort keeps equal keys in the order the group had.
        const auto first = Group({&a, &b});
        const auto second = Group({&b, &a});
        SortItems(*first, c.Key);
        SortItems(*second, c.Key);
        EXPECT_EQ(Order(*first), (std::vector<TScanItem*>{&a, &b}));
        EXPECT_EQ(Order(*second), (std::vector<TScanItem*>{&b, &a}));
    }
}

TEST_F(ScanGroupItemsOrderTest, MetadataTextsFoldOnlyAsciiLetters)
{
    scan.Kind = skAudio;
    const auto titled = [this](const char* title) -> TScanItem& {
        TScanItem& item = Item(QStringLiteral("t.mp3"));
        MetadataOf(item).Title = QString::fromUtf8(title);
        return item;
    };
    // Folding covers ASCII letters only, so "é" and "É" stay unequal.
    EXPECT_LT(CompareForOrder(titled("abc"), titled("ABD"), ioTitle), 0);
    EXPECT_EQ(CompareForOrder(titled("abc"), titled("ABC"), ioTitle), 0);
    EXPECT_NE(CompareForOrder(titled("é"), titled("É"), ioTitle), 0);
    // A text that begins the other comes first.
    EXPECT_LT(CompareForOrder(titled("AB"), titled("abc"), ioTitle), 0);
    EXPECT_LT(CompareForOrder(titled(""), titled("a"), ioTitle), 0);
}

TEST_F(ScanGroupItemsOrderTest, DimensionsOfAudioFilesAreTheirSampleRates)
{
    // The sides are 9 against 1 but the sample rates are 48000 against 44100; the order follows
    // the rate alone.
    scan.Kind = skAudio;
    TScanItem& high = Item(QStringLiteral("h.mp3"), Media{9, 9, 0, 48000});
    TScanItem& low = Item(QStringLiteral("l.mp3"), Media{1, 1, 0, 44100});
    const auto group = Group({&high, &low});
    SortItems(*group, ioDimension);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&low, &high}));
    SortItems(*group, -ioDimension);
    EXPECT_EQ(Order(*group), (std::vector<TScanItem*>{&high, &low}));
}

// Any mix of values under any code: the comparison is a total order, and a
// sorted group is in that order whatever order it started from.
TEST_F(ScanGroupItemsOrderTest, EveryCodeIsATotalOrderThatSortingFollows)
{
    // A fixed seed makes every run draw the same items and shuffles.
    std::mt19937 random(7);
    const auto pick = [&random](const auto& values) {
        return values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(random)];
    };
    // The names mix case variants, a leading dot and non-ASCII letters, so folding and extension
    // splitting meet their edge cases.
    const QString names[] = {QStringLiteral("a.jpg"), QStringLiteral("A.JPG"), QStringLiteral("b"),
        QStringLiteral(".png"), QStringLiteral("été.png"), QStringLiteral("ÉTÉ.mp3")};
    const QString texts[] = {QString(), QStringLiteral("canon"), QStringLiteral("CANON"), QStringLiteral("é")};
    const uint64_t sizes[] = {0, 1, uint64_t(1) << 63, kMax64};
    const uint32_t numbers[] = {0, 1499, 1500, 44100, kMax32};
    const uint16_t sides[] = {0, 3, 65535};
    const uint8_t channels[] = {0, 2, 9, 255};

    for (int8_t kind : {skFiles, skImage, skVideo, skAudio}) {
        scan.Kind = kind;
        std::vector<TScanItem*> made;
        for (int i = 0; i < 12; ++i) {
            // The folders alternate between "/m" and "/M", so path ties depend on case folding.
            TScanItem& item = Item(pick(names), pick(sizes), i % 2 ? QStringLiteral("/m") : QStringLiteral("/M"));
            item.LastWrite = pick(sizes);
            SetMedia(item,
                Media{pick(sides), pick(sides), 0, pick(numbers), pick(numbers), pick(numbers), i % 3 ? kMp3 : kH264});
            item.RowImage.Set(kTfBitsOrChannels, pick(channels));
            TItemMetadata& metadata = MetadataOf(item);
            metadata.Title = pick(texts);
            metadata.CameraModel = pick(texts);
            metadata.DateTaken = pick(numbers);
            // Narrowed to int16_t: kMax32 becomes -1 and 44100 becomes -21436, so negative years
            // appear too.
            metadata.Year = int16_t(pick(numbers));
            made.push_back(&item);
        }
        const size_t n = made.size();
        // The loop also covers 0 and one code beyond each end of the key range.
        for (int32_t code = -kDuplicatesOrderKeys - 1; code <= kDuplicatesOrderKeys + 1; ++code) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " code " << code);
            std::vector<std::vector<int>> order(n, std::vector<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = 0; j < n; ++j) {
                    order[i][j] = CompareDuplicatesOrder(*made[i], *made[j], code);
                    // CompareForOrder may tie, but swapping its arguments must flip the sign.
                    ASSERT_EQ(sign(CompareForOrder(*made[i], *made[j], code)),
                        -sign(CompareForOrder(*made[j], *made[i], code)));
                }
            }
            for (size_t a = 0; a < n; ++a) {
                for (size_t b = 0; b < n; ++b) {
                    // CompareDuplicatesOrder gives 0 only for an item with itself and is
                    // antisymmetric; the inner loop checks transitivity over every triple.
                    ASSERT_EQ(order[a][b] == 0, a == b) << a << " " << b;
                    ASSERT_EQ(order[a][b], -order[b][a]) << a << " " << b;
                    for (size_t c = 0; c < n; ++c) {
                        if (order[a][b] < 0 && order[b][c] < 0) {
                            ASSERT_LT(order[a][c], 0) << a << " " << b << " " << c;
                        }
                    }
                }
            }
            // ioNone keeps the group's order, so there is nothing to check against the keys.
            if (code == ioNone)
                continue;
            std::vector<TScanItem*> start = made;
            // Shuffled with the same engine, so each code starts from a different order.
            std::shuffle(start.begin(), start.end(), random);
            const auto group = Group(start);
            SortItems(*group, code);
            const std::vector<TScanItem*>& sorted = group->Items();
            for (size_t i = 1; i < n; ++i) {
                // Neighbours must never descend by key; where keys tie, they must keep their
                // shuffled order, which makes the sort stable.
                const int64_t keys = CompareForOrder(*sorted[i - 1], *sorted[i], code);
                ASSERT_LE(keys, 0) << i;
                // Equal keys stay in the order the group had before.
                if (keys == 0) {
                    const auto before = [&](const TScanItem* item) {
                        return std::find(start.begin(), start.end(), item) - start.begin();
                    };
                    ASSERT_LT(before(sorted[i - 1]), before(sorted[i])) << i;
                }
            }
        }
    }
}
