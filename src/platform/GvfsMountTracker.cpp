#include "platform/GvfsMountTracker.h"

#include "platform/DesktopBuses.h"
#include "platform/FileNames.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>

namespace platform {

namespace {

// Start-up lists the devices: a tracker that hangs must not hold it up.
constexpr int kCallTimeoutMs = 500;
// One mount: dbus id, object path, display name, stable name, content
// types, icon, symbolic icon, file name encoding, user visible, FUSE path,
// mount spec (prefix, items), default location.
const QString kMountsSignature = QStringLiteral("a(sossssssbay(aya{sv})ay)");

// gvfs sends its byte strings with their terminating NUL.
QByteArray withoutNul(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

QString specValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromUtf8(withoutNul(value.toByteArray()));
    return value.toString();
}

void readSpec(const QDBusArgument& in, GvfsTrackedMount& mount)
{
    QByteArray prefix;
    in.beginStructure();
    in >> prefix;
    in.beginMap();
    while (!in.atEnd()) {
        QString key;
        QDBusVariant value;
        in.beginMapEntry();
        in >> key >> value;
        in.endMapEntry();
        if (key == QLatin1String("type"))
            mount.Type = specValue(value.variant());
        else if (key == QLatin1String("host"))
            mount.Host = specValue(value.variant());
    }
    in.endMap();
    in.endStructure();
}

GvfsTrackedMount readMount(const QDBusArgument& in)
{
    GvfsTrackedMount mount;
    QString dbusId, stableName, contentTypes, icon, symbolicIcon, encoding;
    QDBusObjectPath objectPath;
    bool userVisible = false;
    QByteArray fusePath;
    QByteArray defaultLocation;
    in.beginStructure();
    in >> dbusId >> objectPath >> mount.DisplayName >> stableName >> contentTypes >> icon >> symbolicIcon >> encoding
        >> userVisible >> fusePath;
    readSpec(in, mount);
    in >> defaultLocation;
    in.endStructure();
    fusePath = withoutNul(fusePath);
    if (!fusePath.isEmpty())
        mount.FolderName = nameFromBytes(fusePath.mid(fusePath.lastIndexOf('/') + 1));
    return mount;
}

} // namespace

std::vector<GvfsTrackedMount> gvfsTrackedMounts()
{
    std::vector<GvfsTrackedMount> mounts;
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return mounts;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gtk.vfs.Daemon"), QStringLiteral("/org/gtk/vfs/mounttracker"),
        QStringLiteral("org.gtk.vfs.MountTracker"), QStringLiteral("ListMounts2"));
    call << true;
    // Without a running tracker gvfs mounts nothing: no daemon is started.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != kMountsSignature
        || reply.arguments().isEmpty())
        return mounts;
    const QDBusArgument in = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    in.beginArray();
    while (!in.atEnd())
        mounts.push_back(readMount(in));
    in.endArray();
    return mounts;
}

} // namespace platform
