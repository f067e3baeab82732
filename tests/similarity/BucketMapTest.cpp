#include "similarity/ScanFileImageBucketMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int*> itemsOf(const TBucketMap<int>& map, uint16_t key)
{
    const auto bucket = map.Bucket(key);
    return {bucket.begin(), bucket.end()};
}

TEST(BucketMap, FilesItemsInOrderOncePerKey)
{
    int a = 0, b = 0, c = 0;
    TBucketMap<int> map;
    EXPECT_TRUE(itemsOf(map, 7).empty()) << "missing key";

    EXPECT_TRUE(map.AddItem(7, &c));
    EXPECT_TRUE(map.AddItem(7, &a));
    EXPECT_TRUE(map.AddItem(7, &b));
    EXPECT_EQ(itemsOf(map, 7), (std::vector<int*>{&c, &a, &b})) << "filing order, not address order";

    EXPECT_FALSE(map.AddItem(7, &a)) << "second add";
    EXPECT_EQ(itemsOf(map, 7), (std::vector<int*>{&c, &a, &b}));

    EXPECT_TRUE(map.AddItem(0xFFFF, &a)) << "one item under a second key";
    EXPECT_EQ(itemsOf(map, 0xFFFF), (std::vector<int*>{&a}));
    EXPECT_EQ(itemsOf(map, 7).size(), 3u);
    EXPECT_EQ(map.KeyCount(), 2u);

    EXPECT_TRUE(itemsOf(map, 8).empty()) << "a key between filed ones";
    EXPECT_TRUE(itemsOf(map, 0).empty());
    EXPECT_EQ(map.KeyCount(), 2u) << "a lookup adds no key";
}

// The pools' map files scan items the same way.
TEST(BucketMap, ScanItemMapStartsEmpty)
{
    TLockedBucketMap map;
    EXPECT_TRUE(map.Bucket(3).empty());
    EXPECT_EQ(map.KeyCount(), 0u);
}

} // namespace
