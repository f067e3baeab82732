#include "platform/DefaultPrograms.h"
#include "platform/FileManagerShow.h"
#include "platform/FileNames.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <mutex>

namespace {

// The file manager's side of ShowItems, served from a thread of its own so
// that the blocking call of the code under test is answered meanwhile.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList Shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList& uris, const QString&)
    {
        std::lock_guard lock(m_mutex);
        m_shown += uris;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_shown;
};

// A session bus of the test's own, gone with the test. It starts no
// service of the system's: a file manager installed there stays out.
class PrivateBus {
public:
    PrivateBus()
    {
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(m_folder.path()) +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                     "</policy></busconfig>\n");
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            Address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString Address;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
};

TEST(FileManagerShowTest, ShowsTheFileThroughTheFileManagerElseOpensItsFolder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.Address.isEmpty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.toUtf8().constData(), 1);
    QStringList opened;
    platform::setFileOpener([&opened](const QUrl& url) {
        opened << QString::fromLatin1(url.toEncoded());
        return true;
    });
    // A name that is no UTF-8 keeps its byte in the URL.
    const QString file = QStringLiteral("/data/photos/") + platform::nameFromBytes(QByteArray("caf\xe9.jpg"));

    // No file manager on the bus: its folder is opened.
    EXPECT_TRUE(platform::showInFileManager(file));
    EXPECT_EQ(opened, QStringList{QStringLiteral("file:///data/photos")});

    QThread thread;
    FakeFileManager manager;
    manager.moveToThread(&thread);
    thread.start();
    QDBusConnection service = QDBusConnection::connectToBus(bus.Address, QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(service.isConnected()) << service.lastError().message().toStdString();
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1"))) << service.lastError().message().toStdString();
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    opened.clear();
    EXPECT_TRUE(platform::showInFileManager(file));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(manager.Shown(), QStringList{QStringLiteral("file:///data/photos/caf%E9.jpg")});

    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    thread.quit();
    thread.wait();
    platform::setFileOpener({});
}

} // namespace

#include "FileManagerShowTest.moc"
