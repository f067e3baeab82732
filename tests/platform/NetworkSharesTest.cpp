/*
 * Tests the SMB share browsing layer: the building of URLs, and NetworkEnumeration's open, read
 * and close against the loopback address. Each test skips itself depending on whether an SMB
 * server listens there.
 */
#include "platform/NetworkShares.h"

#include "support/LoopbackSmb.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

// Only the loopback address is ever asked: tests never reach the network.
namespace {

TEST(NetworkShares, UrlsOfServers)
{
    EXPECT_EQ(platform::networkRootUrl(), QStringLiteral("smb://"));
    EXPECT_EQ(platform::serverUrl(QStringLiteral("nas-1.local")), QStringLiteral("smb://nas-1.local"));
    // A server name is percent-encoded as one URL part, so a space, a slash or a hash cannot split
    // it.
    EXPECT_EQ(platform::serverUrl(QStringLiteral("my nas/#1")), QStringLiteral("smb://my%20nas%2F%231"));
}

TEST(NetworkShares, MissingServerFailsWithItsErrorAndOpensNothing)
{
    if (zt::test::loopbackSmbServerListens())
        GTEST_SKIP() << "an SMB server listens on the loopback address";
    platform::NetworkEnumeration enumeration;
    const int32_t result = enumeration.open(platform::serverUrl(QStringLiteral("127.0.0.1")));
    EXPECT_NE(result, 0);
    // A failed open records its code as this thread's last network error. A read or close
    // afterwards gives EBADF and sets that error again.
    EXPECT_EQ(platform::lastNetworkError(), result);

    std::vector<platform::NetResource> entries;
    EXPECT_EQ(enumeration.read(entries), EBADF) << "nothing is open";
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(enumeration.close(), EBADF);
    EXPECT_EQ(platform::lastNetworkError(), EBADF);

    int32_t otherThread = -1;
    // A fresh thread starts with a last error of 0, which shows the error is kept per thread.
    std::thread([&] { otherThread = platform::lastNetworkError(); }).join();
    EXPECT_EQ(otherThread, 0) << "each thread has its own last error";
}

TEST(NetworkShares, LoopbackServerListsItsShares)
{
    if (!zt::test::loopbackSmbServerListens())
        GTEST_SKIP() << "no SMB server on the loopback address";
    platform::NetworkEnumeration enumeration;
    ASSERT_EQ(enumeration.open(platform::serverUrl(QStringLiteral("127.0.0.1"))), 0);
    std::vector<platform::NetResource> entries;
    EXPECT_EQ(enumeration.read(entries), 0);
    for (const platform::NetResource& entry : entries) {
        if (entry.kind != platform::NetResourceKind::Share)
            continue;
        EXPECT_EQ(entry.remoteName, QStringLiteral("//127.0.0.1/") + entry.name);
        // Each share's remote name is built from the server and the share name, and a share never
        // holds servers below it.
        EXPECT_FALSE(entry.holdsServers());
    }
    EXPECT_EQ(enumeration.close(), 0);
}

} // namespace
