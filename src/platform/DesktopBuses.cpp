#include "platform/DesktopBuses.h"

#include <QString>

#include <cstdlib>
#include <sys/stat.h>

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

// A value of a D-Bus address: every byte outside [-0-9A-Za-z_/.\\*] as %XX.
QString escapedAddressValue(const QByteArray& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            QByteArrayView("-_/.\\*").contains(c)) {
            text += QLatin1Char(c);
        } else {
            text += QLatin1Char('%');
            text += QLatin1Char(kHex[byte >> 4]);
            text += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return text;
}

} // namespace

QString sessionBusAddress()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return {};
    const QByteArray socket = QByteArray(runtime) + "/bus";
    struct stat facts {};
    if (::stat(socket.constData(), &facts) != 0)
        return {};
    return QStringLiteral("unix:path=") + escapedAddressValue(socket);
}

QDBusConnection sessionBus()
{
    return connectTo("session", sessionBusAddress());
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
