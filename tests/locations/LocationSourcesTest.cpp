#include "locations/LocationSources.h"

#include "support/LoopbackSmb.h"

#include <gtest/gtest.h>

namespace {

// Without the process's network-servers object the discovery starts
// nothing; the other stand-ins find nothing.
TEST(LocationSources, StandInsFindNothing)
{
    TLocationSources sources = DefaultLocationSources();
    EXPECT_EQ(sources.Discovery->GetStatus(), 0);
    EXPECT_FALSE(sources.Discovery->Scan(true, true));
    EXPECT_TRUE(sources.Discovery->GetServers().isEmpty());
    EXPECT_TRUE(sources.MakeDevices()->Devices().empty());
    EXPECT_TRUE(sources.Clouds->CloudFolders(true).empty());
    EXPECT_FALSE(sources.ShowHiddenShares());
}

// Only the loopback address is ever asked.
TEST(LocationSources, SharesOfTheLoopbackServer)
{
    const auto source = MakeSmbShareSource();
    std::vector<TShareEntry> shares;
    const int32_t error = source->ListShares(QStringLiteral("127.0.0.1"), shares);
    if (!zt::test::loopbackSmbServerListens()) {
        EXPECT_NE(error, 0);
        EXPECT_TRUE(shares.empty());
        EXPECT_FALSE(source->ShareAnswers(QStringLiteral("127.0.0.1"), QStringLiteral("anything")));
        return;
    }
    EXPECT_EQ(error, 0);
    for (const TShareEntry& share : shares) {
        EXPECT_FALSE(share.Name.isEmpty());
        EXPECT_EQ(share.Type, 0);
    }
}

} // namespace
