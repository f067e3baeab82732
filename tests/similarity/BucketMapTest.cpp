#include "similarity/ScanFileImageBucketMap.h"
#include "similarity/ScanFileVideoBucketMap.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

template <typename Key>
std::vector<int*> itemsOf(const TBucketMap<Key, int>& map, Key key)
{
    const auto bucket = map.Bucket(key);
    return {bucket.begin(), bucket.end()};
}

// The images' 16-bit keys and the video frames' 32-bit ones behave alike.
template <typename Key>
void FilesItemsInOrderOncePerKey(Key wide)
{
    int a = 0, b = 0, c = 0;
    TBucketMap<Key, int> map;
    EXPECT_TRUE(itemsOf<Key>(map, 7).empty()) << "missing key";

    EXPECT_TRUE(map.AddItem(7, &c));
    EXPECT_TRUE(map.AddItem(7, &a));
    EXPECT_TRUE(map.AddItem(7, &b));
    EXPECT_EQ(itemsOf<Key>(map, 7), (std::vector<int*>{&c, &a, &b})) << "filing order, not address order";

    EXPECT_FALSE(map.AddItem(7, &a)) << "second add";
    EXPECT_EQ(itemsOf<Key>(map, 7), (std::vector<int*>{&c, &a, &b}));

    EXPECT_TRUE(map.AddItem(wide, &a)) << "one item under a second key";
    EXPECT_EQ(itemsOf<Key>(map, wide), (std::vector<int*>{&a}));
    EXPECT_EQ(itemsOf<Key>(map, 7).size(), 3u);
    EXPECT_EQ(map.KeyCount(), 2u);

    EXPECT_TRUE(itemsOf<Key>(map, 8).empty()) << "a key between filed ones";
    EXPECT_TRUE(itemsOf<Key>(map, 0).empty());
    EXPECT_EQ(map.KeyCount(), 2u) << "a lookup adds no key";
}

TEST(BucketMap, FilesItemsInOrderOncePerKey)
{
    FilesItemsInOrderOncePerKey<uint16_t>(0xFFFF);
    FilesItemsInOrderOncePerKey<uint32_t>(0xFFFFFFFFu);
}

// A long bucket refuses its items a second time on either side of the
// length at which it starts keeping a set of them.
TEST(BucketMap, LongBucketFilesEachItemOnce)
{
    std::array<int, 40> items{};
    TBucketMap<uint32_t, int> map;
    for (size_t filed = 0; filed < items.size(); ++filed) {
        SCOPED_TRACE(filed);
        EXPECT_TRUE(map.AddItem(1, &items[filed]));
        EXPECT_FALSE(map.AddItem(1, &items[0]));
        EXPECT_FALSE(map.AddItem(1, &items[filed]));
    }
    const auto bucket = map.Bucket(1);
    ASSERT_EQ(bucket.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(bucket[i], &items[i]);
}

// The pools' maps file scan items the same way.
TEST(BucketMap, ScanItemMapsStartEmpty)
{
    TLockedBucketMap images;
    VideoBucketMap videos;
    EXPECT_TRUE(images.Bucket(3).empty());
    EXPECT_TRUE(videos.Bucket(3).empty());
    EXPECT_EQ(images.KeyCount() + videos.KeyCount(), 0u);
}

} // namespace
