/*
 * Drives the audio grouping one batch at a time through ScanFileAudio::ManageItems. It checks both
 * the groups left in the pool and the update that each batch hands back. Each case builds its
 * sounds from one xorshift fingerprint with chosen bits flipped and places them on a single work
 * list. A case may also mark name pairs that ForcingScan reports through IsForcedPair. The level,
 * the thorough flag and the duration option feed TAudioGrouping. A separate test pins AudioRatio,
 * so that a ratio equal to its stored float threshold passes.
 */
#include "similarity/ScanFileAudioGroup.h"

#include "db/DBLiteDescTables.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupTestSupport.h"
#include "similarity/AudioHashBuilder.h"
#include "similarity/ScanFilePairServices.h"
#include "support/LogCapture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A fingerprint whose words all differ from each other.
TAudioWords Sound()
{
    // Xorshift steps from a fixed nonzero start, so every call returns the same words.
    TAudioWords words{};
    uint32_t x = 0x9e3779b9u;
    for (uint32_t& w : words) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        w = x;
    }
    return words;
}

// The sound with `mask` flipped in every word; flips above bit 15 keep
// every bucket key.
TAudioWords Flipped(uint32_t mask, size_t firstWord = 0, size_t lastWord = kAudioFingerprintWords - 1)
{
    TAudioWords words = Sound();
    // firstWord and lastWord are both inclusive, so the defaults flip every word.
    for (size_t w = firstWord; w <= lastWord; ++w)
        words[w] ^= mask;
    return words;
}

// Block 3 (words 9 to 11) far from every word of the sound's block 3: each
// of its words is another block-3 word with 12 bits flipped.
TAudioWords FarBlock()
{
    TAudioWords words = Sound();
    for (size_t w = 9; w <= 11; ++w)
        words[w] = ~words[w];
    return words;
}

// One sound of a case: its name, its fingerprint, the batch it arrives in, and the audible
// duration in milliseconds written to the item's row image.
struct Snd {
    const char* Name;
    TAudioWords Words;
    // Sounds must be listed in ascending batch order, because the test loop takes consecutive
    // sounds that carry the current batch number.
    int32_t Batch = 0;
    uint32_t AudibleMs = 100000;
};

struct Case {
    std::string Name{};
    int32_t Level = 3;
    bool Durations = false;
    bool Thorough = false;
    std::vector<Snd> Sounds{};
    std::vector<std::pair<const char*, const char*>> Forced{};
    // The groups, master first, and what each batch handed over.
    const char* Groups = "";
    const char* Updates = "";
};

// Checks both orders, so a pair listed once matches whichever item comes first.
class ForcingScan : public scangrouptest::RecordingScan {
public:
    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override
    {
        return Forced.count({*a.Name, *b.Name}) != 0 || Forced.count({*b.Name, *a.Name}) != 0;
    }
    std::set<std::pair<QString, QString>> Forced;
};

class AudioGroupingTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // The pair services are installed for each test and cleared in TearDown, so no later test
        // sees them.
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

// Lists each new group as new(...) and then the items placed into existing groups as added(...). A
// null update gives "-", and an update with neither gives an empty entry.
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
    const TAudioWords a = Sound();
    // Eight bits from the sound; four from both it and the eight-bit one.
    const TAudioWords eight = Flipped(0xFF000000u);
    const TAudioWords four = Flipped(0x0F000000u);
    // In the two-batch cases the first batch gives "-", since its sounds alone make no group.
    std::vector<Case> cases = {
        {.Name = "a far block is tolerated at level 0",
         .Level = 0,
         .Sounds = {{"a", a, 0}, {"f", FarBlock(), 1}},
         .Groups = "f a",
         .Updates = "- / new(f a)"},
        {.Name = "a far block parts them at level 1", .Level = 1, .Sounds = {{"a", a, 0}, {"f", FarBlock(), 1}},
         .Updates = "- / -"},
        {.Name = "the first group found is joined, the other left alone",
         .Sounds = {{"a1", a, 0}, {"a2", a, 0}, {"b1", eight, 0}, {"b2", eight, 0}, {"x", four, 1}},
         .Groups = "a2 a1 x | b2 b1",
         .Updates = "new(a2 a1) new(b2 b1) / added(x)"},
        {.Name = "two ungrouped candidates make one group in their order",
         .Sounds = {{"c1", a, 0}, {"c2", eight, 0}, {"x", four, 1}},
         .Groups = "x c1 c2",
         .Updates = "- / new(x c1 c2)"},
        {.Name = "ungrouped candidates pulled into a joined group are news",
         .Sounds = {{"a1", a, 0}, {"a2", a, 0}, {"c", eight, 0}, {"x", four, 1}},
         .Forced = {{"a1", "c"}, {"a2", "c"}},
         .Groups = "a2 a1 x c",
         .Updates = "new(a2 a1) / added(x c)"},
        {.Name = "a never-similar pair stays apart", .Sounds = {{"a", a, 0}, {"b", a, 1}},
         .Forced = {{"a", "b"}}, .Updates = "- / -"},
        {.Name = "keys one bit off are not searched in the default mode",
         .Sounds = {{"a", a, 0}, {"n", Flipped(1u, 0, 7), 0}},
         .Updates = "-"},
        {.Name = "thorough compares every pair",
         .Thorough = true,
         .Sounds = {{"a", a, 0}, {"n", Flipped(1u, 0, 7), 0}},
         .Groups = "n a",
         .Updates = "new(n a)"},
        {.Name = "one audible duration 0: ratio 0",
         .Level = 0,
         .Durations = true,
         .Sounds = {{"a", a, 0, 0}, {"b", a, 0, 50000}},
         .Updates = "-"},
        {.Name = "both audible durations 0: ratio 1",
         .Level = 5,
         .Durations = true,
         .Sounds = {{"a", a, 0, 0}, {"b", a, 0, 0}},
         .Groups = "b a",
         .Updates = "new(b a)"},
        {.Name = "durations not compared when the option is off",
         .Level = 5,
         .Sounds = {{"a", a, 0, 10000}, {"b", a, 0, 100000}},
         .Groups = "b a",
         .Updates = "new(b a)"},
    };
    // A ratio equal to its threshold passes: 0.7 up to level 2, 0.8 up to
    // level 4.
    for (int32_t level = 0; level <= 5; ++level) {
        // At level 3, 70000/100000 = 0.7 misses the 0.8 threshold while 80000/100000 meets it; at
        // level 5 neither is grouped.
        for (const uint32_t shorter : {70000u, 80000u}) {
            const bool grouped = shorter == 70000u ? level <= 2 : level <= 4;
            cases.push_back({.Name = std::to_string(shorter) + "/100000 ms at level " + std::to_string(level),
                             .Level = level,
                             .Durations = true,
                             .Sounds = {{"a", a, 0, 100000}, {"b", a, 0, shorter}},
                             .Groups = grouped ? "b a" : "",
                             .Updates = grouped ? "new(b a)" : "-"});
        }
    }
    return cases;
}

TEST_F(AudioGroupingTest, PlacesBatchesByKeysLevelsAndDurations)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        ForcingScan scan;
        scan.Crit.Mode = smMediaSimilarContent;
        scan.Crit.Audios = true;
        scan.Crit.bCompareContent = true;
        scan.Crit.Sensibility = c.Level;
        for (const auto& [x, y] : c.Forced)
            scan.Forced.insert({QString::fromLatin1(x), QString::fromLatin1(y)});
        scangrouptest::TestPool pool(scan, skAudio);
        pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("d"), pool, 1, false));
        TGroupPoolDevice& list = *pool.Devices.back();
        TAudioBuckets buckets;
        // The buckets start empty and outlive every batch, so later batches find the sounds of
        // earlier ones. The third field is false only for thorough cases.
        const TAudioGrouping grouping{&pool, &buckets, !c.Thorough, c.Durations};

        QStringList updates;
        size_t next = 0;
        // Each pass adds the sounds numbered batchNo to the list and then hands ManageItems just
        // that index range. A number with no sounds would give an empty range.
        for (int32_t batchNo = 0; next < c.Sounds.size(); ++batchNo) {
            const size_t first = next;
            for (; next < c.Sounds.size() && c.Sounds[next].Batch == batchNo; ++next) {
                const Snd& sound = c.Sounds[next];
                TFoundFile found = Found(QStringLiteral("/music"), QString::fromLatin1(sound.Name), 1000);
                TScanItem* item = pool.AddItemToDevice(list, found, false);
                // The sub-hash buffer must exist and hold kAudioFingerprintWords words before the
                // fingerprint is copied into it.
                item->CreateSubHash();
                item->AllocSubHashBuffer(kAudioFingerprintWords);
                std::copy(sound.Words.begin(), sound.Words.end(), item->SubHashBuffer()->Words().begin());
                item->RowImage.Set(kTfDurationMsHigh, sound.AudibleMs);
            }
            // The range is inclusive, so its last index is next - 1.
            const TWorkBatch batch{int32_t(first), int32_t(next) - 1, &list.Items, &list};
            const std::unique_ptr<TGroupsUpdate> update = ScanFileAudio::ManageItems(grouping, batch);
            updates << UpdateText(update.get());
        }

        QStringList groups;
        for (int32_t g = 0; g < pool.Groups->Count(); ++g)
            groups << NamesOf(pool.Groups->At(g)->Items());
        EXPECT_EQ(groups.join(QStringLiteral(" | ")), QString::fromLatin1(c.Groups));
        EXPECT_EQ(updates.join(QStringLiteral(" / ")), QString::fromLatin1(c.Updates));
    }
}

// Ratios as the thresholds see them: 0.8 as a double lies below the stored
// 0.800000012, so an unrounded 80000/100000 would fail its own threshold.
TEST(AudioRatio, EqualToTheStoredThresholdPasses)
{
    // The check uses > as the thresholds do: 80000/100000 must not come out below the float 0.8f.
    EXPECT_FALSE(0.8f > ScanFileAudio::AudioRatio(80000, 100000));
    // The longer duration may come first; the ratio is still the shorter over the longer, here
    // 0.7.
    EXPECT_FALSE(0.7f > ScanFileAudio::AudioRatio(100000, 70000));
    EXPECT_FALSE(0.9f > ScanFileAudio::AudioRatio(90000, 100000));
    // Zero over zero counts as 1 and zero over nonzero as 0, as in the two zero-duration cases of
    // Cases.
    EXPECT_EQ(ScanFileAudio::AudioRatio(0, 0), 1.0f);
    EXPECT_EQ(ScanFileAudio::AudioRatio(0, 5), 0.0f);
}

} // namespace
