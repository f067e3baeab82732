#include "platform/DesktopBuses.h"

#include <QFileInfo>
#include <QString>

namespace platform {

namespace {

QDBusConnection connectTo(const char* kind, const QString& address)
{
    const QString name = QStringLiteral("zentrovo-%1:%2").arg(QLatin1String(kind), address);
    if (address.isEmpty())
        return QDBusConnection(name);
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    // A bus that was not there may be there next time.
    if (!bus.isConnected())
        QDBusConnection::disconnectFromBus(name);
    return bus;
}

} // namespace

QDBusConnection sessionBus()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
            address = QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    }
    return connectTo("session", address);
}

QDBusConnection systemBus()
{
    return connectTo("system", systemBusAddress());
}

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : address;
}

} // namespace platform
