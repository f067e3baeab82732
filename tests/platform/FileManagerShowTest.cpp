#include "platform/DefaultPrograms.h"
#include "platform/FileManagerShow.h"
#include "platform/FileNames.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QThread>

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

using FileManagerShowTest = zt::test::PrivateBusTest;

TEST_F(FileManagerShowTest, ShowsTheFileThroughTheFileManagerElseOpensItsFolder)
{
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
    QDBusConnection service = Connect(QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(service.isConnected()) << service.lastError().message().toStdString();
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1"))) << service.lastError().message().toStdString();
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    opened.clear();
    EXPECT_TRUE(platform::showInFileManager(file));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(manager.Shown(), QStringList{QStringLiteral("file:///data/photos/caf%E9.jpg")});

    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    thread.quit();
    thread.wait();
    platform::setFileOpener({});
}

} // namespace

#include "FileManagerShowTest.moc"
