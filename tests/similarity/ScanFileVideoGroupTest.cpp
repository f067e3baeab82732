/*
 * Drives TScanFileVideoGroup::ManageItems one batch at a time over videos that carry fingerprints
 * built from clip shapes rather than decoding, and checks the summary of each update, the final
 * groups, the bucket mask and, when asked, the bucket key count. Run builds a ForcingScan from
 * each Scenario, fills one device with items in the listed order, and records each batch's first
 * and last index. It then hands those ranges to the grouping in ascending batch order and ends by
 * checking that an empty range gives no update. Two table tests fix the comparer's table capacity
 * and the choice between the two windows' offsets.
 */
#include "similarity/ScanFileVideoGroup.h"

#include "engine/ScanParams.h"
#include "model/ScanGroupTestSupport.h"
#include "similarity/VideoFingerprintTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using videotest::Clip;

namespace {

// A scan that keeps pairs the user declared never similar, by name.
class ForcingScan : public scangrouptest::RecordingScan {
public:
    // Holds names with their ".mp4" suffix, each pair in one order only; IsForcedPair looks up
    // both orders, so {"u","g1"} also keeps g1 apart from u.
    std::set<std::pair<QString, QString>> Forced;

    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override
    {
        return Forced.count({*a.Name, *b.Name}) || Forced.count({*b.Name, *a.Name});
    }
};

// Batch chooses which ManageItems call first sees the item; items with equal Batch must be listed
// next to each other, because Run records only a first and last index per batch.
struct Video {
    const char* Name;
    Clip Shape;
    int Batch = 0;
    uint64_t Size = 5000000;
    // The duration the item's row gives; 0 for the clip's own.
    uint32_t RowDuration = 0;
    // In a group before the grouping sees it.
    bool Pregrouped = false;
};

// Level becomes the scan's Sensibility, and Thorough turns off SimilarContentDefaultMode, which
// also changes the expected bucket mask to 0.
struct Scenario {
    const char* Name;
    int32_t Level = 3;
    bool Thorough = false;
    bool CompareContent = false;
    bool CompareDurations = false;
    std::vector<Video> Videos;
    std::vector<std::pair<const char*, const char*>> Forced;
    // Per batch: "-" for no result, else the new groups and the items added
    // to earlier groups, as "new[b a] added[c]".
    std::vector<std::string> Updates;
    // The groups the grouping made, master first, as they end.
    std::vector<std::string> Groups;
    // How many bucket keys the map holds at the end; -1 not checked.
    int32_t BucketKeys = -1;
};

class VideoGroupTest : public scanitemtest::ScanItemFixture {
protected:
    // chopped(4) drops the ".mp4" that Run adds, so items "b.mp4" and "a.mp4" give "b a".
    std::string Names(const std::vector<TScanItem*>& items) const
    {
        std::string text;
        for (const TScanItem* item : items)
            text += (text.empty() ? "" : " ") + item->Name->chopped(4).toStdString();
        return text;
    }

    // New groups are written first and added items after, and pop_back removes the trailing space.
    // A batch with new group b,a and added t,u gives "new[b a] added[t u]"; an update with neither
    // gives an empty string, which differs from the "-" for a null update.
    std::string Summary(const TGroupsUpdate* update) const
    {
        if (!update)
            return "-";
        std::string text;
        for (const TGroupItems* group : update->NewGroups)
            text += "new[" + Names(group->Items()) + "] ";
        if (!update->GroupedItems.empty())
            text += "added[" + Names(update->GroupedItems) + "] ";
        if (!text.empty())
            text.pop_back();
        return text;
    }

    void Run(const Scenario& s)
    {
        SCOPED_TRACE(s.Name);
        ForcingScan scan;
        scan.Crit.Mode = smMediaSimilarContent;
        scan.Crit.Sensibility = s.Level;
        scan.Crit.bCompareContent = s.CompareContent;
        // Suffixed here so that the pairs match the names that Found gives the items below.
        for (const auto& [a, b] : s.Forced)
            scan.Forced.insert({QString::fromLatin1(a) + ".mp4", QString::fromLatin1(b) + ".mp4"});
        ScanParams params;
        params.SimilarContentDefaultMode = !s.Thorough;
        params.CompareDurationVideo = s.CompareDurations;
        scangrouptest::ScopedDiskList disks;
        scangrouptest::TestPool pool(scan, skVideo);
        pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("d"), pool, 1, false));
        TGroupPoolDevice& device = *pool.Devices.back();

        // Maps a batch number to its first and last item index: try_emplace keeps the first index
        // and later items move only the end. Batches 0,0,1 give {0:(0,1), 1:(2,2)}.
        std::map<int, std::pair<int32_t, int32_t>> batches;
        for (const Video& video : s.Videos) {
            TFoundFile found = Found(QStringLiteral("/videos"), QString::fromLatin1(video.Name) + ".mp4", video.Size);
            TScanItem* item = pool.AddItemToDevice(device, found, false);
            item->CreateSubHash();
            videotest::FillFingerprint(*item->VideoSubHash(), video.Shape, false);
            // A RowDuration of 0 falls back to the clip's length, so only the videos that set one
            // differ, for example 60500 against 60000.
            item->RowImage.Set(kTfDurationMs, video.RowDuration ? video.RowDuration : uint32_t(video.Shape.DurationMs));
            // Grouped before the grouping object exists, so the grouping meets this item already
            // in a group.
            if (video.Pregrouped)
                pool.AddGroup(item, nullptr);
            const int32_t index = int32_t(device.Items.size()) - 1;
            auto [entry, fresh] = batches.try_emplace(video.Batch, index, index);
            if (!fresh)
                entry->second.second = index;
        }

        // The settings 95000, 95000, 1000 give a capacity of 190, as VideoCompareCapacityTest
        // pins.
        TScanFileVideoGroup grouping(pool, params, sVideoCompare::TableCapacity(95000, 95000, 1000));
        EXPECT_EQ(grouping.BucketMask(), s.Thorough ? 0u : VideoSensibility(s.Level).BucketMask);
        std::vector<std::string> updates;
        std::vector<TGroupItems*> made;
        // std::map iterates in ascending key order, so batch 0 is managed first whatever order the
        // videos were listed in.
        for (const auto& [batch, range] : batches) {
            const TWorkBatch work{range.first, range.second, &device.Items, &device};
            const std::unique_ptr<TGroupsUpdate> update = grouping.ManageItems(work);
            updates.push_back(Summary(update.get()));
            if (update)
                made.insert(made.end(), update->NewGroups.begin(), update->NewGroups.end());
        }
        EXPECT_EQ(updates, s.Updates);
        std::vector<std::string> groups;
        for (const TGroupItems* group : made)
            groups.push_back(Names(group->Items()));
        EXPECT_EQ(groups, s.Groups);
        if (s.BucketKeys >= 0)
            EXPECT_EQ(int32_t(grouping.Buckets().KeyCount()), s.BucketKeys);
        // A first index above the last is an empty range, and it must give a null update even
        // after earlier batches were grouped.
        const TWorkBatch nothing{1, 0, &device.Items, &device};
        EXPECT_EQ(grouping.ManageItems(nothing), nullptr);
    }
};

TEST_F(VideoGroupTest, PlacesVideosBatchByBatch)
{
    const Clip source{1, 0, 60000}, other{2, 0, 60000};
    const Clip trimmed5{1, 5000, 55000}, trimmed15{1, 15000, 45000};
    // In the forced-pair case, u and g1 share batch 0 but are forced apart ("-"). Batch 1 pairs g2
    // with g1, and u stays out. In batch 2, t joins that group and brings u along, because u is
    // forced apart only from g1 and g2, giving "added[t u]".
    const Scenario scenarios[] = {
        {.Name = "two copies in one batch: the later one leads",
         .Videos = {{"a", source}, {"b", source}},
         .Updates = {"new[b a]"},
         .Groups = {"b a"}},
        {.Name = "different sources stay apart",
         .Videos = {{"a", source}, {"b", other, 1}},
         .Updates = {"-", "-"},
         .Groups = {}},
        {.Name = "joining a group brings the similar ungrouped along; forced pairs stay apart",
         .Videos = {{"u", source}, {"g1", source}, {"g2", source, 1}, {"t", source, 2}},
         .Forced = {{"u", "g1"}, {"u", "g2"}},
         .Updates = {"-", "new[g2 g1]", "added[t u]"},
         .Groups = {"g2 g1 t u"}},
        {.Name = "an item already grouped is skipped and never filed",
         .Videos = {{"x", source, 0, 5000000, 0, true}, {"y", source, 1}},
         .Updates = {"-", "-"},
         .Groups = {},
         .BucketKeys = 60},
        {.Name = "the Thorough mode files every video under key 0",
         .Level = 5,
         .Thorough = true,
         .Videos = {{"a", source}, {"b", other}, {"c", trimmed5}},
         .Updates = {"new[c a]"},
         .Groups = {"c a"},
         .BucketKeys = 1},
        {.Name = "trimmed copies, durations not compared",
         .Videos = {{"a", source}, {"b", trimmed5, 1}, {"c", trimmed15, 2}},
         .Updates = {"-", "new[b a]", "added[c]"},
         .Groups = {"b a c"}},
        {.Name = "trimmed copies, durations compared at level 3",
         .CompareContent = true,
         .CompareDurations = true,
         .Videos = {{"a", source}, {"b", trimmed5, 1}, {"c", trimmed15, 2}},
         .Updates = {"-", "new[b a]", "-"},
         .Groups = {"b a"}},
        {.Name = "level 6 pairs equal sizes only",
         .Level = 6,
         .CompareContent = true,
         .Videos = {{"a", source, 0, 5000000}, {"b", source, 0, 5000001}, {"c", source, 0, 5000000}},
         .Updates = {"new[c a]"},
         .Groups = {"c a"}},
        {.Name = "level 6 pairs equal durations only",
         .Level = 6,
         .CompareContent = true,
         .CompareDurations = true,
         .Videos = {{"a", source}, {"b", source, 0, 5000000, 60500}, {"c", source}},
         .Updates = {"new[c a]"},
         .Groups = {"c a"}},
    };
    for (const Scenario& s : scenarios)
        Run(s);
}

TEST(VideoCompareCapacityTest, TableSizeFromTheSettings)
{
    struct Case {
        int32_t s0nd, s1nd, sprs;
        int32_t capacity;
    };
    // The cases show that halving the last setting from 1000 to 500 doubles 190 to 380, that -1
    // and 0 give the same 190 as 1000, and that small or negative first settings bottom out at a
    // capacity of 1.
    const Case cases[] = {
        {95000, 95000, 1000, 190}, {95500, 90000, 1000, 190}, {90000, 95500, 1000, 190},
        {95000, 95000, -1, 190},   {95000, 95000, 0, 190},     {95000, 95000, 500, 380},
        {400, 400, 1000, 1},       {-5, -5, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sVideoCompare::TableCapacity(c.s0nd, c.s1nd, c.sprs), c.capacity)
            << c.s0nd << " " << c.s1nd << " " << c.sprs;
    }
    // A table of one entry still records its pair.
    sVideoCompare comparer(3, sVideoCompare::TableCapacity(400, 400, 0));
    // A comparer built with the smallest capacity still accepts its one pair.
    EXPECT_TRUE(comparer.AddTimestamp(0, 0, 0, 0, -1));
}

TEST(VideoCompareChoiceTest, TwoWindowScores)
{
    struct Case {
        int32_t score0, score1;
        TWindowOffsets choice;
    };
    // Among these cases only (4,4) gives NotSimilar. A window that scores far above the other is
    // chosen alone, and mixed or low pairs such as (10,30) and (4,5) give Combined.
    const Case cases[] = {
        {80, 10, TWindowOffsets::FromWindow0}, {10, 80, TWindowOffsets::FromWindow1},
        {30, 40, TWindowOffsets::Keep},        {10, 30, TWindowOffsets::Combined},
        {60, 90, TWindowOffsets::Keep},        {4, 4, TWindowOffsets::NotSimilar},
        {5, 80, TWindowOffsets::Combined},     {4, 5, TWindowOffsets::Combined},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseWindowOffsets(c.score0, c.score1), c.choice) << c.score0 << " " << c.score1;
}

} // namespace
