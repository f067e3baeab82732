#include "foundation/LibGenNetwork.h"

#include "foundation/Logs.h"
#include "LogReadBack.h"
#include "support/SystemRoot.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

// Only the loopback address is ever listed: tests never reach the network.
namespace {

bool LoopbackServerListens()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(445);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listens;
}

class NetworkWithLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        logs = std::make_unique<TLogs>(3, false, dir.path());
        gLogs.store(logs.get());
    }
    void TearDown() override { gLogs.store(nullptr); }

    QString logText() const
    {
        QFile file(dir.path() + QStringLiteral("/Logs.dat"));
        return file.open(QIODevice::ReadOnly) ? logtest::logText(file.readAll()).value_or(QString()) : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TLogs> logs;
};

// A container that cannot be listed ends the walk at once: one logged
// failure with the network error, nothing added to what the list held.
TEST_F(NetworkWithLog, UnreachableContainerIsLoggedOnceAndAddsNothing)
{
    if (LoopbackServerListens())
        GTEST_SKIP() << "an SMB server listens on the loopback address";
    platform::NetResource server;
    server.kind = platform::NetResourceKind::Server;
    server.url = platform::serverUrl(QStringLiteral("127.0.0.1"));
    QStringList list = {QStringLiteral("//kept")};

    EXPECT_EQ(LibGen::WNetServerEnum(&server, list), 0);
    EXPECT_EQ(list, QStringList({QStringLiteral("//kept")}));

    const int32_t code = platform::lastNetworkError();
    ASSERT_NE(code, 0);
    const QString text = logText();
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
