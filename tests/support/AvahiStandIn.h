#pragma once

// The avahi daemon's side of a service browse, on a test's private bus: it
// owns org.freedesktop.Avahi there, a browser that ServiceBrowserNew makes
// tells the services of its type (one ItemNew for each interface a service
// is seen on) and then AllForNow, and ResolveService answers each service
// with its host or with the error it was given. It refuses to start on any
// bus but the environment's system bus when that is not the test's own.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace zt::test {

class AvahiStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Avahi.Server")
public:
    struct Service {
        QString Name;
        QString Type;
        QString Host;      // the resolver's answer
        QString ErrorName; // when set, the resolver's error instead
        int Interfaces = 1;
    };

    AvahiStandIn(QDBusConnection bus, const QString& privateAddress);
    ~AvahiStandIn() override;

    bool Registered() const { return m_registered; }

    std::vector<Service> Services;
    // A browser is refused with this error when set.
    QString BrowseErrorName;
    // The names ResolveService was asked for, in order.
    QStringList Resolved;

public slots:
    QDBusObjectPath ServiceBrowserNew(int interface, int protocol, const QString& type, const QString& domain,
                                      uint flags);
    void ResolveService(int interface, int protocol, const QString& name, const QString& type, const QString& domain,
                        int answerProtocol, uint flags);

private:
    void Tell(const QString& path, const QString& type);

    QDBusConnection m_bus;
    bool m_registered = false;
    int m_browsers = 0;
};

} // namespace zt::test
