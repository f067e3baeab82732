#include "foundation/LibGenNetwork.h"

#include "support/LogCapture.h"
#include "support/LoopbackSmb.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

#include <thread>

// Only the loopback address is ever listed: tests never reach the network.
namespace {

class NetworkWithLog : public ::testing::Test {
protected:
    zt::test::LogCapture log;
};

// A container that cannot be listed ends the walk at once: one logged
// failure with the network error, nothing added to what the list held.
TEST_F(NetworkWithLog, UnreachableContainerIsLoggedOnceAndAddsNothing)
{
    if (zt::test::loopbackSmbServerListens())
        GTEST_SKIP() << "an SMB server listens on the loopback address";
    platform::NetResource server;
    server.kind = platform::NetResourceKind::Server;
    server.url = platform::serverUrl(QStringLiteral("127.0.0.1"));
    QStringList list = {QStringLiteral("//kept")};

    EXPECT_EQ(LibGen::WNetServerEnum(&server, list), 0);
    EXPECT_EQ(list, QStringList({QStringLiteral("//kept")}));

    const int32_t code = platform::lastNetworkError();
    ASSERT_NE(code, 0);
    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("WNetServerEnum failed!")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LibGen"))) << "records name the module";
    EXPECT_TRUE(text.contains(QStringLiteral("WNet error=") + QString::number(code) + QStringLiteral(". ")))
        << text.toStdString();
    EXPECT_TRUE(WNetLastErrorText().endsWith(QStringLiteral(" | libsmbclient")));
}

TEST(LibGenNetwork, LastErrorTextWithoutAnyError)
{
    QString text;
    std::thread([&text] { text = WNetLastErrorText(); }).join();
    EXPECT_EQ(text, QStringLiteral("WNet error=0. Success | libsmbclient"));
}

TEST(LibGenNetwork, RemoteNameOfTheMountHoldingAPath)
{
    zt::test::SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    const std::pair<const char*, const char*> cases[] = {
        {"/mnt/nas", "//nas/photos"},
        {"/mnt/nas/2020/a.jpg", "//nas/photos"},
        {"/mnt/nasbackup", ""}, // another folder of the root volume
        {"/data/x", ""},
        {"/", ""},
        {"relative/path", ""},
        {"", ""},
    };
    for (const auto& [path, remote] : cases)
        EXPECT_EQ(GetDriveRemoteName(QString::fromUtf8(path)), QString::fromUtf8(remote)) << path;
}

} // namespace
