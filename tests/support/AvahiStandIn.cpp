#include "support/AvahiStandIn.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QList>
#include <QVariant>
#include <QTimer>

#include <cstdlib>

#include <gtest/gtest.h>

namespace zt::test {

namespace {

const QString kBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");

} // namespace

AvahiStandIn::AvahiStandIn(QDBusConnection bus, const QString& privateAddress)
    : m_bus(std::move(bus))
{
    // The TXT records travel as "aay".
    qDBusRegisterMetaType<QList<QByteArray>>();
    const char* system = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (privateAddress.isEmpty() || !system || QString::fromUtf8(system) != privateAddress) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << "the avahi stand-in starts only on the test's own system bus";
        return;
    }
    m_registered = m_bus.isConnected() && m_bus.registerService(QStringLiteral("org.freedesktop.Avahi"))
                   && m_bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAllSlots);
}

AvahiStandIn::~AvahiStandIn()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(QStringLiteral("/"));
    m_bus.unregisterService(QStringLiteral("org.freedesktop.Avahi"));
}

QDBusObjectPath AvahiStandIn::ServiceBrowserNew(int, int, const QString& type, const QString&, uint)
{
    if (!BrowseErrorName.isEmpty()) {
        sendErrorReply(BrowseErrorName, QStringLiteral("Not supported"));
        return {};
    }
    const QString path = QStringLiteral("/Client1/ServiceBrowser%1").arg(++m_browsers);
    // Told once the browser's path has gone back, as the daemon does.
    QTimer::singleShot(0, this, [this, path, type] { Tell(path, type); });
    return QDBusObjectPath(path);
}

void AvahiStandIn::Tell(const QString& path, const QString& type)
{
    for (const Service& service : Services) {
        if (service.Type != type)
            continue;
        for (int interface = 1; interface <= service.Interfaces; ++interface) {
            QDBusMessage item = QDBusMessage::createSignal(path, kBrowser, QStringLiteral("ItemNew"));
            item << interface << 0 << service.Name << service.Type << QStringLiteral("local") << 0u;
            m_bus.send(item);
        }
    }
    m_bus.send(QDBusMessage::createSignal(path, kBrowser, QStringLiteral("AllForNow")));
}

void AvahiStandIn::ResolveService(int interface, int protocol, const QString& name, const QString& type,
                                  const QString& domain, int, uint)
{
    Resolved.append(name);
    for (const Service& service : Services) {
        if (service.Name != name || service.Type != type)
            continue;
        if (!service.ErrorName.isEmpty()) {
            sendErrorReply(service.ErrorName, QStringLiteral("Timeout reached"));
            return;
        }
        setDelayedReply(true);
        QDBusMessage reply = message().createReply();
        reply << interface << protocol << name << type << domain << service.Host << 0
              << QStringLiteral("192.168.1.20") << quint16(445) << QVariant::fromValue(QList<QByteArray>()) << 0u;
        m_bus.send(reply);
        return;
    }
    sendErrorReply(QStringLiteral("org.freedesktop.Avahi.NotFoundError"), QStringLiteral("Not found"));
}

} // namespace zt::test
