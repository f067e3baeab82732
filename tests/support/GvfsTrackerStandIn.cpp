#include "support/GvfsTrackerStandIn.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace zt::test {

namespace {

const QString kService = QStringLiteral("org.gtk.vfs.Daemon");
const QString kPath = QStringLiteral("/org/gtk/vfs/mounttracker");

QByteArray withNul(QByteArray bytes)
{
    bytes.append('\0');
    return bytes;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& out, const GvfsMountStandIn& mount)
{
    out.beginStructure();
    out << QStringLiteral(":1.7") << QDBusObjectPath(QStringLiteral("/org/gtk/vfs/mount/1")) << mount.DisplayName
        << QStringLiteral("stable") << QString() << QStringLiteral(". GThemedIcon phone")
        << QStringLiteral(". GThemedIcon phone-symbolic") << QString() << true
        << (mount.FusePath.isEmpty() ? QByteArray() : withNul(mount.FusePath));
    out.beginStructure();
    out << withNul("/");
    out.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    for (const auto& [key, value] : {std::pair{QStringLiteral("type"), mount.Type},
                                     std::pair{QStringLiteral("host"), mount.Host}}) {
        out.beginMapEntry();
        out << key << QDBusVariant(QVariant(withNul(value)));
        out.endMapEntry();
    }
    out.endMap();
    out.endStructure();
    out << QByteArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, GvfsMountStandIn&)
{
    // The stand-in only answers; nothing reads a mount back.
    return in;
}

QList<GvfsMountStandIn> GvfsTrackerObject::Mounts() const
{
    std::lock_guard lock(m_mutex);
    return m_mounts;
}

void GvfsTrackerObject::SetMounts(const QList<GvfsMountStandIn>& mounts)
{
    std::lock_guard lock(m_mutex);
    m_mounts = mounts;
}

QList<bool> GvfsTrackerObject::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<GvfsMountStandIn> GvfsTrackerObject::ListMounts2(bool userVisibleOnly)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(userVisibleOnly);
    return m_mounts;
}

GvfsTrackerStandIn::GvfsTrackerStandIn(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    qDBusRegisterMetaType<GvfsMountStandIn>();
    qDBusRegisterMetaType<QList<GvfsMountStandIn>>();
    Tracker.moveToThread(&m_thread);
    m_thread.start();
    m_registered = m_bus.isConnected() && m_bus.registerService(kService)
                   && m_bus.registerObject(kPath, &Tracker, QDBusConnection::ExportAllSlots);
}

GvfsTrackerStandIn::~GvfsTrackerStandIn()
{
    if (m_registered) {
        m_bus.unregisterObject(kPath);
        m_bus.unregisterService(kService);
    }
    m_thread.quit();
    m_thread.wait();
}

} // namespace zt::test
