/*
 * Checks the grouping-key order that a pool sorts and cuts into runs, where CompareByGroupingKey
 * gives the order and SameGroupingKey the equality. One test draws random items and checks, for
 * every pool kind and key, that the order is a strict weak order whose ties match the equality. It
 * also checks that sorting, then cutting runs from each run's head, keeps equal items together.
 * Table cases pin which value each key reads, and two more tests cover case-sensitive folders and
 * codec comparison by family.
 */
#include "model/ScanItemOrder.h"

#include "model/ScanItemMediaTestSupport.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace mediatest;

namespace {

// Every key the exhaustive test walks; gkCodec is run a second time with comparison by family.
const uint32_t kEveryKey[] = {
    gkNone, gkSizeAndContent, gkDay, gkDateTime, gkName, gkNameAndExt, gkExt, gkPath,
    gkProportion, gkRate, gkBitrate, gkDuration, gkCodec, gkDeviceName, gkShootingDay, gkAngle,
    gkOrientation, gkTitle, gkAlbum, gkArtist, gkGenre, gkComment, gkYear,
};

// Folds a comparison result of any magnitude into -1, 0 or 1, so the results of opposite calls can
// be checked as exact negations, e.g. sign(-7) is -1.
int sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Draws one element uniformly; values must not be empty, since size() - 1 would wrap to the
// largest size_t.
template <typename T>
const T& pick(std::mt19937& random, const std::vector<T>& values)
{
    return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
}

} // namespace

class ScanItemOrderTest : public MediaItemFixture {
protected:
    // Items whose every grouping value comes from a small set, so that ties,
    // case variants and extreme values meet often.
    std::vector<TScanItem*> RandomItems(int count, uint32_t seed)
    {
        // A fixed seed makes each run draw the same items, so a failure repeats with the same
        // indices.
        std::mt19937 random(seed);
        // Names mix case variants of one name, a name with no extension, one that is all extension
        // and accented letters, so case-folding keys meet ties often.
        const std::vector<QString> names = {QStringLiteral("a.jpg"),  QStringLiteral("A.JPG"), QStringLiteral("a.Jpg"),
                                            QStringLiteral("b.jpg"),  QStringLiteral("B"),     QStringLiteral(".jpg"),
                                            QStringLiteral("été.png"), QStringLiteral("ÉTÉ.PNG"), QStringLiteral("z.mp4")};
        const std::vector<QString> folders = {QStringLiteral("/m"), QStringLiteral("/M"), QStringLiteral("/m/x"),
                                              QStringLiteral("/Été"), QStringLiteral("/été")};
        const std::vector<QString> texts = {QString(), QStringLiteral("canon"), QStringLiteral("CANON"),
                                            QStringLiteral("Nikon"), QStringLiteral("é")};
        // Sizes and dates include 0, 2^63 and the largest uint64_t, where a comparison by
        // subtraction into a signed type would get the sign wrong.
        const std::vector<uint64_t> sizes = {0, 1, 1000, 1u << 31, std::numeric_limits<uint64_t>::max(),
                                             uint64_t(1) << 63};
        const std::vector<uint64_t> dates = {0, 1, 133000000000000000ull, uint64_t(1) << 63,
                                             std::numeric_limits<uint64_t>::max()};
        const std::vector<uint16_t> sides = {0, 3, 4, 9, 16};
        // These values also feed PackedDate through a uint16_t cast, so 0xFFFFFFFF becomes 65535;
        // 1499, 1500 and 2499 sit on both sides of the rounding of milliseconds to seconds.
        const std::vector<uint32_t> numbers = {0, 499, 1499, 1500, 2499, 25000, 0xFFFFFFFFu};
        // Seconds on both sides of a day boundary: 86399 falls on day 0, while 86400 and 90000
        // fall on day 1.
        const std::vector<uint32_t> taken = {0, 86399, 86400, 90000, 0xFFFFFFFFu};
        const std::vector<int16_t> years = {0, 1999, 2005, -1};

        // Video ids 1 and 2 share a family, id 3 has another and 0 none; the draws below take ids
        // 0 to 3, so by-family comparison meets ties, distinct families and unknown ids.
        families.Video = {{1, 3}, {2, 3}, {3, 200}};
        families.Audio = {{1, 4}, {2, 255}};
        std::vector<TScanItem*> made;
        for (int i = 0; i < count; ++i) {
            TScanItem& item = Item(pick(random, names), pick(random, sizes), pick(random, folders));
            // About one item in four gets a link, whose target size the size key counts instead of
            // the item's own size.
            if (random() % 4 == 0) {
                item.Extras().Link = std::make_unique<TItemLink>();
                item.Link()->TargetSize = pick(random, sizes);
            }
            item.PackedDate = uint16_t(pick(random, numbers));
            item.FileDate = pick(random, dates);
            SetMedia(item, Media{pick(random, sides), pick(random, sides), uint8_t(random() % 4), pick(random, numbers),
                                 pick(random, numbers), pick(random, numbers), uint32_t(random() % 4)});
            // Each compare text that a text key reads gets a value, the empty string included.
            for (TCompareText which : {kCompareDeviceName, kCompareTitle, kCompareAlbum, kCompareArtist, kCompareGenre,
                                       kCompareComment})
                (*item.CompareTexts())[which] = pick(random, texts);
            // Creates the item's metadata if it has none, then sets the date taken and year that
            // the shooting-day and year keys read.
            TItemMetadata& metadata = MetadataOf(item);
            metadata.DateTaken = pick(random, taken);
            metadata.Year = pick(random, years);
            made.push_back(&item);
        }
        return made;
    }
};

// What an exact pool relies on: sorting is well defined, and every two equal
// items end up in the same run.
TEST_F(ScanItemOrderTest, EveryKeyIsAStrictWeakOrderWhoseEqualItemsFormRuns)
{
    // 40 items give 1600 ordered pairs and 64000 triples per key, enough for the small value sets
    // to meet many times.
    const std::vector<TScanItem*> items = RandomItems(40, 20240611);
    const size_t n = items.size();
    for (int8_t kind : {skFiles, skImage, skVideo, skAudio}) {
        scan.Kind = kind;
        for (uint32_t key : kEveryKey) {
            for (bool byFamily : {false, true}) {
                // Comparison by family changes only gkCodec, so other keys skip the second pass.
                if (byFamily && key != gkCodec)
                    continue;
                scan.ByFamily = byFamily;
                SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " key " << key << " family " << byFamily);
                // Rate, bit-rate and duration keys have a meaning only in video and audio pools;
                // elsewhere the order may tie everything while SameGroupingKey stays false.
                const bool rateKey = key == gkRate || key == gkBitrate || key == gkDuration;
                const bool applies = !rateKey || kind == skVideo || kind == skAudio;

                // Both relations are computed once into matrices, so the triple loop below only
                // reads them.
                std::vector<std::vector<int>> order(n, std::vector<int>(n));
                std::vector<std::vector<bool>> same(n, std::vector<bool>(n));
                for (size_t i = 0; i < n; ++i) {
                    for (size_t j = 0; j < n; ++j) {
                        order[i][j] = sign(CompareByGroupingKey(*items[i], *items[j], key));
                        same[i][j] = SameGroupingKey(*items[i], *items[j], key);
                    }
                }
                // Checks irreflexivity, antisymmetry, transitivity of less-than and transitivity
                // of the tie, which together make the order a strict weak order, as std::sort
                // requires.
                for (size_t a = 0; a < n; ++a) {
                    ASSERT_EQ(order[a][a], 0) << a;
                    for (size_t b = 0; b < n; ++b) {
                        ASSERT_EQ(order[a][b], -order[b][a]) << a << " " << b;
                        // Equality is the order's equivalence, where the key applies.
                        ASSERT_EQ(same[a][b], applies && order[a][b] == 0) << a << " " << b;
                        for (size_t c = 0; c < n; ++c) {
                            if (order[a][b] < 0 && order[b][c] < 0) {
                                ASSERT_LT(order[a][c], 0) << a << " " << b << " " << c;
                            }
                            if (order[a][b] == 0 && order[b][c] == 0) {
                                ASSERT_EQ(order[a][c], 0) << a << " " << b << " " << c;
                            }
                        }
                    }
                }

                // Sort as a pool does and cut runs from their head.
                std::vector<size_t> sorted(n);
                for (size_t i = 0; i < n; ++i)
                    sorted[i] = i;
                // Sorts indices by the tabled order, as a pool sorts its items.
                std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return order[a][b] < 0; });
                std::vector<size_t> runOf(n);
                // Each item records the sorted position of its run's head; a new run starts when
                // an item is not equal to the current head, so each item is compared only with
                // that head.
                for (size_t i = 1, head = 0; i < n; ++i) {
                    if (!same[sorted[head]][sorted[i]])
                        head = i;
                    runOf[sorted[i]] = head;
                }
                // The loop starts at 1, so the first sorted item is set here; it always heads run
                // 0.
                runOf[sorted[0]] = 0;
                // Two equal items with different heads would mean an equal pair was split across
                // runs.
                for (size_t a = 0; a < n; ++a) {
                    for (size_t b = 0; b < n; ++b) {
                        if (a != b && same[a][b]) {
                            ASSERT_EQ(runOf[a], runOf[b]) << "equal items " << a << " and " << b << " in two runs";
                        }
                    }
                }
            }
        }
    }
}

TEST_F(ScanItemOrderTest, EachKeyReadsItsValue)
{
    // Each case fills two new items, then states the expected sign of comparing A with B and
    // whether the two are equal.
    struct Case {
        const char* what;
        int8_t kind;
        uint32_t key;
        std::function<void(TScanItem&, TScanItem&)> set;
        int order; // sign of the comparison of A with B
        bool same;
    };
    const Case cases[] = {
        {"size: huge against small is no overflow", skFiles, gkSizeAndContent,
         [](TScanItem& a, TScanItem& b) {
             // (2^63 + 1) - 1 does not fit a signed 64-bit difference, so a subtraction would give
             // a negative sign where 1 is expected.
             a.Size = (uint64_t(1) << 63) + 1;
             b.Size = 1;
         },
         1, false},
        {"size: a link counts its target's size", skFiles, gkSizeAndContent,
         [](TScanItem& a, TScanItem& b) {
             // A's own size is 40, but its link's target is 1000, the same as B's size, so the two
             // tie.
             a.Size = 40;
             a.Extras().Link = std::make_unique<TItemLink>();
             a.Link()->TargetSize = 1000;
             b.Size = 1000;
         },
         0, true},
        {"date-time: far apart is no overflow", skFiles, gkDateTime,
         [](TScanItem& a, TScanItem& b) {
             a.FileDate = 0;
             b.FileDate = std::numeric_limits<uint64_t>::max();
         },
         -1, false},
        {"name: case is ignored", skFiles, gkName,
         [](TScanItem& a, TScanItem& b) {
             a.SetName(QStringLiteral("IMG.jpg"));
             b.SetName(QStringLiteral("img.png"));
         },
         0, true},
        {"name and extension: the extension counts", skFiles, gkNameAndExt,
         [](TScanItem& a, TScanItem& b) {
             a.SetName(QStringLiteral("IMG.jpg"));
             b.SetName(QStringLiteral("img.png"));
         },
         -1, false},
        {"extension: case is ignored", skFiles, gkExt,
         [](TScanItem& a, TScanItem& b) {
             a.SetName(QStringLiteral("x.JPG"));
             b.SetName(QStringLiteral("y.jpg"));
         },
         0, true},
        {"proportion: no height gives the same largest ratio", skImage, gkProportion,
         [](TScanItem& a, TScanItem& b) {
             SetMedia(a, Media{100, 0});
             SetMedia(b, Media{50, 0});
         },
         0, true},
        {"proportion: 4:3 before 16:9", skImage, gkProportion,
         [](TScanItem& a, TScanItem& b) {
             // 400 / 300 is about 1.33 and 1600 / 900 about 1.78, so A sorts first.
             SetMedia(a, Media{400, 300});
             SetMedia(b, Media{1600, 900});
         },
         -1, false},
        {"rate: no meaning for images", skImage, gkRate,
         [](TScanItem& a, TScanItem& b) {
             // Equal rates in an image pool still tie in the order but are not equal, because the
             // key does not apply there.
             SetMedia(a, Media{.Rate = 25000});
             SetMedia(b, Media{.Rate = 25000});
         },
         0, false},
        {"duration: no meaning for images", skImage, gkDuration, [](TScanItem&, TScanItem&) {}, 0, false},
        {"bit rate: no meaning for the identical-files pool", skFiles, gkBitrate, [](TScanItem&, TScanItem&) {}, 0,
         false},
        {"rate: orders videos", skVideo, gkRate,
         [](TScanItem& a, TScanItem& b) {
             SetMedia(a, Media{.Rate = 30000});
             SetMedia(b, Media{.Rate = 25000});
         },
         1, false},
        {"bit rate: the stored one", skAudio, gkBitrate,
         [](TScanItem& a, TScanItem& b) {
             SetMedia(a, Media{.DataRate = 128000});
             SetMedia(b, Media{.DataRate = 128000});
         },
         0, true},
        {"duration: 1499 and 1500 ms round apart", skAudio, gkDuration,
         [](TScanItem& a, TScanItem& b) {
             // 1499 ms rounds to 1 s and 1500 ms to 2 s, so A is shorter; the next case puts 1500
             // and 2499 ms both at 2 s.
             SetMedia(a, Media{.Duration = 1499});
             SetMedia(b, Media{.Duration = 1500});
         },
         -1, false},
        {"duration: 1500 and 2499 ms round together", skVideo, gkDuration,
         [](TScanItem& a, TScanItem& b) {
             SetMedia(a, Media{.Duration = 1500});
             SetMedia(b, Media{.Duration = 2499});
         },
         0, true},
        {"codec: ids differ", skVideo, gkCodec,
         [](TScanItem& a, TScanItem& b) {
             SetMedia(a, Media{.CodecId = 27});
             SetMedia(b, Media{.CodecId = 173});
         },
         -1, false},
        {"device name: the compare texts, case ignored", skImage, gkDeviceName,
         [](TScanItem& a, TScanItem& b) {
             (*a.CompareTexts())[kCompareDeviceName] = QStringLiteral("canon eos 5d123");
             (*b.CompareTexts())[kCompareDeviceName] = QStringLiteral("Canon EOS 5D123");
         },
         0, true},
        {"shooting day: one day, two times", skImage, gkShootingDay,
         [](TScanItem& a, TScanItem& b) {
             // Both times fall on day 3 counted from 0 (259200 to 345599 seconds); the next case
             // moves A to the first second of day 4.
             MetadataOf(a).DateTaken = 86400 * 3 + 10;
             MetadataOf(b).DateTaken = 86400 * 3 + 86399;
         },
         0, true},
        {"shooting day: the next day", skImage, gkShootingDay,
         [](TScanItem& a, TScanItem& b) {
             MetadataOf(a).DateTaken = 86400 * 4;
             MetadataOf(b).DateTaken = 86400 * 3 + 86399;
         },
         1, false},
        {"angle: 0 counts as upright", skImage, gkAngle,
         [](TScanItem& a, TScanItem& b) {
             SetMedia(a, Media{.Rotation = 0});
             SetMedia(b, Media{.Rotation = 1});
         },
         0, true},
        {"orientation: portrait before landscape", skVideo, gkOrientation,
         [](TScanItem& a, TScanItem& b) {
             // 9 x 16 is portrait and 16 x 9 landscape; portrait sorts first.
             SetMedia(a, Media{9, 16});
             SetMedia(b, Media{16, 9});
         },
         -1, false},
        {"title: the compare texts", skAudio, gkTitle,
         [](TScanItem& a, TScanItem& b) {
             (*a.CompareTexts())[kCompareTitle] = QStringLiteral("yesterday");
             (*b.CompareTexts())[kCompareTitle] = QStringLiteral("help");
         },
         1, false},
        {"comment: both empty", skAudio, gkComment, [](TScanItem&, TScanItem&) {}, 0, true},
        {"year: two years", skAudio, gkYear,
         [](TScanItem& a, TScanItem& b) {
             MetadataOf(a).Year = 1999;
             MetadataOf(b).Year = 2005;
         },
         -1, false},
        {"no key: everything is one run", skFiles, gkNone,
         [](TScanItem& a, TScanItem& b) {
             a.Size = 1;
             b.Size = 2;
         },
         0, true},
        {"an unknown key behaves as none", skVideo, 15, [](TScanItem&, TScanItem&) {}, 0, true},
    };
    // Each case uses new items and resets ByFamily, so nothing carries over from an earlier case;
    // the items stay in the fixture until TearDown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scan.Kind = c.kind;
        scan.ByFamily = false;
        TScanItem& a = Item(QStringLiteral("a.mp4"));
        TScanItem& b = Item(QStringLiteral("b.mp4"));
        c.set(a, b);
        EXPECT_EQ(sign(CompareByGroupingKey(a, b, c.key)), c.order);
        // The reversed call must give the opposite sign, checking antisymmetry for each case.
        EXPECT_EQ(sign(CompareByGroupingKey(b, a, c.key)), -c.order);
        EXPECT_EQ(SameGroupingKey(a, b, c.key), c.same);
    }
}

TEST_F(ScanItemOrderTest, FoldersCompareWithCaseBecauseTheyAreDifferentFolders)
{
    // The two folders differ only in case, and the path key treats them as different, while two
    // files in one folder tie.
    TScanItem& upper = Item(QStringLiteral("x.jpg"), 0, QStringLiteral("/Photos"));
    TScanItem& lower = Item(QStringLiteral("x.jpg"), 0, QStringLiteral("/photos"));
    TScanItem& again = Item(QStringLiteral("y.jpg"), 0, QStringLiteral("/photos"));

    EXPECT_FALSE(SameGroupingKey(upper, lower, gkPath));
    EXPECT_NE(CompareByGroupingKey(upper, lower, gkPath), 0);
    EXPECT_TRUE(SameGroupingKey(lower, again, gkPath));
}

TEST_F(ScanItemOrderTest, CodecsCompareByFamilyWhenTheScanSaysSo)
{
    // Ids 27 and 173 share video family 5; id 9 is not in the table.
    families.Video = {{27, 5}, {173, 5}};
    scan.Kind = skVideo;
    TScanItem& h264 = Item(QStringLiteral("a.mp4"), Media{.CodecId = 27});
    TScanItem& hevc = Item(QStringLiteral("b.mp4"), Media{.CodecId = 173});
    TScanItem& unknown = Item(QStringLiteral("c.mp4"), Media{.CodecId = 9});

    scan.ByFamily = true;
    EXPECT_TRUE(SameGroupingKey(h264, hevc, gkCodec));
    // No known family reads as -1 and sorts first.
    EXPECT_GT(CompareByGroupingKey(h264, unknown, gkCodec), 0);
    // With ByFamily off the ids themselves are compared, so the two codecs differ.
    scan.ByFamily = false;
    EXPECT_FALSE(SameGroupingKey(h264, hevc, gkCodec));
}
