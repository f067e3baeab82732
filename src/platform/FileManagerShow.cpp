#include "platform/FileManagerShow.h"

#include "platform/DefaultPrograms.h"
#include "platform/DesktopBuses.h"
#include "platform/FileUrl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

namespace platform {

namespace {

// A file manager that is slow to start must not hold the window up long;
// the desktop usually starts it on the first call.
constexpr int kCallTimeoutMs = 5000;

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool showItemsOnBus(const QString& path)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URL keeps every byte of a name that is no UTF-8.
    call << QStringList{QString::fromLatin1(fileUrl(path))} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool showInFileManager(const QString& path)
{
    return showItemsOnBus(path) || openWithDesktop(folderOf(path));
}

} // namespace platform
