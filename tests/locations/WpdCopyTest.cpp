#include "locations/WpdObject.h"

#include "locations/WpdTestSupport.h"
#include "platform/PortableDeviceFolders.h"
#include "support/ChildProcess.h"

#include <QByteArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The phone folder as a device whose stream raises the abort flag after its
// first chunk, as a user's stop would arrive in the middle of a copy.
class AbortingBackend : public platform::PortableDeviceBackend {
public:
    AbortingBackend(QString root, std::atomic<bool>& abort)
        : root_(std::move(root))
        , abort_(abort)
    {
    }
    std::vector<platform::PortableDeviceInfo> Devices() override
    {
        return {{QStringLiteral("p"), QStringLiteral("Phone"), QString()}};
    }
    int32_t Open(const QString&, std::unique_ptr<platform::PortableDeviceConnection>& connection) override
    {
        platform::FolderDeviceSetup setup;
        setup.Root = root_;
        setup.TransferSize = 1024;
        std::unique_ptr<platform::PortableDeviceConnection> folder;
        const int32_t result = platform::openFolderDevice(setup, folder);
        connection = std::make_unique<Connection>(std::move(folder), abort_);
        return result;
    }

private:
    class Stream : public platform::PortableObjectStream {
    public:
        Stream(std::unique_ptr<platform::PortableObjectStream> inner, std::atomic<bool>& abort)
            : inner_(std::move(inner))
            , abort_(abort)
        {
        }
        int32_t Read(char* buffer, uint32_t size, uint32_t& read) override
        {
            const int32_t result = inner_->Read(buffer, size, read);
            abort_ = true;
            return result;
        }

    private:
        std::unique_ptr<platform::PortableObjectStream> inner_;
        std::atomic<bool>& abort_;
    };
    class Connection : public platform::PortableDeviceConnection {
    public:
        Connection(std::unique_ptr<platform::PortableDeviceConnection> inner, std::atomic<bool>& abort)
            : inner_(std::move(inner))
            , abort_(abort)
        {
        }
        int32_t EnumObjects(const QString& id, std::unique_ptr<platform::PortableChildList>& children) override
        {
            return inner_->EnumObjects(id, children);
        }
        int32_t GetProperties(const QString& id, platform::PortableObjectProperties& properties) override
        {
            return inner_->GetProperties(id, properties);
        }
        int32_t OpenStream(const QString& id, std::unique_ptr<platform::PortableObjectStream>& stream,
                           uint32_t& transferSize) override
        {
            std::unique_ptr<platform::PortableObjectStream> inner;
            const int32_t result = inner_->OpenStream(id, inner, transferSize);
            if (inner)
                stream = std::make_unique<Stream>(std::move(inner), abort_);
            return result;
        }
        QString RootFolder() const override { return inner_->RootFolder(); }

    private:
        std::unique_ptr<platform::PortableDeviceConnection> inner_;
        std::atomic<bool>& abort_;
    };

    QString root_;
    std::atomic<bool>& abort_;
};

class WpdCopyTest : public wpdtest::WpdFixture {
protected:
    void SetUp() override
    {
        WpdFixture::SetUp();
        target = home.path() + QStringLiteral("/cache/WPD/x");
    }

    static QByteArray RandomBytes(int size)
    {
        std::mt19937 random(7);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        return bytes;
    }

    // Opens the phone's object and copies it to `destination`.
    int32_t CopyOf(const QString& id, const QString& destination, int64_t forcedSize = -2)
    {
        const auto wpd = wpdtest::Client(clock);
        TWpdObject object(PhoneOf(*wpd), id, QStringLiteral("#Phone"));
        EXPECT_EQ(object.Open(nullptr), 0);
        if (forcedSize != -2)
            object.iObjectSize = forcedSize;
        return object.Copy(destination, nullptr);
    }

    QString target;
};

TEST_F(WpdCopyTest, CopyEqualsItsSourceAtEveryChunkSize)
{
    const QByteArray data = RandomBytes(100 * 1024 + 17);
    zt::test::makeFile(phone + QStringLiteral("/a.jpg"), data);
    zt::test::makeFile(phone + QStringLiteral("/empty.jpg"), QByteArray());
    for (const int chunk : {0, 1000, 4096, 1 << 20}) {
        SCOPED_TRACE(chunk);
        DeclarePhone({}, {{QStringLiteral("transferSize"), chunk}});
        ASSERT_EQ(CopyOf(QStringLiteral("a.jpg"), target + QStringLiteral("/a.jpg")), 0);
        EXPECT_EQ(zt::test::readFile(target + QStringLiteral("/a.jpg")), data);
        // Over a copy made before.
        EXPECT_EQ(CopyOf(QStringLiteral("empty.jpg"), target + QStringLiteral("/a.jpg")), 0);
        EXPECT_EQ(zt::test::readFile(target + QStringLiteral("/a.jpg")), QByteArray());
    }
    EXPECT_EQ(zt::test::treeOf(target), QStringList{QStringLiteral("a.jpg")});
    EXPECT_TRUE(logCapture.records(QStringLiteral("Wpd")).isEmpty()) << logText().toStdString();
}

TEST_F(WpdCopyTest, FailedCopiesLeaveNoFile)
{
    zt::test::makeFile(phone + QStringLiteral("/a.jpg"), "12345");
    zt::test::makeFile(phone + QStringLiteral("/empty.jpg"), QByteArray());
    zt::test::makeFile(home.path() + QStringLiteral("/blocker"), "x");
    DeclarePhone();
    const QString unmakeable = home.path() + QStringLiteral("/blocker/sub/a.jpg");
    struct Case {
        const char* Name;
        QString Id;
        QString Destination;
        int64_t Size;
        int32_t Result;
        QString Message;
    };
    const Case cases[] = {
        {"size not read", QStringLiteral("a.jpg"), target + QStringLiteral("/a.jpg"), -1, platform::kHrFail,
         QStringLiteral("WPD failed! All bytes not read! (5/-1)")},
        {"size differs", QStringLiteral("a.jpg"), target + QStringLiteral("/a.jpg"), 6, platform::kHrFail,
         QStringLiteral("WPD failed! All bytes not read! (5/6)")},
        {"destination cannot be made", QStringLiteral("a.jpg"), unmakeable, -2, platform::kHrFail,
         QStringLiteral("WPD failed! All bytes not read! (0/5)")},
        {"empty object, destination cannot be made", QStringLiteral("empty.jpg"), unmakeable, -2,
         platform::kHrHandle, QStringLiteral("WPD failed! Cannot create file:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype before = Logged(c.Message);
        EXPECT_EQ(CopyOf(c.Id, c.Destination, c.Size), c.Result);
        EXPECT_EQ(Logged(c.Message) - before, 1);
        EXPECT_FALSE(zt::test::entryExists(c.Destination));
    }
    EXPECT_EQ(zt::test::treeOf(target), QStringList());
    EXPECT_EQ(zt::test::readFile(home.path() + QStringLiteral("/blocker")), QByteArray("x"));
}

TEST_F(WpdCopyTest, AbortInTheMiddleLeavesNoFile)
{
    zt::test::makeFile(phone + QStringLiteral("/a.jpg"), RandomBytes(64 * 1024));
    std::atomic<bool> abort{false};
    std::vector<std::unique_ptr<platform::PortableDeviceBackend>> backends;
    backends.push_back(std::make_unique<AbortingBackend>(phone, abort));
    TWpd wpd(std::move(backends), clock);
    TWpdObject object(*wpd.FindDevice(QStringLiteral("Phone")), QStringLiteral("a.jpg"), QString());
    ASSERT_EQ(object.Open(&abort), 0);
    EXPECT_EQ(object.Copy(target + QStringLiteral("/a.jpg"), &abort), platform::kHrFail);
    EXPECT_TRUE(abort);
    EXPECT_EQ(zt::test::treeOf(target), QStringList());
}

TEST_F(WpdCopyTest, FailedWriteLeavesNoFile)
{
    zt::test::makeFile(phone + QStringLiteral("/a.jpg"), RandomBytes(256 * 1024));
    DeclarePhone({}, {{QStringLiteral("transferSize"), 4096}});
    zt::test::makeFolder(target);
    // The file-size limit binds the whole process: the copy runs in a child,
    // and the target it leaves is the child's to check.
    EXPECT_EQ(zt::test::runInChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{64 * 1024, 64 * 1024};
                  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                      return 3;
                  const auto wpd = wpdtest::Client(clock);
                  TWpdObject object(*wpd->FindDevice(QStringLiteral("Phone")), QStringLiteral("a.jpg"), QString());
                  if (object.Open(nullptr) != 0)
                      return 4;
                  if (object.Copy(target + QStringLiteral("/a.jpg"), nullptr) != platform::kHrFail)
                      return 5;
                  return zt::test::treeOf(target).isEmpty() ? 0 : 6;
              }),
              0);
}

} // namespace
